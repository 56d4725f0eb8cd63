// Frames as PNG files: indexed with the level's palette, or RGB.
#pragma once
#include <cstdint>
#include <string>

// palette: 256 RGB triples of 8 bits. false when the file cannot be
// written, with "cannot write 'PATH': REASON" in why (when given).
// A regular file is written under a temporary name beside it and renamed
// when complete: a failure leaves no half-written picture behind.
bool write_png(const char* path, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette,
               bool rgb, std::string* why = nullptr);
// The picture into a file already open for writing (fd, which is closed);
// path names it in the message.
bool write_png_to(int fd, const char* path, const uint8_t* pixels, int width, int height, int pitch,
                  const uint8_t* palette, bool rgb, std::string* why = nullptr);
