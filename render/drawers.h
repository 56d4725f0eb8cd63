// The innermost loops: opaque, masked and translucent wall columns and
// flat spans, shaded through the COLORMAP tables.
#pragma once
#include <cstdint>

#include "render/events.h"

// column_base: row 0 of the screen column in render_buffer. A strip of a
// 128-row texture, or a thing's column (which names no rows), has the loops
// of its own; other heights theirs.
void draw_wall_column_128(uint8_t* column_base, const wall_event* strip);
void draw_masked_column_128(uint8_t* column_base, const wall_event* strip);
void draw_wall_column_rows(uint8_t* column_base, const wall_event* strip);
void draw_masked_column_rows(uint8_t* column_base, const wall_event* strip);
inline bool strip_of_128_rows(const wall_event* strip) {
    const uint32_t rows = strip_rows(strip->top);
    return rows == 128 || rows == 0;
}
inline void draw_wall_column(uint8_t* column_base, const wall_event* strip) {
    if (strip_of_128_rows(strip))
        draw_wall_column_128(column_base, strip);
    else
        draw_wall_column_rows(column_base, strip);
}
inline void draw_masked_column(uint8_t* column_base, const wall_event* strip) {
    if (strip_of_128_rows(strip))
        draw_masked_column_128(column_base, strip);
    else
        draw_masked_column_rows(column_base, strip);
}
// A translucent masked strip (WALL_TRANSLUCENT), of any height: each
// shaded texel mixed with the pixel under it through blend, a 256x256
// table indexed background * 256 + foreground (surfaces/blend_tables.h).
void draw_translucent_column(uint8_t* column_base, const wall_event* strip, const uint8_t* blend);
// row_base: column 0 of the span's row in render_buffer.
void draw_floor_span(uint8_t* row_base, const floor_event* span);
