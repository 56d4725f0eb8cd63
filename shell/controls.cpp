// The viewer's movement: one tick of the held keys.
#include "shell/controls.h"

#include <algorithm>
#include <cstdint>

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
    // The eye stays within the map's range, where a view can be given and
    // drawn without wrapping.
    if (key_down[KEY_PGUP]) eye_height = std::min(eye_height + (shift ? 2 : 1), MAX_EYE_HEIGHT);
    if (key_down[KEY_PGDN]) eye_height = std::max(eye_height - (shift ? 2 : 1), MIN_EYE_HEIGHT);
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
    // In 64 bits: any motion turns and moves as far as it says, with no
    // overflow; the angle wraps as it always does.
    if (dx) view_angle = (angle_t)(view_angle - (int64_t)dx * MOUSE_TURN);
    if (dy) {
        // Moving the mouse up looks up: the horizon goes down the frame.
        horizon_row = (int32_t)std::clamp<int64_t>((int64_t)horizon_row - dy, 0, height - 1);
    }
}
