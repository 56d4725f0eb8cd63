// The frame driver: the buffer, the clock and its ticks, the frame-rate counter and the field-of-view keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "anim/scrollers.h"
#include "base/keys.h"
#include "level/records.h"
#include "render/frame_target.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/frame.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

class frame_driver_test : public frame_test {};

TEST_F(frame_driver_test, first_frame_makes_the_buffer_and_moves_nothing) {
    load_fixture(room_fixture());
    key_down[KEY_UP] = 0x80;
    ASSERT_EQ(frame_at(128, 128, 0), 1) << error_log();
    EXPECT_NE(render_target.buffer, nullptr);
    EXPECT_EQ(render_target.width, 320);
    EXPECT_EQ(view_x, 128 << 16);
    // 100 ms later: 8 ticks, tick_clock 12 ms ahead.
    frame_clock = 100;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(view_x, (128 + 8 * 8) << 16);
    EXPECT_EQ(tick_clock, 112u);
}

// Up held for frames every 10 ms to 1000 ms: the ticks run to 1008, 72
// of them at 8 units.
TEST_F(frame_driver_test, one_second_of_up_moves_576_units_in_72_ticks) {
    load_fixture(room_fixture());
    ASSERT_EQ(frame_at(0, 0, 0), 1);
    key_down[KEY_UP] = 0x80;
    for (uint32_t t = 10; t <= 1000; t += 10) {
        frame_clock = t;
        ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    }
    EXPECT_EQ(view_x, 576 << 16);
    EXPECT_EQ(tick_clock, 1008u);
}

// The millisecond clock wraps after 49.7 days: the ticks and the counter
// must go on at their rate through the wrap, and a clock that goes back
// must not set them racing.
TEST_F(frame_driver_test, ticks_and_counter_keep_their_rate_across_the_clock_wrap) {
    load_fixture(room_fixture());
    for (uint32_t base : {0u, 0x7FFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFFFu - 50, 0xFFFFFFFFu}) {
        frame_clock = tick_clock = fps_clock = base;
        fps_frames = frame_count;
        ASSERT_EQ(frame_at(0, 0, 0), 1);
        key_down[KEY_UP] = 0x80;
        for (uint32_t t = 10; t <= 1010; t += 10) {
            frame_clock = base + t;
            ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        }
        EXPECT_EQ(view_x, 584 << 16) << base;  // 73 ticks, the last at base + 1008
        EXPECT_EQ(tick_clock, base + 1022) << base;
        EXPECT_EQ(fps_tenths, 1009u) << base;  // 102 frames in 1010 ms
        // Back by one millisecond: nothing to catch up.
        frame_clock = base + 1009;
        ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        EXPECT_EQ(view_x, 584 << 16) << base;
        key_down[KEY_UP] = 0;
    }
}

// However far the clock runs ahead of the ticks, a frame catches up at most
// a minute of movement (4286 ticks); longer gaps drop what lies before.
TEST_F(frame_driver_test, a_frame_catches_up_a_minute_at_most) {
    load_fixture(room_fixture());
    struct {
        uint32_t gap;
        int ticks;
    } cases[] = {{100, 8}, {59990, 4285}, {60000, 4286}, {60001, 4286}, {600000, 4286}, {2147483647, 4286}};
    for (const auto& c : cases) {
        frame_clock = tick_clock = 1000;
        ASSERT_EQ(frame_at(0, 0, 0), 1);
        key_down[KEY_CTRL] = key_down[KEY_LEFT] = 0x80;  // 4 units north a tick
        frame_clock = 1000 + c.gap;
        ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        EXPECT_EQ(view_y, (fixed)(4 * c.ticks) << 16) << c.gap;
        EXPECT_EQ((int32_t)(tick_clock - frame_clock) >= 0 && (int32_t)(tick_clock - frame_clock) < 14, true) << c.gap;
        key_down[KEY_CTRL] = key_down[KEY_LEFT] = 0;
    }
}

TEST_F(frame_driver_test, overlay_digits) {
    load_fixture(room_fixture());
    struct {
        uint32_t tenths;
        std::vector<int> digits;  // from the right: tenths, then units, tens...
    } cases[] = {{0, {0}}, {7, {7}}, {356, {6, 5, 3}}};
    for (const auto& c : cases) {
        fps_tenths = c.tenths;
        fps_clock = 0;
        frame_clock = 0;
        ASSERT_EQ(frame_at(128, 128, 0), 1);
        auto pixel = [&](int col, int row) { return target[(size_t)row * 320 + col]; };
        // The point: rows 4 and 5 are 0, 15, 240, 0 at columns 312..315.
        EXPECT_EQ(pixel(313, 4), 15);
        EXPECT_EQ(pixel(314, 5), 240);
        EXPECT_EQ(pixel(312, 0), 0);
        // The digit 0 starts ".##." and the 3 as well; 7 starts "####"; 6 ".###".
        const char* top[10] = {".##.", "..#.", ".##.", ".##.", "..#.", "####", ".###", "####", ".##.", ".##."};
        int col = 316;
        for (size_t i = 0; i < c.digits.size(); i++) {
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(pixel(col + k, 0), top[c.digits[i]][k] == '#' ? 255 : 0) << c.tenths << " digit " << i;
            col -= i == 0 ? 8 : 4;
        }
        // Nothing further left: the cell before the last digit is the 3D view.
        if (c.tenths == 356) {
            EXPECT_EQ(col, 300);
        }
    }
}

