// Playing a walk headless: the viewer's loop with the walk's frames for
// the keyboard and the clock.
#include "tools/walk_run.h"

#include <chrono>

#include "base/error.h"
#include "level/thing_filter.h"
#include "platform/platform.h"
#include "replay/view_state.h"
#include "replay/walk_play.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "tools/headless_run.h"
#include "wad/wad.h"

namespace {

// What the viewer's level keys and reload did: the level loaded afresh,
// at its start, or (a reload) where the view stands.
bool load_walk_level(const wad_choice& wads, const std::string& level, bool keep_view, std::string& why) {
    const view_state view = save_view();
    level_reset();
    const wad_choice next = choice_with_level(wads, level);
    if (!check_level_name(next) || !load_level_set(next) || !upload_palette()) {
        why = std::string("cannot load ") + level + ": " + last_error_message;
        return false;
    }
    if (keep_view) restore_view(view);
    return true;
}

}  // namespace

bool play_walk(const walk& w, const wad_choice& wads, frame_times& times, const walk_frame_sink& sink, std::string& why,
               bool no_counter) {
    const wad_choice start = choice_with_level(wads, w.level);
    // The things the walk was recorded with.
    shown_things = {w.skill, w.multiplayer};
    if (!check_level_name(start) || !headless_load(start)) {
        why = std::string("cannot load ") + w.level + ": " + last_error_message;
        return false;
    }
    std::string level = level_name_loaded();
    set_display_size(w.width, w.height);
    if (!start_walk_state(w, why)) return false;
    for (uint32_t n = 0; n < w.frames.size(); n++) {
        const walk_frame& f = w.frames[n];
        if (!f.level.empty() || f.reload) {
            if (!load_walk_level(wads, f.reload ? level : f.level, f.reload, why)) return false;
            level = level_name_loaded();
        }
        if (f.width) set_display_size(f.width, f.height);
        apply_walk_frame(f, display_height());
        if (no_counter) show_fps = false;
        const auto t0 = std::chrono::steady_clock::now();
        if (!drive_frame(frame_memory(), display_width(), display_height(), display_stride())) {
            why = "frame " + std::to_string(n) + " failed: " + last_error_message;
            return false;
        }
        frame_times_add(times,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!sink(n, frame_memory(), display_width(), display_height(), display_stride())) return false;
    }
    return true;
}
