// Frames of fixture levels: walls, planes, sky, clipping, step mode and the frame driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "level/records.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "level/records.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/drawers.h"
#include "render/events.h"
#include "render/planes.h"
#include "render/seg_renderer.h"
#include "render/subsector.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/controls.h"
#include "shell/frame.h"
#include "base/keys.h"
#include "surfaces/textures.h"
#include "tests/frame_env.h"
#include "tools/holes.h"

namespace {

class render_test : public frame_test {
protected:
    int wall_count() const { return (int)(wall_events_next - wall_events); }
    int floor_count() const { return (int)(floor_events_next - floor_events); }
};

TEST(projection, steps_and_tables) {
    struct {
        int fov, pixels;
        fixed step;
    } cases[] = {{60, 320, 307}, {45, 200, 327}, {90, 320, 409}, {90, 200, 655}, {170, 320, 12},
                 {10, 320, 12},  {120, 320, 307}, {1, 320, 1},   {2, 200, 1}};
    for (const auto& c : cases) EXPECT_EQ(projection_step(c.fov, c.pixels), c.step) << c.fov << " " << c.pixels;
    render_width = render_pitch = 320;
    render_height = 200;
    fov_x = 60;
    fov_y = 45;
    horizon_row = 3;
    setup_projection();
    EXPECT_EQ(horizon_row, 100);
    EXPECT_EQ(proj_x, 307);
    EXPECT_EQ(proj_y, 327);
    EXPECT_EQ(column_slope[0], 160 * 307);
    EXPECT_EQ(column_slope[160], 0);
    EXPECT_EQ(column_slope[319], -159 * 307);
    EXPECT_EQ(sin_table[0], 0);
    EXPECT_EQ(sin_table[1], 402);
    EXPECT_EQ(sin_table[256], 65536);
    EXPECT_EQ(sin_table[512], 0);
    EXPECT_EQ(sin_table[768], -65536);
    EXPECT_EQ(sin_table[1023], -402);
    EXPECT_EQ(cos_table[256], 0);
    EXPECT_EQ(cos_table[512], -65536);
    for (int i = 0; i < 512; i++) EXPECT_EQ(sin_table[i], -sin_table[i + 512]) << i;
    frame_reset();
}

TEST(fixed_point, products_quotients_and_their_limits) {
    EXPECT_EQ(fixed_mul(3 << 16, 5 << 16), 15 << 16);
    EXPECT_EQ(fixed_mul(-1, 1), -1);  // rounds toward minus infinity
    EXPECT_EQ(fixed_div(1 << 16, 2 << 16), 1 << 15);
    EXPECT_EQ(fixed_div(-7, 2 << 16), -3);  // truncates toward zero
    EXPECT_EQ(fixed_div(1 << 30, 1), INT32_MAX);
    EXPECT_EQ(fixed_div(-(1 << 30), 1), INT32_MIN);
    EXPECT_EQ(fixed_div(5, 0), INT32_MAX);
    EXPECT_EQ(fixed_div(-5, 0), INT32_MIN);
    EXPECT_EQ(fixed_div(0, 0), 0);
}

// The viewer's step table, one tick each, facing east.
TEST(controls, step_table) {
    render_width = render_pitch = 320;
    render_height = 200;
    setup_projection();
    struct {
        std::vector<uint8_t> keys;
        int angle;
        double dx, dy;
        int eye, horizon;
    } cases[] = {
        {{KEY_LEFT}, 128, 0, 0, 40, 100},
        {{KEY_RIGHT}, -128, 0, 0, 40, 100},
        {{KEY_LEFT, KEY_LEFT_SHIFT}, 256, 0, 0, 40, 100},
        {{KEY_LEFT, KEY_RIGHT_SHIFT}, 128, 0, 0, 40, 100},
        {{KEY_LEFT, KEY_RIGHT}, 0, 0, 0, 40, 100},
        {{KEY_UP}, 0, 8, 0, 40, 100},
        {{KEY_UP, KEY_LEFT_SHIFT}, 0, 16, 0, 40, 100},
        {{KEY_DOWN}, 0, -8, 0, 40, 100},
        {{KEY_UP, KEY_DOWN}, 0, -8, 0, 40, 100},
        {{KEY_CTRL, KEY_LEFT}, 0, 0, 4, 40, 100},
        {{KEY_CTRL, KEY_LEFT, KEY_UP}, 0, 0, 4, 40, 100},
        {{KEY_CTRL, KEY_RIGHT, KEY_LEFT_SHIFT}, 0, 0, -8, 40, 100},
        {{KEY_CTRL, KEY_RIGHT, KEY_LEFT}, 0, 0, -4, 40, 100},
        {{KEY_PGUP}, 0, 0, 0, 41, 100},
        {{KEY_PGDN, KEY_LEFT_SHIFT}, 0, 0, 0, 38, 100},
        {{KEY_HOME}, 0, 0, 0, 40, 99},
        {{KEY_END, KEY_LEFT_SHIFT}, 0, 0, 0, 40, 102},
    };
    for (const auto& c : cases) {
        for (auto& k : key_down) k = 0;
        for (uint8_t k : c.keys) key_down[k] = 0x80;
        view_x = view_y = 0;
        view_angle = 0;
        eye_height = 40;
        horizon_row = 100;
        move_viewer();
        EXPECT_EQ(view_angle, (angle_t)c.angle);
        EXPECT_EQ(view_x, (fixed)(c.dx * 65536));
        EXPECT_EQ(view_y, (fixed)(c.dy * 65536));
        EXPECT_EQ(eye_height, c.eye);
        EXPECT_EQ(horizon_row, c.horizon);
        EXPECT_EQ(view_cos, cos_table[view_angle / 64]);
    }
    // Facing north, Up moves along +y; the angle wraps in 16 bits.
    for (auto& k : key_down) k = 0;
    key_down[KEY_UP] = 0x80;
    view_x = view_y = 0;
    view_angle = 16384;
    move_viewer();
    EXPECT_EQ(view_x, 0);
    EXPECT_EQ(view_y, 8 << 16);
    key_down[KEY_UP] = 0;
    key_down[KEY_LEFT] = 0x80;
    view_angle = 65536 - 128;
    move_viewer();
    EXPECT_EQ(view_angle, 0);
    // Home and End both held at row 0: Home clamps first, then End.
    key_down[KEY_LEFT] = 0;
    key_down[KEY_HOME] = 0x80;
    key_down[KEY_END] = 0x80;
    horizon_row = 0;
    move_viewer();
    EXPECT_EQ(horizon_row, 1);
    for (auto& k : key_down) k = 0;
    frame_reset();
}

TEST_F(render_test, first_frame_makes_the_buffer_and_moves_nothing) {
    load_fixture(room_fixture());
    key_down[KEY_UP] = 0x80;
    ASSERT_EQ(frame_at(128, 128, 0), 1) << error_log();
    EXPECT_NE(render_buffer, nullptr);
    EXPECT_EQ(render_width, 320);
    EXPECT_EQ(view_x, 128 << 16);
    // 100 ms later: 8 ticks, tick_clock 12 ms ahead.
    frame_clock = 100;
    ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(view_x, (128 + 8 * 8) << 16);
    EXPECT_EQ(tick_clock, 112u);
}

TEST_F(render_test, one_second_of_up_moves_568_or_576) {
    load_fixture(room_fixture());
    ASSERT_EQ(frame_at(0, 0, 0), 1);
    key_down[KEY_UP] = 0x80;
    for (uint32_t t = 10; t <= 1000; t += 10) {
        frame_clock = t;
        ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    }
    EXPECT_EQ(view_x, 576 << 16);  // 72 ticks up to tick_clock 1008
}

// The millisecond clock wraps after 49.7 days: the ticks and the counter
// must go on at their rate through the wrap, and a clock that goes back
// must not set them racing.
TEST_F(render_test, ticks_and_counter_keep_their_rate_across_the_clock_wrap) {
    load_fixture(room_fixture());
    for (uint32_t base : {0u, 0x7FFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFFFu - 50, 0xFFFFFFFFu}) {
        frame_clock = tick_clock = fps_clock = base;
        fps_frames = frame_count;
        ASSERT_EQ(frame_at(0, 0, 0), 1);
        key_down[KEY_UP] = 0x80;
        for (uint32_t t = 10; t <= 1010; t += 10) {
            frame_clock = base + t;
            ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
        }
        EXPECT_EQ(view_x, 584 << 16) << base;  // 73 ticks, the last at base + 1008
        EXPECT_EQ(tick_clock, base + 1022) << base;
        EXPECT_EQ(fps_tenths, 1009u) << base;  // 102 frames in 1010 ms
        // Back by one millisecond: nothing to catch up.
        frame_clock = base + 1009;
        ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
        EXPECT_EQ(view_x, 584 << 16) << base;
        key_down[KEY_UP] = 0;
    }
}

TEST_F(render_test, overlay_digits) {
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

TEST_F(render_test, overlay_stays_inside_small_targets) {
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
TEST_F(render_test, overlay_glyphs_are_upright_at_any_width) {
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

TEST_F(render_test, fov_keys) {
    load_fixture(room_fixture());
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    key_down[KEY_X] = 0x80;
    key_down[KEY_LEFT_SHIFT] = 0x80;
    fov_x = 170;
    horizon_row = 5;
    ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(fov_x, 170);
    EXPECT_EQ(horizon_row, 100);  // recomputed although at its limit
    key_down[KEY_LEFT_SHIFT] = 0;
    ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(fov_x, 169);
    key_down[KEY_R] = 0x80;
    key_down[KEY_Y] = 0x80;
    ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(fov_x, 60);
    EXPECT_EQ(fov_y, 45);
    // The narrowest fields of view still give frames.
    for (auto& k : key_down) k = 0;
    fov_x = fov_y = 1;
    setup_projection();
    EXPECT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(proj_x, 1);
}

}  // namespace

namespace {

class seg_test : public render_test {
protected:
    void SetUp() override {
        render_test::SetUp();
        keep_list_heads = true;
    }
    void TearDown() override {
        keep_list_heads = false;
        render_test::TearDown();
    }
    // Without things: drawing one would consume the wall lists of its columns.
    void load_fixture(level_fixture f) {
        for (thing& t : f.things) t.flags = 3;
        render_test::load_fixture(f);
    }
    // The wall strips of one screen column, farthest first.
    std::vector<const wall_event*> strips(int column) const {
        std::vector<const wall_event*> v;
        for (const wall_event* w = column_walls[column]; w; w = w->next) v.push_back(w);
        return v;
    }
};

TEST_F(seg_test, closed_room_is_painted_without_holes) {
    load_fixture(room_fixture());
    for (double deg : {0.0, 30.0, 90.0, 135.0, 200.0, 359.0}) {
        ASSERT_EQ(frame_at(128, 128, deg), 1) << error_log();
        EXPECT_EQ(frame_holes(), 0u) << deg;
        EXPECT_GT(wall_count(), 0);
        EXPECT_GT(floor_count(), 0);
        EXPECT_EQ(open_columns, 0);
    }
    // Facing east from the centre, column 160 sees the east wall 128 away:
    // one strip of WALL, ceiling rows above and floor rows below it.
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    auto s = strips(160);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->depth, 128u << 16);
    const texture* wall = texture_of(get_handle(sidedefs[0].middle_texture));
    EXPECT_GE(s[0]->column, wall->pixels);
    EXPECT_LT(s[0]->column, wall->pixels + 64 * 128);
    // The wall reaches above the view; below the horizon it ends where the
    // floor, 40 below the eye, meets it.
    const fixed row_step = fixed_mul(128 << 16, proj_y);
    EXPECT_EQ(s[0]->top, 0u);
    EXPECT_EQ(s[0]->count, 101 + (40 << 16) / row_step);
}

TEST_F(seg_test, segs_behind_the_near_plane_make_nothing_and_do_not_scroll) {
    level_fixture f = room_fixture();
    f.linedefs[0].special = 48;  // the west wall scrolls
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);  // facing east: the west wall is behind
    EXPECT_EQ(sidedefs[0].x_offset, 0);
    ASSERT_EQ(frame_at(128, 128, 180), 1);
    EXPECT_EQ(sidedefs[0].x_offset, 1);
    ASSERT_EQ(frame_at(128, 128, 180), 1);
    EXPECT_EQ(sidedefs[0].x_offset, 2);
    // Standing on the wall itself: both ends at depth 1.0 or less.
    ASSERT_EQ(frame_at(0.5, 128, 0), 1);
    EXPECT_EQ(sidedefs[0].x_offset, 2);
}

TEST_F(seg_test, one_sided_wall_without_texture_closes_its_columns_undrawn) {
    level_fixture f = room_fixture();
    f.sidedefs[2] = side("-", "-", "-", 0);  // east wall
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    EXPECT_EQ(strips(160).size(), 0u);
    EXPECT_EQ(open_columns, 0);
    EXPECT_GT(frame_holes(), 0u);
}

TEST_F(seg_test, missing_upper_texture_takes_the_middle_one) {
    level_fixture f = two_room_fixture();
    f.sidedefs[3] = side("-", "WALL", "WALL", 0);  // left room's side of the opening
    load_fixture(f);
    uint32_t middle = get_handle(sidedefs[3].middle_texture);
    ASSERT_EQ(get_handle(sidedefs[3].upper_texture), 0u);
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    EXPECT_EQ(get_handle(sidedefs[3].upper_texture), middle);
    // The next frame draws the upper wall (ceiling 128 over 112) with it.
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    bool upper = false;
    for (const wall_event* w : strips(160)) upper = upper || (w->depth == 240u << 16 && !(w->top & WALL_MASKED));
    EXPECT_TRUE(upper);
}

TEST_F(seg_test, masked_middle_covers_only_its_texture_rows) {
    level_fixture f = two_room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 16, {{0, 0, 0}}}});
    f.sidedefs[3] = side("WALL", "WALL", "BARS", 0);
    load_fixture(f);
    ASSERT_EQ(frame_at(16, 64, 0), 1);
    const wall_event* bars = nullptr;
    for (const wall_event* w : strips(160))
        if (w->top & WALL_MASKED) bars = w;
    ASSERT_NE(bars, nullptr);
    // Hung from the lower ceiling (112, 72 above the eye) at depth 240: the
    // 16 rows of BARS cover about 13 screen rows from about row 40 down.
    const double units_per_row = fixed_mul(240 << 16, proj_y) / 65536.0;
    EXPECT_NEAR(bars->count, 16 / units_per_row, 2);
    EXPECT_NEAR((int)(bars->top & 0x7FFF), 100 - 72 / units_per_row, 1.5);
    // Every row whose texel lies in the texture is kept, and no other.
    EXPECT_GE(bars->v, 0);
    const fixed last = bars->v + (bars->count - 1) * bars->v_step;
    EXPECT_LT(last, 16 << 16);
    EXPECT_GE(last + bars->v_step, 16 << 16);
}

