// qax in a browser: the viewer on the page's canvas. The page has written
// the WAD files into the module's file system and passes the options of its
// address (--wad, --level, --size, --view); the browser asks for each frame.
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "render/view.h"
#include "shell/level_swap.h"
#include "shell/main_loop.h"
#include "shell/platform.h"
#include "shell/viewer.h"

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

void run_loop() {
    // One pass for each paint of the browser (requestAnimationFrame).
    emscripten_set_main_loop(browser_pass, 0, 1);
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

// Another level of the set, as ] and [ load one.
EMSCRIPTEN_KEEPALIVE void qax_load_level(const char* level) { viewer_load_level(level); }

// Why the last qax_open_files failed: what error.log is given.
EMSCRIPTEN_KEEPALIVE const char* qax_reason() { return open_reason.c_str(); }

// The message of the last failure, as error.log has it.
EMSCRIPTEN_KEEPALIVE const char* qax_last_error() { return last_error_message; }

// The levels of the list's last file, one per line.
EMSCRIPTEN_KEEPALIVE const char* qax_levels() {
    reply.clear();
    for (const std::string& name : viewer_levels()) reply += name + "\n";
    return reply.c_str();
}

// The level as loaded ("" for the first level of the list).
EMSCRIPTEN_KEEPALIVE const char* qax_level() { return viewer_level().c_str(); }

EMSCRIPTEN_KEEPALIVE void qax_screenshot() { viewer_screenshot(); }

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

}  // extern "C"

int main(int argc, char** argv) {
    error_program = "qax";
    wad_files_fixed = true;
    CLI::App app{"qax in a browser"};
    std::string wad, level, size_text, view_arg;
    app.add_option("--wad", wad);
    app.add_option("--level", level);
    app.add_option("--size", size_text);
    app.add_option("--view", view_arg);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "qax: %s\n", e.what());
        page_ended(2);
        return 2;
    }
    viewer_setup setup{"", DISPLAY_WIDTH, DISPLAY_HEIGHT, false, 1, false, {}};
    std::string error;
    if (!take_viewer_options(wad, level, size_text, view_arg, setup, error)) {
        std::fprintf(stderr, "qax: %s\n", error.c_str());
        page_ended(2);
        return 2;
    }
    const double start = emscripten_get_now();
    const int status = open_viewer(setup);
    if (status >= 0) {
        page_ended(status);
        return status;
    }
    std::printf("qax: loaded in %.1f ms\n", emscripten_get_now() - start);
    std::fflush(stdout);
    run_loop();
    return 0;
}
