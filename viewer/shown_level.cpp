// The level shown, its loads and their words, and the title.
#include "viewer/shown_level.h"

#include <cstdio>
#include <cstring>

#include "anim/level_clock.h"
#include "base/error.h"
#include "base/keys.h"
#include "level/map_info.h"
#include "level/nodes.h"
#include "level/thing_filter.h"
#include "level/unknown_names.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "render/view.h"
#include "replay/walk_play.h"
#include "shell/cli_values.h"
#include "shell/palette.h"
#include "viewer/check_steps.h"
#include "viewer/flights.h"
#include "viewer/frame_size.h"
#include "viewer/level_swap.h"
#include "viewer/messages.h"
#include "viewer/outside_map.h"
#include "viewer/overlays.h"
#include "viewer/walks.h"
#include "wad/wad.h"

namespace {

constexpr uint32_t TITLE_EVERY_MS = 100;  // how often the title follows the view

wad_choice shown_wads;      // the files and level of the level shown
std::string current_level;  // its marker's name
std::string current_title;  // ": " and its UMAPINFO name, when it has one
uint32_t last_title;
std::string title_note;  // the last reload's failure, until a load succeeds
char shown_title[1024];
bool reload_asked;  // F5, for the end of the keys

// The level's UMAPINFO name, for the title.
void name_the_title() {
    const std::string title = level_title(current_level.c_str());
    current_title = title.empty() ? "" : ": " + shown_text(title);
}

// Says how a load of next went ("load", "reload" or "open" of name): a
// level that loaded is shown with its own palette; one that failed leaves
// the level as it was, or, when no level is left, ends the viewer as Escape
// does. Returns loaded.
bool report_load(bool loaded, const wad_choice& next, const char* what, const std::string& given_name,
                 const std::string& why) {
    const std::string name = shown_text(given_name);
    if (loaded) {
        forget_check();
        forget_outside_map();
        shown_wads = next;
        // The marker's own name, also when none was asked for.
        current_level = level_name_loaded();
        name_the_title();
        title_note.clear();
        upload_palette();
        choose_overlay_colours();
        std::printf("qax: %sed %s\n", what, name.c_str());
        const std::string& nodes_note = nodes_built_note();
        const size_t unknown = unknown_name_reports().size();
        show_message(std::string(what) + "ed " + current_level + (nodes_note.empty() ? "" : "; " + nodes_note) +
                     (unknown ? "; " + std::to_string(unknown) + " unknown names (see error.log)" : ""));
        if (!why.empty()) std::fprintf(stderr, "qax: %s\n", why.c_str());
    } else if (level_lost) {
        std::fprintf(stderr, "qax: %s of %s failed and no level is left to show: %s\n", what, name.c_str(),
                     why.c_str());
        key_down[KEY_ESCAPE] = 0x80;
        return false;
    } else {
        std::fprintf(stderr, "qax: %s of %s failed, the level stays as it was: %s\n", what, name.c_str(), why.c_str());
        title_note = std::string(what) + " failed: " + why;
        show_message(title_note);
    }
    std::fflush(stdout);
    watch_wad_files(shown_wads);
    update_title(true);
    return loaded;
}

// Loads another level (or the same again, what is "reload").
void load(const std::string& level, bool keep_view, const char* what) {
    std::string why;
    const wad_choice next = choice_with_level(shown_wads, level);
    const bool loaded = swap_level(next, keep_view, why);
    if (report_load(loaded, next, what, level.empty() ? "the first level" : level, why))
        record_level(current_level, std::strcmp(what, "reload") == 0);
}

}  // namespace

void update_title(bool now) {
    const uint32_t t = clock_ms();
    if (!now && (uint32_t)(t - last_title) < TITLE_EVERY_MS) return;
    last_title = t;
    const std::string& note = title_note.empty() ? recording_trouble() : title_note;
    char title[1024];
    std::snprintf(title, sizeof title, "QAX - %s%s - %s - X %d Y %d angle %d%s%s%s%s%s",
                  current_level.empty() ? "first level" : current_level.c_str(), current_title.c_str(),
                  shown_wads.list.c_str(), view_x >> 16, view_y >> 16, (int)((uint32_t)view_angle * 360 / 65536),
                  level_frozen ? " - time stopped" : "",
                  recording() ? " - recording "
                  : playing() ? " - playing a walk"
                              : "",
                  recording() ? recording_name().c_str() : "", note.empty() ? "" : " - ", note.c_str());
    if (std::strcmp(title, shown_title) == 0) return;
    std::memcpy(shown_title, title, sizeof title);
    set_window_title(title);
}

