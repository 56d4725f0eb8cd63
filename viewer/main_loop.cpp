// The viewer's run: start-up, the main loop's pass, shutdown.
#include "viewer/main_loop.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/error.h"
#include "base/frame_limits.h"
#include "base/keys.h"
#include "level/thing_filter.h"
#include "platform/platform.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "viewer/flights.h"
#include "viewer/frame_hooks.h"
#include "viewer/frame_size.h"
#include "viewer/level_swap.h"
#include "viewer/overlays.h"
#include "viewer/shown_level.h"
#include "viewer/waiting_screen.h"
#include "viewer/walks.h"
#include "wad/wad.h"

#ifndef QAX_CONTACT
#define QAX_CONTACT "qax@example.org"
#endif

bool take_viewer_options(const std::string& wad, const std::string& level, const std::string& size_text,
                         const std::string& view_text, const std::string& goto_text, viewer_setup& setup,
                         std::string& error) {
    setup.level = level.c_str();
    std::string why;
    setup.native = size_text == "native";
    if (!size_text.empty() && !setup.native && !parse_frame_size(size_text, setup.width, setup.height, why)) {
        error = "--size " + why;
        return false;
    }
    setup.place = !view_text.empty();
    // A native frame's height is known once the window is there.
    const int height = setup.native ? MAX_FRAME_HEIGHT : setup.height;
    if (setup.place && (!parse_view(view_text, setup.view, why) || !view_fits_frame(setup.view, height, why))) {
        error = "--view " + why;
        return false;
    }
    setup.go_to = !goto_text.empty();
    if (setup.go_to && !parse_goto(goto_text, setup.target, why)) {
        error = "--goto " + why;
        return false;
    }
    if (!wad.empty()) setup.wads.list = wad;
    if (!level.empty()) setup.wads = choice_with_level(setup.wads, level);
    return true;
}

bool take_walk_options(const std::string& play_path, const std::string& record_path, bool force, const std::string& wad,
                       walk& played, viewer_setup& setup, std::string& error) {
    setup.record = record_path;
    if (play_path.empty()) return true;
    if (!read_walk(play_path, played, error)) return false;
    const std::string list = wad.empty() ? walk_wad_list(played) : wad;
    if (!force && !walk_wads_match(played, list, play_path, error)) {
        error += " (--force plays it anyway)";
        return false;
    }
    if (!played.complete)
        std::fprintf(stderr, "qax: %s ends at line %u without its end line: its %zu frames play\n", play_path.c_str(),
                     played.last_line, played.frames.size());
    wad_choice files;
    files.list = list;
    setup.wads = choice_with_level(files, played.level);
    shown_things = {played.skill, played.multiplayer};
    setup.width = played.width;
    setup.height = played.height;
    setup.native = false;
    setup.place = false;
    setup.level = played.level.c_str();
    setup.play = &played;
    return true;
}

namespace {

// While no level has loaded yet (the first load failed and the files can
// be watched): the window waits for a change to the files, showing why.
struct first_load_wait {
    bool on = false;
    viewer_setup setup;
    wad_choice wads;
    std::string reason;
};
first_load_wait waiting;
bool loaded_once;                                  // whether a level has loaded in this run
viewer_opened opened_then = viewer_opened::go_on;  // a start that failed after the wait

// A level named on the command line must be there (WADLEVEL keeps its
// fallback to the first level).
bool load_first(const viewer_setup& setup, const wad_choice& wads) {
    return (!setup.level[0] || check_level_name(wads)) && load_level_set(wads);
}

// The window at the frame's size, fullscreen or native as asked, with the
// keys; false when there is no window to open (said).
bool open_display(const viewer_setup& setup) {
    set_display_size(setup.width, setup.height);
    viewer_threads = setup.threads;
    if (setup.fullscreen) set_fullscreen(true);
    if (!set_graphics_mode()) return false;
    if (setup.native) {
        poll_keys();  // the window's events, so that it has its fullscreen size
        viewer_set_native(true);
    }
    install_key_handler();
    return true;
}

// The level just loaded, shown: its palette, the view placed, what the
// viewer does around each frame started, the walk played or recorded.
viewer_opened start_level(const viewer_setup& setup, const wad_choice& wads) {
    if (!upload_palette()) {
        set_text_mode();
        std::printf("palette upload failed.. see error.log\n");
        return viewer_opened::failed;
    }
    std::string why;
    // A target the level lacks: said, and the view stays at the start (the
    // first load said it before the window opened).
    if (setup.go_to && !go_to_target(setup.target, why))
        std::fprintf(stderr, "qax: --goto %s: %s\n", goto_text(setup.target).c_str(), why.c_str());
    if (setup.place && !place_view_in_frame(setup.view, display_width(), display_height())) {
        set_text_mode();
        std::printf("init failed.. see error.log\n");
        return viewer_opened::failed;
    }
    loaded_once = true;
    viewer_start(wads);
    frame_clock = tick_clock = clock_ms();
    if (setup.play && !start_playing(*setup.play, why)) {
        set_text_mode();
        std::fprintf(stderr, "qax: cannot play the walk: %s\n", why.c_str());
        return viewer_opened::failed;
    }
    if (!setup.record.empty() && !start_recording(setup.record, wads.list, viewer_level(), why)) {
        set_text_mode();
        std::fprintf(stderr, "qax: %s\n", why.c_str());
        return viewer_opened::failed;
    }
    return viewer_opened::go_on;
}

void show_waiting_title() {
    const std::string title = "QAX - no level - " + waiting.wads.list + " - " + waiting.reason;
    set_window_title(title.c_str());
}

// The first load failed: the window opens on the reason and waits for the
// files to change; failed when there is no window.
viewer_opened start_waiting(const viewer_setup& setup, const wad_choice& wads) {
    waiting.setup = setup;
    waiting.wads = wads;
    waiting.reason = last_error_message;
    level_reset();
    if (!open_display(setup)) return viewer_opened::failed;
    set_waiting_palette();
    show_waiting_title();
    watch_wad_files(wads);
    waiting.on = true;
    std::fprintf(stderr, "qax: no level to show yet: waiting for a file of the list to change (Escape ends)\n");
    return viewer_opened::go_on;
}

}  // namespace