// A masked texture as tall as its opening covers it down to the floor: the
// row whose texel is the texture's last one is drawn too, so nothing behind
// shows through a seam at the floor.
TEST_F(seg_test, masked_middle_as_tall_as_its_opening_leaves_no_seam) {
    level_fixture f = two_room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 128, {{0, 0, 0}}}});
    // Behind the bars nothing is drawn below the ceiling: a sky floor and
    // walls without texture, so a seam shows as holes.
    f.sectors[1] = sector_of(0, 128, "F_SKY1", "CEIL1");
    f.sidedefs[3] = side("-", "-", "BARS", 0);
    f.sidedefs[4] = side("-", "-", "BARS", 1);
    for (int s : {5, 6}) f.sidedefs[s] = side("-", "-", "-", 1);
    load_fixture(f);
    for (double x : {16.0, 100.0, 170.0, 231.0})
        for (double deg : {-30.0, 0.0, 20.0}) {
            ASSERT_EQ(frame_at(x, 128, deg), 1);
            EXPECT_EQ(frame_holes(), 0u) << x << " " << deg;
        }
}

TEST_F(seg_test, sky_ceiling_gives_sky_strips_and_full_light) {
    level_fixture f = room_fixture();
    f.sectors[0] = sector_of(0, 64, "FLOOR1", "F_SKY1", 40);
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    const texture* sky = texture_of(sky_texture);
    auto col0 = strips(0);
    ASSERT_FALSE(col0.empty());
    EXPECT_EQ(col0[0]->depth, SKY_DEPTH);
    EXPECT_EQ(col0[0]->column, sky->pixels);  // sky column 0 at angle 0
    EXPECT_EQ(col0[0]->light, 0);
    for (const wall_event* w : col0) EXPECT_EQ(w->light, 0);
    for (int r = 101; r < 200; r++)
        for (const floor_event* e = row_floors[r]; e; e = e->next) ASSERT_EQ(e->light, 0) << r;
    // 64 units of angle further counter-clockwise: one sky column less.
    view_angle = 64;
    target.assign(320 * 200, 0);
    ASSERT_EQ(render(target.data(), 320, 200, 320), 1);
    EXPECT_EQ(strips(0)[0]->column, sky->pixels + 255 * sky->height);
}

