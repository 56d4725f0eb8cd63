// qax-render's options, with the help each prints, and the checks of the
// values CLI11 leaves as text.
#include "tools/render_options.h"

#include <cstdio>

#include "level/nodes.h"
#include "platform/key_map.h"
#include "render/bands.h"
#include "shell/cli_checks.h"

namespace {

// What is loaded, where the view goes and which frames are made and written.
void add_frame_options(CLI::App& app, render_options& o) {
    // CLI11 keeps references to these fields and fills them while parsing, so o has to stay in
    // place until the command line has been read.
    app.add_option("--wad", o.wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", o.level,
                   "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL), looked for in the last file first; it must "
                   "be a level of one of the files");
    // Bound to a variable outside o, so this choice does not travel with the render_options handed
    // to the kinds of run.
    app.add_flag("--build-nodes", always_build_nodes,
                 "build the level's nodes with QAX's own node builder even when it has its own (to compare); a "
                 "level without nodes, with only GL nodes in GL_ lumps or with nodes that do not fit its lines "
                 "always gets them built");
    add_thing_options(app, o.skill, o.multiplayer);
    // The run looks at --list first, then --play, then --path; with none of them given it loads
    // the level and renders it, which is where --info and --map are dealt with.
    app.add_flag("--list", o.list,
                 "print the level markers of the WAD set, one per line, in file order, each followed by a tab and "
                 "the file that holds it, then by another tab and its name when UMAPINFO gives one (levelname)");
    app.add_flag("--info", o.info,
                 "load the level and print its record and surface counts, its UMAPINFO name and its sky as one JSON "
                 "object");
    app.add_flag("--check", o.check,
                 "check the level as a map editor does and list each finding with the --goto that shows it (text, "
                 "or --json): unknown texture and flat names, missing parts that show (each measured where its "
                 "movers make it tallest), unclosed sectors, lines of no length, crossing lines, unused vertexes, "
                 "tags no sector or line answers, specials without the tag they need, things outside every sector "
                 "or in a wall, floors above their ceilings");
    app.add_option("--map", o.map_out,
                   "write the whole level seen from above as PNG, at --size: walls red, floor steps brown, ceiling "
                   "steps yellow, other two-sided lines grey, lines whose missing texture shows magenta, things "
                   "green, the eye (the start, or --view) white");
    // Kept as text because WxH is no type CLI11 reads; check_render_options turns it into o.width
    // and o.height. The default shown in the help is the field's value at this moment, so it must
    // be set before registration.
    app.add_option("--size", o.size_text, "render target WxH, from " + frame_size_range())->capture_default_str();
    // The transform works on the typed text, before CLI11 converts it to the field's number type.
    app.add_option("--frames", o.frames, "number of frames to render")
        ->capture_default_str()
        ->transform(decimal_number_check);
    app.add_option("--frame-ms", o.frame_ms, "virtual milliseconds per frame (the clock of movement and animation)")
        ->capture_default_str()
        ->transform(decimal_number_check);
    // This and --goto are taken as plain text here. Their syntax is checked later, where --view
    // can also be held against the frame's height.
    app.add_option("--view", o.view_text, VIEW_HELP);
    app.add_option("--goto", o.goto_text, GOTO_HELP);
    app.add_option("--keys", o.keys_text,
                   "keys held per frame range, e.g. '0-70:Up;71-90:Left,Shift;91-120:Ctrl,Right' (names: " +
                       script_key_names() + ")");
    // The pattern becomes a printf format, so check_render_options tests it before any frame is
    // made. The same goes for --steps.
    app.add_option("--out", o.out.pattern,
                   "write frames as PNG, printf pattern with the frame number, e.g. shots/e1m1-%04d.png; a picture "
                   "that cannot be written ends the run at once with its reason and status 1");
    // A 0 passes the parser and is turned into 1 by check_render_options.
    app.add_option("--out-every", o.out.every, "with --out, write every K-th frame")
        ->capture_default_str()
        ->transform(decimal_number_check);
    app.add_flag("--rgb", o.out.rgb, "write RGB PNGs instead of indexed ones with the level's palette");
    // The step may be left out (expected 0 or 1 values), so the number alone cannot tell whether a
    // tour was asked for. The option itself is kept for its count. It belongs to app, so the
    // pointer is good only as long as app lives.
    o.tour_option =
        app.add_option("--tour", o.tour_step,
                       "instead of a key script, one frame from every STEP-th thing's position, facing each of "
                       "the 8 directions in turn (STEP defaults to 1)")
            ->expected(0, 1)
            ->transform(decimal_number_check);
    app.add_option(
        "--steps", o.steps_pattern,
        "with Tab held, write the partial frame before each thing as PNG (printf pattern with the step number); a "
        "picture that cannot be written ends the run after its frame with its reason and status 1");
}

// Walks, flights and videos.
void add_walk_options(CLI::App& app, render_options& o) {
    // When this is given, the walk's own files serve unless --wad names others, so the run skips
    // putting a base WAD first and hands over to play_walk_file without the environment's choice
    // of WADs.
    app.add_option("--play", o.play,
                   "play a walk file (recorded by qax or by --record) on its own WAD files, or --wad's, at its level, "
                   "size and view: every frame as the viewer showed it while recording; with --out, --hashes, "
                   "--json, --timedemo");
    app.add_flag("--force", o.force, "with --play: play the walk on WAD files that differ from the walk's");
    app.add_flag("--timedemo", o.timedemo,
                 "with --play: render the walk's frames as fast as possible, each at its recorded clock, and report "
                 "frames, seconds, frames per second, median, p99 and the median against the floor (text, or --json)");
    // The size rule in this help depends on o.size_given, as o.width and o.height hold a value
    // even when no --size was typed.
    app.add_option("--path", o.path,
                   "render a smooth flight through the keyframes of a path file (qax's K writes them), 60 frames a "
                   "second of the path's time, with the level's movers on that clock; at the path's size unless "
                   "--size is given; its level unless --level is; with --out, --hashes, --video");
    app.add_option(
        "--video", o.out.video,
        "with --play or --path: write the walk as a video through ffmpeg, MP4, WebM or GIF by the name's ending, at "
        "60 frames per second (GIF: 50) with each frame lasting its recorded time, pixels scaled up "
        "sharp as the window shows them (320x200 becomes 1440x1080, or as --video-scale says); a GIF has the "
        "level's palette as its one palette and each frame only where it differs from the one before; a video "
        "that cannot be written ends with its reason and status 1 and leaves no file under its name");
    // CLI11 runs a transform ahead of the checks, so the range test sees the text the transform
    // left. Both ends of the range are allowed.
    app.add_option("--video-scale", o.out.video_scale,
                   "with --video: make the video N times as wide as the frames (1 to 8), and N times as tall, or for "
                   "320x200 and 640x400 at 4:3 (320x200 at 2 is 640x480); lowered, with a line saying so, where the "
                   "encoders take no larger frame")
        ->transform(decimal_number_check)
        ->check(CLI::Range(1, MAX_VIDEO_SCALE));
    app.add_option("--record", o.record,
                   "keep the run of --keys (and --frozen, --freeze-after, --no-fps) as a walk file that --play and "
                   "qax --play play again");
}

// What the run reports, and how the level's time runs.
void add_report_options(CLI::App& app, render_options& o) {
    app.add_flag(
        "--bench", o.bench,
        "print timings: init, frames per second, median and 99th percentile frame time, and the median against "
        "the floor (every pixel written once from a texel through a shade table) timed at the same size");
    app.add_flag("--holes", o.holes,
                 "count per frame the pixels that no surface wrote (the frames written and shown stay as rendered)");
    app.add_flag("--json", o.json, "print one JSON object summarising the run");
    // Written into o.out beside the file pattern and the video name, so the settings for what
    // becomes of each frame travel together.
    app.add_flag("--hashes", o.out.hashes,
                 "print each frame's number and the hash of its indexed pixels (as the golden frames key them), one "
                 "line a frame, to compare two runs frame by frame");
    app.add_flag("--show-holes", o.show_holes,
                 "paint every pixel that no surface wrote in the colour nearest magenta, in the frames written");
    app.add_flag("--no-fps", o.no_fps,
                 "leave the frame-rate counter out of the frames (with --play, out of every frame of the walk, "
                 "whatever its counter switches)");
    app.add_flag("--holes-report", o.holes_report,
                 "report every line side and part whose missing texture leaves holes, by pixels, with the frame where "
                 "it leaves the most and its view (--view and --size; the level's moving parts are as they were at "
                 "that frame of the run); with --out, those frames are written with their holes painted instead of "
                 "every frame (the run is made again for that); text, or --json");
    // Each use adds a text to the list: --pick 10,20 --pick 30,40 leaves two. They are read as
    // points only after the size is known.
    app.add_option("--pick", o.pick_texts,
                   "say what painted pixel X,Y of the last frame (repeatable): a wall (line, side, part, texture, "
                   "offsets, both sectors), a floor or ceiling (its sector), the sky, a thing (number, type, sprite "
                   "frame), or nothing (a hole, with the part whose missing texture let the eye through); text, or "
                   "--json");
    app.add_flag("--frozen", o.frozen,
                 "the level's time stands still from the first frame: movers, lights, scrolling lines and the things' "
                 "animation; the view still moves");
    // The option is kept because a count of 0 frames is a sensible value, and only the option's
    // own count tells it from not being given.
    o.freeze_option = app.add_option("--freeze-after", o.freeze_after,
                                     "the level's time goes on for K frames, then stands still (a lift half-way)")
                          ->transform(decimal_number_check);
    // The range starts at 0 because 0 is the request to choose by the frame's size, not a number
    // of threads.
    app.add_option("--threads", o.threads,
                   "threads that compose each frame, by bands of columns (default, and 0: by the frame's size, 1 below "
                   "640x480, 4 from 640x480, 8 from 2560x1440, at most the cores the process may use, and on one or "
                   "two cores 1 below 1920x1080); the frames are the same for any number")
        ->transform(decimal_number_check)
        ->check(CLI::Range(0, MAX_COMPOSE_THREADS));
}

}  // namespace

