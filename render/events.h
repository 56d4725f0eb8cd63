// Draw events: wall strips, floor and ceiling spans and things, each with a
// depth key, kept in depth-ordered lists (farthest first) and drawn later.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/fixed.h"
#include "base/frame_limits.h"
#include "render/bands.h"

struct tobj;

constexpr uint32_t WALL_MASKED = 0x8000;
// A masked strip mixed with what lies behind it through its line's
// translucency table (level/translucent_lines.h); always with WALL_MASKED.
constexpr uint32_t WALL_TRANSLUCENT = 0x4000;
constexpr uint32_t WALL_TOP_ROW = 0x3FFF;  // the bits of a wall event's top that hold its first row
static_assert(MAX_FRAME_HEIGHT <= WALL_TOP_ROW, "a strip's first row fits below its flags");
// The top bits of a wall event's top hold the height in rows of the
// texture it shows, on which its rows repeat; 0 (a thing's columns) repeats
// them every 128 rows.
constexpr int WALL_ROWS_SHIFT = 16;
inline uint32_t strip_rows(uint32_t top) { return top >> WALL_ROWS_SHIFT; }
// Rows that repeat by the bits of the running sum, which wraps at 32 bits:
// 0 and the powers of two.
inline bool rows_wrap_by_bits(uint32_t rows) { return (rows & (rows - 1)) == 0; }
// Light falls off with depth: each 64 map units (2^22 in the 16.16 depth)
// adds one to the light-table index.
constexpr int LIGHT_DEPTH_SHIFT = 22;
constexpr uint32_t SKY_DEPTH = 0xFFFFFFFF;
constexpr uint32_t HORIZON_DEPTH = 0x7FFFFFFF;

// The pools' first blocks, sized for the largest frames of the Freedoom
// tours at 800x600 (7876 wall, 37201 floor and 771 thing events). A frame that needs more
// adds blocks, each as large as the pool so far; they are kept, so once the
// largest frame has been drawn no frame allocates.
constexpr int FIRST_WALL_EVENTS = 20000;
constexpr int FIRST_FLOOR_EVENTS = 100000;
constexpr int FIRST_TOBJ_EVENTS = 2000;
constexpr int MAX_VIEW_COLUMNS = MAX_FRAME_WIDTH;
constexpr int MAX_VIEW_ROWS = MAX_FRAME_HEIGHT;

// For a texture whose height is no power of two, v and v_step are kept
// within its height (0 to height * 65536), so that the drawer repeats its
// rows with one subtraction: set_strip_rows and strip_v_after keep them so.
struct wall_event {
    wall_event* next;
    uint32_t top;  // first row in bits 0..13, WALL_MASKED for holes, WALL_TRANSLUCENT, rows from WALL_ROWS_SHIFT up
    uint16_t count;
    uint16_t light;
    uint32_t depth;
    fixed v;
    fixed v_step;
    uint32_t owner;  // what it shows, for a pick (render/pick.h); fills what was padding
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
    uint32_t owner;  // what it shows, for a pick (render/pick.h); fills what was padding
    const uint8_t* flat;
};

static_assert(sizeof(void*) != 8 || (sizeof(wall_event) == 40 && sizeof(floor_event) == 48),
              "the owners take the events' padding, not more room");

struct tobj_event {
    fixed depth;
    fixed lateral;
    int16_t eye_above_base;
    uint8_t rotation;
    int32_t light;
    const struct tobj* tobj;
    tobj_event* next;
};

// A texture row coordinate reduced into one repeat of `rows` rows.
inline fixed reduce_to_rows(int64_t v, uint32_t rows) {
    const int64_t span = (int64_t)rows << 16;
    if (v >= 0 && v < span) return (fixed)v;  // most strips: no division
    int64_t r = v % span;
    return (fixed)(r < 0 ? r + span : r);
}
// Gives a strip the rows of its texture and its texture coordinates: v at
// its first row (exact, not wrapped) and the step from row to row.
inline void set_strip_rows(wall_event* w, int64_t v, fixed v_step, uint32_t rows) {
    w->top |= rows << WALL_ROWS_SHIFT;
    if (rows_wrap_by_bits(rows)) {
        w->v = (fixed)(uint32_t)(uint64_t)v;
        w->v_step = v_step;
    } else {
        w->v = reduce_to_rows(v, rows);
        w->v_step = reduce_to_rows(v_step, rows);
    }
}
// A strip's v k rows below its first, for a strip cut into parts.
inline fixed strip_v_after(const wall_event& w, int32_t k) {
    const uint32_t rows = strip_rows(w.top);
    if (rows_wrap_by_bits(rows)) return wrap_add(w.v, wrap_mul(k, w.v_step));
    return reduce_to_rows((int64_t)w.v + (int64_t)k * w.v_step, rows);
}

