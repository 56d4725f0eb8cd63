// The workers: they wait for a job by watching one word that holds the
// job's number and how many bands it has, first spinning for a while
// (frames come one after the other, and waking a sleeping thread costs
// 15-20 microseconds of the frame), then asleep on a condition. A frame's
// walk starts the watch again, so it lasts through the walk.
//
// Bands are not tied to threads: each is taken by whoever comes for it
// first, the caller too once its first band is done, so a worker that the
// system has not run yet (the machine busy with other work, a sleeper not
// yet awake) delays no band it has not taken. The caller spins until the
// last band is done.
//
// Watching takes a core: where the job's workers are more than the cores
// the caller leaves (the process may use fewer than the machine has), they
// sleep as soon as their band is done, the caller gives its core away
// while it waits, and a walk's start wakes no one.
//
// A worker reads the number and the band count in one load, so a worker
// that wakes late never mixes one job's count with another's, and takes a
// band only while the job is still the one it read: the number and the next
// band share one word, taken by one exchange. The caller changes the job
// only after every band has finished, so each band of each job runs exactly
// once.
#include "render/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/cpu_cores.h"
#include "render/bands.h"

namespace {

constexpr int PAUSE_ROUNDS = 2000;  // some tens of microseconds of pauses
// The watch, in all: longer than the walk of the largest frame, so that a
// job posted at its end finds its workers awake.
constexpr auto WATCH_TIME = std::chrono::milliseconds(1);
constexpr int CLOCK_ROUNDS = 64;  // the clock is read once in this many
constexpr int COUNT_BITS = 8;     // the band count, below the job's number
static_assert(MAX_COMPOSE_THREADS < (1 << COUNT_BITS));

// Watching, first with the pause instruction only; later a watcher also
// gives its core away, as with more threads than cores the one it waits
// for may need it.
inline void wait_a_little(int spins) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (spins >= PAUSE_ROUNDS) std::this_thread::yield();
}

struct worker_pool {
    std::mutex lock;
    std::condition_variable start;
    std::vector<std::thread> threads;
    void (*job)(int) = nullptr;
    std::atomic<uint64_t> posted{0};  // job number << COUNT_BITS | band count
    std::atomic<uint64_t> claim{0};   // the job's number (its low 32 bits) << 32 | the next band to take
    std::atomic<int> running{0};      // bands not yet done
    std::atomic<int> sleeping{0};
    std::atomic<uint32_t> bell{0};     // rings as a walk begins: watch (again) for its job
    std::atomic<bool> watching{true};  // whether the last job's workers each have a core to watch on
    std::atomic<bool> stopping{false};

    void work(int index, uint64_t seen) {
        for (;;) {
            int spins = 0;
            uint32_t heard = bell.load(std::memory_order_relaxed);
            auto watch_end = std::chrono::steady_clock::now() + WATCH_TIME;
            while (watching.load(std::memory_order_relaxed) && posted.load(std::memory_order_acquire) == seen) {
                wait_a_little(spins);
                if (spins < PAUSE_ROUNDS) spins++;
                if (spins < PAUSE_ROUNDS && spins % CLOCK_ROUNDS) continue;
                const auto now = std::chrono::steady_clock::now();
                const uint32_t rung = bell.load(std::memory_order_relaxed);
                if (rung != heard) {
                    // A walk has begun: its job comes within a watch.
                    heard = rung;
                    watch_end = now + WATCH_TIME;
                } else if (now >= watch_end) {
                    break;
                }
            }
            if (posted.load(std::memory_order_acquire) == seen) {
                std::unique_lock<std::mutex> l(lock);
                sleeping++;
                const uint32_t rung = bell.load(std::memory_order_relaxed);
                start.wait(l, [&] {
                    return posted.load(std::memory_order_acquire) != seen ||
                           bell.load(std::memory_order_relaxed) != rung;
                });
                sleeping--;
                // Woken ahead of a job: watch for it again.
                if (posted.load(std::memory_order_acquire) == seen) continue;
            }
            // The word first, then the stop: the pool's end posts its word
            // after setting stopping, so a worker that reads that word also
            // sees the stop, rather than taking it for a job and waiting on
            // for a word that never comes.
            seen = posted.load(std::memory_order_acquire);
            if (stopping.load(std::memory_order_acquire)) return;
            const int count = (int)(seen & ((1u << COUNT_BITS) - 1));
            if (index < count) run_bands((uint32_t)(seen >> COUNT_BITS), count);
        }
    }

    // The next band of the job numbered number, or -1 when none is left or
    // the job is another by now.
    int take_band(uint32_t number, int count) {
        uint64_t c = claim.load(std::memory_order_acquire);
        for (;;) {
            if ((uint32_t)(c >> 32) != number || (int)(uint32_t)c >= count) return -1;
            if (claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) return (int)(uint32_t)c;
        }
    }

    // Bands of the job, one after the other, until none is left to take.
    void run_bands(uint32_t number, int count) {
        for (int band; (band = take_band(number, count)) >= 0;) {
            job(band);
            running.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

    void post(uint64_t word) {
        {
            // Under the lock, so that a worker about to sleep sees the new
            // word or is woken by the notice.
            std::lock_guard<std::mutex> l(lock);
            posted.store(word, std::memory_order_release);
        }
        if (sleeping.load()) start.notify_all();
    }

    // Watchers start their watch again; sleepers are woken to watch. Under
    // the lock as a post is.
    void ring() {
        if (!watching.load(std::memory_order_relaxed)) return;
        {
            std::lock_guard<std::mutex> l(lock);
            bell.fetch_add(1, std::memory_order_relaxed);
        }
        if (sleeping.load()) start.notify_all();
    }

    ~worker_pool() {
        stopping.store(true, std::memory_order_release);
        post(posted.load() + (1u << COUNT_BITS));
        for (std::thread& t : threads) t.join();
    }
};

worker_pool pool;

}  // namespace

int compose_threads_for(int asked, int width, int height) {
    if (asked > 0) return asked;
    const int64_t pixels = (int64_t)width * height;
    const int cores = usable_cores();
    int wanted = pixels < 640 * 480 ? 1 : pixels < 2560 * 1440 ? 4 : 8;
    if (cores <= 2 && pixels < 1920 * 1080) wanted = 1;
    return std::min(wanted, cores);
}

void rouse_workers() { pool.ring(); }

void run_on_workers(void (*job)(int index), int count) {
    // Made once each, when a job first needs that many; a worker beyond the
    // job's count watches only for the next one.
    const uint64_t last = pool.posted.load(std::memory_order_relaxed);
    while ((int)pool.threads.size() < count - 1) {
        const int index = (int)pool.threads.size() + 1;
        pool.threads.emplace_back([index, last] { pool.work(index, last); });
    }
    pool.job = job;
    const bool watch = count - 1 <= usable_cores() - 1;
    pool.watching.store(watch, std::memory_order_relaxed);
    pool.running.store(count, std::memory_order_relaxed);
    const uint64_t number = (last >> COUNT_BITS) + 1;
    pool.claim.store((uint64_t)(uint32_t)number << 32, std::memory_order_relaxed);
    pool.post(number << COUNT_BITS | (uint64_t)count);
    pool.run_bands((uint32_t)number, count);
    int spins = watch ? 0 : PAUSE_ROUNDS;
    while (pool.running.load(std::memory_order_acquire) != 0) {
        wait_a_little(spins);
        if (spins < PAUSE_ROUNDS) spins++;
    }
}
