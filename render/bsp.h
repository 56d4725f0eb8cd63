// The front-to-back walk of the BSP tree, and locating a point in its
// subsector.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "render/events.h"

// The frame's copy of the view.
extern fixed frame_view_x, frame_view_y;
extern fixed frame_sin, frame_cos;
extern int32_t frame_horizon;

// 1 when (frame_view_x, frame_view_y) is on the right side of the node's
// partition line or on it.
int node_front_side(uint32_t n);

// The subsector that contains map point (x, y); leaves the point in
// frame_view_x and frame_view_y.
uint32_t point_in_subsector(int32_t x, int32_t y);

// Rows of column c still open: clip_top < r <= clip_bottom.
struct column_clip_entry {
    int32_t clip_top, clip_bottom;
};
extern column_clip_entry column_clip[MAX_VIEW_COLUMNS];
extern int32_t open_columns;

// One bit per open column, so that runs of closed columns are passed a
// word at a time.
constexpr int OPEN_COLUMN_WORDS = (MAX_VIEW_COLUMNS + 63) / 64;
extern uint64_t open_column_bits[OPEN_COLUMN_WORDS];
inline void close_column(int32_t c) { open_column_bits[c >> 6] &= ~(1ull << (c & 63)); }
// The first open column from c on, or a number past the view's last
// column when none is left.
inline int32_t next_open_column(int32_t c) {
    int32_t word = c >> 6;
    if (word >= OPEN_COLUMN_WORDS) return MAX_VIEW_COLUMNS;
    uint64_t bits = open_column_bits[word] & (~0ull << (c & 63));
    while (!bits) {
        if (++word == OPEN_COLUMN_WORDS) return MAX_VIEW_COLUMNS;
        bits = open_column_bits[word];
    }
    return word * 64 + __builtin_ctzll(bits);
}
extern int32_t first_column, last_column;
extern int32_t view_z;  // eye height in map units for this frame
extern bool first_subsector;

// When set (the default), subtrees whose boxes lie wholly over closed
// columns are passed without drawing; cleared, every subtree is drawn as
// the plain walk draws it (tests compare the two).
extern bool bsp_culling;

// Resets the frame's events and clips, snapshots the view and walks the
// tree front to back.
void setup_frame();
// Once per level: the walk's stack, as deep as the loaded tree.
void prepare_node_walk();
int box_ahead(const int16_t box[4]);
