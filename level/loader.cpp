// The level loader: the map lumps of the level, checked once, with texture
// and flat names turned into handles and the things placed in their
// subsectors.
#include "level/loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "level/locate.h"
#include "level/map_info.h"
#include "level/node_walk.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/sector_transfers.h"
#include "level/thing_filter.h"
#include "level/thing_types.h"
#include "level/translucent_lines.h"
#include "level/unknown_names.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

namespace {

// A required lump of the level itself, in records of its type.
template <class Record>
void load_records(const char* name, Record*& array, uint32_t& count) {
    void* data = nullptr;
    uint32_t size = 0;
    if (!load_level_lump(name, &data, &size)) missing_level_lump(name);
    array = (Record*)data;
    count = size / sizeof(Record);
}

// Levels of formats QAX does not read, known by a lump of their own: said
// so, rather than what the first record that fails to fit would say.
void refuse_other_formats() {
    const char* level = level_name_loaded();
    const char* file = wad_file_name(level_slot);
    if (level_has_lump("TEXTMAP"))
        fatal_error("level %s in '%s' is a UDMF level (TEXTMAP), which QAX does not read", level, file);
    if (level_has_lump("BEHAVIOR"))
        fatal_error("level %s in '%s' is a Hexen-format level (BEHAVIOR), which QAX does not read", level, file);
}

// The lumps every level needs, checked up front in the order they are read
// (a level without its node lumps gets nodes built).
void check_required_lumps() {
    for (const char* name : {"VERTEXES", "LINEDEFS", "SIDEDEFS", "SECTORS", "THINGS"})
        if (!level_has_lump(name)) missing_level_lump(name);
}

// The lumps are outside input: every index that a frame will follow is
// checked here, once, so the renderer can use them unchecked.
void check_subsectors() {
    for (uint32_t i = 0; i < num_subsectors; i++) {
        const subsector& s = subsectors[i];
        if ((uint64_t)s.first_seg + s.seg_count > num_segs) fatal_error("bad seg range in subsector %u", i);
    }
}

void check_linedefs() {
    for (uint32_t i = 0; i < num_linedefs; i++) {
        linedef& l = linedefs[i];
        if (l.right_side >= num_sidedefs) fatal_error("bad right side in linedef %u", i);
        if (l.left_side != NO_SIDE && l.left_side >= num_sidedefs) fatal_error("bad left side in linedef %u", i);
        // A two-sided line without a back side is drawn and searched as the
        // one-sided line it is.
        if (l.left_side == NO_SIDE) l.flags &= (uint16_t)~LINE_TWO_SIDED;
    }
    for (uint32_t i = 0; i < num_segs; i++)
        if (segs[i].side == 1 && linedefs[segs[i].linedef].left_side == NO_SIDE)
            fatal_error("seg %u lies on a missing left side", i);
}

// Every line's ends, against every vertex: the map's and the node
// builder's.
void check_line_vertexes() {
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].start_vertex >= num_vertexes || linedefs[i].end_vertex >= num_vertexes)
            fatal_error("bad vertex index in linedef %u", i);
}

void check_sidedefs() {
    for (uint32_t i = 0; i < num_sidedefs; i++)
        if (sidedefs[i].sector >= num_sectors) fatal_error("bad sector index in sidedef %u", i);
}

// Children must be in range, and the nodes must form a tree: the root no
// node's child and every other node the child of one node at most. A node
// reached along two paths would be walked twice per frame (and a chain of
// them exponentially often), a loop would never end.
void check_nodes() {
    for (uint32_t i = 0; i < num_nodes; i++) {
        for (uint32_t c : {nodes[i].right_child, nodes[i].left_child}) {
            bool ok = (c & SUBSECTOR_BIT) ? (c & ~SUBSECTOR_BIT) < num_subsectors : c < num_nodes;
            if (!ok) fatal_error("bad child index in node %u", i);
        }
    }
    if (num_nodes == 0) return;
    uint8_t* parents = (uint8_t*)heap_calloc(num_nodes);
    for (uint32_t i = 0; i < num_nodes; i++) {
        for (uint32_t c : {nodes[i].right_child, nodes[i].left_child}) {
            if (c & SUBSECTOR_BIT) continue;
            if (c == num_nodes - 1) fatal_error("node tree loops at node %u", i);
            if (parents[c]++) fatal_error("node %u is the child of two nodes", (unsigned)c);
        }
    }
    heap_free(parents);
}

// The most nodes on a path from the root down, for the walks that keep a
// stack of their own.
uint32_t measure_tree_depth() {
    if (num_nodes == 0) return 0;
    uint32_t* height = (uint32_t*)heap_calloc(sizeof(uint32_t) * num_nodes);
    auto below = [&](uint32_t c) { return (c & SUBSECTOR_BIT) ? 0 : height[c]; };
    for_each_node_children_first(
        [&](uint32_t n) { height[n] = 1 + std::max(below(nodes[n].right_child), below(nodes[n].left_child)); });
    const uint32_t depth = height[num_nodes - 1];
    heap_free(height);
    return depth;
}

