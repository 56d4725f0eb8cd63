// Start-up across the subsystems, in the order the viewer prepares them:
// the WAD set, the palette and light tables, the textures, the level, the
// event pools, the view and the movers.
#include "shell/startup.h"

#include <cstdlib>
#include <cstring>

#include "anim/movers.h"
#include "base/error.h"
#include "base/heap.h"
#include "base/keys.h"
#include "level/loader.h"
#include "level/records.h"
#include "render/events.h"
#include "render/view.h"
#include "shell/palette.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

void open_configured_wads() {
    const char* env_list = std::getenv("DOOMWAD");
    if (!env_list) env_list = "doom1.wad";
    // The list is split in place, so it gets a block of its own.
    size_t n = std::strlen(env_list) + 1;
    char* list = (char*)heap_alloc(n);
    if (!list) fatal_error("cannot malloc");
    std::memcpy(list, env_list, n);
    // Unset, the list text itself serves as the level name.
    const char* level_name = std::getenv("WADLEVEL");
    open_wad_list(list, level_name ? level_name : list);
}

int init() {
    return run_protected([] {
        open_configured_wads();
        // Read only to fail early: the palette upload reads it again.
        heap_free(load_playpal());
        load_colormaps();
        load_texture_lumps();
        load_level();
        allocate_event_pools();
        view_x = start_x;
        view_y = start_y;
        view_angle = start_angle;
        eye_height = 40;
        for (auto& k : key_down) k = 0;
        init_movers();
    });
}

void level_reset() {
    wad_reset();
    textures_reset();
    flats_reset();
    sprites_reset();
    colormaps_reset();
    movers_reset();
    events_reset();
    level_forget();
    view_x = view_y = 0;
    view_angle = 0;
    heap_release_all();
}
