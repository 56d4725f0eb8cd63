// The viewer's messages on the frame.
#include "viewer/messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "shell/frame_text.h"

bool messages_on = true;

namespace {

std::string message;
uint32_t message_since;
bool message_due;
// What the box covers while it is drawn: its place and the pixels under it.
int box_x, box_y, box_w, box_h;
std::vector<uint8_t> under;  // grows to the largest box; nothing is allocated per frame after

}  // namespace

void show_message(const std::string& text) {
    message = text;
    message_since = clock_ms();
    message_due = true;
}

void draw_message(uint8_t* frame, int width, int height, int stride, uint8_t text_colour, uint8_t box_colour) {
    box_w = 0;
    if (!message_due) return;
    if ((uint32_t)(clock_ms() - message_since) >= MESSAGE_MS) {
        message_due = false;
        return;
    }
    if (!messages_on) return;
    // One font pixel per 200 rows of frame: the same size on the screen at
    // any frame size.
    const int scale = height >= 400 ? height / 200 : 1;
    const int pad = scale;
    const int fit = (width - 2 * pad - 2 * scale) / (GLYPH_ADVANCE * scale);
    if (fit <= 0 || height < GLYPH_HEIGHT * scale + 4 * pad) return;
    char line[256];
    const size_t n = std::min({message.size(), (size_t)fit, sizeof line - 1});
    std::memcpy(line, message.data(), n);
    line[n] = 0;
    box_w = text_width(line, scale) + 2 * pad;
    box_h = GLYPH_HEIGHT * scale + 2 * pad;
    box_x = scale;
    box_y = height - box_h - scale;
    if ((size_t)(box_w * box_h) > under.size()) under.resize((size_t)box_w * box_h);
    for (int r = 0; r < box_h; r++) {
        uint8_t* row = frame + (size_t)(box_y + r) * stride + box_x;
        std::memcpy(under.data() + (size_t)r * box_w, row, (size_t)box_w);
        std::memset(row, box_colour, (size_t)box_w);
    }
    draw_text(frame, width, height, stride, box_x + pad, box_y + pad, line, text_colour, scale);
}

void erase_message(uint8_t* frame, int stride) {
    for (int r = 0; r < box_h && box_w > 0; r++)
        std::memcpy(frame + (size_t)(box_y + r) * stride + box_x, under.data() + (size_t)r * box_w, (size_t)box_w);
    box_w = 0;
}

void messages_reset() {
    message.clear();
    message_due = false;
    box_w = 0;
    messages_on = true;
}
