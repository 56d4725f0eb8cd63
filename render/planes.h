// Floor and ceiling spans and sky strips, made while the seg renderer
// walks its columns.
#pragma once
#include <cstdint>

#include "render/events.h"

extern floor_event* open_span[MAX_VIEW_ROWS];

// Starts the span bookkeeping at column c, whose clip is the current one:
// both ranges empty, new spans going to c's band.
void start_spans(int32_t c);
// The next band's first column, past the view with one band: before that
// column's planes the walk calls cut_spans, which ends the open spans there
// and goes on with each in the next band's rows, from where it was.
extern int32_t span_cut_column;
void cut_spans(int32_t c);
void ceiling_step(int32_t c);
void floor_step(int32_t c);
void close_all_spans(int32_t c);
