// Start-up across the subsystems, in the order the viewer prepares them:
// the WAD set, the palette and light tables, the textures, the level, the
// event pools, the view and the movers.
#include "shell/startup.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "anim/scrollers.h"
#include "anim/surface_cycles.h"
#include "base/error.h"
#include "base/heap.h"
#include "base/keys.h"
#include "level/loader.h"
#include "level/map_info.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/unknown_names.h"
#include "render/bsp.h"
#include "render/events.h"
#include "render/hidden_pass.h"
#include "render/thing_reach.h"
#include "render/view.h"
#include "shell/palette.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

void open_chosen_wads(const wad_choice& wads) {
    // The list is split in place, so it gets a block of its own.
    const size_t n = wads.list.size() + 1;
    char* list = (char*)heap_alloc(n);
    std::memcpy(list, wads.list.c_str(), n);
    open_wad_list(list, wads.level.c_str(), !wads.level_set);
}

int check_level_name(const wad_choice& wads) {
    const char* level = wads.level.c_str();
    const bool ok = run_protected([&wads, level] {
        open_chosen_wads(wads);
        std::string all, near;
        for (const level_marker& m : level_markers()) {
            if (std::strncmp(m.name, level, 8) == 0) return;
            // Markers are matched as written; one that differs only in
            // case is most likely the one meant.
            if (near.empty() && std::strlen(level) <= 8 && strncasecmp(m.name, level, 8) == 0) near = m.name;
            if (!all.empty()) all += ' ';
            all += m.name;
        }
        const std::string hint = near.empty() ? "; the" : "; did you mean " + near + "? The";
        fatal_error("no level '%s' in any file of the list%s set has: %s", level, hint.c_str(),
                    all.empty() ? "no levels" : all.c_str());
    });
    wad_reset();
    heap_release_all();
    return ok ? 1 : 0;
}

namespace {

// While a level loads, every failure says first which level of which file
// it is.
struct level_load_context {
    level_load_context() {
        if (level_slot >= 0)
            set_error_context(std::string("level ") + level_name_loaded() + " in '" + wad_file_name(level_slot) + "'");
    }
    ~level_load_context() { set_error_context(""); }
};

}  // namespace

bool load_level_set(const wad_choice& wads) {
    return run_protected([&wads] {
        open_chosen_wads(wads);
        const level_load_context context;
        check_base_first();
        // Read only to fail early: the palette upload reads it again.
        heap_free(load_playpal());
        load_colormaps();
        load_texture_lumps();
        load_level();
        prepare_hidden_pass();
        prepare_thing_reach();
        prepare_node_walk();
        allocate_event_pools();
        view_x = start_x;
        view_y = start_y;
        view_angle = start_angle;
        eye_height = 40;
        for (auto& k : key_down) k = 0;
        init_movers();
        init_scrollers();
        init_surface_cycles();
        remember_loaded_level();
        // Where the user looks first: a level shown through nodes QAX made
        // is not quite the level as saved.
        if (error_program && !nodes_built_note().empty())
            std::fprintf(stderr, "%s: %s: %s\n", error_program, nodes_build_reason().c_str(),
                         nodes_built_note().c_str());
    });
}

void level_reset() {
    wad_reset();
    textures_reset();
    flats_reset();
    sprites_reset();
    colormaps_reset();
    movers_reset();
    scrollers_reset();
    surface_cycles_reset();
    events_reset();
    hidden_pass_reset();
    thing_reach_reset();
    level_forget();
    unknown_names_reset();
    map_info_reset();
    view_x = view_y = 0;
    view_angle = 0;
    heap_release_all();
}
