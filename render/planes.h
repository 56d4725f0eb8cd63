// Floor and ceiling spans and sky strips, made while the seg renderer
// walks its columns.
#pragma once
#include <cstdint>

#include "render/events.h"

extern floor_event* open_span[MAX_VIEW_ROWS];

// Starts the span bookkeeping at a column whose clip is the current one:
// both ranges empty.
void start_spans();
void ceiling_step(int32_t c);
void floor_step(int32_t c);
void close_all_spans(int32_t c);
