#include "level/loader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/movers.h"
#include "level/records.h"
#include "level/thing_types.h"
#include "render/bsp.h"
#include "render/events.h"
#include "render/view.h"
#include "shell/error.h"
#include "shell/heap.h"
#include "shell/keys.h"
#include "shell/palette.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "wad/wad.h"

uint8_t* colormaps;
void* texture1_lump;
void* texture2_lump;
void* pnames_lump;
uint32_t texture1_size, texture2_size, pnames_size;
tobj** ss_extra;
texture_handle sky_texture;
uint32_t tobjs_made;

namespace {

template <class Record>
void load_records(const char* name, Record*& array, uint32_t& count) {
    void* data = nullptr;
    load_lump(name, &data, sizeof(Record), &count);
    array = (Record*)data;
}

// The lumps are outside input: every index that a frame will follow is
// checked here, once, so the renderer can use them unchecked.
void check_segs() {
    for (uint32_t i = 0; i < num_segs; i++) {
        const seg& g = segs[i];
        if (g.start_vertex >= num_vertexes || g.end_vertex >= num_vertexes)
            fatal_error("bad vertex index in seg %u", i);
        if (g.linedef >= num_linedefs) fatal_error("bad linedef index in seg %u", i);
        if (g.side > 1) fatal_error("bad side in seg %u", i);
    }
}

void check_subsectors() {
    if (num_subsectors == 0) fatal_error("level has no subsectors");
    for (uint32_t i = 0; i < num_subsectors; i++) {
        const subsector& s = subsectors[i];
        if (s.first_seg >= num_segs || (uint32_t)s.first_seg + s.seg_count > num_segs)
            fatal_error("bad seg range in subsector %u", i);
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
        for (uint16_t c : {nodes[i].right_child, nodes[i].left_child}) {
            bool ok = (c & SUBSECTOR_BIT) ? (uint32_t)(c & ~SUBSECTOR_BIT) < num_subsectors : c < num_nodes;
            if (!ok) fatal_error("bad child index in node %u", i);
        }
    }
    if (num_nodes == 0) return;
    uint8_t* parents = (uint8_t*)heap_calloc(num_nodes);
    if (!parents) fatal_error("out of mem");
    for (uint32_t i = 0; i < num_nodes; i++) {
        for (uint16_t c : {nodes[i].right_child, nodes[i].left_child}) {
            if (c & SUBSECTOR_BIT) continue;
            if (c == num_nodes - 1) fatal_error("node tree loops at node %u", i);
            if (parents[c]++) fatal_error("node %u is the child of two nodes", (unsigned)c);
        }
    }
    heap_free(parents);
}

angle_t facing_angle(uint16_t facing) { return (angle_t)((facing / 45) * 8192); }

}  // namespace

void open_configured_wads() {
    const char* env_list = std::getenv("DOOMWAD");
    if (!env_list) env_list = "doom1.wad";
    // The list is split in place, so it gets a block of its own.
    size_t n = std::strlen(env_list) + 1;
    char* list = (char*)heap_alloc(n);
    if (!list) fatal_error("cannot malloc");
    std::memcpy(list, env_list, n);
    // Unset, the list text itself serves as the level name.
    const char* level_name = std::getenv("WADLEVEL");
    open_wad_list(list, level_name ? level_name : list);
}

