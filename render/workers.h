// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), job(0) on the calling thread and the
// others on workers, and returns when all are done. count is at most the
// compositor's thread limit.
void run_on_workers(void (*job)(int index), int count);

// The number of composing threads for a frame size when none is asked for.
int default_compose_threads(int width, int height);
