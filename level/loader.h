// The level loader: everything the frames use, prepared once.
#pragma once
#include <cstdint>

#include "surfaces/textures.h"

struct tobj;

extern uint8_t* colormaps;  // COLORMAP, on a 256-byte boundary
extern void* texture1_lump;
extern void* texture2_lump;  // null when the set has no TEXTURE2
extern void* pnames_lump;
extern uint32_t texture1_size, texture2_size, pnames_size;
extern tobj** ss_extra;  // per subsector, its things
extern texture_handle sky_texture;
extern uint32_t tobjs_made;

constexpr uint32_t COLORMAP_TABLES = 32;  // the tables the drawers use

// 1 when the level is loaded, 0 after a failure reported in error.log.
int init();

// Opens the WAD set named by DOOMWAD (default "doom1.wad") with the level
// named by WADLEVEL, as init's first step does. Failures are fatal.
void open_configured_wads();

// Forgets the loaded level and frees its memory, so that another can be
// loaded in the same process (tests and tools).
void level_reset();
