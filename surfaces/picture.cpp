// The picture lump format: its header and posts checked against the lump's size.
#include "surfaces/picture.h"

#include "base/error.h"
#include "base/little_endian.h"

bool is_png(const uint8_t* lump, uint32_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Tested before the loop, so a lump shorter than the signature is never read past its end.
    if (size < 8) return false;
    for (int i = 0; i < 8; i++)
        if (lump[i] != signature[i]) return false;
    return true;
}

picture_header check_picture(const uint8_t* lump, uint32_t size, const char* name, bool height_used) {
    char shown[9];
    terminated_name(name, shown);
    // Tested before the header is read: the first two PNG bytes, 0x89 and 'P', would otherwise
    // pass for a width of 20617.
    if (is_png(lump, size))
        fatal_error("picture '%s' is a PNG image, which QAX does not read (only the WAD picture format)", shown);
    if (size < 8) fatal_error("bad picture '%s'", shown);
    picture_header h;
    h.width = read_s16(lump + 0);
    h.height = read_s16(lump + 2);
    h.left_offset = read_s16(lump + 4);
    h.top_offset = read_s16(lump + 6);
    if (h.width < 0 || (height_used && h.height < 0)) fatal_error("bad picture '%s'", shown);
    // The width is known not to be negative here; a width of 64 needs 8 + 256 = 264 bytes for
    // header and offsets.
    if (8 + 4 * (uint64_t)h.width > size) fatal_error("bad picture '%s'", shown);
    for (int c = 0; c < h.width; c++) {
        const uint8_t* o = lump + 8 + 4 * c;
        uint64_t at = read_u32(o);
        // Each post: top, count, unused, pixels, unused; 255 ends the column.
        for (;;) {
            if (at >= size) fatal_error("bad picture '%s'", shown);
            if (lump[at] == 255) break;
            if (at + 1 >= size) fatal_error("bad picture '%s'", shown);
            // A post of 5 pixels moves on 9 bytes. The next turn checks the new position, so
            // pixels running past the lump, or a column with no 255, end as a bad picture.
            at += lump[at + 1] + 4;
        }
    }
    return h;
}
