// Boom's and MBF21's scrollers: walls and flats moved on the level's clock
// by the distance the special gives a tic, at any frame rate; the kinds
// that follow a control sector moved by its perpetual mover.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "anim/level_state.h"
#include "anim/movers.h"
#include "anim/scrollers.h"
#include "base/keys.h"
#include "level/records.h"
#include "shell/frame.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

class scrollers_test : public frame_test {};

constexpr int32_t UNIT = 65536;

// A flat whose texels all differ along both axes, so that a shift by any
// distance shows.
bytes patterned_flat() {
    bytes b(4096);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) b[y * 64 + x] = (uint8_t)(16 + x * 3 + y * 61 % 64 * 2);
    return b;
}

// The room (walls clockwise from the west one: 0 west running north, 1
// north running east, 2 east running south, 3 south running west) with a
// patterned floor and ceiling, and a control line 4 of vector (vx, vy) in
// it (no seg draws it), its side 4 at offsets (ox, oy).
level_fixture scroller_room(uint16_t special, int16_t vx, int16_t vy, int16_t ox = 0, int16_t oy = 0) {
    level_fixture f = room_fixture();
    f.flats.push_back({"PATTERN", patterned_flat()});
    f.sectors[0] = sector_of(0, 128, "PATTERN", "PATTERN");
    f.vertexes.push_back({64, 64});
    f.vertexes.push_back({(int16_t)(64 + vx), (int16_t)(64 + vy)});
    f.sidedefs.push_back(side("-", "-", "WALL", 0, ox, oy));
    f.linedefs.push_back({4, 5, 1, special, 0, 4, NO_SIDE});
    return f;
}

enum class part { side, floor, ceiling };
struct moved {
    part what;
    uint32_t index;
    int32_t x0, y0;  // where it starts, in 1/65536ths
    int32_t x, y;    // where one second (35 tics) puts it
};
struct scroller_case {
    const char* name;
    std::function<level_fixture()> fixture;
    std::vector<moved> expected;
};

void position(const moved& m, int32_t& x, int32_t& y) {
    if (m.what == part::side) {
        const sidedef& s = sidedefs[m.index];
        // No table of fractions while every wall scrolls by whole units.
        const side_fraction f = side_scroll_fractions ? side_scroll_fractions[m.index] : side_fraction{};
        x = (int32_t)((uint32_t)(uint16_t)s.x_offset << 16 | f.x);
        y = (int32_t)((uint32_t)(uint16_t)s.y_offset << 16 | f.y);
        return;
    }
    const flat_offset& o = sector_flat_offsets[m.index];
    x = m.what == part::floor ? o.floor_x : o.ceiling_x;
    y = m.what == part::floor ? o.floor_y : o.ceiling_y;
}

