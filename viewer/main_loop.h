// The viewer's run: start-up, one pass of the main loop at a time, and
// shutdown. A desktop calls the passes back to back; a browser calls one
// for each frame it paints.
#pragma once

#include <string>

#include "replay/walk_file.h"
#include "shell/cli_values.h"
#include "shell/goto_place.h"
#include "shell/wad_choice.h"

struct viewer_setup {
    wad_choice wads;    // the environment's choice, with the command line's over it
    const char* level;  // named on the command line ("": WADLEVEL as it is)
    int width, height;  // the frame's size
    bool fullscreen;
    int threads;  // --threads (0: the default for the size)
    bool place;   // put the viewer at view after loading
    view_place view;
    bool native = false;         // --size native: the window's (the canvas's) own pixels
    std::string record;          // --record: the walk file to record to from the first frame
    const walk* play = nullptr;  // --play: the walk to play from the first frame
    bool go_to = false;          // --goto: put the viewer where target is best seen after loading
    goto_target target;
};

// --play and --record: the walk read (strictly) and checked against the
// files it is played with (the walk's own, or wad when given; any with
// force), which then give setup its files, level and size. false with the
// reason in error.
bool take_walk_options(const std::string& play_path, const std::string& record_path, bool force, const std::string& wad,
                       walk& played, viewer_setup& setup, std::string& error);

// The options both viewers take: --size (WxH, or native), --view and
// --goto read strictly into setup (level keeps pointing at level), --wad
// and --level replace the list and the level of setup.wads. false, with
// "--size ...", "--view ..." or "--goto ..." in error, for a value that
// does not read.
bool take_viewer_options(const std::string& wad, const std::string& level, const std::string& size_text,
                         const std::string& view_text, const std::string& goto_text, viewer_setup& setup,
                         std::string& error);

// What start-up came to: the main loop may start, or the viewer ends
// (the reason said) because it cannot show the level (failed) or because
// the command line asks for what the level lacks (refused).
enum class viewer_opened { go_on, failed, refused };
// The exit status of a start-up that ends the viewer: 1 when it failed, 2
// when it was refused.
int exit_status(viewer_opened opened);

// Start-up: the banner, load_level_set, the display, the palette, the keys
// and the clock, then what the viewer does around each frame.
viewer_opened open_viewer(const viewer_setup& setup);

enum class loop_step { go_on, escape, failed };
// One pass: the frame made and shown, the clock read, the keys acted on.
loop_step main_loop_step();

// Shutdown after the last pass: the keys and the display given back, the
// exit banner. The exit status.
int close_viewer(loop_step last);
