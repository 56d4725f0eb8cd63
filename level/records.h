// The level: the map lumps the renderer uses as the WAD stores them (packed
// little-endian records linked by 16-bit indices), and the node records
// (vertexes, segs, subsectors, nodes) in a wider form that every node
// format of the level's lumps is read into.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/fixed.h"
#include "surfaces/name_cache.h"
#include "surfaces/textures.h"

#pragma pack(push, 1)
// The node lumps as the WAD stores them (VERTEXES, SEGS, SSECTORS, NODES).
struct map_vertex {
    int16_t x, y;
};
struct map_seg {
    uint16_t start_vertex, end_vertex;
    int16_t angle;
    uint16_t linedef;
    uint16_t side;  // 0 right, 1 left
    uint16_t offset;
};
struct map_subsector {
    uint16_t seg_count, first_seg;
};
struct map_node {
    int16_t x, y, dx, dy;
    int16_t right_box[4];  // top, bottom, left, right
    int16_t left_box[4];
    uint16_t right_child, left_child;  // MAP_SUBSECTOR_BIT: a subsector index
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
struct thing {
    int16_t x, y;
    uint16_t facing;
    uint16_t type;
    uint16_t flags;
};
#pragma pack(pop)

static_assert(sizeof(map_vertex) == 4 && sizeof(linedef) == 14 && sizeof(sidedef) == 30 && sizeof(sector) == 26 &&
              sizeof(map_seg) == 12 && sizeof(map_subsector) == 4 && sizeof(map_node) == 28 && sizeof(thing) == 10);

// The node records as the frames use them, whatever format the level's
// nodes came in: indices of 32 bits, so that a level built for today's
// limits fits, and vertexes in fixed point, so that the vertexes a node
// builder adds where it splits a line keep their fractions.
struct vertex {
    fixed x, y;
};
struct seg {
    uint32_t start_vertex, end_vertex;
    int32_t length;  // whole map units, truncated
    uint32_t linedef;
    uint16_t side;  // 0 right, 1 left
    fixed offset;   // along the line, from its start on the seg's side
};
struct subsector {
    uint32_t seg_count, first_seg;
    uint32_t sector;  // the front sector of its first seg
};
struct node {
    int16_t x, y, dx, dy;
    int16_t right_box[4];  // top, bottom, left, right
    int16_t left_box[4];
    uint32_t right_child, left_child;  // SUBSECTOR_BIT: a subsector index
};

enum : uint16_t {
    LINE_TWO_SIDED = 4,
    LINE_UPPER_UNPEGGED = 8,
    LINE_LOWER_UNPEGGED = 16,
    NO_SIDE = 0xFFFF,
    MAP_SUBSECTOR_BIT = 0x8000,
};

constexpr uint32_t SUBSECTOR_BIT = 0x80000000u;

enum { BOX_TOP, BOX_BOTTOM, BOX_LEFT, BOX_RIGHT };

extern vertex* vertexes;
extern linedef* linedefs;
extern sidedef* sidedefs;
extern sector* sectors;
extern seg* segs;
extern subsector* subsectors;
extern node* nodes;
extern thing* things;
extern uint32_t num_vertexes, num_linedefs, num_sidedefs, num_sectors, num_segs, num_subsectors, num_nodes, num_things;
// The most nodes on one path from the root down, as the loader measured it:
// how deep a walk of the tree goes.
extern uint32_t node_tree_depth;

struct tobj;

// Per subsector, the things standing in it (a list through tobj::next).
extern tobj** ss_extra;
// Per sidedef, the parts whose missing texture the frames have replaced by
// the middle one for good: the record no longer says the texture is
// missing, a pick still can. Null for records not loaded from a level.
enum : uint8_t { SIDE_UPPER_BORROWED = 1, SIDE_LOWER_BORROWED = 2 };
extern uint8_t* side_borrowed;
extern texture_handle sky_texture;
// Each sector's tag as the level holds it: the movers clear the tags of the
// sectors they move, so that no other line moves them again.
extern uint16_t* stored_sector_tags;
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
