// The viewer's additions: each acts on a key's press (or the mouse, or a
// changed file) between frames, and none of them runs unless asked for.
#include "viewer/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/level_clock.h"
#include "base/error.h"
#include "base/frame_limits.h"
#include "base/keys.h"
#include "level/map_info.h"
#include "level/nodes.h"
#include "level/thing_filter.h"
#include "level/unknown_names.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/map_view.h"
#include "render/pick.h"
#include "render/view.h"
#include "render/workers.h"
#include "replay/walk_play.h"
#include "shell/cli_values.h"
#include "shell/controls.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/pick_answer.h"
#include "viewer/check_steps.h"
#include "viewer/crosshair.h"
#include "viewer/flights.h"
#include "viewer/level_swap.h"
#include "viewer/messages.h"
#include "viewer/walks.h"
#include "wad/wad.h"

namespace {

constexpr uint32_t TITLE_EVERY_MS = 100;   // how often the title follows the view
constexpr uint32_t FLASH_MS = 250;         // the hole highlight's colours alternate this fast
constexpr uint32_t FOLLOW_EVERY_MS = 100;  // a window being resized gives the frame a new size at most this often

struct frame_size {
    int width, height;
};
constexpr frame_size SIZES[] = {{320, 200}, {640, 400}, {800, 600}};

wad_choice shown_wads;  // the files and level of the level shown
bool native_size;       // the frame follows the window's pixels
uint32_t last_follow;
std::string current_level;  // its marker's name
std::string current_title;  // ": " and its UMAPINFO name, when it has one

void choose_threads() {
    compose_threads = compose_threads_for(viewer_threads, display_width(), display_height());
}
uint8_t was_down[128];
bool highlight_holes;
uint8_t flash_colours[2];
uint8_t message_colours[2];  // text, box
map_colours map_palette;
bool map_shown;
double map_scale = 0.5;  // pixels per map unit at 320 columns
uint32_t last_title;
std::string title_note;  // the last reload's failure, until a load succeeds
// A pick asked for by its key is answered by the next frame, which composes
// with the watch.
bool pick_asked, pick_running;
// The frame under the map or the hole flash, while one is drawn.
std::vector<uint8_t> under_overlays;
int pick_x, pick_y;
char shown_title[1024];

bool pressed(uint8_t key) { return key_down[key] && !was_down[key]; }

// The level's UMAPINFO name, for the title.
void name_the_title() {
    const std::string title = level_title(current_level.c_str());
    current_title = title.empty() ? "" : ": " + shown_text(title);
}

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

// The hole highlight's, the messages' and the map's colours in the palette
// shown now.
void pick_colours() {
    flash_colours[0] = nearest_palette_colour(display_palette(), 255, 0, 255);
    flash_colours[1] = nearest_palette_colour(display_palette(), 0, 255, 0);
    message_colours[0] = nearest_palette_colour(display_palette(), 255, 255, 255);
    message_colours[1] = nearest_palette_colour(display_palette(), 0, 0, 0);
    map_palette = map_colours_in(display_palette());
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
        shown_wads = next;
        // The marker's own name, also when none was asked for.
        current_level = level_name_loaded();
        name_the_title();
        title_note.clear();
        upload_palette();
        pick_colours();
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

// The next or previous level of the list's last file, where levels are
// looked for; round at the ends.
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

void resize_frame(int width, int height) {
    set_display_size(width, height);
    record_size(display_width(), display_height());
    choose_threads();
    std::printf("qax: frame %dx%d%s\n", display_width(), display_height(), native_size ? " (native)" : "");
    std::fflush(stdout);
}

// The window's pixels as a frame size: within the limits, keeping the
// window's shape.
void native_frame_size(int& width, int& height) {
    if (width > MAX_FRAME_WIDTH || height > MAX_FRAME_HEIGHT) {
        const double f = std::min((double)MAX_FRAME_WIDTH / width, (double)MAX_FRAME_HEIGHT / height);
        width = (int)(width * f);
        height = (int)(height * f);
    }
    width = std::max(width, MIN_FRAME_WIDTH);
    height = std::max(height, MIN_FRAME_HEIGHT);
}

// In native size, the window's size when it has changed (now, or at most
// once per FOLLOW_EVERY_MS).
void follow_window_size(bool now) {
    if (!native_size) return;
    const uint32_t t = clock_ms();
    if (!now && (uint32_t)(t - last_follow) < FOLLOW_EVERY_MS) return;
    int w, h;
    if (!window_pixel_size(w, h)) return;
    native_frame_size(w, h);
    if (w == display_width() && h == display_height()) return;
    last_follow = t;
    resize_frame(w, h);
}

// F2: 320x200, 640x400, 800x600, the window's own size, and round.
void cycle_size() {
    const int w = display_width(), h = display_height();
    size_t next = 0;
    const size_t n = sizeof SIZES / sizeof SIZES[0];
    for (size_t i = 0; i < n; i++)
        if (SIZES[i].width == w && SIZES[i].height == h) next = i + 1;
    if (native_size || next < n) {
        viewer_set_native(false);
        next %= n;
        resize_frame(SIZES[next].width, SIZES[next].height);
        return;
    }
    viewer_set_native(true);
}

}  // namespace

void viewer_set_native(bool on) {
    native_size = on;
    follow_window(on);
    follow_window_size(true);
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

int viewer_threads;

void viewer_start(const wad_choice& loaded) {
    forget_check();
    shown_wads = loaded;
    messages_reset();
    // Said on standard error too, as the load did.
    if (!nodes_built_note().empty()) show_message(nodes_built_note());
    crosshair_on = pick_asked = pick_running = false;
    // The level as loaded: its marker's name, whatever WADLEVEL said.
    current_level = level_name_loaded()[0] ? level_name_loaded() : loaded.level;
    name_the_title();
    choose_threads();
    std::string why;
    if (!keep_good_copies(loaded, why))
        std::fprintf(stderr, "qax: %s; a failed reload cannot bring the level back\n", why.c_str());
    watch_wad_files(shown_wads);
    pick_colours();
    last_title = clock_ms();
    update_title(true);
}

void viewer_before_frame() {
    int dx, dy;
    take_mouse_motion(dx, dy);
    // A walk being played turns the view itself.
    if (playing()) dx = dy = 0;
    turn_by_mouse(dx, dy, display_height());
    // A flight puts the view where it is now, over what the keys did.
    fly_to_now(frame_clock, display_height());
    record_frame(dx, dy);
    keep_list_heads = highlight_holes;
    if (pick_asked) {
        begin_pick(pick_x, pick_y);
        pick_asked = false;
        pick_running = true;
    }
}

namespace {

void say_pick() {
    pick_running = false;
    const pick_answer a = describe_pick(end_pick());
    std::fprintf(stderr, "qax: %s\n", pick_text(a).c_str());
    show_message(pick_line(a));
}

// Under the pointer while the mouse is free to point, else under the
// crosshair.
void ask_pick() {
    if (!pointer_position(pick_x, pick_y)) crosshair_point(display_width(), display_height(), pick_x, pick_y);
    pick_asked = true;
}

}  // namespace

void viewer_after_render(uint8_t* frame) {
    if (pick_running) say_pick();
    const int w = display_width(), h = display_height(), stride = display_stride();
    // The frame is drawn in the frame memory and shows the last one where
    // no surface paints: the map and the hole flash are taken out again
    // after the frame is shown, as everything drawn over it.
    if (map_shown || highlight_holes) under_overlays.assign(frame, frame + (size_t)stride * h);
    if (map_shown) {
        // The same scale on the screen at any frame width.
        const double scale = map_scale * w / 320.0;
        draw_map(frame, w, h, stride, {view_x / 65536.0, view_y / 65536.0, scale}, map_palette, true);
    } else if (highlight_holes) {
        paint_holes(frame, stride, flash_colours[(clock_ms() / FLASH_MS) % 2]);
    }
    if (!map_shown) draw_crosshair(frame, w, h, stride, message_colours[0]);
    draw_message(frame, w, h, stride, message_colours[0], message_colours[1]);
}

void viewer_after_frame() {
    // The message was for the screen only: the frame memory (what F12
    // writes) is the frame as rendered.
    erase_message(frame_memory(), display_stride());
    erase_crosshair(frame_memory(), display_stride());
    if (!under_overlays.empty()) {
        std::memcpy(frame_memory(), under_overlays.data(), under_overlays.size());
        under_overlays.clear();  // keeps its room: nothing is allocated per frame
    }
    if (pressed(KEY_F11) || (key_down[KEY_ALT] && pressed(KEY_ENTER))) set_fullscreen(!is_fullscreen());
    if (pressed(KEY_F12)) viewer_screenshot();
    if (pressed(KEY_P)) {
        std::printf("%s\n", view_text().c_str());
        std::fflush(stdout);
    }
    // A walk being played draws what it recorded: the keys that would
    // change that wait for its end.
    if (playing()) {
        for (int i = 0; i < 128; i++) was_down[i] = key_down[i];
        update_title(false);
        return;
    }
    if (pressed(KEY_F2)) cycle_size();
    follow_window_size(false);
    if (pressed(KEY_H)) highlight_holes = !highlight_holes;
    if (pressed(KEY_T)) {
        // The level stands still (or goes on); the view still moves.
        level_frozen = !level_frozen;
        record_time(level_frozen);
        std::printf("qax: time %s\n", level_frozen ? "stopped" : "goes on");
        show_message(level_frozen ? "time stopped" : "time goes on");
        std::fflush(stdout);
        update_title(true);
    }
    if (pressed(KEY_F)) {
        show_fps = !show_fps;
        record_counter(show_fps);
    }
    if (pressed(KEY_C)) crosshair_on = !crosshair_on;
    if (pressed(KEY_I)) ask_pick();
    if (pressed(KEY_N)) map_shown = !map_shown;
    if (map_shown && key_down[KEY_EQUAL]) map_scale = std::min(map_scale * 1.05, 16.0);
    if (map_shown && key_down[KEY_MINUS]) map_scale = std::max(map_scale / 1.05, 1.0 / 64);
    if (pressed(KEY_O)) {
        messages_on = !messages_on;
        if (messages_on) show_message("messages on");
    }
    if (pressed(KEY_M)) release_mouse();
    const bool next = pressed(KEY_RIGHT_BRACKET), previous = pressed(KEY_LEFT_BRACKET);
    const bool reload = pressed(KEY_F5);
    const bool walk_key = pressed(KEY_W);
    if (pressed(KEY_K)) add_path_key(current_level, display_width(), display_height());
    if (pressed(KEY_J)) {
        // A walk keeps keys, not the jumps to findings.
        if (recording() || playing())
            show_message("no jump to a finding while a walk is recorded or played");
        else
            step_check(key_down[KEY_LEFT_SHIFT] || key_down[KEY_RIGHT_SHIFT] ? -1 : 1);
    }
    follow_check();
    if (pressed(KEY_G)) {
        // A walk keeps keys, not a flight's views.
        if (recording() || playing())
            show_message("no flight while a walk is recorded or played");
        else
            start_flight(current_level);
    }
    for (int i = 0; i < 128; i++) was_down[i] = key_down[i];
    if (next) step_level(1);
    if (previous) step_level(-1);
    if (reload || wad_files_changed(clock_ms())) load(current_level, true, "reload");
    // Last: a recording starts from everything the keys above changed.
    if (walk_key) viewer_toggle_recording();
    update_title(false);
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
    if (native_size) viewer_set_native(false);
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

void viewer_end() {
    forget_check();
    stop_recording();
    forget_good_copies();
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
