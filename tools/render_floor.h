// The floor no renderer can beat: every pixel of the frame written once
// from a texel through a shade table, in column order (as the wall drawers
// write), four neighbouring columns side by side (sharing cache lines), or
// so in bands of rows (a large frame's whole columns touch more pages than
// the TLB holds). The fastest is the floor.
#pragma once
#include <cstdint>

enum class floor_order { columns, four_columns, row_bands };
// The rows of a band of the row_bands order.
constexpr int FLOOR_BAND_ROWS = 256;

// One pass of the floor over a frame of width by height (stride width):
// texels is a 128-row column per screen column mod 64, shade 256 bytes.
void floor_pass(uint8_t* frame, int width, int height, int stride, const uint8_t* texels, const uint8_t* shade,
                floor_order order);
// The order's name, as reports give it.
const char* floor_order_name(floor_order order);

// The median time of one pass, in milliseconds, over passes runs of each
// order (taking turns); the fastest order is the floor (order tells which).
double floor_ms(int width, int height, int passes, floor_order& order);