TEST_F(frame_driver_test, overlay_stays_inside_small_targets) {
    load_fixture(room_fixture());
    fps_tenths = 123456;
    fps_clock = 0;
    frame_clock = 0;
    // Under the sanitizers a glyph written outside the buffer is an error.
    EXPECT_EQ(frame_at(128, 128, 0, 16, 8), 1);
    EXPECT_EQ(frame_at(128, 128, 0, 17, 9), 1);
    // Seven glyphs do not fit 16 columns: no counter rather than a wrong
    // one, so two rates that are both too long give the same frame.
    ASSERT_EQ(frame_at(128, 128, 0, 16, 8), 1);
    std::vector<uint8_t> first = target;
    fps_tenths = 999999;
    EXPECT_EQ(frame_at(128, 128, 0, 16, 8), 1);
    EXPECT_EQ(target, first);
}

// The glyphs keep their shape at every width, not only at multiples of 4.
TEST_F(frame_driver_test, overlay_glyphs_are_upright_at_any_width) {
    load_fixture(room_fixture());
    const char* six[6] = {".###", "#...", "###.", "#..#", "#..#", ".##."};
    for (int w : {320, 331, 799, 17}) {
        fps_tenths = 356;
        fps_clock = frame_clock = 0;
        ASSERT_EQ(frame_at(128, 128, 0, w, 200), 1);
        for (int r = 0; r < 6; r++)
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(target[(size_t)r * w + w - 4 + k], six[r][k] == '#' ? 255 : 0) << w << " row " << r;
        EXPECT_EQ(target[(size_t)5 * w + w - 7], 15) << w;
        EXPECT_EQ(target[(size_t)5 * w + w - 6], 240) << w;
    }
}

TEST_F(frame_driver_test, fov_keys) {
    load_fixture(room_fixture());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    key_down[KEY_X] = 0x80;
    key_down[KEY_LEFT_SHIFT] = 0x80;
    fov_x = 170;
    horizon_row = 5;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(fov_x, 170);
    EXPECT_EQ(horizon_row, 100);  // recomputed although at its limit
    key_down[KEY_LEFT_SHIFT] = 0;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(fov_x, 169);
    key_down[KEY_R] = 0x80;
    key_down[KEY_Y] = 0x80;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(fov_x, 60);
    EXPECT_EQ(fov_y, 45);
    // The narrowest fields of view still give frames.
    for (auto& k : key_down) k = 0;
    fov_x = fov_y = 1;
    setup_projection();
    EXPECT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(proj_x, 1);
}

// One room of 512 by 256 (one sector) whose north wall, one line from
// (0, 256) to (512, 256), scrolls; a two-sided line at x = 256 within the
// room makes a node builder split it in two segs (as the fixture's own
// node does).
level_fixture long_scrolling_wall() {
    level_fixture f = two_room_fixture();
    f.sectors.resize(1);
    for (sidedef& s : f.sidedefs) s.sector = 0;
    f.sidedefs[3] = side("-", "-", "-", 0);
    f.sidedefs[4] = side("-", "-", "-", 0);
    f.linedefs[1].end_vertex = 4;
    f.linedefs[1].special = SCROLLING_LINE;
    f.linedefs.erase(f.linedefs.begin() + 4);
    for (map_seg& g : f.segs) {
        if (g.linedef == 4) g.offset = 256;
        if (g.linedef >= 4) g.linedef = g.linedef == 4 ? 1 : (uint16_t)(g.linedef - 1);
    }
    return f;
}

