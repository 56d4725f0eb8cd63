// The viewer's position, eye height, horizon and fields of view.
#include "render/view.h"

fixed view_x, view_y;
angle_t view_angle;
int32_t eye_height = 40;
int32_t horizon_row;
fixed view_sin, view_cos;
int32_t fov_x = 60, fov_y = 45;
