// The front-to-back walk of the BSP tree, and locating a point in its
// subsector.
#pragma once
#include <cstdint>

#include "shell/fixed.h"

// The frame's copy of the view.
extern fixed frame_view_x, frame_view_y;
extern fixed frame_sin, frame_cos;
extern int32_t frame_horizon;

// 1 when (frame_view_x, frame_view_y) is on the right side of the node's
// partition line or on it.
int node_front_side(uint32_t n);

// The subsector that contains map point (x, y); leaves the point in
// frame_view_x and frame_view_y.
uint32_t point_in_subsector(int32_t x, int32_t y);
