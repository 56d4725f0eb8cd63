// The frame's draw events: their three pools and their depth-ordered lists.
#include "render/events.h"

#include "base/error.h"
#include "base/heap.h"

// Holds a frame's draw events and links them in drawing order. allocate_event_pools has to run
// before an event is taken. Each frame then starts with clear_frame_events, which rewinds the
// pools and empties the lists; the walk takes events, fills them and passes them to the insert
// functions, which read the depth, so it must be set by then. events_reset drops pools and lists
// when the level goes.
event_pool<wall_event> wall_events;
event_pool<floor_event> floor_events;
event_pool<tobj_event> tobj_events;

wall_event* column_walls[MAX_VIEW_COLUMNS];
floor_event* band_floors[MAX_COMPOSE_THREADS][MAX_VIEW_ROWS];
floor_event** row_floors = band_floors[0];
tobj_event* tobj_list;

namespace {

// The events are not cleared: one taken again still holds an earlier frame's values until its
// taker overwrites them.
template <class Event>
void rewind(event_pool<Event>& pool) {
    // A pool without blocks, as events_reset leaves it, has nothing to rewind to.
    if (!pool.blocks) return;
    pool.current = 0;
    pool.taken_before = 0;
    pool.next = pool.blocks[0].start;
    pool.end = pool.next + pool.blocks[0].count;
}

// Adds a zero-filled block of count events.
template <class Event>
void add_block(event_pool<Event>& pool, uint32_t count) {
    if (pool.block_count == pool.block_room) {
        const uint32_t room = pool.block_room ? 2 * pool.block_room : 8;
        auto* blocks = (typename event_pool<Event>::block*)heap_alloc(sizeof(*pool.blocks) * room);
        // Only the block records move to the larger table; the events stay where they are, so
        // links to them hold.
        for (uint32_t b = 0; b < pool.block_count; b++) blocks[b] = pool.blocks[b];
        if (pool.blocks) heap_free(pool.blocks);
        pool.blocks = blocks;
        pool.block_room = room;
    }
    Event* start = (Event*)heap_calloc(sizeof(Event) * count);
    pool.blocks[pool.block_count++] = {start, count};
}

template <class Event>
void first_block(event_pool<Event>& pool, uint32_t count, const char* what) {
    pool = {};
    pool.what = what;
    add_block(pool, count);
    rewind(pool);
}

}  // namespace

template <class Event>
void next_event_block(event_pool<Event>& pool) {
    if (pool.current + 1 == pool.block_count) {
        // Doubling: a frame of any size takes few blocks.
        const uint64_t room = event_room(pool);
        // Doubling must stay within the 32-bit counts. A pool of 20000 adds 20000, then 40000.
        if (room > UINT32_MAX / 2) fatal_error("out of %s events", pool.what);
        add_block(pool, (uint32_t)room);
    }
    // Counts the block being left, so this comes before current moves on.
    pool.taken_before += pool.blocks[pool.current].count;
    pool.current++;
    pool.next = pool.blocks[pool.current].start;
    pool.end = pool.next + pool.blocks[pool.current].count;
}
// The header only declares this template, so the takes inlined elsewhere link to these three
// instances.
template void next_event_block(event_pool<wall_event>&);
template void next_event_block(event_pool<floor_event>&);
template void next_event_block(event_pool<tobj_event>&);

void allocate_event_pools() {
    first_block(tobj_events, FIRST_TOBJ_EVENTS, "tobj");
    first_block(floor_events, FIRST_FLOOR_EVENTS, "floor");
    first_block(wall_events, FIRST_WALL_EVENTS, "wall");
}

void clear_frame_events(int32_t columns, int32_t rows) {
    rewind(floor_events);
    rewind(wall_events);
    rewind(tobj_events);
    tobj_list = nullptr;
    for (int32_t c = 0; c < columns; c++) column_walls[c] = nullptr;
    // Only the planned bands and the given rows are emptied; lists beyond them keep old pointers.
    for (int32_t b = 0; b < band_count; b++)
        for (int32_t r = 0; r < rows; r++) band_floors[b][r] = nullptr;
    row_floors = band_floors[0];
}

namespace {
// Wall and floor lists: unsigned keys, a new event goes before every event of
// equal depth.
template <class Event>
void insert_sorted(Event*& head, Event* e) {
    // With >=, a new 5 put into 9, 5 lands between them, before the older 5.
    if (!head || e->depth >= head->depth) {
        e->next = head;
        head = e;
        return;
    }
    Event* at = head;
    while (at->next && at->next->depth > e->depth) at = at->next;
    e->next = at->next;
    at->next = e;
}
}  // namespace

void insert_wall_event(wall_event* e, int column) { insert_sorted(column_walls[column], e); }

void insert_floor_event(floor_event* e, int row) { insert_sorted(row_floors[row], e); }

// Signed keys, and a new thing goes after every thing of equal depth.
void insert_tobj_event(tobj_event* e) {
    // Walking the links instead of the events makes the head no special case.
    tobj_event** link = &tobj_list;
    while (*link && (*link)->depth >= e->depth) link = &(*link)->next;
    e->next = *link;
    *link = e;
}

void events_reset() {
    // The blocks go with the level's heap.
    wall_events = {};
    floor_events = {};
    tobj_events = {};
    tobj_list = nullptr;
    for (auto& c : column_walls) c = nullptr;
    for (auto& band : band_floors)
        for (auto& r : band) r = nullptr;
    row_floors = band_floors[0];
}
