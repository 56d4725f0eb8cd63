// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), each once, on the calling thread and
// count - 1 workers, each band taken by whichever of them comes for it
// first, and returns when all are done. count is at most the compositor's
// thread limit.
void run_on_workers(void (*job)(int index), int count);

// Wakes the workers that have fallen asleep and starts the watch of those
// still watching again, so that all watch for the next job instead of
// waiting to be woken by it: a frame calls it as its walk begins, and the
// wake's cost passes while the walk goes on.
void rouse_workers();

// The number of threads that compose a frame of that size: asked, when a
// number was asked for (not 0); else by the frame's size and the cores the
// process may use (usable_cores), as measured over E1M1's and MAP12's tours
// and the standard walks. Below 640x480 one. From 640x480 four (640x480:
// 0.70 and 0.72 of one thread's time, 800x600 0.62 and 0.81, 1920x1080 0.58
// and 0.54), two gaining less and eight no more; from 2560x1440 eight (E1M1
// 1.73 -> 1.25 ms against four, MAP12 1.55 -> 1.15). Never more than the
// usable cores; on one or two cores one below 1920x1080, where a second
// thread costs a frame more than it gives.
int compose_threads_for(int asked, int width, int height);
