// The level loader: the map lumps of the level named when the WAD set was
// opened, read whole, checked once and prepared for the frames.
#pragma once

// Loads VERTEXES to THINGS of the level; the texture lumps must be loaded.
// Failures are fatal.
void load_level();

// Forgets the level's records (tests and tools; the heap is freed apart).
void level_forget();
