// The key table drawn over the frame.
#include "viewer/key_help.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/frame_text.h"
#include "viewer/key_table.h"

namespace {

// A line for each row: its keys in a column of their own, then its few
// words. Made at the first draw: nothing is allocated per frame.
std::vector<std::string> lines;

void make_lines() {
    size_t keys = 0;
    for (int i = 0; i < key_table_rows; i++) keys = std::max(keys, std::strlen(key_table[i].keys));
    for (int i = 0; i < key_table_rows; i++) {
        std::string line = key_table[i].keys;
        line.resize(keys + 2, ' ');
        lines.push_back(line + key_table[i].brief);
    }
}

void fill_box(uint8_t* frame, int stride, int x, int y, int w, int h, uint8_t colour) {
    for (int r = 0; r < h; r++) std::memset(frame + (size_t)(y + r) * stride + x, colour, (size_t)w);
}

}  // namespace

void draw_key_help(uint8_t* frame, int width, int height, int stride, uint8_t text_colour, uint8_t box_colour) {
    if (lines.empty()) make_lines();
    // One font pixel per 200 rows of frame, as the messages have.
    const int scale = height >= 400 ? height / 200 : 1;
    const int pad = scale, line_h = (GLYPH_HEIGHT + 1) * scale;
    const int n = (int)lines.size();
    const int room = std::max(1, (height - 2 * scale - 2 * pad + scale) / line_h);
    const int columns = (n + room - 1) / room;
    const int per_column = (n + columns - 1) / columns;
    int x = scale;
    const int y = scale;
    for (int c = 0; c < columns && x < width; c++) {
        const int first = c * per_column, last = std::min(n, first + per_column);
        int text_w = 0;
        for (int i = first; i < last; i++) text_w = std::max(text_w, text_width(lines[(size_t)i].c_str(), scale));
        const int box_w = std::min(text_w + 2 * pad, width - x);
        const int box_h = std::min((last - first) * line_h - scale + 2 * pad, height - y);
        if (box_h <= 0) return;
        fill_box(frame, stride, x, y, box_w, box_h, box_colour);
        for (int i = first; i < last; i++)
            draw_text(frame, x + box_w, y + box_h, stride, x + pad, y + pad + (i - first) * line_h,
                      lines[(size_t)i].c_str(), text_colour, scale);
        x += box_w + scale;
    }
}
