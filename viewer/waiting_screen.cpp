// The waiting frame: the load's reason, never cut at the frame's edge.
#include "viewer/waiting_screen.h"

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "shell/frame_text.h"

namespace {

constexpr uint8_t BACKGROUND = 0, TEXT = 255;

std::vector<std::string> waiting_lines(const std::string& reason, int columns) {
    std::vector<std::string> lines = wrap_text("The level did not load: " + reason, columns);
    lines.push_back("");
    for (const std::string& l : wrap_text("Saving a file of the list loads it again. Escape ends.", columns))
        lines.push_back(l);
    return lines;
}

}  // namespace

void set_waiting_palette() {
    for (int i = 0; i < 256; i++) set_palette_entry(i, i >> 2, i >> 2, i >> 2);
}

void draw_waiting_screen(uint8_t* frame, int width, int height, int stride, const std::string& reason) {
    for (int y = 0; y < height; y++) std::memset(frame + (size_t)y * stride, BACKGROUND, (size_t)width);
    // The messages' size (a font pixel per 200 rows), smaller where the
    // lines would not fit the frame's height.
    const int line_height = GLYPH_HEIGHT + 2;
    std::vector<std::string> lines;
    int scale = height >= 400 ? height / 200 : 1;
    for (;; scale--) {
        const int columns = (width - 4 * scale) / (GLYPH_ADVANCE * scale);
        lines = waiting_lines(reason, columns);
        if (scale == 1 || (int)lines.size() * line_height * scale + 4 * scale <= height) break;
    }
    const int rows = (height - 4 * scale) / (line_height * scale);
    if ((int)lines.size() > rows && rows > 0) {
        // Longer than any frame shows: the rest is in the title and on
        // standard error.
        lines.resize((size_t)rows);
        std::string& last = lines.back();
        last = (last.size() > 3 ? last.substr(0, last.size() - 3) : "") + "...";
    }
    for (size_t i = 0; i < lines.size(); i++)
        draw_text(frame, width, height, stride, 2 * scale, 2 * scale + (int)i * line_height * scale, lines[i].c_str(),
                  TEXT, scale);
}