// The texture fields of sides that some specials use for other lumps: a
// 242 line's first side names colormaps, a 260 line's first middle a
// translucency table. A name there that is no texture is none.
enum : uint8_t { NOT_TEXTURE_UPPER = 1, NOT_TEXTURE_LOWER = 2, NOT_TEXTURE_MIDDLE = 4 };
std::vector<uint8_t> fields_for_other_lumps() {
    std::vector<uint8_t> other(num_sidedefs, 0);
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (l.special == 242) other[l.right_side] |= NOT_TEXTURE_UPPER | NOT_TEXTURE_LOWER | NOT_TEXTURE_MIDDLE;
        if (l.special == 260) other[l.right_side] |= NOT_TEXTURE_MIDDLE;
    }
    return other;
}

void resolve_side_textures() {
    const std::vector<uint8_t> other = fields_for_other_lumps();
    for (uint32_t i = 0; i < num_sidedefs; i++) {
        sidedef& s = sidedefs[i];
        const struct {
            char* field;
            uint8_t bit;
        } fields[] = {{s.upper_texture, NOT_TEXTURE_UPPER},
                      {s.lower_texture, NOT_TEXTURE_LOWER},
                      {s.middle_texture, NOT_TEXTURE_MIDDLE}};
        for (const auto& f : fields) {
            texture_handle h = get_texture_cached(f.field);
            if (texture_unknown(h) && (other[i] & f.bit)) h = 0;
            put_handle(f.field, h);
        }
    }
}

angle_t facing_angle(uint16_t facing) { return (angle_t)((facing / 45) * ANGLE_EIGHTH); }

// The player start sets the view; every thing shown at the chosen skill
// and play (the hardest, single, by default) gets its sprite, in the
// subsector it stands in.
void place_things() {
    for (uint32_t i = 0; i < num_things; i++) {
        const thing& t = things[i];
        if (t.type == 1) {
            start_x = map_to_fixed(t.x);
            start_y = map_to_fixed(t.y);
            start_angle = facing_angle(t.facing);
        }
        const char* sprite = thing_sprite_name(t.type);
        if (!sprite) continue;
        if (!thing_is_shown(t.flags)) continue;
        tobj* o = (tobj*)heap_calloc(sizeof(tobj));
        const fixed x = map_to_fixed(t.x), y = map_to_fixed(t.y);
        if (!create_sprite(o, sprite, x, y, 0, &ss_extra[subsector_at(x, y)])) {
            heap_free(o);
            note_unseen_thing(i);
            continue;
        }
        const thing_frames frames = thing_frames_of(t.type);
        o->frame_cycle = (uint8_t)frames.cycle;
        o->still_frame = frames.frame;
        o->stand_tics = frames.tics;
        if (is_fullbright_type(t.type)) o->light_mask = 0;
        if (is_hanging_type(t.type)) o->hanging = 1;
        o->angle = facing_angle(t.facing);
        o->thing = i;
        tobjs_made++;
    }
}

}  // namespace

void load_level() {
    if (level_slot < 0) fatal_error("the WAD set has no level");
    refuse_other_formats();
    check_required_lumps();
    load_records("LINEDEFS", linedefs, num_linedefs);
    load_nodes();
    check_line_vertexes();
    measure_segs();
    check_subsectors();
    ss_extra = (tobj**)heap_calloc(sizeof(tobj*) * (num_subsectors ? num_subsectors : 1));

    load_records("SIDEDEFS", sidedefs, num_sidedefs);
    check_linedefs();
    side_borrowed = (uint8_t*)heap_calloc(num_sidedefs ? num_sidedefs : 1);
    find_translucent_lines();
    resolve_side_textures();
    sky_texture = get_texture_cached(level_sky_name(level_name_loaded()).c_str());

    check_nodes();
    node_tree_depth = measure_tree_depth();
    load_records("SECTORS", sectors, num_sectors);
    stored_sector_tags = (uint16_t*)heap_alloc(sizeof(uint16_t) * (num_sectors ? num_sectors : 1));
    for (uint32_t i = 0; i < num_sectors; i++) stored_sector_tags[i] = sectors[i].tag;
    check_sidedefs();
    find_subsector_sectors();
    for (uint32_t i = 0; i < num_sectors; i++) {
        get_flat_cached(sectors[i].floor_flat, sectors[i].floor_flat);
        get_flat_cached(sectors[i].ceiling_flat, sectors[i].ceiling_flat);
    }

    make_sector_transfers();

    load_records("THINGS", things, num_things);
    place_things();
    report_unknown_names();
}

void level_forget() {
    vertexes = nullptr;
    linedefs = nullptr;
    sidedefs = nullptr;
    sectors = nullptr;
    segs = nullptr;
    subsectors = nullptr;
    nodes = nullptr;
    things = nullptr;
    num_vertexes = num_linedefs = num_sidedefs = num_sectors = num_segs = num_subsectors = num_nodes = num_things = 0;
    node_tree_depth = 0;
    ss_extra = nullptr;
    side_borrowed = nullptr;
    sky_texture = 0;
    stored_sector_tags = nullptr;
    translucent_lines_reset();
    sector_transfers_forget();
    tobjs_made = 0;
    start_x = start_y = 0;
    start_angle = 0;
}