const std::vector<scroller_case>& cases() {
    static const std::vector<scroller_case> all = {
        {"48 left a unit a tic",
         [] {
             level_fixture f = scroller_room(0, 32, 0);
             f.linedefs[2].special = 48;
             return f;
         },
         {{part::side, 2, 0, 0, 35 * UNIT, 0}}},
        {"85 right a unit a tic",
         [] {
             level_fixture f = scroller_room(0, 32, 0);
             f.linedefs[2].special = 85;
             return f;
         },
         {{part::side, 2, 0, 0, -35 * UNIT, 0}}},
        {"255 by its side's offsets a tic",
         [] {
             level_fixture f = scroller_room(0, 32, 0);
             f.linedefs[2].special = 255;
             f.sidedefs[2].x_offset = 3;
             f.sidedefs[2].y_offset = -2;
             return f;
         },
         {{part::side, 2, 3 * UNIT, -2 * UNIT, 108 * UNIT, -72 * UNIT}}},
        {"1024 by its offsets over 8, its own side and its tag's",
         [] {
             level_fixture f = scroller_room(1024, 32, 0, 16, 8);
             f.linedefs[4].tag = f.linedefs[1].tag = f.linedefs[2].tag = 7;
             return f;
         },
         {{part::side, 4, 16 * UNIT, 8 * UNIT, 86 * UNIT, 43 * UNIT},
          {part::side, 1, 0, 0, 70 * UNIT, 35 * UNIT},
          {part::side, 2, 0, 0, 70 * UNIT, 35 * UNIT},
          {part::side, 0, 0, 0, 0, 0}}},
        {"1024 by offsets that eighths leave between units",
         [] { return scroller_room(1024, 32, 0, 4, -12); },
         {{part::side, 4, 4 * UNIT, -12 * UNIT, 21 * UNIT + UNIT / 2, -(64 * UNIT + UNIT / 2)}}},
        // 1.5 units a tic eastward: along the south wall (which runs west)
        // the texture moves back, 52.5 units; across the west wall (which
        // runs north, the vector to its right) down.
        {"254 by its vector over 32 along and across the walls of its tag",
         [] {
             level_fixture f = scroller_room(254, 48, 0);
             f.linedefs[4].tag = f.linedefs[3].tag = f.linedefs[0].tag = 7;
             return f;
         },
         {{part::side, 3, 0, 0, 52 * UNIT + UNIT / 2, 0},
          {part::side, 0, 0, 0, 0, -(52 * UNIT + UNIT / 2)},
          {part::side, 4, 0, 0, 0, 0},
          {part::side, 2, 0, 0, 0, 0}}},
        {"250 the ceilings of its tag by its vector over 32",
         [] {
             level_fixture f = scroller_room(250, 64, 32);
             f.linedefs[4].tag = f.sectors[0].tag = 7;
             return f;
         },
         {{part::ceiling, 0, 0, 0, 70 * UNIT, 35 * UNIT}, {part::floor, 0, 0, 0, 0, 0}}},
        {"251 the floors of its tag",
         [] {
             level_fixture f = scroller_room(251, -64, 16);
             f.linedefs[4].tag = f.sectors[0].tag = 7;
             return f;
         },
         {{part::floor, 0, 0, 0, -70 * UNIT, 17 * UNIT + UNIT / 2}, {part::ceiling, 0, 0, 0, 0, 0}}},
        {"253 the floors of its tag, as 251",
         [] {
             level_fixture f = scroller_room(253, 0, -32);
             f.linedefs[4].tag = f.sectors[0].tag = 7;
             return f;
         },
         {{part::floor, 0, 0, 0, 0, -35 * UNIT}}},
    };
    return all;
}

// Each scroller, at 10, 28 and 50 ms a frame: at every frame where the
// level's tic count says, and after one second the reference's distance.
TEST_F(scrollers_test, each_scroller_moves_its_distance_a_second_at_any_frame_rate) {
    for (const scroller_case& c : cases()) {
        for (uint32_t ms : {10u, 28u, 50u}) {
            const std::string what = std::string(c.name) + ", " + std::to_string(ms) + " ms";
            load_fixture(c.fixture());
            ASSERT_EQ(frame_at(128, 128, 0), 1) << what;
            for (const moved& m : c.expected) {
                int32_t x, y;
                position(m, x, y);
                EXPECT_EQ(x, m.x0) << what;
                EXPECT_EQ(y, m.y0) << what;
            }
            for (uint32_t clock = 0; clock < 1000;) {
                frame_clock = clock += ms;
                ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
                const int64_t tics = tics_of(clock);
                for (const moved& m : c.expected) {
                    int32_t x, y;
                    position(m, x, y);
                    ASSERT_EQ(x, (int32_t)(m.x0 + (int64_t)(m.x - m.x0) * tics / 35)) << what << " at " << clock;
                    ASSERT_EQ(y, (int32_t)(m.y0 + (int64_t)(m.y - m.y0) * tics / 35)) << what << " at " << clock;
                }
            }
            headless_reset();
        }
    }
}

// The flat scrolled by (70, 35) in one second is drawn as the same flat
// shifted by (70, 35) and standing still: the span drawer samples it as far
// back as it moved, and the walls and the other plane stay as they were.
TEST_F(scrollers_test, a_scrolled_flat_draws_as_the_flat_moved_that_far) {
    for (uint16_t special : {250, 251}) {
        level_fixture moving = scroller_room(special, 64, 32);
        moving.linedefs[4].tag = moving.sectors[0].tag = 7;
        load_fixture(moving);
        ASSERT_EQ(frame_at(100, 90, 30), 1);
        const std::vector<uint8_t> start = target;
        frame_clock = 1000;
        ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        const std::vector<uint8_t> scrolled = target;
        headless_reset();

        level_fixture still = scroller_room(0, 64, 32);
        const bytes p = patterned_flat();
        bytes shifted(4096);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) shifted[y * 64 + x] = p[((y - 35) & 63) * 64 + ((x - 70) & 63)];
        still.flats.push_back({"SHIFTED", shifted});
        std::memcpy(special == 250 ? still.sectors[0].ceiling_flat : still.sectors[0].floor_flat, "SHIFTED\0", 8);
        load_fixture(still);
        frame_clock = 1000;
        ASSERT_EQ(frame_at(100, 90, 30), 1);
        EXPECT_NE(scrolled, start) << special;
        EXPECT_TRUE(scrolled == target) << special << ": the scrolled frame is the shifted flat's";
        headless_reset();
    }
}

