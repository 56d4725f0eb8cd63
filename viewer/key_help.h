// The key table over the frame (F1): a line for each row of the viewer's
// key table, its keys and its few words as --help gives them. Like the
// other overlays it is drawn just before the frame is shown and taken out
// right after, so screenshots never hold it.
#pragma once
#include <cstdint>

// Draws the lines at the top left of the frame (width by height, rows
// stride bytes apart) on boxes of box_colour, in text_colour, in as many
// columns as the frame's height needs; what the frame has no room for is
// left out.
void draw_key_help(uint8_t* frame, int width, int height, int stride, uint8_t text_colour, uint8_t box_colour);