TEST_F(seg_test, light_darkens_with_distance) {
    level_fixture f = room_fixture();
    f.vertexes = {{0, 0}, {0, 256}, {2048, 256}, {2048, 0}};
    f.sectors[0] = sector_of(0, 128, "FLOOR1", "CEIL1", 255);
    load_fixture(f);
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    auto s = strips(160);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->light, (2032u << 16 >> 22) + 0);  // one step per 64 units
    // Spans nearer the horizon lie farther and are darker.
    const floor_event* near_row = row_floors[199];
    const floor_event* far_row = row_floors[106];  // just below the far wall
    ASSERT_NE(near_row, nullptr);
    ASSERT_NE(far_row, nullptr);
    EXPECT_LT(near_row->light, far_row->light);
}

TEST_F(seg_test, every_size_renders_inside_the_buffer) {
    load_fixture(two_room_fixture());
    for (auto wh : std::vector<std::pair<int, int>>{{16, 8}, {17, 9}, {320, 200}, {640, 480}, {800, 600}, {799, 599}}) {
        for (double deg = 0; deg < 360; deg += 45) {
            ASSERT_EQ(frame_at(200, 100, deg, wh.first, wh.second), 1) << wh.first << "x" << wh.second;
            EXPECT_EQ(frame_holes(), 0u) << wh.first << "x" << wh.second << " " << deg;
        }
    }
}

}  // namespace