void start_shown_level(const wad_choice& loaded) {
    forget_check();
    forget_outside_map();
    shown_wads = loaded;
    reload_asked = false;
    // The level as loaded: its marker's name, whatever WADLEVEL said.
    current_level = level_name_loaded()[0] ? level_name_loaded() : loaded.level;
    name_the_title();
    std::string why;
    if (!keep_good_copies(loaded, why))
        std::fprintf(stderr, "qax: %s; a failed reload cannot bring the level back\n", why.c_str());
    watch_wad_files(shown_wads);
}

void step_level(int direction) {
    const std::vector<std::string> names = viewer_levels();
    if (names.empty()) return;
    int at = -1;
    for (size_t i = 0; i < names.size(); i++)
        if (std::strncmp(names[i].c_str(), current_level.c_str(), 8) == 0) at = (int)i;
    const int n = (int)names.size();
    const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : ((at + direction) % n + n) % n;
    load(names[(size_t)next], false, "load");
}

void ask_reload() { reload_asked = true; }

void reload_if_asked_or_changed() {
    if (reload_asked || wad_files_changed(clock_ms())) load(current_level, true, "reload");
    reload_asked = false;
}

void viewer_screenshot() {
    std::string name, why;
    if (write_screenshot(current_level.empty() ? "level" : current_level, frame_memory(), display_width(),
                         display_height(), display_stride(), display_palette(), name, why)) {
        // During a walk's play, which of its frames it is.
        if (playing())
            std::printf("qax: wrote %s (frame %u of the walk)\n", name.c_str(), frames_played() - 1);
        else
            std::printf("qax: wrote %s\n", name.c_str());
        record_screenshot(name);
    } else {
        std::fprintf(stderr, "qax: %s\n", why.c_str());
    }
    show_message(why.empty() ? "wrote " + name : why);
    std::fflush(stdout);
}

std::string view_text() { return view_arguments(display_width(), display_height()); }

bool go_to_target(const goto_target& target, std::string& why) {
    view_place place;
    if (!goto_place(target, fov_x, fov_y, place, why)) return false;
    place_view(place);
    return true;
}

bool viewer_play_walk(const std::string& path, bool force, std::string& why) {
    if (recording()) {
        why = "a walk is being recorded";
        return false;
    }
    walk w;
    if (!read_walk(path, w, why) || (!force && !walk_wads_match(w, shown_wads.list, path, why))) return false;
    stop_playing("another walk begins");
    stop_flight("a walk begins");
    // From the walk's level as it loads, with its things, at the walk's size.
    shown_things = {w.skill, w.multiplayer};
    load(w.level, false, "load");
    if (std::strncmp(current_level.c_str(), w.level.c_str(), 8) != 0) {
        why = "the level " + w.level + " did not load";
        return false;
    }
    if (native_frame_size_on()) viewer_set_native(false);
    if (w.width != display_width() || w.height != display_height()) resize_frame(w.width, w.height);
    if (!start_playing(w, why)) return false;
    std::printf("qax: playing %s (%zu frames)\n", path.c_str(), w.frames.size());
    std::fflush(stdout);
    update_title(true);
    return true;
}

void viewer_toggle_recording() {
    if (playing() || flying())
        show_message("no recording while a walk or a flight plays");
    else
        toggle_recording(shown_wads.list, current_level);
    update_title(true);
}

void viewer_play_frame(const walk_frame& f) {
    if (!f.level.empty())
        load(f.level, false, "load");
    else if (f.reload)
        load(current_level, true, "reload");
    if (f.width) resize_frame(f.width, f.height);
    apply_walk_frame(f, display_height());
}

std::vector<std::string> viewer_levels() {
    std::vector<std::string> names;
    const int last = last_wad_slot();
    for (const level_marker& m : level_markers())
        if (m.slot == last) names.push_back(m.name);
    return names;
}

const std::string& viewer_level() { return current_level; }

const char* viewer_title() { return shown_title; }

void viewer_load_level(const std::string& level) { load(level, false, "load"); }

bool viewer_open_files(const std::string& list, std::string& why) {
    wad_choice next;
    next.list = list;
    std::string note;
    if (put_base_first(next, note)) std::fprintf(stderr, "qax: %s\n", shown_text(note).c_str());
    // A walk is of one set of files.
    stop_recording();
    // A failure leaves the level before, and the list it came from.
    const bool loaded = swap_level(next, false, why);
    return report_load(loaded, next, "open", list, why);
}

const wad_choice& viewer_wads() { return shown_wads; }
