// The projection of the view onto the frame: steps per pixel, column slopes, sine tables.
#include "render/projection.h"

#include <cmath>

#include "base/frame_limits.h"
#include "render/frame_target.h"
#include "render/view.h"

int32_t view_width, view_height, row_stride;
fixed proj_x, proj_y;
fixed column_slope[MAX_VIEW_COLUMNS];
fixed sin_table[1024], cos_table[1024];
int32_t sky_column[MAX_VIEW_COLUMNS];

namespace {
void set_sky_columns() {
    const bool tall = has_tall_pixels(view_width, view_height);
    // The 4:3 width as a fraction, p / q.
    const int64_t p = tall ? view_width : 4 * (int64_t)view_height, q = tall ? 1 : 3;
    for (int32_t c = 0; c < view_width && c < MAX_VIEW_COLUMNS; c++) {
        const int64_t n = (int64_t)c * q * SKY_VIEW_COLUMNS + (p - (int64_t)view_width * q) * (SKY_VIEW_COLUMNS / 2);
        sky_column[c] = (int32_t)(n >= 0 ? n / p : -((-n + p - 1) / p));
    }
}
}  // namespace

// The step per pixel is 2 sin^2 of the field of view, over the pixels: the
// field goes into the sine whole, not halved, so f and 180 - f degrees give
// the same step, and a field widened past 90 degrees narrows the view
// again. Deliberate: every frame is made with this projection.
fixed projection_step(int32_t fov, int32_t pixels) { return projection_step_over(fov, pixels); }

fixed projection_step_over(int32_t fov, long double pixels) {
    long double r = 3.14159265358979L / (180.0L / fov);
    long double s = std::sin(r);
    fixed step = (fixed)(65536.0L * (2 * s * s) / pixels);
    // Narrow fields of view give 0, which the renderer divides by.
    return step < 1 ? 1 : step;
}

void setup_projection() {
    view_width = render_target.width;
    view_height = render_target.height;
    row_stride = render_target.pitch;
    horizon_row = view_height / 2;
    proj_y = projection_step(fov_y, view_height);
    // The horizontal field is the one of a 4:3 picture: over the width
    // with tall pixels, else over the width a 4:3 picture of this height
    // would have, so that a wider frame sees more at the sides with square
    // pixels (at 4:3 the two are the same).
    proj_x = has_tall_pixels(view_width, view_height) ? projection_step(fov_x, view_width)
                                                      : projection_step_over(fov_x, 4.0L * view_height / 3);
    if (view_width >= 1) {
        uint32_t slope = (uint32_t)((view_width / 2) * proj_x);
        for (int32_t c = 0; c < view_width && c < MAX_VIEW_COLUMNS; c++) {
            column_slope[c] = (fixed)slope;
            slope -= (uint32_t)proj_x;
        }
    }
    set_sky_columns();
    for (int i = 0; i < 1024; i++) {
        double a = i * 0.006135923151542559;
        sin_table[i] = (fixed)(65536.0 * std::sin(a));
        cos_table[i] = (fixed)(65536.0 * std::cos(a));
    }
}
