// The bounded histogram behind --bench gives the percentiles that sorting
// every frame time would, to within its bucket width.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tools/frame_times.h"

namespace {

double exact(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(p * (double)(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

frame_times t;

TEST(frame_times, percentiles_match_the_sorted_times) {
    std::mt19937 rng(7);
    struct {
        const char* what;
        double low_ms, high_ms;
        int n;
    } cases[] = {{"tiny frames", 0.0001, 0.002, 1000},
                 {"typical", 0.05, 1.5, 20001},
                 {"slow", 10, 5000, 301},
                 {"one frame", 0.3, 0.3, 1}};
    for (const auto& c : cases) {
        std::uniform_real_distribution<double> d(c.low_ms, c.high_ms);
        std::vector<double> v;
        frame_times_clear(t);
        double total = 0;
        for (int i = 0; i < c.n; i++) {
            v.push_back(d(rng));
            total += v.back();
            frame_times_add(t, v.back());
        }
        EXPECT_EQ(t.frames, (uint64_t)c.n) << c.what;
        EXPECT_DOUBLE_EQ(t.total_ms, total) << c.what;
        for (double p : {0.0, 0.5, 0.99, 1.0}) {
            double want = exact(v, p), got = frame_times_percentile(t, p);
            // One bucket: 1/1024 of the value's power of two, or 1 ns.
            EXPECT_NEAR(got, want, std::max(want / 1000, 1e-6)) << c.what << " p" << p;
        }
    }
}

TEST(frame_times, empty_zero_and_enormous_times) {
    frame_times_clear(t);
    EXPECT_EQ(frame_times_percentile(t, 0.5), 0);
    frame_times_add(t, 0);
    frame_times_add(t, -1);  // a clock that went back counts as 0
    frame_times_add(t, 1e12);
    EXPECT_EQ(t.frames, 3u);
    EXPECT_LT(frame_times_percentile(t, 0.5), 1e-6);
    EXPECT_GT(frame_times_percentile(t, 1.0), 1e6);  // the last bucket holds all beyond
}

}  // namespace
