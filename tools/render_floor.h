// The floor no renderer can beat: every pixel of the frame written once
// from a texel through a shade table, in column order (as the wall drawers
// write) or four neighbouring columns side by side (sharing cache lines).
#pragma once
#include <cstdint>

enum class floor_order { columns, four_columns };

// One pass of the floor over a frame of width by height (stride width):
// texels is a 128-row column per screen column mod 64, shade 256 bytes.
void floor_pass(uint8_t* frame, int width, int height, int stride, const uint8_t* texels, const uint8_t* shade,
                floor_order order);

// The median time of one pass, in milliseconds, over passes runs of each
// order; the faster of the two orders is the floor (order tells which).
double floor_ms(int width, int height, int passes, floor_order& order);