// Special 48 moves its side one unit a tic of the level's time: 35 in its
// first second, at 10, 28 or 50 ms a frame, seen or not, with the
// fixture's nodes or zdbsp's, whatever number of segs the line has.
TEST_F(frame_driver_test, a_scrolling_wall_moves_35_units_a_second_at_any_frame_rate_and_node_build) {
    const level_fixture f = long_scrolling_wall();
    write_file(path("own.wad"), f.wad().build());
    const bool zdbsp = std::system("command -v zdbsp >/dev/null 2>&1") == 0;
    if (zdbsp)
        ASSERT_EQ(
            std::system(("zdbsp -o '" + path("zdbsp.wad") + "' '" + path("own.wad") + "' >/dev/null 2>&1").c_str()), 0);
    else
        std::fprintf(stderr, "zdbsp is missing (Debian package zdbsp): its node build is not tried\n");
    for (const std::string build : {"own.wad", "zdbsp.wad"}) {
        if (build == "zdbsp.wad" && !zdbsp) continue;
        for (uint32_t ms : {10u, 28u, 50u}) {
            for (double facing : {90.0, 270.0}) {
                const std::string what = build + ", " + std::to_string(ms) + " ms, facing " + std::to_string(facing);
                choose(path(build), "MAP01");
                ASSERT_EQ(load(), 1) << error_log();
                uint32_t wall_segs = 0;
                for (uint32_t i = 0; i < num_segs; i++) wall_segs += segs[i].linedef == 1;
                EXPECT_GE(wall_segs, 2u) << what;
                const int16_t& offset = sidedefs[linedefs[1].right_side].x_offset;
                uint32_t clock = 0;
                ASSERT_EQ(frame_at(256, 64, facing), 1);
                EXPECT_EQ(offset, 0) << what;
                while (clock < 1000) {
                    frame_clock = clock += ms;
                    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
                    ASSERT_EQ(offset, (int16_t)tics_of(clock)) << what << ", at " << clock << " ms";
                }
                EXPECT_EQ(offset, 35) << what;
                headless_reset();
            }
        }
    }
}

// A side that two scrolling lines share moves once for each.
TEST_F(frame_driver_test, a_side_of_two_scrolling_lines_moves_twice_as_fast) {
    level_fixture f = room_fixture();
    f.linedefs[1].special = f.linedefs[2].special = SCROLLING_LINE;
    f.linedefs[2].right_side = 1;
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    frame_clock = 1000;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(sidedefs[1].x_offset, 70);
    EXPECT_EQ(sidedefs[2].x_offset, 0);
}

// A room whose light flickers and whose east wall scrolls.
level_fixture moving_room() {
    level_fixture f = room_fixture();
    f.sectors[0].special = 1;
    f.linedefs[2].special = SCROLLING_LINE;  // the east wall, ahead of the view
    return f;
}

struct level_moment {
    std::vector<sector> sectors_now;
    std::vector<sidedef> sides_now;
    uint32_t time;
    bool operator==(const level_moment& o) const {
        return time == o.time &&
               std::memcmp(sectors_now.data(), o.sectors_now.data(), sizeof(sector) * num_sectors) == 0 &&
               std::memcmp(sides_now.data(), o.sides_now.data(), sizeof(sidedef) * num_sidedefs) == 0;
    }
};

level_moment moment() { return {{sectors, sectors + num_sectors}, {sidedefs, sidedefs + num_sidedefs}, level_time}; }

// Frozen, the level stands still (lights, scrolling, the things' time)
// while the view still moves; going on, it takes up where it stopped, as
// if the frozen frames had not been.
TEST_F(frame_driver_test, frozen_time_stops_the_level_and_not_the_view) {
    load_fixture(moving_room());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    uint32_t clock = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; i++) {
            frame_clock = clock += 28;
            ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        }
    };
    ASSERT_NO_FATAL_FAILURE(frames(10));
    const level_moment before = moment();
    level_frozen = true;
    // The eye rises (the wall ahead stays in view, so its scrolling can be
    // compared afterwards).
    key_down[KEY_PGUP] = 0x80;
    ASSERT_NO_FATAL_FAILURE(frames(10));
    EXPECT_TRUE(moment() == before) << "nothing of the level moved";
    EXPECT_EQ(eye_height, 60) << "the view still moves: 20 ticks up";
    key_down[KEY_PGUP] = 0;
    level_frozen = false;
    ASSERT_NO_FATAL_FAILURE(frames(5));
    const level_moment after = moment();

    // The same level, fifteen frames without a stop.
    headless_reset();
    load_fixture(moving_room());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    clock = 0;
    ASSERT_NO_FATAL_FAILURE(frames(10));
    EXPECT_TRUE(moment() == before);
    ASSERT_NO_FATAL_FAILURE(frames(5));
    EXPECT_NE(sectors[0].light, before.sectors_now[0].light) << "the light moves in five frames";
    EXPECT_NE(sidedefs[linedefs[2].right_side].x_offset, before.sides_now[linedefs[2].right_side].x_offset)
        << "and the wall scrolls";
    EXPECT_TRUE(moment() == after);
}

}  // namespace