// A pool of one kind of event: blocks taken in turn; events never move, so
// the lists can link them.
template <class Event>
struct event_pool {
    struct block {
        Event* start;
        uint32_t count;
    };
    Event* next;  // the next free event of the current block
    Event* end;   // the end of the current block
    block* blocks;
    uint32_t block_count, block_room;
    uint32_t current;       // the block events are taken from
    uint32_t taken_before;  // events in the blocks before it
    const char* what;       // for the message when the pool outgrows its count
};
extern event_pool<wall_event> wall_events;
extern event_pool<floor_event> floor_events;
extern event_pool<tobj_event> tobj_events;

extern wall_event* column_walls[MAX_VIEW_COLUMNS];
// Each band's spans, row by row (render/bands.h): a span that crosses a
// band's edge is cut there, each part in its band's rows.
extern floor_event* band_floors[MAX_COMPOSE_THREADS][MAX_VIEW_ROWS];
// The rows new spans go to: the lists of the band the walk is in.
extern floor_event** row_floors;
extern tobj_event* tobj_list;

// The pools' first blocks, allocated once per level; fatal when memory is
// short.
void allocate_event_pools();
// Every frame starts with empty pools and lists (those of the planned
// bands), new spans going to the first band.
void clear_frame_events(int32_t columns, int32_t rows);
// Moves a pool whose block is used up to its next block, adding one when
// there is none; fatal when memory runs out ("out of mem"), or ("out of
// wall events") when the pool would pass 2^32 events.
// Out of line: the inline takes below only test for the block's end.
template <class Event>
[[gnu::noinline]] void next_event_block(event_pool<Event>& pool);
// The composing threads read last frame's events, so each line of a pool
// the walk writes is still held by another core's cache, and a write waits
// for the line to be taken back (a third of the walk's time with four
// threads and more). The walk asks for the lines it writes next some way
// ahead, so they are its own when it gets there.
constexpr size_t EVENT_OWN_AHEAD = 2048;
template <class Event>
inline void own_ahead(const event_pool<Event>& pool) {
    if ((size_t)((const char*)pool.end - (const char*)pool.next) > EVENT_OWN_AHEAD)
        __builtin_prefetch((const char*)pool.next + EVENT_OWN_AHEAD, 1);
}
inline wall_event* take_wall_event() {
    if (wall_events.next == wall_events.end) next_event_block(wall_events);
    own_ahead(wall_events);
    return wall_events.next++;
}
inline floor_event* take_floor_event() {
    if (floor_events.next == floor_events.end) next_event_block(floor_events);
    own_ahead(floor_events);
    return floor_events.next++;
}
inline tobj_event* take_tobj_event() {
    if (tobj_events.next == tobj_events.end) next_event_block(tobj_events);
    return tobj_events.next++;
}
// Events taken from a pool in this frame.
template <class Event>
uint32_t events_taken(const event_pool<Event>& pool) {
    if (!pool.blocks) return 0;
    return pool.taken_before + (uint32_t)(pool.next - pool.blocks[pool.current].start);
}
// Events a pool can hold without growing.
template <class Event>
uint32_t event_room(const event_pool<Event>& pool) {
    uint32_t n = 0;
    for (uint32_t b = 0; b < pool.block_count; b++) n += pool.blocks[b].count;
    return n;
}

void insert_wall_event(wall_event* e, int column);
void insert_floor_event(floor_event* e, int row);
void insert_tobj_event(tobj_event* e);

void events_reset();
