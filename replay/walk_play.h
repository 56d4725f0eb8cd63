// A walk's state in the running frame driver: taken from it where a
// recording starts, put back into it where a replay starts, and each
// frame's keys, mouse and switches given to it.
#pragma once
#include <cstdint>
#include <string>

#include "replay/walk_file.h"

// A walk's header as the run stands now: the files of list (identified on
// disk), the level, the frame size, the view, the clocks, the counter and
// what the frames changed in the level since it loaded. false with the
// reason when a file cannot be read.
bool walk_of_now(const std::string& list, const std::string& level, int width, int height, walk& out, std::string& why);

// After the walk's level is loaded and the display has the walk's size:
// the frame sized, the view placed, the clocks, the counter and the
// level's changes as the walk starts. false with the reason when the walk
// names a sector, side or mover the level does not have.
bool start_walk_state(const walk& w, std::string& why);

// The walk keys held now, as walk_frame::keys holds them.
uint32_t walk_keys_held();

// Before frame f is rendered: its counter and time switches, its clock,
// its keys (the walk keys; the others are left as they are) and its mouse
// motion on a frame of height rows.
// The size and the level are the caller's (they differ by program).
void apply_walk_frame(const walk_frame& f, int height);
