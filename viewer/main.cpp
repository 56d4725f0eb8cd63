// qax: the viewer. Loads the level named by DOOMWAD and WADLEVEL (or by
// --wad and --level), then shows it frame after frame until Escape.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/error.h"
#include "level/nodes.h"
#include "level/thing_filter.h"
#include "platform/platform.h"
#include "render/compositor.h"
#include "shell/cli_checks.h"
#include "shell/editor_arguments.h"
#include "shell/goto_place.h"
#include "shell/option_pairs.h"
#include "viewer/key_table.h"
#include "viewer/main_loop.h"

#ifndef QAX_VERSION
// Must stay a string literal: it is pasted onto "qax " at compile time for --version.
#define QAX_VERSION "0"
#endif

namespace {

// The option values as parsed, before they are checked together. An empty string means the option
// was not given. It must outlive the viewer's run, because setup.level may point into level's
// characters.
struct viewer_options {
    std::string wad, level, size_text, view_text, goto_text, play, record;
    bool force = false;
    bool fullscreen = false;
    // 0 lets the frame's size choose the number.
    int threads = 0;
    int skill = DEFAULT_SKILL;
    bool multiplayer = false;
};

// Runs the viewer to its exit status. A start that is refused gives 2 and one that fails gives 1,
// both without reaching close_viewer; otherwise the step that ended the loop decides, with 1 for a
// failed frame or when no level ever loaded.
int view(const viewer_setup& setup) {
    const viewer_opened opened = open_viewer(setup);
    if (opened != viewer_opened::go_on) return exit_status(opened);
    loop_step last;
    while ((last = main_loop_step()) == loop_step::go_on) {
    }
    return close_viewer(last);
}

// The viewer's options, its --version and its --help's footer: the
// editor's arguments and the keys.
void add_viewer_options(CLI::App& app, viewer_options& o) {
    // Options are bound to o's fields by reference: parsing writes them later, and an option not
    // given leaves its default.
    app.add_option("--wad", o.wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", o.level,
                   "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL), looked for in the last file first; it must "
                   "be a level of one of the files");
    app.add_option("--size", o.size_text,
                   "frame size WxH, from " + frame_size_range() +
                       " (default 320x200), or native: the screen's own pixels, fullscreen, following the window");
    app.add_flag("--fullscreen", o.fullscreen, "start in a fullscreen window");
    // Bound straight to the global, so it is set by parsing, before a level loads.
    app.add_flag("--build-nodes", always_build_nodes,
                 "build every level's nodes with QAX's own node builder, also when it has its own (to compare)");
    app.add_option("--view", o.view_text, VIEW_HELP);
    app.add_option("--goto", o.goto_text, GOTO_HELP);
    app.add_option("--threads", o.threads,
                   "threads that compose each frame, by bands of columns (default, and 0: by the frame's size, chosen "
                   "again when it changes, 1 below 640x480, 4 from 640x480, 8 from 2560x1440, at most the cores the "
                   "process may use, and on one or two cores 1 below 1920x1080)")
        ->transform(decimal_number_check)
        ->check(CLI::Range(0, MAX_COMPOSE_THREADS));
    app.add_option("--record", o.record,
                   "record the walk from the first frame to the end into this file (W starts and stops a recording "
                   "to a new qax-LEVEL-NNNN.walk)");
    app.add_option("--play", o.play,
                   "play a walk file at its recorded pace, on its own WAD files (or --wad's), level and size; Escape "
                   "ends it and the keyboard takes over where it left the view");
    app.add_flag("--force", o.force, "with --play: play the walk on WAD files that differ from the walk's");
    add_thing_options(app, o.skill, o.multiplayer);
    app.set_version_flag("--version", "qax " QAX_VERSION);
    app.footer(std::string(EDITOR_ARGUMENTS_HELP) + "\n\nKeys:\n" + key_help_text());
}

// Settles the options in order of precedence, then runs the viewer. Refused options return 2
// before a window opens.
int run(int argc, char** argv) {
    CLI::App app{
        "qax: walk through a DOOM-format level. The WAD list and level come from DOOMWAD and WADLEVEL, or "
        "from --wad and --level, which take precedence."};
    viewer_options o;
    add_viewer_options(app, o);
    // Arguments the viewer does not know are ignored, as the viewer always
    // has; a malformed value of an option it knows ends it with status 2.
    app.allow_extras();
    editor_arguments editor;
    const int parsed = parse_command_line(app, argc, argv, editor, "qax");
    // Zero or more is an exit status to return at once; a negative value means carry on.
    if (parsed >= 0) return parsed;
    std::string error;
    for (const std::string& extra : app.remaining())
        std::fprintf(stderr, "qax: ignoring '%s'\n", shown_text(extra).c_str());
    // The values are positional, so their order must match viewer_setup's fields. The
    // environment's choice and the default size stand until the calls below replace them.
    viewer_setup setup{wad_choice_from_environment(),
                       "",
                       DISPLAY_WIDTH,
                       DISPLAY_HEIGHT,
                       o.fullscreen,
                       o.threads,
                       false,
                       {},
                       false,
                       {},
                       nullptr,
                       false,
                       {}};
    if (!options_go_together(viewer_option_table, option_given(app, editor), error)) {
        std::fprintf(stderr, "qax: %s\n", error.c_str());
        return 2;
    }
    // The calls below read an empty text as an option not given, so empty values are looked for
    // here.
    if (!options_have_values(app, {"--size", "--view", "--goto", "--play", "--record"}, "qax")) return 2;
    // Comes before the steps that read o.wad, o.level and o.skill, since it is handed all three.
    take_editor_choice(editor, setup.wads.list, o.wad, o.level, o.skill);
    // Set before the level loads; a walk replaces it with its own skill and multiplayer setting.
    shown_things = {o.skill, o.multiplayer};
    if (!take_viewer_options(o.wad, o.level, o.size_text, o.view_text, o.goto_text, setup, error)) {
        std::fprintf(stderr, "qax: %s\n", error.c_str());
        return 2;
    }
    // Declared here, not inside the call, because setup.play and setup.level point into it while
    // the viewer runs.
    walk played;
    // Runs after take_viewer_options so that the walk's files, level and size win: a 640x400 walk
    // replaces the default width and height in setup.
    if (!take_walk_options(o.play, o.record, o.force, o.wad, played, setup, error)) {
        std::fprintf(stderr, "qax: %s\n", error.c_str());
        return 2;
    }
    // The screen's own pixels: the window starts as large as the screen.
    if (setup.native) setup.fullscreen = true;
    return view(setup);
}

}  // namespace

// Names the program for error messages first, then turns a standard exception into status 1.
int main(int argc, char** argv) {
    error_program = "qax";
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax: %s\n", e.what());
        return 1;
    }
}
