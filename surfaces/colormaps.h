// The light tables: COLORMAP, 256 bytes a table from bright to dark, that
// every drawer shades its texels through.
#pragma once
#include <cstdint>

extern uint8_t* colormaps;  // COLORMAP, on a 256-byte boundary

constexpr uint32_t COLORMAP_TABLES = 32;  // the tables the drawers use

// Loads COLORMAP; fatal when it is missing, misaligned or too short.
void load_colormaps();
void colormaps_reset();
