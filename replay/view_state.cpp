// Keeping the view across a reload.
#include "replay/view_state.h"

#include "render/projection.h"
#include "render/view.h"

// Copies the view's globals to a value and back; the braces fill view_state by position, so its
// field order matters.
view_state save_view() { return {view_x, view_y, view_angle, eye_height, horizon_row, fov_x, fov_y}; }

void restore_view(const view_state& v) {
    view_x = v.x;
    view_y = v.y;
    view_angle = v.angle;
    eye_height = v.eye_height;
    horizon_row = v.horizon_row;
    fov_x = v.fov_x;
    fov_y = v.fov_y;
}
