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
std::vector<uint8_t> under;      // grows to the largest box; nothing is allocated per frame after
std::vector<std::string> lines;  // the message as drawn, wrapped
int wrapped_fit = -1;            // the characters a line held when it was wrapped

}  // namespace

void show_message(const std::string& text) {
    message = text;
    wrapped_fit = -1;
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
    // Wrapped to the frame's width (again only when the message or the
    // width changes: nothing is allocated per frame), as many lines as its
    // height holds.
    if (wrapped_fit != fit) {
        lines = wrap_text(message, fit);
        wrapped_fit = fit;
    }
    const int line_h = (GLYPH_HEIGHT + 1) * scale;
    const size_t room = (size_t)std::max(1, (height - 2 * pad - scale + scale) / line_h);
    const size_t shown = std::min(lines.size(), room);
    box_w = 0;
    for (size_t i = 0; i < shown; i++) box_w = std::max(box_w, text_width(lines[i].c_str(), scale) + 2 * pad);
    box_h = (int)shown * line_h - scale + 2 * pad;
    box_x = scale;
    box_y = height - box_h - scale;
    if ((size_t)(box_w * box_h) > under.size()) under.resize((size_t)box_w * box_h);
    for (int r = 0; r < box_h; r++) {
        uint8_t* row = frame + (size_t)(box_y + r) * stride + box_x;
        std::memcpy(under.data() + (size_t)r * box_w, row, (size_t)box_w);
        std::memset(row, box_colour, (size_t)box_w);
    }
    for (size_t i = 0; i < shown; i++)
        draw_text(frame, width, height, stride, box_x + pad, box_y + pad + (int)i * line_h, lines[i].c_str(),
                  text_colour, scale);
}

const std::string& message_now() {
    static const std::string none;
    return message_due && (uint32_t)(clock_ms() - message_since) < MESSAGE_MS ? message : none;
}

void erase_message(uint8_t* frame, int stride) {
    for (int r = 0; r < box_h && box_w > 0; r++)
        std::memcpy(frame + (size_t)(box_y + r) * stride + box_x, under.data() + (size_t)r * box_w, (size_t)box_w);
    box_w = 0;
}

void messages_reset() {
    message.clear();
    wrapped_fit = -1;
    message_due = false;
    box_w = 0;
    messages_on = true;
}
