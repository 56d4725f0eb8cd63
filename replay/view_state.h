// Where the viewer stands and how it looks, kept across a reload of the
// level (which starts it at the player start).
#pragma once
#include <cstdint>

#include "base/fixed.h"

struct view_state {
    fixed x, y;
    angle_t angle;
    int32_t eye_height, horizon_row, fov_x, fov_y;
};
view_state save_view();
void restore_view(const view_state& v);
