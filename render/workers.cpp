// The workers: they wait for a job by watching a generation count, first
// spinning for a short while (frames come one after the other, and waking
// a sleeping thread costs more than a band's work), then asleep on a
// condition. The caller spins until the last band is done.
#include "render/workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "render/compositor.h"

namespace {

constexpr int SPIN_ROUNDS = 20000;  // about a tenth of a millisecond of watching

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct worker_pool {
    std::mutex lock;
    std::condition_variable start;
    std::vector<std::thread> threads;
    void (*job)(int) = nullptr;
    int count = 0;                       // indices of the current job
    std::atomic<unsigned> generation{0};  // one more per job
    std::atomic<int> running{0};          // bands 1 .. count - 1 not yet done
    std::atomic<int> sleeping{0};
    bool stopping = false;

    void work(int index) {
        unsigned seen = 0;
        for (;;) {
            int spins = 0;
            while (generation.load(std::memory_order_acquire) == seen && spins < SPIN_ROUNDS) {
                pause_briefly();
                spins++;
            }
            if (generation.load(std::memory_order_acquire) == seen) {
                std::unique_lock<std::mutex> l(lock);
                sleeping++;
                start.wait(l, [&] { return stopping || generation.load(std::memory_order_acquire) != seen; });
                sleeping--;
                if (stopping) return;
            }
            seen = generation.load(std::memory_order_acquire);
            if (index < count) {
                job(index);
                running.fetch_sub(1, std::memory_order_acq_rel);
            }
        }
    }

    ~worker_pool() {
        {
            std::lock_guard<std::mutex> l(lock);
            stopping = true;
            generation++;
        }
        start.notify_all();
        for (std::thread& t : threads) t.join();
    }
};

worker_pool pool;

}  // namespace

void run_on_workers(void (*job)(int index), int count) {
    // Made once each, when a job first needs that many; a worker beyond the
    // job's count watches only for the next one.
    while ((int)pool.threads.size() < count - 1) {
        const int index = (int)pool.threads.size() + 1;
        pool.threads.emplace_back([index] { pool.work(index); });
    }
    pool.job = job;
    pool.count = count;
    pool.running.store(count - 1, std::memory_order_relaxed);
    {
        // Under the lock, so that a worker about to sleep sees the new
        // generation or is woken by the notice.
        std::lock_guard<std::mutex> l(pool.lock);
        pool.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    if (pool.sleeping.load()) pool.start.notify_all();
    job(0);
    while (pool.running.load(std::memory_order_acquire) != 0) pause_briefly();
}

// Measured on the machine this was built on, the pool did not pay at any
// size (800x600 tours: no steady gain, often a loss): one thread unless
// more are asked for.
int default_compose_threads(int, int) { return 1; }
