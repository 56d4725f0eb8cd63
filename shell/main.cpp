// qax: the viewer. Loads the level named by DOOMWAD and WADLEVEL (or by
// --wad and --level), then shows it frame after frame until Escape.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/error.h"
#include "base/keys.h"
#include "render/compositor.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/platform.h"
#include "shell/startup.h"
#include "shell/viewer.h"
#include "shell/cli_values.h"

#ifndef QAX_CONTACT
#define QAX_CONTACT "qax@example.org"
#endif
#ifndef QAX_VERSION
// A build that sets its own value must give a quoted string: it is joined to "qax " when compiled,
// so "0" makes --version print "qax 0".
#define QAX_VERSION "0"
#endif

namespace {

// Filled by run() and read by view(). The two texts stay as typed; width, height and place hold
// what was parsed from them, and place counts only when view_text is not empty.
struct viewer_options {
    std::string wad, level, size_text, view_text;
    bool fullscreen = false;
    int threads = 0;
    int width = DISPLAY_WIDTH, height = DISPLAY_HEIGHT;
    view_place place{};
};

// Returns the exit status: 0 after Escape, 1 when loading, the graphics mode, the palette or a
// frame fails.
int view(const viewer_options& o) {
    std::printf("QAX by Ostvel\n");
    std::fflush(stdout);
    // Only a level given by --level has its name checked here; one that comes from WADLEVEL alone
    // goes straight to init(). A refused name keeps init() from running at all.
    if ((!o.level.empty() && !check_level_name(o.level.c_str())) || !init()) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    set_display_size(o.width, o.height);
    viewer_threads = o.threads;
    if (o.fullscreen) set_fullscreen(true);
    if (!set_graphics_mode()) return 1;
    if (!upload_palette()) {
        // The graphics mode is already on, so it is left before the message is printed.
        set_text_mode();
        std::printf("palette upload failed.. see error.log\n");
        return 1;
    }
    if (!o.view_text.empty()) place_view(o.place);
    install_key_handler();
    // Read from the environment, not from o.level, so that a level named only by WADLEVEL is
    // passed on too.
    const char* level = std::getenv("WADLEVEL");
    viewer_start(level ? level : "");
    frame_clock = tick_clock = clock_ms();
    bool failed = false;
    for (;;) {
        viewer_before_frame();
        // Memory and size are asked for again at each pass, so a size changed between frames is
        // taken up by the next one.
        if (!render(frame_memory(), display_width(), display_height(), display_width())) {
            // A frame that failed is not shown, and its message waits until text mode is back.
            failed = true;
            break;
        }
        viewer_after_render(frame_memory());
        show_frame();
        frame_clock = clock_ms();
        // Escape seen here ends the loop before viewer_after_frame() runs.
        if (key_down[KEY_ESCAPE]) break;
        viewer_after_frame();
        if (key_down[KEY_ESCAPE]) break;  // an addition may end the viewer
    }
    // Escape and a failed frame both come through here, which undoes the set-up in reverse:
    // viewer, key handler, graphics mode.
    viewer_end();
    restore_key_handler();
    set_text_mode();
    std::printf("QAX by Ostvel (%s)\n", QAX_CONTACT);
    if (failed) std::printf("render() failed.. see error.log\n");
    return failed ? 1 : 0;
}

int run(int argc, char** argv) {
    CLI::App app{"qax: walk through a DOOM-format level. The WAD list and level come from DOOMWAD and WADLEVEL, or "
                 "from --wad and --level, which take precedence.\n"
                 "Keys: arrows move and turn (Ctrl strafes, Shift runs), PgUp/PgDn eye height, Home/End horizon, "
                 "X/Y narrow the fields of view (Shift widens), R resets them, Tab and S step through a frame, "
                 "Escape ends.\n"
                 "Added keys: F2 frame size, F11 or Alt+Enter fullscreen, F12 screenshot, ] and [ next and previous "
                 "level, F5 reload, P print the view, H highlight holes, F frame-rate counter, click to turn with the "
                 "mouse, M to let it go."};
    viewer_options o;
    app.add_option("--wad", o.wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", o.level,
                   "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL); it must be a level of the last file");
    app.add_option("--size", o.size_text, "frame size WxH, from 16x8 up to 800x600 (default 320x200)");
    app.add_flag("--fullscreen", o.fullscreen, "start in a fullscreen window");
    app.add_option("--view", o.view_text,
                   "after loading, place the viewer at map X,Y (each from -32768 to below 32768) facing DEG degrees "
                   "(taken modulo 360)");
    app.add_option("--threads", o.threads,
                   "threads that compose each frame, by bands of columns (default 1)")
        ->check(CLI::Range(0, MAX_COMPOSE_THREADS));
    app.set_version_flag("--version", "qax " QAX_VERSION);
    // The macro holds a return of its own: --help, --version and a bad option leave run() here,
    // before the environment is touched.
    CLI11_PARSE(app, argc, argv);
    std::string error;
    if (!o.size_text.empty() && !parse_size(o.size_text, 16, 8, 800, 600, o.width, o.height, error)) {
        std::fprintf(stderr, "qax: --size %s\n", error.c_str());
        return 2;
    }
    if (!o.view_text.empty() && !parse_view(o.view_text, o.place, error)) {
        std::fprintf(stderr, "qax: --view %s\n", error.c_str());
        return 2;
    }
    // The final 1 replaces a value already set, which gives the options precedence. This must come
    // before view(), as the load takes its files and level from these variables.
    if (!o.wad.empty()) setenv("DOOMWAD", o.wad.c_str(), 1);
    if (!o.level.empty()) setenv("WADLEVEL", o.level.c_str(), 1);
    return view(o);
}

}  // namespace

int main(int argc, char** argv) {
    error_program = "qax";
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax: %s\n", e.what());
        return 1;
    }
}
