// Start-up: the WAD set and every subsystem prepared for the first frame,
// and the way back for tests and tools that load another level.
#pragma once

// 1 when the level is loaded, 0 after a failure reported in error.log.
int init();

// Opens the WAD set named by DOOMWAD (default "doom1.wad") with the level
// named by WADLEVEL, as init's first step does. Failures are fatal.
void open_configured_wads();

// Forgets the loaded level and frees its memory, so that another can be
// loaded in the same process (tests and tools).
void level_reset();