namespace {

// A long room with `lines` two-sided lines across it, each with a masked
// middle texture: every column gets one strip per line.
level_fixture barred_hall(int lines) {
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 16, {{0, 0, 0}}}});
    // Wide enough that every line crosses the whole view.
    f.vertexes = {{0, -1024}, {0, 1024}, {2048, 1024}, {2048, -1024}};
    f.things[0].flags = 3;
    std::vector<seg> cross;
    for (int i = 0; i < lines; i++) {
        int16_t x = (int16_t)(300 + 10 * i);
        uint16_t v = (uint16_t)f.vertexes.size();
        f.vertexes.push_back({x, 1024});
        f.vertexes.push_back({x, -1024});
        uint16_t s = (uint16_t)f.sidedefs.size();
        f.sidedefs.push_back(side("-", "-", "BARS", 0));
        f.sidedefs.push_back(side("-", "-", "BARS", 0));
        uint16_t l = (uint16_t)f.linedefs.size();
        f.linedefs.push_back({v, (uint16_t)(v + 1), LINE_TWO_SIDED, 0, 0, s, (uint16_t)(s + 1)});
        cross.push_back({v, (uint16_t)(v + 1), 0, l, 0, 0});
    }
    // The crossing segs first, so the far wall does not close their columns.
    f.segs.insert(f.segs.begin(), cross.begin(), cross.end());
    f.subsectors = {{(uint16_t)f.segs.size(), 0}};
    return f;
}