int init() {
    try {
        open_configured_wads();

        tobj_events = (tobj_event*)heap_calloc(sizeof(tobj_event) * MAX_TOBJ_EVENTS);
        if (!tobj_events) fatal_error("can't alloc tobj events");

        // Read only to fail early: the palette upload reads it again.
        heap_free(load_playpal());

        void* data = nullptr;
        uint32_t size = 0;
        load_lump("COLORMAP", &data, 256, nullptr, &size);
        colormaps = (uint8_t*)data;
        if ((uintptr_t)colormaps % 256) fatal_error("bad alignment colormaps");
        if (size < COLORMAP_TABLES * 256) fatal_error("colormap has fewer than 32 tables");

        load_lump("TEXTURE1", &texture1_lump, 0, nullptr, &texture1_size);
        load_lump("TEXTURE2", &texture2_lump, 0, nullptr, &texture2_size);
        load_lump("PNAMES", &pnames_lump, 0, nullptr, &pnames_size);
        prepare_texture_lumps();

        load_records("VERTEXES", vertexes, num_vertexes);
        load_records("LINEDEFS", linedefs, num_linedefs);
        load_records("SSECTORS", subsectors, num_subsectors);
        ss_extra = (tobj**)heap_calloc(sizeof(tobj*) * (num_subsectors ? num_subsectors : 1));
        if (!ss_extra) fatal_error("cannot alloc ss_extra");

        load_records("SEGS", segs, num_segs);
        check_segs();
        check_subsectors();
        for (uint32_t i = 0; i < num_segs; i++) {
            const vertex& a = vertexes[segs[i].start_vertex];
            const vertex& b = vertexes[segs[i].end_vertex];
            int32_t dx = b.x - a.x, dy = b.y - a.y;
            segs[i].length = (int16_t)(int32_t)std::sqrt((double)dx * dx + (double)dy * dy);
        }

        load_records("SIDEDEFS", sidedefs, num_sidedefs);
        check_linedefs();
        for (uint32_t i = 0; i < num_sidedefs; i++) {
            sidedef& s = sidedefs[i];
            put_handle(s.upper_texture, get_texture_cached(s.upper_texture));
            put_handle(s.lower_texture, get_texture_cached(s.lower_texture));
            put_handle(s.middle_texture, get_texture_cached(s.middle_texture));
        }
        sky_texture = get_texture_cached("SKY1");

        load_records("NODES", nodes, num_nodes);
        check_nodes();
        load_records("SECTORS", sectors, num_sectors);
        check_sidedefs();
        for (uint32_t i = 0; i < num_sectors; i++) {
            get_flat_cached(sectors[i].floor_flat, sectors[i].floor_flat);
            get_flat_cached(sectors[i].ceiling_flat, sectors[i].ceiling_flat);
        }

        load_records("THINGS", things, num_things);
        for (uint32_t i = 0; i < num_things; i++) {
            const thing& t = things[i];
            if (t.type == 1) {
                view_x = (fixed)((uint32_t)(int32_t)t.x << 16);
                view_y = (fixed)((uint32_t)(int32_t)t.y << 16);
                view_angle = facing_angle(t.facing);
            }
            const char* sprite = thing_sprite_name(t.type);
            if (!sprite) continue;
            if (!(t.flags & THING_HARD_SKILL) || (t.flags & THING_MULTIPLAYER)) continue;
            tobj* o = (tobj*)heap_calloc(sizeof(tobj));
            if (!o) fatal_error("cannot alloc tobj");
            uint32_t s = point_in_subsector(t.x, t.y);
            create_sprite(o, sprite, (fixed)((uint32_t)(int32_t)t.x << 16), (fixed)((uint32_t)(int32_t)t.y << 16), 0,
                          &ss_extra[s]);
            if (is_fullbright_type(t.type)) o->light_mask = 0;
            if (is_hanging_type(t.type)) o->hanging = 1;
            o->angle = facing_angle(t.facing);
            tobjs_made++;
        }

        floor_events = (floor_event*)heap_calloc(sizeof(floor_event) * MAX_FLOOR_EVENTS);
        if (!floor_events) fatal_error("can't alloc floor events");
        wall_events = (wall_event*)heap_calloc(sizeof(wall_event) * MAX_WALL_EVENTS);
        if (!wall_events) fatal_error("can't alloc wall events");
        tobj_events_next = tobj_events;
        floor_events_next = floor_events;
        wall_events_next = wall_events;

        eye_height = 40;
        for (auto& k : key_down) k = 0;
        init_movers();
        return 1;
    } catch (const recovery_jump&) {
        return 0;
    }
}

void level_reset() {
    wad_reset();
    textures_reset();
    flats_reset();
    sprites_reset();
    movers_reset();
    events_reset();
    vertexes = nullptr;
    linedefs = nullptr;
    sidedefs = nullptr;
    sectors = nullptr;
    segs = nullptr;
    subsectors = nullptr;
    nodes = nullptr;
    things = nullptr;
    num_vertexes = num_linedefs = num_sidedefs = num_sectors = num_segs = num_subsectors = num_nodes = num_things = 0;
    colormaps = nullptr;
    texture1_lump = texture2_lump = pnames_lump = nullptr;
    texture1_size = texture2_size = pnames_size = 0;
    ss_extra = nullptr;
    sky_texture = 0;
    tobjs_made = 0;
    view_x = view_y = 0;
    view_angle = 0;
    heap_release_all();
}
