// A fixed pool of worker threads, started on first use and kept: a frame
// hands them a job and waits, with no thread made and nothing allocated.
#pragma once

// Runs job(0) .. job(count - 1), job(0) on the calling thread and the
// others on workers, and returns when all are done. count is at most the
// compositor's thread limit.
void run_on_workers(void (*job)(int index), int count);

// Wakes the workers that have fallen asleep, so that they watch for the
// next job instead of waiting to be woken by it: a frame calls it as its
// walk begins, and the wake's cost passes while the walk goes on.
void rouse_workers();

// The number of composing threads when none is asked for, by the frame's
// size, as measured over E1M1's and MAP12's tours (scripts/bench-sizes.sh,
// four runs): up to 800x600 threads lose; from 1280x800 two threads gain
// (1920x1080: 0.91 -> 0.58 ms, 1.24 -> 0.81), and four or eight gain no
// more there, the serial walk and the spans every band goes through being
// the rest; from 2560x1440 eight gain most (1.51 -> 0.93, 1.80 -> 1.09;
// 3840x2160 3.18 -> 1.41, 3.76 -> 1.60). Never more than the machine has
// cores.
int default_compose_threads(int width, int height);
