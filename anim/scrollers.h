// Scrolling walls: a line of special 48 moves the texture of its first
// side one unit to the left each tic of the level's time (35 a second),
// whatever the frame rate and however a node builder split the line. A
// side that several such lines share moves once for each.
#pragma once
#include <cstdint>

constexpr uint16_t SCROLLING_LINE = 48;

// After the level loads: its scrolling sides, standing at the level's
// time now.
void init_scrollers();
// At each frame's start: the scrolling sides moved on by the tics of the
// level's time since they last moved (none while it stands still).
void step_scrollers();
// Where the offsets stand, as the tic count of the level's time; a walk
// sets it where it starts.
uint32_t scrolled_to_tic();
void set_scrolled_to_tic(uint32_t tic);

uint32_t scrollers_made();
void scrollers_reset();