// A floor and a wall scrolling by fractions of a unit.
level_fixture two_scrollers() {
    level_fixture f = scroller_room(254, 48, 0);
    f.linedefs[4].tag = f.linedefs[3].tag = 7;
    f.vertexes.push_back({32, 32});
    f.vertexes.push_back({32 + 16, 32 + 8});
    f.sidedefs.push_back(side("-", "-", "WALL", 0));
    f.linedefs.push_back({6, 7, 1, 251, 9, 5, NO_SIDE});
    f.sectors[0].tag = 9;
    return f;
}

struct scroll_state {
    int16_t x_offset;
    uint16_t x_fraction;
    flat_offset floor;
    bool operator==(const scroll_state& o) const {
        return x_offset == o.x_offset && x_fraction == o.x_fraction && floor.floor_x == o.floor.floor_x &&
               floor.floor_y == o.floor.floor_y;
    }
};
scroll_state scroll_now() { return {sidedefs[3].x_offset, side_scroll_fractions[3].x, sector_flat_offsets[0]}; }

// T: the scrolls stand still with the level's time, and go on from where
// they stood, as if the stop had not been.
TEST_F(scrollers_test, stopped_time_stops_the_scrollers) {
    uint32_t clock = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; i++) {
            frame_clock = clock += 28;
            ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        }
    };
    load_fixture(two_scrollers());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    ASSERT_NO_FATAL_FAILURE(frames(10));
    const scroll_state before = scroll_now();
    EXPECT_NE(before.x_fraction, 0);
    level_frozen = true;
    ASSERT_NO_FATAL_FAILURE(frames(20));
    EXPECT_TRUE(scroll_now() == before);
    level_frozen = false;
    ASSERT_NO_FATAL_FAILURE(frames(5));
    const scroll_state after = scroll_now();
    headless_reset();

    load_fixture(two_scrollers());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    clock = 0;
    ASSERT_NO_FATAL_FAILURE(frames(15));
    EXPECT_FALSE(scroll_now() == before);
    EXPECT_TRUE(scroll_now() == after);
}

// Rooms 0, 1, 2 in a row: room 1 a perpetual lift (a generalized slow lift
// on the joint from room 0, moving half a unit a frame) and the joint
// between rooms 1 and 2 the scroller, its first side in room 1 (the
// control sector), tagged 2 (room 2 and the south walls of rooms 0 and 2).
level_fixture lift_controlled(uint16_t special, int16_t ox = 0, int16_t oy = 0) {
    const sector room = sector_of(0, 160, "FLOOR1", "CEIL1");
    const sector lift = sector_of(64, 160, "FLOOR1", "CEIL1", 160, 0, 1);
    const sector tagged = sector_of(0, 160, "FLOOR1", "CEIL1", 160, 0, 2);
    room_joint scroller;
    scroller.special = special;
    scroller.tag = 2;
    level_fixture f = row_of_rooms({room, lift, tagged}, {{0x3441, 1}, scroller});
    for (linedef& l : f.linedefs) {
        if (l.special == special) {
            f.sidedefs[l.right_side].x_offset = ox;
            f.sidedefs[l.right_side].y_offset = oy;
        }
        // The walls along y = 0 from the first room's east edge, tagged.
        if (l.left_side == NO_SIDE && f.vertexes[l.start_vertex].y == 0 && f.vertexes[l.end_vertex].y == 0) l.tag = 2;
    }
    return f;
}

