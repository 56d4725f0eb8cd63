// Paints the frame's events back to front into render_buffer, each thing
// between the surfaces behind it and those in front.
#pragma once
#include <cstdint>

struct floor_event;

// A screen row that still has spans to draw.
struct floor_row {
    floor_row* next;
    uint8_t* dest;
    floor_event* pending;
};

void compose_frame();

// Tools: when set, compose_frame keeps the column list heads so that
// recompose_frame can paint the same events again (over another background,
// to find pixels that no surface writes).
extern bool keep_list_heads;
void recompose_frame();
