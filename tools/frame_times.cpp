// The bounded histogram of frame times behind --bench.
#include "tools/frame_times.h"

#include <cmath>
#include <cstring>

namespace {

// Below 128 ns one bucket per nanosecond; above, 64 buckets per power of two.
int bucket_of(uint64_t ns) {
    if (ns < 128) return (int)ns;
    int top = 63 - __builtin_clzll(ns);  // 7 and up
    int b = 128 + (top - 7) * 64 + (int)((ns >> (top - 6)) & 63);
    return b < FRAME_TIME_BUCKETS ? b : FRAME_TIME_BUCKETS - 1;
}

// The middle of a bucket, in nanoseconds.
double bucket_middle(int b) {
    if (b < 128) return b;
    int top = (b - 128) / 64 + 7;
    double width = std::ldexp(1.0, top - 6);
    double low = std::ldexp(1.0, top) + ((b - 128) % 64) * width;
    return low + width / 2;
}

}  // namespace

void frame_times_clear(frame_times& t) { std::memset(&t, 0, sizeof t); }

void frame_times_add(frame_times& t, double ms) {
    double ns = ms * 1e6;
    uint64_t v = !(ns > 0) ? 0 : ns >= 1.8e19 ? UINT64_MAX : (uint64_t)ns;
    t.counts[bucket_of(v)]++;
    t.frames++;
    t.total_ms += ms;
}

double frame_times_percentile(const frame_times& t, double p) {
    if (t.frames == 0) return 0;
    uint64_t rank = (uint64_t)(p * (double)(t.frames - 1) + 0.5);
    if (rank >= t.frames) rank = t.frames - 1;
    uint64_t seen = 0;
    for (int b = 0; b < FRAME_TIME_BUCKETS; b++) {
        seen += t.counts[b];
        if (seen > rank) return bucket_middle(b) / 1e6;
    }
    return 0;
}
