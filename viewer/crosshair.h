// The crosshair: a small cross at the frame's middle whose centre pixel is
// left as rendered, so that the pixel a pick names is the one seen. Like
// the messages, it is drawn just before the frame is shown and taken out
// right after, so screenshots never hold it.
#pragma once
#include <cstdint>

// The C key's switch.
extern bool crosshair_on;
// The pixel the crosshair points at in a frame of width by height.
void crosshair_point(int width, int height, int& x, int& y);
// Draws it (when on) into the frame (width by height, rows stride bytes
// apart), keeping what it covers.
void draw_crosshair(uint8_t* frame, int width, int height, int stride, uint8_t colour);
// Puts back what the last draw_crosshair covered.
void erase_crosshair(uint8_t* frame, int stride);
