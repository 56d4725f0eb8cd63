// The level's palette, read from PLAYPAL and handed to the display.
#include "shell/palette.h"

#include "base/error.h"
#include "base/heap.h"
#include "platform/platform.h"
#include "wad/wad.h"

// Reads PLAYPAL, programs its first 256 colours into the display and matches wanted colours to
// palette entries. load_playpal passes ownership of its block to upload_palette, which frees it
// once the entries are set. The matching functions work on the caller's RGB bytes, 768 of them,
// and touch no display state.
uint8_t* load_playpal() {
    void* data = nullptr;
    uint32_t size = 0;
    load_lump_bytes("PLAYPAL", &data, &size);
    if (size < 768) fatal_error("playpal has fewer than 256 colours");
    return (uint8_t*)data;
}

// Runs outside load_level_set and drive_frame: it holds a recovery point of its own.
bool upload_palette() {
    return run_protected([] {
        uint8_t* p = load_playpal();
        // Dropping two bits brings 0..255 down to 0..63: a stored 188 is sent as 47.
        for (int j = 0; j < 256; j++) set_palette_entry(j, p[3 * j] >> 2, p[3 * j + 1] >> 2, p[3 * j + 2] >> 2);
        heap_free(p);
    });
}

uint8_t nearest_palette_colour(const uint8_t* rgb, int red, int green, int blue) {
    int best = 0;
    // Negative means no candidate yet, so entry 0 is taken whatever its distance.
    long best_distance = -1;
    for (int i = 0; i < 256; i++) {
        const long dr = rgb[3 * i] - red, dg = rgb[3 * i + 1] - green, db = rgb[3 * i + 2] - blue;
        const long d = dr * dr + dg * dg + db * db;
        // Strictly less, so a later entry at equal distance doesn't replace an earlier one.
        if (best_distance < 0 || d < best_distance) best_distance = d, best = i;
    }
    return (uint8_t)best;
}

map_colours map_colours_in(const uint8_t* rgb) {
    map_colours c;
    c.background = nearest_palette_colour(rgb, 0, 0, 0);
    c.one_sided = nearest_palette_colour(rgb, 252, 0, 0);
    c.floor_step = nearest_palette_colour(rgb, 188, 120, 72);
    c.ceiling_step = nearest_palette_colour(rgb, 252, 252, 0);
    c.plain = nearest_palette_colour(rgb, 112, 112, 112);
    c.missing = nearest_palette_colour(rgb, 255, 0, 255);
    c.thing = nearest_palette_colour(rgb, 0, 220, 0);
    c.eye = nearest_palette_colour(rgb, 255, 255, 255);
    return c;
}
