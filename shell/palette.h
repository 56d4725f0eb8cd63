// The palette: PLAYPAL's first 256 colours programmed into the display.
#pragma once
#include <cstdint>

#include "render/map_view.h"

// Loads PLAYPAL, fatal when missing or shorter than 256 colours; the block
// is the caller's.
uint8_t* load_playpal();

// Sets every palette entry from PLAYPAL (8-bit values to the display's 6).
// false after a failure reported in error.log.
bool upload_palette();

// The entry of an 8-bit RGB palette nearest to a colour (the first of
// equals).
uint8_t nearest_palette_colour(const uint8_t* rgb, int red, int green, int blue);

// The map's colours in an 8-bit RGB palette: walls red, floor steps brown,
// ceiling steps yellow, other two-sided lines grey, missing textures
// magenta, things green and the eye white, on black.
map_colours map_colours_in(const uint8_t* rgb);
