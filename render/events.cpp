// The frame's draw events: their three pools and their depth-ordered lists.
#include "render/events.h"

#include "base/error.h"
#include "base/heap.h"

wall_event* wall_events;
floor_event* floor_events;
tobj_event* tobj_events;
wall_event* wall_events_next;
floor_event* floor_events_next;
tobj_event* tobj_events_next;

wall_event* column_walls[MAX_VIEW_COLUMNS];
floor_event* row_floors[MAX_VIEW_ROWS];
tobj_event* tobj_list;

void allocate_event_pools() {
    tobj_events = (tobj_event*)heap_calloc(sizeof(tobj_event) * MAX_TOBJ_EVENTS);
    if (!tobj_events) fatal_error("can't alloc tobj events");
    floor_events = (floor_event*)heap_calloc(sizeof(floor_event) * MAX_FLOOR_EVENTS);
    if (!floor_events) fatal_error("can't alloc floor events");
    wall_events = (wall_event*)heap_calloc(sizeof(wall_event) * MAX_WALL_EVENTS);
    if (!wall_events) fatal_error("can't alloc wall events");
    tobj_events_next = tobj_events;
    floor_events_next = floor_events;
    wall_events_next = wall_events;
}

void clear_frame_events(int32_t columns, int32_t rows) {
    floor_events_next = floor_events;
    wall_events_next = wall_events;
    tobj_events_next = tobj_events;
    tobj_list = nullptr;
    for (int32_t c = 0; c < columns; c++) column_walls[c] = nullptr;
    for (int32_t r = 0; r < rows; r++) row_floors[r] = nullptr;
}

void wall_pool_full() { fatal_error("out of wall events"); }

namespace {
// Wall and floor lists: unsigned keys, a new event goes before every event of
// equal depth.
template <class Event>
void insert_sorted(Event*& head, Event* e) {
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
    tobj_event** link = &tobj_list;
    while (*link && (*link)->depth >= e->depth) link = &(*link)->next;
    e->next = *link;
    *link = e;
}

void events_reset() {
    wall_events = nullptr;
    floor_events = nullptr;
    tobj_events = nullptr;
    wall_events_next = nullptr;
    floor_events_next = nullptr;
    tobj_events_next = nullptr;
    tobj_list = nullptr;
    for (auto& c : column_walls) c = nullptr;
    for (auto& r : row_floors) r = nullptr;
}
