// Screenshots of the viewer: the frame as qax-render writes it, under a
// name of its own in the current directory.
#pragma once
#include <cstdint>
#include <string>

// Writes pixels (width by height, stride width) with the palette to the
// first free qax-LEVEL-NNNN.png (NNNN from 0000), never over an existing
// file. true with the name in name; false with the reason in why.
bool write_screenshot(const std::string& level, const uint8_t* pixels, int width, int height, const uint8_t* palette,
                      std::string& name, std::string& why);