TEST_F(seg_test, wall_pool_holds_its_capacity_and_fails_beyond) {
    load_fixture(barred_hall(20));
    ASSERT_EQ(frame_at(4, 128, 0, 800, 600), 1) << error_log();
    EXPECT_GT(wall_count(), 16000);
    EXPECT_LE(wall_count(), MAX_WALL_EVENTS);
    level_reset();
    frame_reset();
    load_fixture(barred_hall(40));
    EXPECT_EQ(frame_at(4, 128, 0, 800, 600), 0);
    EXPECT_EQ(last_error(), "out of wall events");
    EXPECT_EQ(wall_count(), MAX_WALL_EVENTS);
}

TEST_F(seg_test, masked_walls_show_what_lies_behind_through_their_holes) {
    level_fixture f = barred_hall(1);
    // BARS with holes: only every other texture column is covered.
    f.patches.push_back({"BARP", picture(2, 16, 0, 0, {{{0, bytes(16, 200)}}, {}})});
    f.pnames_data = pnames({"WALLP", "SKYP", "BARP"});
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 16, {{0, 0, 2}, {2, 0, 2}, {4, 0, 2}, {6, 0, 2}}}});
    load_fixture(f);
    ASSERT_EQ(frame_at(4, 128, 0), 1);
    EXPECT_EQ(frame_holes(), 0u);
    // In a row of the bars (16 units below the ceiling, 88 above the eye, at
    // depth 296) some pixels show the bars (texel 200, darkened by about 15
    // tables) and some the far wall through their holes.
    int bars = 0, through = 0;
    for (int c = 0; c < 320; c++) {
        uint8_t p = target[(size_t)45 * 320 + c];
        (p >= 180 && p <= 200 ? bars : through)++;
    }
    EXPECT_GT(bars, 0);
    EXPECT_GT(through, 0);
}

}  // namespace

