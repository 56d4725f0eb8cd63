// Scrolling walls and flats, stepped on the level's clock (35 tics a
// second), whatever the frame rate and however a node builder split the
// lines. A side that several scrolling lines move moves once for each.
//
// Walls: 48 moves its first side's texture one unit left a tic, 85 one unit
// right, 255 by its first side's offsets a tic; 254 moves the first sides of
// the lines of its tag by its own vector over 32, split into a part along
// each wall and a part across it; MBF21's 1024 moves its first side and
// those of the lines of its tag by the side's offsets over 8. Flats: 250
// moves the ceilings of the sectors of its tag, 251 (and 253, 248, 217 that
// also carry things) their floors, by the line's vector over 32 a tic, the
// way the line points.
//
// The kinds that follow a control sector (the sector on the line's first
// side): the displacement scrollers (245, 246, 248, 249, 1025) move by their
// speed times how far the control sector's floor and ceiling moved since the
// last step; the accelerative ones (214, 215, 217, 218, 1026) move each tic
// by their speed times how far those heights stand from where they loaded.
// The control sectors move with the perpetual movers.
#pragma once
#include <cstdint>

#include "base/fixed.h"

constexpr uint16_t SCROLLING_LINE = 48;

// How far a sector's flats have scrolled, in the direction they move.
struct flat_offset {
    fixed floor_x, floor_y, ceiling_x, ceiling_y;
};
// Per sector while some flat of the level scrolls, else null.
extern flat_offset* sector_flat_offsets;

// The fractions of a unit a side's offsets have scrolled past the whole
// units of its record (1/65536 of a unit).
struct side_fraction {
    uint16_t x, y;
};
// Per side while some wall of the level scrolls by a speed with a fraction
// of a unit, else null (the whole units are all in the side's record).
extern side_fraction* side_scroll_fractions;

// After the level loads (and its movers are made): its scrollers, standing
// at the level's time now.
void init_scrollers();
// At each frame's start, after the movers' step: the scrolled walls and
// flats moved on by the tics of the level's time since they last moved
// (none while it stands still), and by how far the control sectors moved.
void step_scrollers();
// Where the scrolls stand, as the tic count of the level's time; a walk
// sets it where it starts. The control sectors' heights are taken as the
// ones the displacement scrollers last saw.
uint32_t scrolled_to_tic();
void set_scrolled_to_tic(uint32_t tic);

uint32_t scrollers_made();
void scrollers_reset();
