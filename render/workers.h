// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), job(0) on the calling thread and the
// others on workers, and returns when all are done. count is at most the
// compositor's thread limit.
void run_on_workers(void (*job)(int index), int count);

// The number of composing threads when none is asked for, by the frame's
// size, as measured (qax_bench's E1M1 tours): up to 800x600 threads lose;
// 1280x800 gains most with 2 (0.50 -> 0.34 ms), 1920x1080 with 4 (0.93 ->
// 0.70), 2560x1440 and larger with 8 (1.60 -> 0.87, 3840x2160 3.44 ->
// 1.58). Never more than the machine has cores.
int default_compose_threads(int width, int height);
