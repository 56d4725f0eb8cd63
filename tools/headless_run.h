// The one way the headless programs and the tests make frames: load a
// chosen level with its palette, place the view, render frames on a
// virtual clock, and put every piece of state back afterwards.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "shell/wad_choice.h"

// Loads the level and uploads its palette; the virtual clock and the frame
// driver's clocks start at 0 (load_level_set has put every key up). 1 when loaded, else 0
// with the failure in error.log (headless_reset then drops what is left).
int headless_load(const wad_choice& wads);

// Puts the view at x, y (16.16) facing angle, at the standing eye height.
void headless_place(fixed x, fixed y, angle_t angle);

// One frame into target (width by height, rows stride bytes apart, width
// when 0) at the virtual clock's reading: drive_frame's result.
int headless_frame(uint8_t* target, int width, int height, int stride = 0);

// The virtual clock moves on by ms, as a frame that long would; the frame
// driver reads it after each frame.
void headless_advance(uint32_t ms);

// Everything as before the first load: the frame driver, the level and
// its set, the clocks (the level's time too), the keys, one composing thread, walls in passes of
// 256 rows, the culling walk, the hole lists and the step pictures. A new piece of global state that a run changes is
// put back here.
void headless_reset();
