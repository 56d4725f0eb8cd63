// The picture lump format shared by wall patches and sprites: a header,
// one offset per column, and per column a list of posts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/little_endian.h"

constexpr uint8_t OPAQUE_ZERO = 247;  // a real pixel 0, kept apart from holes

// Zero bytes after a sprite's pixel map: a sprite's columns are drawn as
// 128 rows tall, whatever the picture's height.
constexpr size_t COLUMN_READ_PADDING = 128;

struct picture_header {
    int16_t width, height, left_offset, top_offset;
};

// Reads the header and makes sure every column offset and every post lies
// inside the lump; fatal "bad picture '%s'" otherwise. A negative height is
// accepted only where the caller does not use it.
// Whether a lump is a PNG image (as some ports take for pictures and flats).
bool is_png(const uint8_t* lump, uint32_t size);
picture_header check_picture(const uint8_t* lump, uint32_t size, const char* name, bool height_used);

// Calls put(column, row, pixel) for every pixel of every post of a checked
// picture, the pixel already mapped 0 -> OPAQUE_ZERO. Rows are as the posts
// say, unclipped. A post's top byte cannot name a row past 254, so tall
// pictures chain their posts as today's tools write them: a post whose top
// byte is no greater than the previous post's top row counts from that row.
template <class Put>
void for_each_picture_pixel(const uint8_t* lump, int width, Put put) {
    for (int c = 0; c < width; c++) {
        const uint8_t* o = lump + 8 + 4 * c;
        uint32_t at = read_u32(o);
        int previous_top = -1;
        while (lump[at] != 255) {
            const int delta = lump[at];
            const int top = delta <= previous_top ? previous_top + delta : delta;
            previous_top = top;
            int n = lump[at + 1];
            for (int i = 0; i < n; i++) {
                uint8_t p = lump[at + 3 + i];
                put(c, top + i, p ? p : OPAQUE_ZERO);
            }
            at += n + 4;
        }
    }
}
