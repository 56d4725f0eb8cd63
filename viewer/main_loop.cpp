// The viewer's run: start-up, the main loop's pass, shutdown.
#include "viewer/main_loop.h"

#include <cstdio>

#include "base/keys.h"
#include "platform/platform.h"
#include "render/frame_limits.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "viewer/flights.h"
#include "viewer/frame_hooks.h"
#include "viewer/frame_size.h"
#include "viewer/shown_level.h"
#include "viewer/walks.h"

#ifndef QAX_CONTACT
#define QAX_CONTACT "qax@example.org"
#endif

bool take_viewer_options(const std::string& wad, const std::string& level, const std::string& size_text,
                         const std::string& view_text, viewer_setup& setup, std::string& error) {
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
    setup.width = played.width;
    setup.height = played.height;
    setup.native = false;
    setup.place = false;
    setup.level = played.level.c_str();
    setup.play = &played;
    return true;
}

int open_viewer(const viewer_setup& setup) {
    std::printf("QAX by Ostvel\n");
    std::fflush(stdout);
    // A level named on the command line must be there (WADLEVEL keeps its
    // fallback to the first level).
    if ((setup.level[0] && !check_level_name(setup.wads)) || !init(setup.wads)) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    set_display_size(setup.width, setup.height);
    viewer_threads = setup.threads;
    if (setup.fullscreen) set_fullscreen(true);
    if (!set_graphics_mode()) return 1;
    if (!upload_palette()) {
        set_text_mode();
        std::printf("palette upload failed.. see error.log\n");
        return 1;
    }
    if (setup.native) {
        poll_keys();  // the window's events, so that it has its fullscreen size
        viewer_set_native(true);
    }
    if (setup.place && !place_view_in_frame(setup.view, display_width(), display_height())) {
        set_text_mode();
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    install_key_handler();
    viewer_start(setup.wads);
    frame_clock = tick_clock = clock_ms();
    std::string why;
    if (setup.play && !start_playing(*setup.play, why)) {
        set_text_mode();
        std::fprintf(stderr, "qax: cannot play the walk: %s\n", why.c_str());
        return 1;
    }
    if (!setup.record.empty() && !start_recording(setup.record, setup.wads.list, viewer_level(), why)) {
        set_text_mode();
        std::fprintf(stderr, "qax: %s\n", why.c_str());
        return 1;
    }
    return -1;
}

namespace {

uint32_t idle_waits;  // waits for a walk's frame since the last one

// Escape while a walk plays ends the walk, not the viewer.
bool escape_ends_walk() {
    if (!key_down[KEY_ESCAPE] || (!playing() && !flying())) return false;
    if (playing()) stop_playing("Escape ended the walk");
    if (flying()) stop_flight("Escape ended the flight");
    key_down[KEY_ESCAPE] = 0;
    return true;
}

}  // namespace

loop_step main_loop_step() {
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
                escape_ends_walk();
                if (key_down[KEY_ESCAPE]) return loop_step::escape;
            }
            return loop_step::go_on;
        }
        idle_waits = 0;
        if (f) viewer_play_frame(*f);
    }
    viewer_before_frame();
    if (!render(frame_memory(), display_width(), display_height(), display_stride())) return loop_step::failed;
    viewer_after_render(frame_memory());
    show_frame();
    frame_clock = viewer_clock();
    escape_ends_walk();
    if (key_down[KEY_ESCAPE]) return loop_step::escape;
    viewer_after_frame();
    if (key_down[KEY_ESCAPE]) return loop_step::escape;  // an addition may end the viewer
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
    return failed ? 1 : 0;
}