int exit_status(viewer_opened opened) {
    return opened == viewer_opened::refused ? 2 : opened == viewer_opened::failed ? 1 : 0;
}

viewer_opened open_viewer(const viewer_setup& setup) {
    std::printf("QAX by Ostvel\n");
    std::fflush(stdout);
    loaded_once = false;
    opened_then = viewer_opened::go_on;
    // The base file first, wherever the list names it (a walk's files are
    // in the order it was recorded on).
    wad_choice wads = setup.wads;
    std::string note;
    if (!setup.play && put_base_first(wads, note)) std::fprintf(stderr, "qax: %s\n", shown_text(note).c_str());
    if (!load_first(setup, wads)) {
        std::printf("init failed.. see error.log\n");
        std::fflush(stdout);
        // Where the files can be watched, the window waits for the fix; a
        // walk is of the files it was recorded on.
        if (wad_files_never_change || setup.play) return viewer_opened::failed;
        return start_waiting(setup, wads);
    }
    // A target the level lacks is said before any window opens.
    std::string why;
    if (setup.go_to && !go_to_target(setup.target, why)) {
        std::fprintf(stderr, "qax: --goto %s: %s\n", goto_text(setup.target).c_str(), why.c_str());
        return viewer_opened::refused;
    }
    if (!open_display(setup)) return viewer_opened::failed;
    return start_level(setup, wads);
}

namespace {

// A pass while no level has loaded: the reason shown, the keys read, and
// the files looked at; a change that has settled is loaded as at start.
loop_step wait_for_fix() {
    draw_waiting_screen(frame_memory(), display_width(), display_height(), display_stride(), waiting.reason);
    show_frame();
    if (key_down[KEY_ESCAPE]) return loop_step::escape;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!wad_files_changed(clock_ms())) return loop_step::go_on;
    level_reset();
    if (!load_first(waiting.setup, waiting.wads)) {
        waiting.reason = last_error_message;
        std::fprintf(stderr, "qax: the level still does not load\n");
        show_waiting_title();
        level_reset();
        return loop_step::go_on;
    }
    waiting.on = false;
    std::printf("qax: loaded %s\n", level_name_loaded());
    std::fflush(stdout);
    const viewer_opened opened = start_level(waiting.setup, waiting.wads);
    if (opened == viewer_opened::go_on) return loop_step::go_on;
    opened_then = opened;
    return loop_step::escape;
}

}  // namespace

namespace {

uint32_t idle_waits;  // waits for a walk's frame since the last one

// Escape hides the key table while it is shown, and ends a walk or a
// flight while one plays, before it ends the viewer.
void escape_hides_or_ends() {
    if (!key_down[KEY_ESCAPE]) return;
    if (hide_key_help()) {
        key_down[KEY_ESCAPE] = 0;
        return;
    }
    if (!playing() && !flying()) return;
    if (playing()) stop_playing("Escape ended the walk");
    if (flying()) stop_flight("Escape ended the flight");
    key_down[KEY_ESCAPE] = 0;
}

}  // namespace

loop_step main_loop_step() {
    if (waiting.on) return wait_for_fix();
    if (playing()) {
        const walk_frame* f = frame_due();
        if (!f && playing()) {
            // Not due yet. The keys are read once a frame, after it is
            // shown, so that a tap (F12) reaches the viewer's keys; a long
            // wait (a step recorded in the walk) still reads them now and
            // then, to keep the window alive.
            wait_a_moment();
            if (++idle_waits % 100 == 0) {
                poll_keys();
                escape_hides_or_ends();
                if (key_down[KEY_ESCAPE]) return loop_step::escape;
            }
            return loop_step::go_on;
        }
        idle_waits = 0;
        if (f) viewer_play_frame(*f);
    }
    viewer_before_frame();
    if (!drive_frame(frame_memory(), display_width(), display_height(), display_stride())) return loop_step::failed;
    viewer_after_render(frame_memory());
    show_frame();
    frame_clock = viewer_clock();
    escape_hides_or_ends();
    if (key_down[KEY_ESCAPE]) return loop_step::escape;
    viewer_after_frame();
    if (key_down[KEY_ESCAPE]) return loop_step::escape;  // a key or a failed load may end the viewer
    return loop_step::go_on;
}

int close_viewer(loop_step last) {
    viewer_end();
    restore_key_handler();
    set_text_mode();
    std::printf("QAX by Ostvel (%s)\n", QAX_CONTACT);
    const bool failed = last == loop_step::failed;
    if (failed) std::printf("render() failed.. see error.log\n");
    std::fflush(stdout);
    waiting.on = false;
    // Escape before any level loaded ends a run that showed nothing.
    if (opened_then != viewer_opened::go_on) return exit_status(opened_then);
    return failed || !loaded_once ? 1 : 0;
}
