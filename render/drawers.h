// The innermost loops: opaque and masked wall columns and flat spans,
// shaded through the COLORMAP tables.
#pragma once
#include <cstdint>

#include "render/events.h"

// column_base: row 0 of the screen column in render_buffer.
void draw_wall_column(uint8_t* column_base, const wall_event* strip);
void draw_masked_column(uint8_t* column_base, const wall_event* strip);
// row_base: column 0 of the span's row in render_buffer.
void draw_floor_span(uint8_t* row_base, const floor_event* span);
