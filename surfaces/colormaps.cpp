// The light tables, loaded once per level from COLORMAP.
#include "surfaces/colormaps.h"

#include "base/error.h"
#include "wad/wad.h"

// Keeps the light tables behind one global pointer, set by each load and null after a reset.
uint8_t* colormaps;

void load_colormaps() {
    void* data = nullptr;
    uint32_t size = 0;
    load_lump_bytes("COLORMAP", &data, &size, 256);
    colormaps = (uint8_t*)data;
    if ((uintptr_t)colormaps % 256) fatal_error("bad alignment colormaps");
    // At least 32 * 256 = 8192 bytes; a longer lump passes.
    if (size < COLORMAP_TABLES * 256) fatal_error("colormap has fewer than 32 tables");
}

void colormaps_reset() { colormaps = nullptr; }
