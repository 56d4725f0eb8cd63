/*
 * Turns a picture of palette indices into an 8-bit PNG, one row at a time through a single row
 * buffer. The file holds either the indices with the palette beside them, or RGB triples already
 * looked up in it. Errors inside libpng do not return: they jump back to the setjmp, where
 * everything is released and false comes back.
 */
#include "tools/png_out.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool write_png(const char* path, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette,
               bool rgb) {
    // Made before the error return point, so a libpng failure unwinds to a
    // scope where it is still alive.
    std::vector<uint8_t> row(rgb ? 3 * width : width);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The tests run in this order because png_jmpbuf needs a valid png. setjmp gives 0 at first; a
    // later libpng error lands here again with a nonzero value and takes the cleanup below.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    if (rgb) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        // The palette is 768 bytes, three to a colour: index 2 takes bytes 6, 7 and 8.
        for (int i = 0; i < 256; i++) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        // Rows start pitch bytes apart, which may be more than width. The cast makes the product a
        // size_t, so a large frame does not overflow int.
        const uint8_t* src = pixels + (size_t)y * pitch;
        if (rgb) {
            for (int x = 0; x < width; x++)
                for (int k = 0; k < 3; k++) row[3 * x + k] = palette[3 * src[x] + k];
        } else {
            for (int x = 0; x < width; x++) row[x] = src[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk just now, so a full disk can first show here.
    return std::fclose(f) == 0;
}
