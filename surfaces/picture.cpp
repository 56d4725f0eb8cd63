#include "surfaces/picture.h"

#include "shell/error.h"

picture_header check_picture(const uint8_t* lump, uint32_t size, const char* name, bool height_used) {
    char shown[9];
    name8(name, shown);
    if (size < 8) fatal_error("bad picture '%s'", shown);
    picture_header h;
    h.width = (int16_t)(lump[0] | lump[1] << 8);
    h.height = (int16_t)(lump[2] | lump[3] << 8);
    h.left_offset = (int16_t)(lump[4] | lump[5] << 8);
    h.top_offset = (int16_t)(lump[6] | lump[7] << 8);
    if (h.width < 0 || (height_used && h.height < 0)) fatal_error("bad picture '%s'", shown);
    if (8 + 4 * (uint64_t)h.width > size) fatal_error("bad picture '%s'", shown);
    for (int c = 0; c < h.width; c++) {
        const uint8_t* o = lump + 8 + 4 * c;
        uint64_t at = (uint32_t)o[0] | (uint32_t)o[1] << 8 | (uint32_t)o[2] << 16 | (uint32_t)o[3] << 24;
        // Each post: top, count, unused, pixels, unused; 255 ends the column.
        for (;;) {
            if (at >= size) fatal_error("bad picture '%s'", shown);
            if (lump[at] == 255) break;
            if (at + 1 >= size) fatal_error("bad picture '%s'", shown);
            at += lump[at + 1] + 4;
        }
    }
    return h;
}