// The scroller's line, its vector over 32 and the control sector's floor
// plus ceiling as it loaded.
struct control_line {
    uint32_t line;
    fixed dx, dy;
    int32_t loaded_height;
};
control_line control_of(uint16_t special) {
    control_line c{};
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].special == special) c.line = i;
    const linedef& l = linedefs[c.line];
    c.dx = wrap_sub(vertexes[l.end_vertex].x, vertexes[l.start_vertex].x) / 32;
    c.dy = wrap_sub(vertexes[l.end_vertex].y, vertexes[l.start_vertex].y) / 32;
    const sector& s = sectors[sidedefs[l.right_side].sector];
    c.loaded_height = s.floor_height + s.ceiling_height;
    return c;
}
int32_t height_of_control(const control_line& c) {
    const sector& s = sectors[sidedefs[linedefs[c.line].right_side].sector];
    return s.floor_height + s.ceiling_height;
}

// The displacement kinds move by their speed times the control sector's
// motion: where they stand is that product for the distance the lift
// stands from where it loaded, frame by frame; the accelerative kinds
// move each tic by the speed times that distance (the velocity the lift's
// motion has built up).
TEST_F(scrollers_test, the_control_sectors_lift_drives_the_displacement_and_accelerative_kinds) {
    struct control_case {
        uint16_t special;
        bool accelerative;
        part what;
        int16_t ox, oy;  // the scroller side's offsets (MBF21's speeds)
    };
    for (const control_case& c : std::vector<control_case>{{246, false, part::floor, 0, 0},
                                                           {245, false, part::ceiling, 0, 0},
                                                           {215, true, part::floor, 0, 0},
                                                           {214, true, part::ceiling, 0, 0},
                                                           {1025, false, part::side, 16, -8},
                                                           {1026, true, part::side, 16, -8}}) {
        const std::string what = "special " + std::to_string(c.special);
        load_fixture(lift_controlled(c.special, c.ox, c.oy));
        const control_line control = control_of(c.special);
        // The floor or ceiling of room 2, or the scroller's own side.
        const moved m{c.what, c.what == part::side ? linedefs[control.line].right_side : 2u, 0, 0, 0, 0};
        const int32_t x0 = c.ox * UNIT, y0 = c.oy * UNIT;
        // Per unit of the lift's motion: the line's vector over 32, or
        // MBF21's offsets over 8.
        const fixed kx = c.what == part::side ? c.ox * UNIT / 8 : control.dx;
        const fixed ky = c.what == part::side ? c.oy * UNIT / 8 : control.dy;
        ASSERT_EQ(frame_at(64, 64, 0), 1) << what;
        int64_t x = x0, y = y0;
        uint32_t clock = 0, tic = 0;
        bool lift_moved = false;
        for (int frame = 0; frame < 80; frame++) {
            frame_clock = clock += 28;
            ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
            const int32_t away = height_of_control(control) - control.loaded_height;
            lift_moved |= away != 0;
            const uint32_t tics = tics_of(clock) - tic;
            tic += tics;
            if (c.accelerative) {
                x += (int64_t)tics * away * kx;
                y += (int64_t)tics * away * ky;
            } else {
                x = x0 + (int64_t)away * kx;
                y = y0 + (int64_t)away * ky;
            }
            int32_t px, py;
            position(m, px, py);
            ASSERT_EQ(px, (int32_t)(uint32_t)x) << what << ", frame " << frame;
            ASSERT_EQ(py, (int32_t)(uint32_t)y) << what << ", frame " << frame;
        }
        EXPECT_TRUE(lift_moved) << what;
        EXPECT_TRUE(x != x0 || y != y0) << what;
        headless_reset();
    }
}

// A displacement scroller whose control sector has no mover stands still.
TEST_F(scrollers_test, a_still_control_sector_moves_nothing) {
    for (uint16_t special : {246, 215, 249, 218, 1025, 1026}) {
        level_fixture f = lift_controlled(special, 16, 8);
        for (linedef& l : f.linedefs)  // no lift
            if (l.special == 0x3441) l.special = 0;
        load_fixture(f);
        const level_changes none = changes_since_load();
        ASSERT_EQ(frame_at(64, 64, 0), 1);
        for (uint32_t clock = 28; clock <= 1000; clock += 28) {
            frame_clock = clock;
            ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        }
        const level_changes after = changes_since_load();
        EXPECT_TRUE(after.sides.empty() && after.flats.empty()) << special;
        EXPECT_GT(scrollers_made(), 0u) << special;
        headless_reset();
    }
}

}  // namespace
