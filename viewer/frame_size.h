// The viewer's frame size: F2's sizes, --size native (the window's own
// pixels, followed while it is resized) and the threads that compose a
// frame of that size.
#pragma once

// Threads composing a frame, as --threads gave (0: the default for the
// frame's size, chosen again when the size changes).
extern int viewer_threads;
// The threads for the frame's size now.
void choose_threads();

// A new frame size, recorded in a walk being recorded, and said.
void resize_frame(int width, int height);

// --size native: while on, the frame has the window's own pixel size (at
// most MAX_FRAME_WIDTH by MAX_FRAME_HEIGHT, keeping its shape), followed at
// most once per 100 ms while the window is being resized. Sets it now.
void viewer_set_native(bool on);
bool native_frame_size_on();
// In native size, the window's size when it has changed (now, or at most
// once per 100 ms).
void follow_window_size(bool now);

// F2: 320x200, 640x400, 800x600, the window's own size, and round.
void cycle_frame_size();
