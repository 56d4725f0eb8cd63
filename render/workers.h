// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), job(0) on the calling thread and the
// others on workers, and returns when all are done. count is at most the
// compositor's thread limit.
void run_on_workers(void (*job)(int index), int count);

// The number of composing threads when none is asked for. Measured on the
// machine this was built on, the pool did not pay at any size (800x600
// tours: no steady gain, often a loss): one thread unless more are asked
// for.
constexpr int DEFAULT_COMPOSE_THREADS = 1;
