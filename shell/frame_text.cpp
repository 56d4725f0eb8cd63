// The frame's own small font.
#include "shell/frame_text.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters 32 to 126: bit row * 3 + column of each glyph is set where the
// glyph has a pixel (row 0 at the top, column 0 at the left).
const uint16_t glyph_bits[95] = {
    0x0000, 0x2092, 0x002D, 0x5F7D, 0x3C9E, 0x52A5, 0x6AAA, 0x0012, 0x4494, 0x1491, 0x0AA8, 0x05D0, 0x1400, 0x01C0,
    0x2000, 0x12A4, 0x2B6A, 0x749A, 0x72A3, 0x38A3, 0x49ED, 0x38CF, 0x7BCE, 0x24A7, 0x7BEF, 0x39EF, 0x0410, 0x1410,
    0x4454, 0x0E38, 0x1511, 0x20A3, 0x63EA, 0x5BEA, 0x3AEB, 0x624E, 0x3B6B, 0x72CF, 0x12CF, 0x6B4E, 0x5BED, 0x7497,
    0x2B24, 0x5AED, 0x7249, 0x5BFD, 0x5B6B, 0x2B6A, 0x12EB, 0x676A, 0x5AEB, 0x388E, 0x2497, 0x7B6D, 0x2B6D, 0x5FED,
    0x5AAD, 0x24AD, 0x72A7, 0x6496, 0x4889, 0x3493, 0x002A, 0x7000, 0x0011, 0x5BEA, 0x3AEB, 0x624E, 0x3B6B, 0x72CF,
    0x12CF, 0x6B4E, 0x5BED, 0x7497, 0x2B24, 0x5AED, 0x7249, 0x5BFD, 0x5B6B, 0x2B6A, 0x12EB, 0x676A, 0x5AEB, 0x388E,
    0x2497, 0x7B6D, 0x2B6D, 0x5FED, 0x5AAD, 0x24AD, 0x72A7, 0x44D4, 0x2492, 0x1591, 0x03E0,
};

uint16_t glyph_of(char c) {
    // Where char is signed, a byte from 128 up would be negative; as unsigned it fails the range
    // test and is drawn as '?', like control characters.
    const unsigned char u = (unsigned char)c;
    return u >= 32 && u < 127 ? glyph_bits[u - 32] : glyph_bits['?' - 32];
}

}  // namespace

int text_width(const char* text, int scale) {
    const int n = (int)std::strlen(text);
    // The gap after the last glyph is taken off before scaling: two characters at scale 2 are (2 *
    // 4 - 1) * 2 = 14 pixels. Without the test for 0, empty text would get a negative width.
    return n == 0 ? 0 : (n * GLYPH_ADVANCE - 1) * scale;
}

void draw_text(uint8_t* frame, int width, int height, int stride, int x, int y, const char* text, uint8_t colour,
               int scale) {
    // There is one row of text only: a newline is drawn as '?', so longer text goes through
    // wrap_text first and each line is drawn by itself.
    for (; *text; text++, x += GLYPH_ADVANCE * scale) {
        const uint16_t bits = glyph_of(*text);
        for (int r = 0; r < GLYPH_HEIGHT; r++)
            for (int c = 0; c < GLYPH_WIDTH; c++) {
                if (!(bits >> (r * GLYPH_WIDTH + c) & 1)) continue;
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++) {
                        const int px = x + c * scale + dx, py = y + r * scale + dy;
                        // Each pixel is tested by itself, so x and y may be negative and a glyph
                        // may be cut at any edge.
                        if (px >= 0 && px < width && py >= 0 && py < height) frame[(long)py * stride + px] = colour;
                    }
            }
    }
}

std::vector<std::string> wrap_text(const std::string& text, int columns) {
    std::vector<std::string> lines;
    // With a width of 0 the inner loop would cut nothing off and never end.
    if (columns <= 0) return lines;
    const size_t width = (size_t)columns;
    size_t at = 0;
    // The end itself counts as a start, so empty text gives one empty line and "a\n" gives "a" and
    // an empty line.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string rest = text.substr(at, end - at);
        while (rest.size() > width) {
            // The last blank within the line; a word longer than the line
            // is broken where the line ends.
            size_t cut = rest.rfind(' ', width);
            // The search includes the position just past the line, so "abcde fg" at 5 columns
            // breaks into "abcde" and "fg". A blank at position 0 does not count, as it would give
            // an empty line.
            const bool at_blank = cut != std::string::npos && cut > 0;
            if (!at_blank) cut = width;
            lines.push_back(rest.substr(0, cut));
            // Only the one blank at the break is dropped; a broken word loses nothing.
            rest.erase(0, at_blank ? cut + 1 : cut);
        }
        lines.push_back(rest);
        at = end + 1;
    }
    return lines;
}
