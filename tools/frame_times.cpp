// The bounded histogram of frame times behind --bench.
#include "tools/frame_times.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int LINEAR = 1024;  // 1 ns buckets below this, and buckets per power of two above
constexpr int LINEAR_BITS = 10;

int bucket_of(uint64_t ns) {
    if (ns < LINEAR) return (int)ns;
    int top = 63 - __builtin_clzll(ns);  // LINEAR_BITS and up
    int64_t b = LINEAR + (int64_t)(top - LINEAR_BITS) * LINEAR + (int64_t)((ns >> (top - LINEAR_BITS)) & (LINEAR - 1));
    return b < FRAME_TIME_BUCKETS ? (int)b : FRAME_TIME_BUCKETS - 1;
}

// The middle of a bucket, in nanoseconds.
double bucket_middle(int b) {
    if (b < LINEAR) return b;
    int top = (b - LINEAR) / LINEAR + LINEAR_BITS;
    double width = std::ldexp(1.0, top - LINEAR_BITS);
    double low = std::ldexp(1.0, top) + ((b - LINEAR) % LINEAR) * width;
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
