// The viewer's live state, changed by the controls and the field-of-view
// keys and copied by each frame's set-up.
#pragma once
#include <cstdint>

#include "base/fixed.h"

extern fixed view_x, view_y;
extern angle_t view_angle;
extern int32_t eye_height;  // whole map units above the floor
extern int32_t horizon_row;
extern fixed view_sin, view_cos;
extern int32_t fov_x, fov_y;  // whole degrees
// The widest field of view the X and Y keys reach, in degrees.
constexpr int32_t MAX_FIELD_OF_VIEW = 170;
