// Start-up: the WAD set and every subsystem prepared for the first frame,
// and the way back for tests and tools that load another level.
#pragma once
#include "shell/wad_choice.h"

// Loads the chosen level of the chosen WAD set. true when the level is
// loaded, false after a failure reported in error.log.
bool load_level_set(const wad_choice& wads);

// Opens the chosen WAD set with its level, as load_level_set's first step
// does.
// Failures are fatal.
void open_chosen_wads(const wad_choice& wads);

// For a level named on the command line (not through WADLEVEL, which
// keeps falling back to the first level): opens the WAD set and fails
// unless wads.level is a marker of one of its files, naming the levels the
// set has. 1 when it is there, 0 after the failure reported in error.log.
// Leaves the set closed.
int check_level_name(const wad_choice& wads);

// Forgets the loaded level and frees its memory, so that another can be
// loaded in the same process (tests and tools).
void level_reset();
