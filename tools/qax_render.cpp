// qax-render: the viewer's loader and renderer without a window, for
// listing levels, reporting on them, screenshots, tests and benchmarks.
// The options are read here and the run goes to its kind (render_modes.h).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "base/error.h"
#include "level/thing_filter.h"
#include "shell/cli_checks.h"
#include "shell/editor_arguments.h"
#include "shell/option_pairs.h"
#include "shell/wad_choice.h"
#include "tools/frame_times.h"
#include "tools/render_modes.h"
#include "tools/render_options.h"

#ifndef QAX_VERSION
#define QAX_VERSION "0"
#endif

namespace {

frame_times times;  // large, and the same size for any run: kept off the stack

int run(int argc, char** argv) {
    CLI::App app{
        "qax-render: load a DOOM-format level like the viewer and report on it or render it headless.\n"
        "The WAD list and level come from DOOMWAD and WADLEVEL, as for the viewer."};
    render_options o;
    add_render_options(app, o);
    app.set_version_flag("--version", "qax-render " QAX_VERSION);
    app.footer(EDITOR_ARGUMENTS_HELP);
    editor_arguments editor;
    // --help and --version end with 0; a malformed command line with 2.
    const int parsed = parse_command_line(app, argc, argv, editor, "qax-render");
    if (parsed >= 0) return parsed;
    std::string error;
    if (!options_go_together(render_option_table, option_given(app, editor), error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 2;
    }
    if (!check_render_options(o)) return 2;

    wad_choice wads = wad_choice_from_environment();
    take_editor_choice(editor, wads.list, o.wad, o.level, o.skill);
    shown_things = {o.skill, o.multiplayer};
    if (!o.wad.empty()) wads.list = o.wad;
    if (!o.level.empty()) wads = choice_with_level(wads, o.level);
    std::string note;
    if (o.play.empty() && put_base_first(wads, note))
        std::fprintf(stderr, "qax-render: %s\n", shown_text(note).c_str());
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