// The order of the three calls is the order of the options in the help. It also has to come before
// the lookups below: get_option throws when no option of that name is registered yet. The pointers
// for --tour and --freeze-after are set where those are added.
void add_render_options(CLI::App& app, render_options& o) {
    add_frame_options(app, o);
    add_report_options(app, o);
    add_walk_options(app, o);
    o.view_option = app.get_option("--view");
    o.size_option = app.get_option("--size");
    o.goto_option = app.get_option("--goto");
}

// Runs once, after parsing and before any use of the derived fields. It turns the texts into
// values inside o, stops at the first one that does not read, tells the reason on stderr and
// returns false, which the caller makes status 2. A second call would append the picks again.
bool check_render_options(render_options& o) {
    std::string error;
    // Comes first because the view and pick checks below need the width and height it sets.
    if (!parse_frame_size(o.size_text, o.width, o.height, error)) {
        std::fprintf(stderr, "qax-render: --size %s\n", error.c_str());
        return false;
    }
    // Parsed whether or not --keys was given, unlike the view and goto texts, so the parser also
    // has to accept the field's default.
    if (!parse_key_script(o.keys_text, o.script, error)) {
        std::fprintf(stderr, "qax-render: --keys: %s\n", error.c_str());
        return false;
    }
    // Given empty, it is refused rather than taken as no view.
    if (o.view_option->count() > 0 &&
        (!parse_view(o.view_text, o.place, error) || !view_fits_frame(o.place, o.height, error))) {
        // One message serves two failures: a text that is no view, and a view that does not suit
        // the frame's height. The second test runs only once the first has filled o.place, and
        // error holds the reason of whichever failed.
        std::fprintf(stderr, "qax-render: --view %s\n", error.c_str());
        return false;
    }
    // The count is tested, not the text, so an empty --goto reaches the parser while an absent one
    // leaves o.target alone.
    if (o.goto_option->count() > 0 && !parse_goto(o.goto_text, o.target, error)) {
        std::fprintf(stderr, "qax-render: --goto %s\n", error.c_str());
        return false;
    }
    // Every point is read against the frame's size. The points keep the order in which they were
    // typed.
    for (const std::string& text : o.pick_texts) {
        render_options::point p{};
        if (!parse_frame_point(text, o.width, o.height, p.x, p.y, error)) {
            std::fprintf(stderr, "qax-render: --pick %s\n", error.c_str());
            return false;
        }
        o.picks.push_back(p);
    }
    // A pattern gets one number, of the frame or the step, when a name is made from it. A %s or a
    // second %d would have printf read an argument that was never passed. shots/e1m1-%04d.png has
    // one conversion with a width of one digit, so it is within the rule.
    for (const std::string* p : {&o.out.pattern, &o.steps_pattern}) {
        if (!safe_pattern(*p)) {
            // This text is itself a printf format, so each doubled percent sign prints as one: the
            // last four come out as two.
            std::fprintf(stderr,
                         "qax-render: a file pattern may hold one %%d, %%i or %%u (with flags and a width of "
                         "at most two digits) and %%%%\n");
            return false;
        }
    }
    // Taken from the counts, since the values behind both options look the same whether typed or
    // left at their defaults.
    o.tour = o.tour_option->count() > 0;
    o.size_given = o.size_option->count() > 0;
    // An interval of 0 would name no frame to write, so it is taken as every frame.
    if (o.out.every == 0) o.out.every = 1;
    // A step of 0 would never move on from the first thing, so it becomes 1, the default the help
    // promises.
    if (o.tour && o.tour_step == 0) o.tour_step = 1;
    return true;
}
