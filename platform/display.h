// What every platform keeps the same way: the frame memory and its size,
// the palette as 8-bit triples, the mouse motion not yet taken, the step
// key's wait and the frame turned into 32-bit pixels for a window or a
// canvas. Each platform file adds only what its machine does differently.
#pragma once
#include <cstddef>
#include <cstdint>

// Keeps the frame memory's size, clamped to 1..MAX_DISPLAY_WIDTH by
// 1..MAX_DISPLAY_HEIGHT.
void keep_display_size(int width, int height);
// Keeps colour index & 255 as 8-bit values from 6-bit ones; returns its
// red, green and blue bytes.
const uint8_t* keep_palette_entry(int index, int red, int green, int blue);
// Mouse motion that arrived since the last take_mouse_motion.
void add_mouse_motion(int dx, int dy);
void forget_mouse_motion();
// Step mode: polls the keys, sleeping between polls, until S has gone down
// and up again; false when Escape (or the window's closing, which holds
// Escape) ended the wait.
bool wait_for_s_down_and_up(void (*sleep_ms)(uint32_t ms));

// A frame of palette indices (width by height, pitch bytes a row) as 32-bit
// pixels through palette, into a display of out_width by out_height pixels,
// out_pitch bytes a row; what the frame does not reach is opaque black
// (0xFF000000, whichever byte order the display's pixels use).
void frame_through_palette(const uint8_t* pixels, int width, int height, int pitch, const uint32_t palette[256],
                           uint32_t* out, int out_width, int out_height, size_t out_pitch);
