// The frame's bands of columns: each composing thread paints one, and the
// walk gives each band the spans of its own columns, cut at the bands'
// edges, so that no band goes through another's spans.
#pragma once
#include <cstdint>

// How many threads compose a frame, each a band of columns (1: the serial
// path); step mode always composes on one. The programs set it.
constexpr int32_t MAX_COMPOSE_THREADS = 8;
constexpr int32_t MIN_BAND_COLUMNS = 32;
extern int compose_threads;

// The bands of the frame being walked and composed: band i holds the
// columns [band_edge[i], band_edge[i + 1]).
extern int32_t band_count;
extern int32_t band_edge[MAX_COMPOSE_THREADS + 1];

// Plans the bands of a frame of that many columns drawn in buffer (rows a
// whole number of cache lines apart): one band when one_band is set, else
// compose_threads of them, fewer when the view is narrow. Edges inside a
// wide view fall on cache lines of the buffer, so that two threads never
// write one line.
void plan_bands(int32_t columns, bool one_band, const uint8_t* buffer);
