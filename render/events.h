// Draw events: wall strips, floor and ceiling spans and things, each with a
// depth key, kept in depth-ordered lists (farthest first) and drawn later.
#pragma once
#include <cstdint>

#include "base/fixed.h"

struct tobj;

constexpr uint32_t WALL_MASKED = 0x8000;
constexpr uint32_t WALL_TOP_ROW = 0x7FFF;  // the bits of a wall event's top that hold its first row
// Light falls off with depth: each 64 map units (2^22 in the 16.16 depth)
// adds one to the light-table index.
constexpr int LIGHT_DEPTH_SHIFT = 22;
constexpr uint32_t SKY_DEPTH = 0xFFFFFFFF;
constexpr uint32_t HORIZON_DEPTH = 0x7FFFFFFF;

// Raised from the 10000, 10000 and 500 a 320x200 view was planned with: the
// Freedoom tours peak at 7876 wall, 37201 floor and 771 thing events in one
// frame at 800x600, and each pool keeps twice its peak in hand.
constexpr int MAX_WALL_EVENTS = 20000;
constexpr int MAX_FLOOR_EVENTS = 100000;
constexpr int MAX_TOBJ_EVENTS = 2000;
constexpr int MAX_VIEW_COLUMNS = 800;
constexpr int MAX_VIEW_ROWS = 600;

struct wall_event {
    wall_event* next;
    uint32_t top;  // first row in bits 0..14, WALL_MASKED for holes
    uint16_t count;
    uint16_t light;
    uint32_t depth;
    fixed v;
    fixed v_step;
    const uint8_t* column;
};

struct floor_event {
    floor_event* next;
    int32_t left;
    uint16_t count;
    uint16_t light;
    uint32_t depth;
    fixed u, v;
    fixed u_step, v_step;
    const uint8_t* flat;
};

struct tobj_event {
    fixed depth;
    fixed lateral;
    int16_t eye_above_base;
    uint8_t rotation;
    int32_t light;
    const struct tobj* tobj;
    tobj_event* next;
};

extern wall_event* wall_events;
extern floor_event* floor_events;
extern tobj_event* tobj_events;
extern wall_event* wall_events_next;
extern floor_event* floor_events_next;
extern tobj_event* tobj_events_next;

extern wall_event* column_walls[MAX_VIEW_COLUMNS];
extern floor_event* row_floors[MAX_VIEW_ROWS];
extern tobj_event* tobj_list;

// The pools, allocated once per level; fatal when memory is short.
void allocate_event_pools();
// Every frame starts with empty pools and lists.
void clear_frame_events(int32_t columns, int32_t rows);
// What a full pool does: a frame with more wall strips than the pool holds
// fails ("out of wall events"); spans and things beyond the pool are left
// out (null), the frame goes on.
// Inline: they are taken for every strip and span of a frame.
[[noreturn]] void wall_pool_full();
inline wall_event* take_wall_event() {
    if (wall_events_next == wall_events + MAX_WALL_EVENTS) wall_pool_full();
    return wall_events_next++;
}
inline floor_event* take_floor_event() {
    return floor_events_next == floor_events + MAX_FLOOR_EVENTS ? nullptr : floor_events_next++;
}
inline tobj_event* take_tobj_event() {
    return tobj_events_next == tobj_events + MAX_TOBJ_EVENTS ? nullptr : tobj_events_next++;
}

void insert_wall_event(wall_event* e, int column);
void insert_floor_event(floor_event* e, int row);
void insert_tobj_event(tobj_event* e);

void events_reset();
