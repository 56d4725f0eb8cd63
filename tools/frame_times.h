// Frame times of a run in fixed memory, whatever the number of frames: a
// histogram with 1 ns buckets below 1024 ns and 1024 buckets for each
// power of two above (at most 0.1% of the value wide), so the figures are
// sub-microsecond for every frame up to a millisecond.
#pragma once
#include <cstdint>

constexpr int FRAME_TIME_BUCKETS = 1024 + 34 * 1024;  // up to 2^44 ns, about 4.9 hours

struct frame_times {
    uint64_t counts[FRAME_TIME_BUCKETS];
    uint64_t frames;
    double total_ms;
};

void frame_times_clear(frame_times& t);
void frame_times_add(frame_times& t, double ms);
// The time at rank p*(frames-1) (rounded) of the sorted times, to within a
// bucket; 0 without frames.
double frame_times_percentile(const frame_times& t, double p);
