// The palette: PLAYPAL's first 256 colours programmed into the display.
#pragma once
#include <cstddef>
#include <cstdint>

// Loads PLAYPAL, fatal when missing or shorter than 256 colours; the block
// is the caller's.
uint8_t* load_playpal();

// Sets every palette entry from PLAYPAL (8-bit values to the display's 6).
// false after a failure reported in error.log.
bool upload_palette();

// The entry of an 8-bit RGB palette nearest to a colour (the first of
// equals).
uint8_t nearest_palette_colour(const uint8_t* rgb, int red, int green, int blue);

// A frame of palette indices (width by height, pitch bytes a row) as 32-bit
// pixels through palette, into a display of out_width by out_height pixels,
// out_pitch bytes a row; what the frame does not reach is opaque black
// (0xFF000000, whichever byte order the display's pixels use).
void frame_through_palette(const uint8_t* pixels, int width, int height, int pitch, const uint32_t palette[256],
                           uint32_t* out, int out_width, int out_height, size_t out_pitch);
