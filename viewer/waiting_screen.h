// The frame the viewer shows while no level has loaded yet: why, wrapped
// to the frame's width, and what it waits for.
#pragma once
#include <cstdint>
#include <string>

// A grey ramp from black (0) to white (255), for a frame shown before any
// PLAYPAL has been read.
void set_waiting_palette();
// Draws the waiting frame over the whole of frame (width by height, stride
// bytes a row): black, the reason and the watch's word in white, in the
// messages' font, as large as fits.
void draw_waiting_screen(uint8_t* frame, int width, int height, int stride, const std::string& reason);
