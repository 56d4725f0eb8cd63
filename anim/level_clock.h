// The level's own time: what moves the movers, scrolls the scrolling lines
// and animates the things. It runs with the frame clock until it is
// frozen; frozen, the level stands still while the viewer still moves, and
// on going on it takes up where it stopped.
#pragma once
#include <cstdint>

// Set while the level's time stands still (the viewer's T, qax-render's
// --frozen and --freeze-after).
extern bool level_frozen;
// The level's reading of the clock: frame_clock less the time spent
// frozen, so equal to it while the level has never been frozen.
extern uint32_t level_time;

// The game's time step: 35 tics a second.
constexpr uint32_t TICS_PER_SECOND = 35;
// The whole tics in ms milliseconds of the level's time.
inline uint32_t tics_of(uint32_t ms) { return (uint32_t)((uint64_t)ms * TICS_PER_SECOND / 1000); }

// Follows frame_clock for a new frame: advances level_time with it, or,
// frozen, keeps it where it is.
void follow_frame_clock();
// Clock time that passed while the level's time stood still.
uint32_t level_frozen_ms();
// The level's clock as a kept run left it: its time, the clock time it
// stood still, and whether it stands still now.
void set_level_clock(uint32_t time, uint32_t frozen_for, bool frozen);
// The level's time back to the frame clock's, not frozen.
void level_clock_reset();