namespace {

// The span bookkeeping of one seg, driven column by column.
class planes_test : public render_test {
protected:
    void SetUp() override {
        render_test::SetUp();
        level_fixture f = room_fixture();
        f.things[0].flags = 3;
        load_fixture(f);
        ASSERT_EQ(frame_at(128, 128, 0), 1);
        floor_events_next = floor_events;
        for (int r = 0; r < 200; r++) row_floors[r] = nullptr;
        cur_sector = &sectors[0];
        cur_light = 5;
        ceiling_dz = 88 << 16;
        seg_column.two_sided = false;
        seg_column.back_sector = nullptr;
        seg_column.sky_both_ceilings = false;
        seg_column.fullbright_mask = 0xFFFFFFFF;
    }
    // The ceiling of column c reaches down to row edge.
    void ceiling_column(int c, int edge, bool first = false) {
        column_clip[c] = {-1, 199};
        seg_column.clip = &column_clip[c];
        if (first) start_spans();
        seg_column.ceiling_edge = edge;
        ceiling_step(c);
    }
    std::vector<std::pair<int, int>> spans(int row) const {
        std::vector<std::pair<int, int>> v;
        for (const floor_event* e = row_floors[row]; e; e = e->next) v.push_back({e->left, e->count});
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(planes_test, a_row_that_leaves_and_comes_back_gives_two_spans) {
    for (int c = 10; c <= 30; c++) ceiling_column(c, c >= 20 && c < 25 ? 30 : 50, c == 10);
    close_all_spans(31);
    EXPECT_EQ(spans(40), (std::vector<std::pair<int, int>>{{10, 10}, {25, 6}}));
    EXPECT_EQ(spans(20), (std::vector<std::pair<int, int>>{{10, 21}}));
    EXPECT_EQ(spans(51), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(column_clip[12].clip_top, 50);
    EXPECT_EQ(column_clip[22].clip_top, 30);
}

TEST_F(planes_test, span_of_one_column) {
    ceiling_column(7, 3, true);
    close_all_spans(8);
    EXPECT_EQ(spans(2), (std::vector<std::pair<int, int>>{{7, 1}}));
}

TEST_F(planes_test, ceiling_row_at_the_horizon_is_infinitely_far) {
    ceiling_column(0, 100, true);
    close_all_spans(1);
    ASSERT_NE(row_floors[100], nullptr);
    EXPECT_EQ(row_floors[100]->depth, HORIZON_DEPTH);
    EXPECT_EQ(row_floors[100]->light, 511 + 5);
    // A row above it lies at 88 / (rows above * proj_y).
    EXPECT_EQ(row_floors[90]->depth, (uint32_t)fixed_div(88 << 16, 10 * proj_y));
}

TEST_F(planes_test, full_floor_pool_leaves_new_rows_undrawn_and_goes_on) {
    floor_events_next = floor_events + MAX_FLOOR_EVENTS - 3;
    ceiling_column(0, 2, true);   // rows 0..2 take the last three events
    ceiling_column(1, 10);        // rows 3..10 find the pool full
    ceiling_column(2, 10);
    close_all_spans(3);
    EXPECT_EQ(spans(0), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(spans(2), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(row_floors[5], nullptr);
    EXPECT_EQ(floor_events_next, floor_events + MAX_FLOOR_EVENTS);
}

}  // namespace
