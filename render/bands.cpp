// The bands of columns a frame is composed in.
#include "render/bands.h"

int compose_threads = 1;
int32_t band_count = 1;
int32_t band_edge[MAX_COMPOSE_THREADS + 1];

namespace {
constexpr int32_t LINE = 64;
// Bands at least this wide have their inner edges moved to a cache line
// (half a line at most, a small share of the band).
constexpr int32_t ALIGNED_BAND_COLUMNS = 4 * LINE;
}  // namespace

void plan_bands(int32_t columns, bool one_band, const uint8_t* buffer) {
    int32_t n = one_band ? 1 : compose_threads;
    if (n > MAX_COMPOSE_THREADS) n = MAX_COMPOSE_THREADS;
    if (n > columns / MIN_BAND_COLUMNS) n = columns / MIN_BAND_COLUMNS;
    if (n < 1) n = 1;
    const bool aligned = columns / n >= ALIGNED_BAND_COLUMNS;
    // The column whose pixel starts a cache line of every row.
    const int32_t offset = (int32_t)(-(uintptr_t)buffer & (LINE - 1));
    band_count = n;
    band_edge[0] = 0;
    for (int32_t i = 1; i < n; i++) {
        int32_t x = (int32_t)((int64_t)columns * i / n);
        if (aligned) x = offset + (x - offset + LINE / 2) / LINE * LINE;
        band_edge[i] = x;
    }
    band_edge[n] = columns;
}
