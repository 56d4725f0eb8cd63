// Frames as PNG files: indexed with the level's palette, or RGB.
#pragma once
#include <cstdint>
#include <string>

// palette: 256 RGB triples of 8 bits. false when the file cannot be
// written, with "cannot write 'PATH': REASON" in why (when given).
bool write_png(const char* path, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette,
               bool rgb, std::string* why = nullptr);
