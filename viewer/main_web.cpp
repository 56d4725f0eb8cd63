// qax in a browser: the viewer on the page's canvas. The page has written
// the WAD files into the module's file system and passes the options of its
// address (--wad, --level, --size, --view); the browser asks for each frame.
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "level/map_info.h"
#include "level/thing_filter.h"
#include "platform/platform.h"
#include "render/view.h"
#include "shell/cli_checks.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "viewer/level_swap.h"
#include "viewer/main_loop.h"
#include "viewer/shown_level.h"
#include "viewer/walks.h"

namespace {

EM_JS(void, page_ended, (int status), { Module.qax_page.ended(status); });
// The page's requests (another level, other files, a screenshot) wait
// for the end of a pass, where nothing of the frame is under way.
EM_JS(void, page_requests, (), { Module.qax_page.run_requests(); });

std::string reply;        // the text the last call from the page returns
std::string open_reason;  // why the last qax_open_files failed

bool ended;

void finish(loop_step last) {
    ended = true;
    page_ended(close_viewer(last));
}

// One pass; false once the viewer has ended with it.
bool pass_goes_on() {
    const loop_step last = main_loop_step();
    if (last == loop_step::go_on) return true;
    emscripten_cancel_main_loop();
    finish(last);
    return false;
}

void browser_pass() {
    if (pass_goes_on()) page_requests();
}

void run_loop(bool from_main) {
    // One pass for each paint of the browser (requestAnimationFrame). From
    // main, the loop takes main's place; called from the page, it returns.
    ended = false;
    emscripten_set_main_loop(browser_pass, 0, from_main ? 1 : 0);
}

// Ends before the loop began (a refused option, a level that did not load).
int end_early(int status) {
    ended = true;
    page_ended(status);
    return status;
}

}  // namespace

extern "C" {

// Another ';'-separated list of files of the module's file system, on its
// first level: 1 when it loaded; else 0, the level stays, and qax_reason
// says why.
EMSCRIPTEN_KEEPALIVE int qax_open_files(const char* list) {
    open_reason.clear();
    return viewer_open_files(list, open_reason) ? 1 : 0;
}

// After the viewer has ended (Escape, or options or files it refused): a
// fresh viewer on another ';'-separated list, on its first level, at the
// frame size it had. 1 when it runs; else 0, and qax_last_error says why.
EMSCRIPTEN_KEEPALIVE int qax_restart(const char* list) {
    if (!ended) return 0;
    const int width = display_width() > 0 ? display_width() : DISPLAY_WIDTH;
    const int height = display_height() > 0 ? display_height() : DISPLAY_HEIGHT;
    level_reset();
    frame_reset();
    last_error_message[0] = 0;
    wad_choice wads;
    wads.list = list;
    viewer_setup setup{wads, "", width, height, false, 1, false, {}, false, {}, nullptr, false, {}};
    if (open_viewer(setup) != viewer_opened::go_on) return 0;
    run_loop(false);
    return 1;
}

// Another level of the set, as ] and [ load one.
EMSCRIPTEN_KEEPALIVE void qax_load_level(const char* level) { viewer_load_level(level); }

// Why the last qax_open_files failed: what error.log is given.
EMSCRIPTEN_KEEPALIVE const char* qax_reason() { return open_reason.c_str(); }

// The message of the last failure, as error.log has it.
EMSCRIPTEN_KEEPALIVE const char* qax_last_error() { return last_error_message; }

// The levels of the list's last file, one per line, each with its UMAPINFO
// name after a tab when it has one.
EMSCRIPTEN_KEEPALIVE const char* qax_levels() {
    reply.clear();
    for (const std::string& name : viewer_levels()) {
        const std::string title = level_title(name.c_str());
        reply += name + (title.empty() ? "" : "\t" + shown_text(title)) + "\n";
    }
    return reply.c_str();
}

// The level as loaded ("" for the first level of the list).
EMSCRIPTEN_KEEPALIVE const char* qax_level() { return viewer_level().c_str(); }

EMSCRIPTEN_KEEPALIVE void qax_screenshot() { viewer_screenshot(); }

// W: a recording starts, or ends and is downloaded.
EMSCRIPTEN_KEEPALIVE void qax_toggle_recording() { viewer_toggle_recording(); }
EMSCRIPTEN_KEEPALIVE int qax_recording() { return recording() ? 1 : 0; }

// Plays a walk file of the module's file system on the files shown (any
// files with force): 1, or 0 with the reason in qax_reason.
EMSCRIPTEN_KEEPALIVE int qax_play_walk(const char* path, int force) {
    open_reason.clear();
    return viewer_play_walk(path, force != 0, open_reason) ? 1 : 0;
}

// Where the viewer stands, as --view reads it back.
EMSCRIPTEN_KEEPALIVE const char* qax_view() {
    reply = view_text();
    return reply.c_str();
}

// Times count passes of the main loop made back to back (what the frame
// rate would be without the browser's pacing): milliseconds.
EMSCRIPTEN_KEEPALIVE double qax_time_passes(int count) {
    const double start = emscripten_get_now();
    for (int i = 0; i < count && !ended; i++) pass_goes_on();
    return emscripten_get_now() - start;
}

// Times count frames of the view as it stands, drawn into the frame memory
// and not shown: what a frame itself costs in the browser, to set beside
// qax-render's for the same view. Milliseconds.
EMSCRIPTEN_KEEPALIVE double qax_time_renders(int count) {
    const double start = emscripten_get_now();
    for (int i = 0; i < count && !ended; i++)
        drive_frame(frame_memory(), display_width(), display_height(), display_stride());
    return emscripten_get_now() - start;
}

}  // extern "C"

int main(int argc, char** argv) {
    error_program = "qax";
    wad_files_never_change = true;
    CLI::App app{"qax in a browser"};
    std::string wad, level, size_text, view_arg, goto_arg;
    int skill = DEFAULT_SKILL;
    app.add_option("--wad", wad);
    app.add_option("--level", level);
    app.add_option("--size", size_text);
    app.add_option("--view", view_arg);
    app.add_option("--goto", goto_arg);
    app.add_option("--skill", skill)->transform(decimal_number_check)->check(CLI::Range(1, 5));
    app.add_flag("--multiplayer", shown_things.multiplayer);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "qax: %s\n", e.what());
        return end_early(2);
    }
    // Given empty in the address, an option is refused rather than unset.
    if (!options_have_values(app, {"--level", "--size", "--view", "--goto"}, "qax")) return end_early(2);
    if (app.count("--view") && app.count("--goto")) {
        std::fprintf(stderr, "qax: --goto has no effect with --view\n");
        return end_early(2);
    }
    shown_things.skill = skill;
    viewer_setup setup{wad_choice_from_environment(),
                       "",
                       DISPLAY_WIDTH,
                       DISPLAY_HEIGHT,
                       false,
                       1,
                       false,
                       {},
                       false,
                       {},
                       nullptr,
                       false,
                       {}};
    std::string error;
    if (!take_viewer_options(wad, level, size_text, view_arg, goto_arg, setup, error)) {
        std::fprintf(stderr, "qax: %s\n", error.c_str());
        return end_early(2);
    }
    const double start = emscripten_get_now();
    const viewer_opened opened = open_viewer(setup);
    if (opened != viewer_opened::go_on) return end_early(exit_status(opened));
    std::printf("qax: loaded in %.1f ms\n", emscripten_get_now() - start);
    std::fflush(stdout);
    run_loop(true);
    return 0;
}
