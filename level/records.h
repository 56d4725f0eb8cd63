// The level as the WAD stores it: map lumps read whole and used in place as
// arrays of packed little-endian records linked by 16-bit indices.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/fixed.h"
#include "surfaces/name_cache.h"
#include "surfaces/textures.h"

#pragma pack(push, 1)
struct vertex {
    int16_t x, y;
};
struct linedef {
    uint16_t start_vertex, end_vertex;
    uint16_t flags;
    uint16_t special;
    uint16_t tag;
    uint16_t right_side;
    uint16_t left_side;  // NO_SIDE when there is none
};
struct sidedef {
    int16_t x_offset, y_offset;
    char upper_texture[8];  // names, then texture handles in the first 4 bytes
    char lower_texture[8];
    char middle_texture[8];
    uint16_t sector;
};
struct sector {
    int16_t floor_height, ceiling_height;
    char floor_flat[8];  // names, then flat handles in the first 4 bytes
    char ceiling_flat[8];
    int16_t light;
    uint16_t special;
    uint16_t tag;
};
struct seg {
    uint16_t start_vertex, end_vertex;
    int16_t length;  // stored angle, replaced by the length at load
    uint16_t linedef;
    uint16_t side;  // 0 right, 1 left
    uint16_t offset;
};
struct subsector {
    uint16_t seg_count, first_seg;
};
struct node {
    int16_t x, y, dx, dy;
    int16_t right_box[4];  // top, bottom, left, right
    int16_t left_box[4];
    uint16_t right_child, left_child;  // SUBSECTOR_BIT: a subsector index
};
struct thing {
    int16_t x, y;
    uint16_t facing;
    uint16_t type;
    uint16_t flags;
};
#pragma pack(pop)

static_assert(sizeof(vertex) == 4 && sizeof(linedef) == 14 && sizeof(sidedef) == 30 && sizeof(sector) == 26 &&
              sizeof(seg) == 12 && sizeof(subsector) == 4 && sizeof(node) == 28 && sizeof(thing) == 10);

enum : uint16_t {
    LINE_TWO_SIDED = 4,
    LINE_UPPER_UNPEGGED = 8,
    LINE_LOWER_UNPEGGED = 16,
    NO_SIDE = 0xFFFF,
    SUBSECTOR_BIT = 0x8000,
    THING_HARD_SKILL = 4,
    THING_MULTIPLAYER = 16,
};

enum { BOX_TOP, BOX_BOTTOM, BOX_LEFT, BOX_RIGHT };

extern vertex* vertexes;
extern linedef* linedefs;
extern sidedef* sidedefs;
extern sector* sectors;
extern seg* segs;
extern subsector* subsectors;
extern node* nodes;
extern thing* things;
extern uint32_t num_vertexes, num_linedefs, num_sidedefs, num_sectors, num_segs, num_subsectors, num_nodes,
    num_things;

struct tobj;

// Per subsector, the things standing in it (a list through tobj::next).
extern tobj** ss_extra;
extern texture_handle sky_texture;
extern uint32_t tobjs_made;
// Where the level's last player 1 start stands, and its facing.
extern fixed start_x, start_y;
extern angle_t start_angle;

// The sidedef a seg lies on, and the one behind it (NO_SIDE when none).
inline uint16_t seg_front_side(const seg& g) {
    const linedef& l = linedefs[g.linedef];
    return g.side ? l.left_side : l.right_side;
}
inline uint16_t seg_back_side(const seg& g) {
    const linedef& l = linedefs[g.linedef];
    return g.side ? l.right_side : l.left_side;
}
