// The depth order of the event lists.
#include <gtest/gtest.h>

#include <vector>

#include "render/events.h"

namespace {

// Turns a list into pool indexes by pointer subtraction, so every node reached from head must be
// an element of pool.
template <class Event>
std::vector<int> order(Event* head, const std::vector<Event>& pool) {
    std::vector<int> ids;
    for (Event* e = head; e; e = e->next) ids.push_back((int)(e - pool.data()));
    return ids;
}

TEST(render_events, wall_list_is_farthest_first_and_later_equal_goes_first) {
    std::vector<wall_event> w(6);
    uint32_t depths[] = {100, 300, 200, 200, SKY_DEPTH, 50};
    // The insert links into whatever list is already there, so the head is cleared to keep out
    // nodes from outside w.
    column_walls[3] = nullptr;
    for (int i = 0; i < 6; i++) {
        w[i].depth = depths[i];
        insert_wall_event(&w[i], 3);
    }
    // The sky strip, inserted after nearer strips, still heads the list.
    EXPECT_EQ(order(column_walls[3], w), (std::vector<int>{4, 1, 3, 2, 0, 5}));
}

TEST(render_events, floor_list_compares_unsigned) {
    std::vector<floor_event> f(4);
    uint32_t depths[] = {10, HORIZON_DEPTH, 0x80000000u, 10};
    row_floors[7] = nullptr;
    for (int i = 0; i < 4; i++) {
        f[i].depth = depths[i];
        insert_floor_event(&f[i], 7);
    }
    // Read as signed, 0x80000000 would be negative and come last; the later 10 (index 3) precedes
    // the earlier one.
    EXPECT_EQ(order(row_floors[7], f), (std::vector<int>{2, 1, 3, 0}));
}

TEST(render_events, tobj_list_compares_signed_and_later_equal_goes_last) {
    std::vector<tobj_event> t(5);
    fixed depths[] = {0x20000, 0x50000, 0x20000, -1, 0x7FFFFFFF};
    tobj_list = nullptr;
    for (int i = 0; i < 5; i++) {
        t[i].depth = depths[i];
        insert_tobj_event(&t[i]);
    }
    // Unsigned, -1 would lead as 0xFFFFFFFF. The two 0x20000 entries stay in insertion order, 0
    // then 2.
    EXPECT_EQ(order(tobj_list, t), (std::vector<int>{4, 1, 0, 2, 3}));
}

}  // namespace
