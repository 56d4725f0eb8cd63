// The view's size and projection steps, the per-column slopes and the
// sine and cosine tables, all derived from the target size and the fields
// of view.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "render/events.h"

extern int32_t view_width, view_height, row_stride;
extern fixed proj_x, proj_y;
extern fixed column_slope[MAX_VIEW_COLUMNS];
extern fixed sin_table[1024], cos_table[1024];

// Reads render_width, render_height, render_pitch, fov_x and fov_y.
void setup_projection();

// The projection step of a field of view over a number of pixels, at least 1.
fixed projection_step(int32_t fov, int32_t pixels);
fixed projection_step_over(int32_t fov, long double pixels);
