// The viewer's movement: one tick of each held key combination.
#include <gtest/gtest.h>

#include <climits>

#include "base/keys.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "render/frame_target.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/controls.h"
#include "shell/frame.h"
#include "tools/headless_run.h"

namespace {

// The viewer's step table, one tick each, facing east.
TEST(controls, step_table) {
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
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
    headless_reset();
}

// Facing north, Up moves along +y; the angle wraps in 16 bits; Home and End
// held together at row 0 end one row down.
TEST(controls, directions_wraps_and_the_horizon_at_the_top) {
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    setup_projection();
    for (auto& k : key_down) k = 0;
    key_down[KEY_UP] = 0x80;
    view_x = view_y = 0;
    view_angle = 16384;
    eye_height = 40;
    horizon_row = 100;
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
    headless_reset();
}

// The eye keeps to the map's range however long PgUp or PgDn are held,
// and any mouse motion turns and moves the horizon as far as it says,
// with the horizon kept on the frame.
TEST(controls, the_eye_and_the_mouse_stay_within_their_ranges) {
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    setup_projection();
    struct {
        const char* what;
        uint8_t key;
        int eye, dx, dy;
        int eye_after, horizon_after;
        angle_t angle_after;
    } cases[] = {
        {"PgUp at the top", KEY_PGUP, 32766, 0, 0, 32767, 100, 0},
        {"PgDn at the bottom", KEY_PGDN, -32767, 0, 0, -32768, 100, 0},
        {"the most motion left and up", 0, 40, INT_MIN, INT_MIN, 40, 199, 0},
        {"the most motion right and down", 0, 40, INT_MAX, INT_MAX, 40, 0, 32},
        {"a fuzzer's motion", 0, 40, 588888888, 0, 40, 100, (angle_t)(0 - 588888888ll * 32)},
    };
    for (const auto& c : cases) {
        for (auto& k : key_down) k = 0;
        if (c.key) key_down[c.key] = 0x80;
        key_down[KEY_LEFT_SHIFT] = 0x80;
        view_angle = 0;
        eye_height = c.eye;
        horizon_row = 100;
        move_viewer();
        turn_by_mouse(c.dx, c.dy, 200);
        EXPECT_EQ(eye_height, c.eye_after) << c.what;
        EXPECT_EQ(horizon_row, c.horizon_after) << c.what;
        EXPECT_EQ(view_angle, c.angle_after) << c.what;
    }
    // Motion that piles up between two frames saturates.
    forget_mouse_motion();
    for (int i = 0; i < 3; i++) add_mouse_motion(INT_MAX, INT_MIN);
    int dx = 0, dy = 0;
    take_mouse_motion(dx, dy);
    EXPECT_EQ(dx, INT_MAX);
    EXPECT_EQ(dy, INT_MIN);
    headless_reset();
}

}  // namespace
