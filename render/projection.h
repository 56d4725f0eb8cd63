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
// The sky column each view column shows before the view's turn (of 1024 to
// a turn): 320 across the width of a 4:3 picture of the view's height (the
// width itself with tall pixels), about the middle, so that a wider frame
// sees more sky at its sides, as it sees more of the level.
constexpr int32_t SKY_VIEW_COLUMNS = 320;
constexpr int32_t SKY_TURN_COLUMNS = 1024;
extern int32_t sky_column[MAX_VIEW_COLUMNS];

// Reads render_width, render_height, render_pitch, fov_x and fov_y.
void setup_projection();

// The projection step of a field of view over a number of pixels, at least 1.
fixed projection_step(int32_t fov, int32_t pixels);
fixed projection_step_over(int32_t fov, long double pixels);
