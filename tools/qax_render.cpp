// qax-render: the viewer's loader and renderer without a window, for
// listing levels, reporting on them, screenshots, tests and benchmarks.
// The options are read here and the run goes to its kind (render_modes.h).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "base/error.h"
#include "shell/option_pairs.h"
#include "shell/wad_choice.h"
#include "tools/frame_times.h"
#include "tools/render_modes.h"
#include "tools/render_options.h"

namespace {

frame_times times;  // large, and the same size for any run: kept off the stack

int run(int argc, char** argv) {
    CLI::App app{
        "qax-render: load a DOOM-format level like the viewer and report on it or render it headless.\n"
        "The WAD list and level come from DOOMWAD and WADLEVEL, as for the viewer."};
    render_options o;
    add_render_options(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end with 0; a malformed command line with 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    std::string error;
    if (!options_go_together(
            render_option_table, [&app](const char* name) { return app.get_option(name)->count() > 0; }, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 2;
    }
    if (!check_render_options(o)) return 2;

    wad_choice wads = wad_choice_from_environment();
    if (!o.wad.empty()) wads.list = o.wad;
    if (!o.level.empty()) wads = choice_with_level(wads, o.level);
    if (o.list) return list_levels(wads);
    if (!o.play.empty()) return play_walk_file(o, times);
    if (!o.path.empty()) return fly_path(o, wads);
    return render_level(o, wads, times);
}

}  // namespace

int main(int argc, char** argv) {
    error_program = "qax-render";
    // Nothing may end the program without a word: a failed allocation of a
    // huge run, say, is told and ends it with status 1.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax-render: %s\n", e.what());
        return 1;
    }
}
