// Lines and distances anywhere within the map format's range draw whole:
// a line longer than 32,768 units, and a room whose far corner lies more
// than 32,768 units from the eye, leave no pixel unpainted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/compositor.h"
#include "render/events.h"
#include "render/holes.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

// A room of one sector between x0..x1 and y0..y1: four one-sided walls, one
// subsector and no nodes, as room_fixture is.
level_fixture far_room(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    level_fixture f = room_fixture();
    f.vertexes = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    f.things[0].x = (int16_t)((x0 + x1) / 2);
    f.things[0].y = (int16_t)((y0 + y1) / 2);
    return f;
}

// The holes are counted by composing the frame's events again: the lists
// are kept for that.
class far_walls_test : public kept_lists_test {};

TEST_F(far_walls_test, a_line_longer_than_32768_units_draws_whole) {
    // The north and south walls are 33,000 units long.
    load_fixture(far_room(-16500, -256, 16500, 256));
    struct {
        double x, y, deg;
    } views[] = {
        {-16400, 0, 0}, {-16400, 0, 10},    {16400, 100, 180}, {0, 0, 90},
        {0, -200, 45},  {-16000, 200, 300}, {16499, 0, 170},   {-16499, -255, 5},
    };
    for (const auto& v : views) {
        for (auto [w, h] : {std::pair{320, 200}, {800, 600}}) {
            ASSERT_EQ(frame_at(v.x, v.y, v.deg, w, h), 1) << error_log();
            EXPECT_EQ(frame_holes(), 0u) << v.x << "," << v.y << " facing " << v.deg << " at " << w << "x" << h;
        }
    }
}

TEST_F(far_walls_test, a_room_seen_along_its_30000_unit_diagonal_draws_whole) {
    load_fixture(far_room(0, 0, 30000, 30000));
    struct {
        double x, y, deg;
    } views[] = {
        {100, 100, 45},    {1, 1, 45},   {29999, 29999, 225}, {100, 29900, 315},
        {29900, 100, 135}, {50, 70, 30}, {50, 70, 60},        {15000, 15000, 45},
    };
    for (const auto& v : views) {
        for (auto [w, h] : {std::pair{320, 200}, {800, 600}}) {
            ASSERT_EQ(frame_at(v.x, v.y, v.deg, w, h), 1) << error_log();
            EXPECT_EQ(frame_holes(), 0u) << v.x << "," << v.y << " facing " << v.deg << " at " << w << "x" << h;
        }
    }
}

// The map format's whole range: a room from -32,767 to 32,767 each way,
// its far corner 92,680 units from an eye in the near one, and its walls
// 65,534 units long, at the frame sizes of today's screens too.
TEST_F(far_walls_test, the_map_formats_whole_range_draws_whole) {
    load_fixture(far_room(-32767, -32767, 32767, 32767));
    struct {
        double x, y, deg;
    } views[] = {
        {-32766, -32766, 45}, {32766, 32766, 225}, {-32700, 0, 0}, {0, 0, 90}, {-32766, 32766, 300}, {0, -32700, 80},
    };
    for (const auto& v : views) {
        for (auto [w, h] : {std::pair{320, 200}, {800, 600}, {1920, 1080}}) {
            ASSERT_EQ(frame_at(v.x, v.y, v.deg, w, h), 1) << error_log();
            EXPECT_EQ(frame_holes(), 0u) << v.x << "," << v.y << " facing " << v.deg << " at " << w << "x" << h;
        }
    }
}

// A thing more than 32,768 units behind the eye is behind it, not wrapped
// round to somewhere in front; one in front, at any depth a thing's event
// holds, is projected.
TEST_F(far_walls_test, a_thing_far_behind_the_eye_stays_behind_it) {
    level_fixture f = far_room(-16500, -256, 16500, 256);
    f.things = {{16450, 0, 0, 1, 7}};
    load_fixture(f);
    ASSERT_EQ(frame_at(-16400, 0, 180, 320, 200), 1);  // 32,850 units behind
    EXPECT_EQ(events_taken(tobj_events), 0u);
    ASSERT_EQ(frame_at(-16300, 0, 0, 320, 200), 1);  // 32,750 units ahead
    EXPECT_EQ(events_taken(tobj_events), 1u);
}

}  // namespace
