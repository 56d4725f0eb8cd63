// The level loader: the map lumps of the level, checked once, with texture
// and flat names turned into handles and the things placed in their
// subsectors.
#include "level/loader.h"

#include <cmath>
#include <initializer_list>

#include "base/error.h"
#include "base/heap.h"
#include "level/locate.h"
#include "level/map_info.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/thing_types.h"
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

// The lumps every level needs, checked up front in the order they are read.
void check_required_lumps() {
    for (const char* name : {"VERTEXES", "LINEDEFS", "SSECTORS", "SEGS", "SIDEDEFS", "NODES", "SECTORS", "THINGS"})
        if (!level_has_lump(name)) missing_level_lump(name);
}

// The lumps are outside input: every index that a frame will follow is
// checked here, once, so the renderer can use them unchecked.
void check_subsectors() {
    if (num_subsectors == 0 && level_has_gl_lumps())
        fatal_error(
            "level %s in '%s' has only GL nodes in GL_ lumps, which QAX does not read: build its nodes as "
            "classic or extended ones (zdbsp -X or -z, or without -x)",
            level_name_loaded(), wad_file_name(level_slot));
    if (num_subsectors == 0)
        fatal_error("level %s in '%s' has no subsectors: the level needs its nodes built (run a node builder on it)",
                    level_name_loaded(), wad_file_name(level_slot));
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
    if (!parents) fatal_error("out of mem");
    for (uint32_t i = 0; i < num_nodes; i++) {
        for (uint32_t c : {nodes[i].right_child, nodes[i].left_child}) {
            if (c & SUBSECTOR_BIT) continue;
            if (c == num_nodes - 1) fatal_error("node tree loops at node %u", i);
            if (parents[c]++) fatal_error("node %u is the child of two nodes", (unsigned)c);
        }
    }
    heap_free(parents);
}

angle_t facing_angle(uint16_t facing) { return (angle_t)((facing / 45) * ANGLE_EIGHTH); }

// The player start sets the view; every thing shown on the hardest skill
// in single play gets its sprite, in the subsector it stands in.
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
        if (!(t.flags & THING_HARD_SKILL) || (t.flags & THING_MULTIPLAYER)) continue;
        tobj* o = (tobj*)heap_calloc(sizeof(tobj));
        if (!o) fatal_error("cannot alloc tobj");
        const fixed x = map_to_fixed(t.x), y = map_to_fixed(t.y);
        create_sprite(o, sprite, x, y, 0, &ss_extra[subsector_at(x, y)]);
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
    check_subsectors();
    ss_extra = (tobj**)heap_calloc(sizeof(tobj*) * (num_subsectors ? num_subsectors : 1));
    if (!ss_extra) fatal_error("cannot alloc ss_extra");

    load_records("SIDEDEFS", sidedefs, num_sidedefs);
    check_linedefs();
    side_borrowed = (uint8_t*)heap_calloc(num_sidedefs ? num_sidedefs : 1);
    if (!side_borrowed) fatal_error("cannot alloc side_borrowed");
    for (uint32_t i = 0; i < num_sidedefs; i++) {
        sidedef& s = sidedefs[i];
        put_handle(s.upper_texture, get_texture_cached(s.upper_texture));
        put_handle(s.lower_texture, get_texture_cached(s.lower_texture));
        put_handle(s.middle_texture, get_texture_cached(s.middle_texture));
    }
    sky_texture = get_texture_cached(level_sky_name(level_name_loaded()).c_str());

    check_nodes();
    load_records("SECTORS", sectors, num_sectors);
    check_sidedefs();
    find_subsector_sectors();
    for (uint32_t i = 0; i < num_sectors; i++) {
        get_flat_cached(sectors[i].floor_flat, sectors[i].floor_flat);
        get_flat_cached(sectors[i].ceiling_flat, sectors[i].ceiling_flat);
    }

    load_records("THINGS", things, num_things);
    place_things();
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
    ss_extra = nullptr;
    side_borrowed = nullptr;
    sky_texture = 0;
    tobjs_made = 0;
    start_x = start_y = 0;
    start_angle = 0;
}
