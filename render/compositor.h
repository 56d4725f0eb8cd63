// Paints the frame's events back to front into the frame target, each
// thing between the surfaces behind it and those in front.
#pragma once
#include <cstdint>

#include "render/bands.h"

struct floor_event;

// A screen row that still has spans to draw.
struct floor_row {
    floor_row* next;
    uint8_t* dest;
    floor_event* pending;
    uint32_t pending_depth;  // of the pending span, read without reaching into the pool
};

// Composes the frame in the bands its walk planned (render/bands.h).
void compose_frame();

// Tools (qax-render --bench): while set, the time of the walk, of the
// composition and of each band is added up per frame, in milliseconds, to
// see how a frame's work is shared out. Cleared by the tools.
struct frame_share {
    bool on;
    uint32_t frames;
    double walk_ms, compose_ms;
    double band_ms[MAX_COMPOSE_THREADS];
    uint32_t bands;  // of the last frame composed
};
extern frame_share frame_shares;

// The most rows of one pass over the walls (the default, 256, leaves
// 320x200 one pass): a column of 600 rows touches more cache lines than the
// first-level cache holds, so its neighbour would find them gone. Tests set
// other heights and compare the frames with one pass.
extern int32_t wall_pass_rows;

// Tools: when set, compose_frame keeps the column list heads so that
// recompose_frame can paint the same events again (over another background,
// to find pixels that no surface writes).
extern bool keep_list_heads;

void recompose_frame();
