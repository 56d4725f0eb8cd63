// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), job(0) on the calling thread and the
// others on workers, and returns when all are done. count is at most the
// compositor's thread limit.
void run_on_workers(void (*job)(int index), int count);

// Wakes the workers that have fallen asleep and starts the watch of those
// still watching again, so that all watch for the next job instead of
// waiting to be woken by it: a frame calls it as its walk begins, and the
// wake's cost passes while the walk goes on.
void rouse_workers();

// The number of composing threads when none is asked for, by the frame's
// size, as measured over E1M1's and MAP12's tours (three runs of each size
// and count, medians against one thread): below 640x480 one; from 640x480
// four (640x480: 0.70 and 0.72 of one thread's time, 800x600 0.62 and
// 0.81, 1920x1080 0.58 and 0.54), two gaining less and eight no more; from
// 2560x1440 eight (E1M1 1.73 -> 1.25 ms against four, MAP12 1.55 ->
// 1.15). Never more than the machine has cores.
int default_compose_threads(int width, int height);
