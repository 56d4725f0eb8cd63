// Frame times of a run in fixed memory, whatever the number of frames: a
// histogram whose buckets are 1/128 of their value wide (0.4%), 1 ns wide
// below 128 ns, so medians and percentiles stay sub-microsecond for any
// frame the renderer makes.
#pragma once
#include <cstdint>

constexpr int FRAME_TIME_BUCKETS = 128 + 36 * 64;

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
