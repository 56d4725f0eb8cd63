// Start-up across the subsystems, in the order the viewer prepares them:
// the WAD set, the palette and light tables, the textures, the level, the
// event pools, the view and the movers.
#include "shell/startup.h"

#include <cstring>
#include <string>
#include <vector>

#include "anim/movers.h"
#include "base/error.h"
#include "base/heap.h"
#include "base/keys.h"
#include "level/loader.h"
#include "level/map_info.h"
#include "level/records.h"
#include "render/events.h"
#include "render/hidden_pass.h"
#include "render/thing_reach.h"
#include "render/view.h"
#include "shell/palette.h"
#include "shell/walk_play.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

void open_chosen_wads(const wad_choice& wads) {
    // The list is split in place, so it gets a block of its own.
    const size_t n = wads.list.size() + 1;
    char* list = (char*)heap_alloc(n);
    if (!list) fatal_error("cannot malloc");
    std::memcpy(list, wads.list.c_str(), n);
    // Unset, the list text itself serves as the level name (the WAD layer
    // knows it by that: a missing single file is then skipped).
    open_wad_list(list, wads.level_set ? wads.level.c_str() : list);
}

int check_level_name(const wad_choice& wads) {
    const char* level = wads.level.c_str();
    const bool ok = run_protected([&wads, level] {
        open_chosen_wads(wads);
        const int last = last_wad_slot();
        const std::vector<std::string> names = wad_list_files(wads.list);
        auto file_at = [&](int slot) { return slot >= 0 && (size_t)slot < names.size() ? names[(size_t)slot] : "?"; };
        std::string all, holder;
        for (const level_marker& m : level_markers()) {
            const bool named = std::strncmp(m.name, level, 8) == 0;
            if (named && m.slot == last) return;
            if (named && holder.empty()) holder = file_at(m.slot);
            if (!all.empty()) all += ' ';
            all += m.name;
        }
        const std::string last_name = file_at(last);
        const std::string where =
            holder.empty() ? ""
                           : "; '" + std::string(level) + "' is in '" + holder + "': the level's file must come last";
        fatal_error("no level '%s' in '%s', the last file of the list; the set has: %s%s", level, last_name.c_str(),
                    all.empty() ? "no levels" : all.c_str(), where.c_str());
    });
    wad_reset();
    heap_release_all();
    return ok ? 1 : 0;
}

int init(const wad_choice& wads) {
    return run_protected([&wads] {
        open_chosen_wads(wads);
        check_base_first();
        // Read only to fail early: the palette upload reads it again.
        heap_free(load_playpal());
        load_colormaps();
        load_texture_lumps();
        load_level();
        prepare_hidden_pass();
        prepare_thing_reach();
        allocate_event_pools();
        view_x = start_x;
        view_y = start_y;
        view_angle = start_angle;
        eye_height = 40;
        for (auto& k : key_down) k = 0;
        init_movers();
        remember_loaded_level();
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
    hidden_pass_reset();
    thing_reach_reset();
    level_forget();
    map_info_reset();
    view_x = view_y = 0;
    view_angle = 0;
    heap_release_all();
}
