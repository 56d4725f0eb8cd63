// The viewer's movement: one tick of the held keys.
#include "shell/controls.h"

#include "base/keys.h"
#include "render/projection.h"
#include "render/view.h"

void move_viewer() {
    const bool shift = key_down[KEY_LEFT_SHIFT];
    const bool ctrl = key_down[KEY_CTRL];
    if (!ctrl) {
        if (key_down[KEY_LEFT]) view_angle = (angle_t)(view_angle + (shift ? 256 : 128));
        if (key_down[KEY_RIGHT]) view_angle = (angle_t)(view_angle - (shift ? 256 : 128));
    }
    const fixed c = cos_table[view_angle / 64];
    const fixed s = sin_table[view_angle / 64];
    fixed dx = 0, dy = 0;
    if (key_down[KEY_UP]) dx = 8 * c, dy = 8 * s;
    if (key_down[KEY_DOWN]) dx = -8 * c, dy = -8 * s;
    if (ctrl && key_down[KEY_LEFT]) dx = -4 * s, dy = 4 * c;
    if (ctrl && key_down[KEY_RIGHT]) dx = 4 * s, dy = -4 * c;
    if (shift) dx *= 2, dy *= 2;
    view_x = wrap_add(view_x, dx);
    view_y = wrap_add(view_y, dy);
    if (key_down[KEY_PGUP]) eye_height += shift ? 2 : 1;
    if (key_down[KEY_PGDN]) eye_height -= shift ? 2 : 1;
    for (int i = 0; i < (shift ? 2 : 1); i++)
        if (key_down[KEY_HOME] && --horizon_row < 0) horizon_row = 0;
    for (int i = 0; i < (shift ? 2 : 1); i++)
        if (key_down[KEY_END] && ++horizon_row > view_height - 1) horizon_row = view_height - 1;
    view_sin = s;
    view_cos = c;
}

namespace {
constexpr int MOUSE_TURN = 32;  // angle units per pixel of motion
}

void turn_by_mouse(int dx, int dy, int height) {
    if (dx) view_angle = (angle_t)(view_angle - dx * MOUSE_TURN);
    if (dy) {
        // Moving the mouse up looks up: the horizon goes down the frame.
        int32_t h = horizon_row - dy;
        if (h < 0) h = 0;
        if (h > height - 1) h = height - 1;
        horizon_row = h;
    }
}
