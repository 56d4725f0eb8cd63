// The level seen from above, drawn into a frame: its lines by kind, the
// lines whose missing texture shows, the things as small marks and the eye
// with its field of view.
#pragma once
#include <cstdint>

struct map_colours {
    uint8_t background;
    uint8_t one_sided;     // walls
    uint8_t floor_step;    // two-sided, the floors differ
    uint8_t ceiling_step;  // two-sided, only the ceilings differ
    uint8_t plain;         // two-sided, neither differs
    uint8_t missing;       // a part that shows has no texture
    uint8_t thing;
    uint8_t eye;
};

// Where the map is looked at: the map point at the frame's centre and
// pixels per map unit.
struct map_window {
    double centre_x, centre_y;
    double scale;
};

// The whole level in a frame of width by height, with a margin.
map_window whole_level_window(int width, int height);

// Draws the map over the whole frame (width by height, stride bytes a row),
// and the eye at view_x, view_y facing view_angle when show_eye is set.
void draw_map(uint8_t* frame, int width, int height, int stride, const map_window& window, const map_colours& colours,
              bool show_eye);

// Whether a line shows a part without a texture (a one-sided wall without
// its middle, a step's upper or lower that faces the eye without one).
bool line_misses_texture(uint32_t linedef);
