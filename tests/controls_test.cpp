// The viewer's movement: one tick of each held key combination.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/controls.h"
#include "shell/frame.h"
#include "tools/headless_run.h"

namespace {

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
    headless_reset();
}

// Facing north, Up moves along +y; the angle wraps in 16 bits; Home and End
// held together at row 0 end one row down.
TEST(controls, directions_wraps_and_the_horizon_at_the_top) {
    render_width = render_pitch = 320;
    render_height = 200;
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

}  // namespace
