// The worker pool runs each band of each job exactly once, and returns only
// when all are done, whatever the band counts of the jobs one after the
// other (a worker left without a band in one job has one in the next).
#include "render/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "render/compositor.h"

namespace {

std::atomic<int> runs[2][MAX_COMPOSE_THREADS];
volatile int busy[MAX_COMPOSE_THREADS];  // a band's own, so bands share nothing

// Two jobs, so that a band of the one before that runs again shows.
template <int which>
void count_a_run(int index) {
    // Bands of unequal length, so that workers finish at different times.
    for (int k = 0; k < (index * 37) % 300; k++) busy[index] = k;
    runs[which][index].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TEST(workers_test, each_band_of_each_job_runs_once_whatever_the_counts) {
    const int counts[] = {4, 3, 2, 4, 8, 1, 3, 8, 5, 2};
    for (int j = 0; j < 10000; j++) {
        const int count = counts[j % 10];
        const int which = j & 1;
        for (auto& job_runs : runs)
            for (auto& r : job_runs) r.store(0);
        run_on_workers(which ? count_a_run<1> : count_a_run<0>, count);
        for (int w = 0; w < 2; w++)
            for (int i = 0; i < MAX_COMPOSE_THREADS; i++)
                ASSERT_EQ(runs[w][i].load(), w == which && i < count ? 1 : 0)
                    << "job " << j << " of " << count << " bands: band " << i << " of job " << w;
    }
}

// Workers asleep (past their watch) and roused ahead of a job run no band
// for the rouse, and each band of the job once; a rouse with nobody asleep
// does nothing either.
TEST(workers_test, a_rouse_wakes_sleepers_without_a_job) {
    for (int j = 0; j < 40; j++) {
        for (auto& job_runs : runs)
            for (auto& r : job_runs) r.store(0);
        // Long enough for every worker's watch to end in sleep, some of
        // the time; short when j is odd.
        if (j % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        rouse_workers();
        rouse_workers();
        for (int w = 0; w < 2; w++)
            for (int i = 0; i < MAX_COMPOSE_THREADS; i++) ASSERT_EQ(runs[w][i].load(), 0) << j;
        const int count = j % 3 == 0 ? 8 : 4;
        run_on_workers(count_a_run<0>, count);
        for (int i = 0; i < MAX_COMPOSE_THREADS; i++) ASSERT_EQ(runs[0][i].load(), i < count ? 1 : 0) << j << " " << i;
    }
}
