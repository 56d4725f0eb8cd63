// qax-render: the viewer's loader and renderer without a window, for
// listing levels, reporting on them, screenshots, tests and benchmarks.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "anim/level_state.h"
#include "base/error.h"
#include "base/heap.h"
#include "base/keys.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/thing_filter.h"
#include "platform/key_map.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "platform/png_out.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/hole_owners.h"
#include "render/holes.h"
#include "render/map_view.h"
#include "render/pick.h"
#include "render/view.h"
#include "render/workers.h"
#include "replay/flight_path.h"
#include "replay/walk_file.h"
#include "replay/walk_play.h"
#include "shell/cli_checks.h"
#include "shell/cli_values.h"
#include "shell/frame.h"
#include "shell/goto_place.h"
#include "shell/level_check.h"
#include "shell/option_pairs.h"
#include "shell/palette.h"
#include "shell/pick_answer.h"
#include "shell/startup.h"
#include "tools/frame_times.h"
#include "tools/check_report.h"
#include "tools/golden.h"
#include "tools/headless_run.h"
#include "tools/holes_report.h"
#include "tools/key_script.h"
#include "tools/level_info.h"
#include "tools/pick_json.h"
#include "tools/render_floor.h"
#include "tools/video_out.h"
#include "tools/walk_run.h"
#include "wad/wad.h"

#ifndef QAX_VERSION
#define QAX_VERSION "0"
#endif

namespace {

// Opens the WAD set as load_level_set would, for listing only.
bool open_for_listing(const wad_choice& wads) {
    return run_protected([&wads] {
        open_chosen_wads(wads);
        // Without a level name a missing single file is skipped; a list of
        // no open file has no levels to list.
        bool any = false;
        for (const wad_slot& w : wad_set) any |= w.file != nullptr;
        if (!any) fatal_error("cannot open '%s'", wads.list.c_str());
    });
}

uint64_t peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

struct tour_view {
    fixed x, y;
    angle_t angle;
};

// A file pattern is a printf format given on the command line: it may hold
// at most one integer conversion (such as %04d) besides %%, so that it can
// only ever format the frame or step number.
bool safe_pattern(const std::string& p) {
    int conversions = 0;
    for (size_t i = 0; i < p.size(); i++) {
        if (p[i] != '%') continue;
        if (++i < p.size() && p[i] == '%') continue;
        while (i < p.size() && std::strchr("-+ 0#", p[i])) i++;
        // A width of at most two digits: a wider one makes names no file
        // system takes (or that snprintf cannot make).
        const size_t width_from = i;
        while (i < p.size() && std::isdigit((unsigned char)p[i])) i++;
        if (i - width_from > 2) return false;
        if (i >= p.size() || !std::strchr("diu", p[i])) return false;
        conversions++;
    }
    return conversions <= 1;
}

// The pattern's name for frame n; false when it does not fit.
bool format_name(const std::string& pattern, uint32_t n, std::string& name) {
    char buf[4096];
    const int length = std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    if (length < 0 || (size_t)length >= sizeof buf) return false;
    name = buf;
    return true;
}

// Writes one frame (rows stride bytes apart); a picture that cannot be
// written ends the run.
bool write_frame(const std::string& pattern, uint32_t f, const uint8_t* pixels, int width, int height, int stride,
                 bool rgb) {
    std::string why, name;
    if (!format_name(pattern, f, name)) {
        std::fprintf(stderr, "qax-render: the name of frame %u is too long\n", f);
        return false;
    }
    if (write_png(name.c_str(), pixels, width, height, stride, display_palette(), rgb, &why)) return true;
    std::fprintf(stderr, "qax-render: %s\n", why.c_str());
    return false;
}

frame_times times;  // large, and the same size for any run: kept off the stack

// What the command line asks for, as given and then as checked.
struct options {
    std::string wad, level, size_text = "320x200", view_text, keys_text, out_pattern, steps_pattern, map_out;
    std::string play, record, video, path;
    bool force = false, timedemo = false, check = false;
    bool list = false, info = false, bench = false, holes = false, json = false, rgb = false, tour = false;
    bool show_holes = false, no_fps = false, hashes = false, frozen = false, holes_report = false;
    uint32_t frames = 1, frame_ms = 28, out_every = 1, tour_step = 1, threads = 0, freeze_after = 0;
    int width = 0, height = 0;
    int skill = DEFAULT_SKILL;
    bool multiplayer = false;
    std::string goto_text;
    goto_target target;
    std::vector<key_range> script;
    std::vector<std::string> pick_texts;
    struct point {
        int x, y;
    };
    std::vector<point> picks;
    view_place place{};
    CLI::Option* tour_option = nullptr;
    CLI::Option* view_option = nullptr;
    CLI::Option* freeze_option = nullptr;
    CLI::Option* goto_option = nullptr;
    // The second run of a holes report with --out: the frames to write,
    // with their holes painted, instead of every frame.
    std::vector<uint32_t> picture_frames;
    // The first frame whose level time stands still; none when never.
    uint32_t first_frozen_frame() const {
        return frozen ? 0 : freeze_option && freeze_option->count() > 0 ? freeze_after : UINT32_MAX;
    }
};

void add_report_options(CLI::App& app, options& o);
void add_walk_options(CLI::App& app, options& o);

// What is loaded, where the view goes and which frames are made and written.
void add_options(CLI::App& app, options& o) {
    app.add_option("--wad", o.wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", o.level,
                   "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL), looked for in the last file first; it must "
                   "be a level of one of the files");
    app.add_flag("--build-nodes", always_build_nodes,
                 "build the level's nodes with QAX's own node builder even when it has its own (to compare); a "
                 "level without nodes, with only GL nodes in GL_ lumps or with nodes that do not fit its lines "
                 "always gets them built");
    add_thing_options(app, o.skill, o.multiplayer);
    app.add_flag("--list", o.list,
                 "print the level markers of the WAD set, one per line, in file order, each followed by a tab and "
                 "its name when UMAPINFO gives one (levelname)");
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
    app.add_option("--size", o.size_text, "render target WxH, from " + frame_size_range())->capture_default_str();
    app.add_option("--frames", o.frames, "number of frames to render")
        ->capture_default_str()
        ->transform(decimal_number_check);
    app.add_option("--frame-ms", o.frame_ms, "virtual milliseconds per frame (the clock of movement and animation)")
        ->capture_default_str()
        ->transform(decimal_number_check);
    app.add_option("--view", o.view_text, VIEW_HELP);
    app.add_option("--goto", o.goto_text, GOTO_HELP);
    app.add_option("--keys", o.keys_text,
                   "keys held per frame range, e.g. '0-70:Up;71-90:Left,Shift;91-120:Ctrl,Right' (names: " +
                       script_key_names() + ")");
    app.add_option("--out", o.out_pattern,
                   "write frames as PNG, printf pattern with the frame number, e.g. shots/e1m1-%04d.png; a picture "
                   "that cannot be written ends the run at once with its reason and status 1");
    app.add_option("--out-every", o.out_every, "with --out, write every K-th frame")
        ->capture_default_str()
        ->transform(decimal_number_check);
    app.add_flag("--rgb", o.rgb, "write RGB PNGs instead of indexed ones with the level's palette");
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
    add_report_options(app, o);
    add_walk_options(app, o);
}

// Walks, flights and videos.
void add_walk_options(CLI::App& app, options& o) {
    app.add_option("--play", o.play,
                   "play a walk file (recorded by qax or by --record) on its own WAD files, or --wad's, at its level, "
                   "size and view: every frame as the viewer showed it while recording; with --out, --hashes, "
                   "--json, --timedemo");
    app.add_flag("--force", o.force, "with --play: play the walk on WAD files that differ from the walk's");
    app.add_flag("--timedemo", o.timedemo,
                 "with --play: render the walk's frames as fast as possible, each at its recorded clock, and report "
                 "frames, seconds, frames per second, median, p99 and the median against the floor (text, or --json)");
    app.add_option("--path", o.path,
                   "render a smooth flight through the keyframes of a path file (qax's K writes them), 60 frames a "
                   "second of the path's time, with the level's movers on that clock; at the path's size unless "
                   "--size is given; its level unless --level is; with --out, --hashes, --video");
    app.add_option(
        "--video", o.video,
        "with --play or --path: write the walk as a video through ffmpeg, MP4, WebM or GIF by the name's ending, at "
        "60 frames per second (GIF: 50) with each frame lasting its recorded time, pixels scaled up "
        "sharp as the window shows them (320x200 becomes 1440x1080); a video that cannot be written "
        "ends with its reason and status 1 and leaves no file under its name");
    app.add_option("--record", o.record,
                   "keep the run of --keys (and --frozen, --freeze-after, --no-fps) as a walk file that --play and "
                   "qax --play play again");
}

// What the run reports, and how the level's time runs.
void add_report_options(CLI::App& app, options& o) {
    app.add_flag(
        "--bench", o.bench,
        "print timings: init, frames per second, median and 99th percentile frame time, and the median against "
        "the floor (every pixel written once from a texel through a shade table) timed at the same size");
    app.add_flag("--holes", o.holes,
                 "count per frame the pixels that no surface wrote (the frames written and shown stay as rendered)");
    app.add_flag("--json", o.json, "print one JSON object summarising the run");
    app.add_flag("--hashes", o.hashes,
                 "print each frame's number and the hash of its indexed pixels (as the golden frames key them), one "
                 "line a frame, to compare two runs frame by frame");
    app.add_flag("--show-holes", o.show_holes,
                 "paint every pixel that no surface wrote in the colour nearest magenta, in the frames written");
    app.add_flag("--no-fps", o.no_fps, "leave the frame-rate counter out of the frames");
    app.add_flag("--holes-report", o.holes_report,
                 "report every line side and part whose missing texture leaves holes, by pixels, with the frame where "
                 "it leaves the most and its view (--view and --size; the level's moving parts are as they were at "
                 "that frame of the run); with --out, those frames are written with their holes painted instead of "
                 "every frame (the run is made again for that); text, or --json");
    app.add_option("--pick", o.pick_texts,
                   "say what painted pixel X,Y of the last frame (repeatable): a wall (line, side, part, texture, "
                   "offsets, both sectors), a floor or ceiling (its sector), the sky, a thing (number, type, sprite "
                   "frame), or nothing (a hole, with the part whose missing texture let the eye through); text, or "
                   "--json");
    app.add_flag("--frozen", o.frozen,
                 "the level's time stands still from the first frame: movers, lights, scrolling lines and the things' "
                 "animation; the view still moves");
    o.freeze_option = app.add_option("--freeze-after", o.freeze_after,
                                     "the level's time goes on for K frames, then stands still (a lift half-way)")
                          ->transform(decimal_number_check);
    app.add_option("--threads", o.threads,
                   "threads that compose each frame, by bands of columns (default, and 0: by the frame's size, 1 below "
                   "640x480, 4 from 640x480, 8 from 2560x1440, at most the cores the process may use, and on one or "
                   "two cores 1 below 1920x1080); the frames are the same for any number")
        ->transform(decimal_number_check)
        ->check(CLI::Range(0, MAX_COMPOSE_THREADS));
    o.view_option = app.get_option("--view");
    o.goto_option = app.get_option("--goto");
}

// Checks the values that CLI11 leaves as text; false with the message
// printed (status 2).
bool check_options(options& o) {
    std::string error;
    if (!parse_frame_size(o.size_text, o.width, o.height, error)) {
        std::fprintf(stderr, "qax-render: --size %s\n", error.c_str());
        return false;
    }
    if (!parse_key_script(o.keys_text, o.script, error)) {
        std::fprintf(stderr, "qax-render: --keys: %s\n", error.c_str());
        return false;
    }
    // Given empty, it is refused rather than taken as no view.
    if (o.view_option->count() > 0 &&
        (!parse_view(o.view_text, o.place, error) || !view_fits_frame(o.place, o.height, error))) {
        std::fprintf(stderr, "qax-render: --view %s\n", error.c_str());
        return false;
    }
    if (o.goto_option->count() > 0 && !parse_goto(o.goto_text, o.target, error)) {
        std::fprintf(stderr, "qax-render: --goto %s\n", error.c_str());
        return false;
    }
    for (const std::string& text : o.pick_texts) {
        options::point p{};
        if (!parse_frame_point(text, o.width, o.height, p.x, p.y, error)) {
            std::fprintf(stderr, "qax-render: --pick %s\n", error.c_str());
            return false;
        }
        o.picks.push_back(p);
    }
    for (const std::string* p : {&o.out_pattern, &o.steps_pattern}) {
        if (!safe_pattern(*p)) {
            std::fprintf(stderr,
                         "qax-render: a file pattern may hold one %%d, %%i or %%u (with flags and a width of "
                         "at most two digits) and %%%%\n");
            return false;
        }
    }
    o.tour = o.tour_option->count() > 0;
    if (o.out_every == 0) o.out_every = 1;
    if (o.tour && o.tour_step == 0) o.tour_step = 1;
    return true;
}

// One frame from every tour_step-th thing, in the eight directions.
std::vector<tour_view> tour_views_of_level(uint32_t tour_step) {
    std::vector<tour_view> views;
    for (uint32_t i = 0; i < num_things; i += tour_step)
        for (int d = 0; d < 8; d++)
            views.push_back({map_to_fixed(things[i].x), map_to_fixed(things[i].y), (angle_t)(d * ANGLE_EIGHTH)});
    return views;
}

// What a run of frames measured, besides the frame times.
struct run_record {
    holes_report holes;  // with --holes-report
    std::vector<pick_answer> picks;
    uint64_t total_holes = 0, worst_holes = 0;
    size_t peak_walls = 0, peak_floors = 0, peak_tobjs = 0;
    walk_writer* walk = nullptr;  // --record: the walk being written
    bool failed = false;          // a frame failed (drive_frame returned false)
    bool write_failed = false;    // a picture could not be written
};

void note_pools(run_record& r) {
    r.peak_walls = std::max(r.peak_walls, (size_t)events_taken(wall_events));
    r.peak_floors = std::max(r.peak_floors, (size_t)events_taken(floor_events));
    r.peak_tobjs = std::max(r.peak_tobjs, (size_t)events_taken(tobj_events));
}

// Whether frame f is one of a holes report's pictures: a part's worst frame.
bool is_report_picture(const options& o, uint32_t f) {
    return std::binary_search(o.picture_frames.begin(), o.picture_frames.end(), f);
}

// Whether --out writes frame f: every out_every-th frame, or, making the
// pictures of a holes report, those alone.
bool frame_is_written(const options& o, uint32_t f) {
    return o.holes_report ? is_report_picture(o, f) : f % o.out_every == 0;
}

// The frame as it is written: the target, or a copy of it with the holes
// painted (the target is what the next frame shows where nothing paints).
const std::vector<uint8_t>& written_frame(const options& o, uint32_t f, const std::vector<uint8_t>& target,
                                          uint8_t hole_colour) {
    static std::vector<uint8_t> painted;  // kept: no allocation after the first frame
    if (!o.show_holes && !is_report_picture(o, f)) return target;
    painted.assign(target.begin(), target.end());
    paint_holes(painted.data(), frame_stride(o.width), hole_colour);
    return painted;
}

// --hashes: frame n's line.
void print_frame_hash(uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
    std::printf("frame %u %016llx\n", n, (unsigned long long)frame_hash(pixels, width, height, stride));
}

// What --hashes and --out make of frame n of a walk or a flight; false when
// its picture could not be written.
bool hash_and_write(const options& o, uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
    if (o.hashes) print_frame_hash(n, pixels, width, height, stride);
    return o.out_pattern.empty() || n % o.out_every != 0 ||
           write_frame(o.out_pattern, n, pixels, width, height, stride, o.rgb);
}

// What the options ask to know of frame f, just rendered into target.
void note_frame(const options& o, uint32_t f, const std::vector<uint8_t>& target, run_record& r) {
    note_pools(r);
    if (o.hashes) print_frame_hash(f, target.data(), o.width, o.height, frame_stride(o.width));
    if (o.holes) {
        uint64_t h = frame_holes();
        if (h) std::fprintf(stderr, "frame %u: %llu holes\n", f, (unsigned long long)h);
        r.total_holes += h;
        r.worst_holes = std::max(r.worst_holes, h);
    }
    // The view again, with the level's moving parts as at this frame (it is
    // the last of that run).
    if (record_hole_owners)
        add_frame_holes(r.holes, f, view_arguments(o.width, o.height) + " --frames " + std::to_string(f + 1));
}

// The last frame was composed with the first pick's watch: its answer,
// then the others', each composing the frame's events again.
void answer_picks(const options& o, run_record& r) {
    r.picks.push_back(describe_pick(end_pick()));
    for (size_t i = 1; i < o.picks.size(); i++)
        r.picks.push_back(describe_pick(pick_again(o.picks[i].x, o.picks[i].y)));
}

// The frames of the run on the virtual clock, timed one by one.
run_record render_frames(options& o, walk_writer* walk = nullptr) {
    run_record r;
    r.walk = walk;
    std::vector<tour_view> tour_views;
    if (o.tour) {
        tour_views = tour_views_of_level(o.tour_step);
        o.frames = (uint32_t)tour_views.size();
    }
    headless_steps_pattern = o.steps_pattern;
    // Rows as the renderer lays them out: the frame is drawn in place.
    const int stride = frame_stride(o.width);
    std::vector<uint8_t> target((size_t)stride * o.height);
    frame_times_clear(times);
    keep_list_heads = o.holes || o.show_holes || o.holes_report || o.picks.size() > 1;
    record_hole_owners = o.holes_report && o.picture_frames.empty();
    show_fps = !o.no_fps;
    compose_threads = compose_threads_for((int)o.threads, o.width, o.height);
    frame_shares = {};
    frame_shares.on = o.bench;
    const uint8_t hole_colour = nearest_palette_colour(display_palette(), 255, 0, 255);
    const uint32_t first_frozen = o.first_frozen_frame();
    for (uint32_t f = 0; f < o.frames; f++) {
        const bool was_frozen = level_frozen;
        level_frozen = f >= first_frozen;
        hole_owners.clear();
        if (!tour_views.empty()) {
            headless_place(tour_views[f].x, tour_views[f].y, tour_views[f].angle);
            for (auto& k : key_down) k = 0;
        } else {
            apply_key_script(o.script, f);
        }
        if (r.walk) {
            walk_frame line;
            line.clock = frame_clock;
            line.keys = walk_keys_held();
            if (f > 0 && level_frozen != was_frozen) line.frozen = level_frozen;
            std::string why;
            if (!add_walk_line(*r.walk, line, why)) {
                std::fprintf(stderr, "qax-render: cannot write '%s': %s\n", o.record.c_str(), why.c_str());
                r.write_failed = true;
                break;
            }
        }
        const bool picked = !o.picks.empty() && f + 1 == o.frames;
        if (picked) begin_pick(o.picks[0].x, o.picks[0].y);
        auto start = std::chrono::steady_clock::now();
        if (!headless_frame(target.data(), o.width, o.height, stride)) {
            if (picked) end_pick();
            r.failed = true;
            break;
        }
        if (picked) answer_picks(o, r);
        frame_times_add(times,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        note_frame(o, f, target, r);
        if (!o.out_pattern.empty() && frame_is_written(o, f) &&
            !write_frame(o.out_pattern, f, written_frame(o, f, target, hole_colour).data(), o.width, o.height, stride,
                         o.rgb)) {
            r.write_failed = true;
            break;
        }
        if (!headless_write_error.empty()) {
            std::fprintf(stderr, "qax-render: %s\n", headless_write_error.c_str());
            r.write_failed = true;
            break;
        }
        headless_advance(o.frame_ms);
        if (key_down[KEY_ESCAPE]) break;
    }
    if (record_hole_owners) finish_holes_report(r.holes);
    return r;
}

// How the frames' work was shared out, per frame on average: the walk, the
// composition, and each band of it (on one thread, the one band).
double mean_ms(double total) { return frame_shares.frames ? total / frame_shares.frames : 0; }

std::string shares_text() {
    char text[512];
    int n = std::snprintf(text, sizeof text, "per frame: walk %.3f ms, composition %.3f ms; bands",
                          mean_ms(frame_shares.walk_ms), mean_ms(frame_shares.compose_ms));
    for (uint32_t b = 0; b < frame_shares.bands && n > 0 && (size_t)n < sizeof text; b++)
        n += std::snprintf(text + n, sizeof text - (size_t)n, " %.3f", mean_ms(frame_shares.band_ms[b]));
    return std::string(text) + " ms";
}

nlohmann::ordered_json shares_json() {
    nlohmann::ordered_json j;
    j["walk_ms"] = mean_ms(frame_shares.walk_ms);
    j["compose_ms"] = mean_ms(frame_shares.compose_ms);
    j["band_ms"] = nlohmann::ordered_json::array();
    for (uint32_t b = 0; b < frame_shares.bands; b++) j["band_ms"].push_back(mean_ms(frame_shares.band_ms[b]));
    return j;
}

void print_report(const options& o, const run_record& r, const char* level_name, double init_ms) {
    const double fps = times.total_ms > 0 ? 1000.0 * (double)times.frames / times.total_ms : 0;
    const double median_ms = frame_times_percentile(times, 0.5), p99_ms = frame_times_percentile(times, 0.99);
    // The floor at the run's size, timed here, so that the ratio compares
    // two figures of one machine in one state.
    floor_order order = floor_order::columns;
    const double floor = o.bench ? floor_ms(o.width, o.height, 201, order) : 0;
    const char* order_name = floor_order_name(order);
    const double ratio = floor > 0 ? median_ms / floor : 0;
    if (o.bench && !o.json) {
        std::printf(
            "init %.2f ms, %llu frames, %.1f frames per second, %.3f ms median, %.3f ms p99, peak memory %llu KiB, "
            "floor %.3f ms (%s), median %.2fx the floor\n",
            init_ms, (unsigned long long)times.frames, fps, median_ms, p99_ms, (unsigned long long)peak_memory_kib(),
            floor, order_name, ratio);
        std::printf("%s\n", shares_text().c_str());
    }
    if (o.json) {
        const double pixels = (double)times.frames * o.width * o.height;
        nlohmann::ordered_json j;
        j["level"] = level_name;
        j["size"] = std::to_string(o.width) + "x" + std::to_string(o.height);
        j["frames"] = times.frames;
        j["failed"] = r.failed;
        j["init_ms"] = init_ms;
        j["fps"] = fps;
        j["median_ms"] = median_ms;
        j["p99_ms"] = p99_ms;
        j["peak_memory_kib"] = peak_memory_kib();
        j["holes"] = r.total_holes;
        j["worst_frame_holes"] = r.worst_holes;
        j["hole_fraction"] = pixels > 0 ? (double)r.total_holes / pixels : 0.0;
        j["peak_wall_events"] = r.peak_walls;
        j["peak_floor_events"] = r.peak_floors;
        j["peak_tobj_events"] = r.peak_tobjs;
        j["steps_shown"] = headless_steps_shown;
        j["threads"] = compose_threads;
        j["floor_ms"] = floor;
        j["floor_order"] = order_name;
        j["median_to_floor"] = ratio;
        if (o.bench) j["shares"] = shares_json();
        if (o.holes_report) j["holes_report"] = holes_report_json(r.holes, level_name);
        if (!o.picks.empty()) {
            j["picks"] = nlohmann::ordered_json::array();
            for (const pick_answer& a : r.picks) j["picks"].push_back(pick_json(a));
        }
        std::printf("%s\n", json_text(j).c_str());
        return;
    }
    if (o.holes_report) std::fputs(holes_report_text(r.holes).c_str(), stdout);
    for (const pick_answer& a : r.picks) std::printf("%s\n", pick_text(a).c_str());
    if (r.picks.size() < o.picks.size()) std::printf("pick: the run ended before its last frame\n");
}

// The whole level from above as a PNG at the run's size.
bool write_map(const options& o) {
    std::vector<uint8_t> frame((size_t)o.width * o.height);
    draw_map(frame.data(), o.width, o.height, o.width, whole_level_window(o.width, o.height),
             map_colours_in(display_palette()), true);
    std::string why;
    if (write_png(o.map_out.c_str(), frame.data(), o.width, o.height, o.width, display_palette(), o.rgb, &why))
        return true;
    std::fprintf(stderr, "qax-render: %s\n", why.c_str());
    return false;
}

// Loads the level as the options ask (a level named on the command line
// must be there) and places the view; false with the failure printed.
bool start_run(const options& o, const wad_choice& wads) {
    if ((!o.level.empty() && !check_level_name(wads)) || !headless_load(wads)) {
        std::printf("init failed.. see error.log\n");
        return false;
    }
    if (!o.goto_option->count()) {
        if (o.view_text.empty() || place_view_in_frame(o.place, o.width, o.height)) return true;
        std::printf("init failed.. see error.log\n");
        return false;
    }
    view_place place;
    std::string why;
    if (goto_place(o.target, fov_x, fov_y, place, why)) {
        place_view(place);
        return true;
    }
    std::fprintf(stderr, "qax-render: --goto %s: %s\n", o.goto_text.c_str(), why.c_str());
    return false;
}

// With --holes-report and --out: the same run again from the start (it
// makes the same frames), writing each part's worst frame with its holes
// painted. false when the level does not load again or a picture fails.
bool write_hole_pictures(options& o, const wad_choice& wads, run_record& r) {
    if (!o.holes_report || o.out_pattern.empty() || r.holes.entries.empty()) return true;
    for (const hole_entry& e : r.holes.entries) o.picture_frames.push_back(e.worst_frame);
    std::sort(o.picture_frames.begin(), o.picture_frames.end());
    headless_reset();
    if (!start_run(o, wads)) return false;
    const run_record again = render_frames(o);
    if (again.failed || again.write_failed) return false;
    for (hole_entry& e : r.holes.entries) format_name(o.out_pattern, e.worst_frame, e.picture);
    return true;
}

// A video made smaller than its frames would be scaled to says so.
void say_video_size(const video_writer& video) {
    const std::string note = video_size_note(video.size);
    if (!note.empty()) std::printf("qax-render: %s\n", note.c_str());
}

// The video's last frame held for last_ms and the file made whole; false
// after the failure printed.
bool finish_video(video_writer& video, double last_ms) {
    std::string why;
    if (!close_video(video, last_ms, why)) {
        std::fprintf(stderr, "qax-render: %s\n", why.c_str());
        return false;
    }
    std::printf("qax-render: wrote %s (%dx%d, %llu frames at %d per second)\n", video.path.c_str(), video.out_width,
                video.out_height, (unsigned long long)video.written, video.rate);
    return true;
}

// --play: the walk's frames, each as the viewer showed it, written, hashed
// or timed as the options ask. The exit status.
int play_run(const options& o) {
    walk w;
    std::string error;
    if (!read_walk(o.play, w, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 2;
    }
    const std::string list = o.wad.empty() ? walk_wad_list(w) : o.wad;
    if (!o.force && !walk_wads_match(w, list, o.play, error)) {
        std::fprintf(stderr, "qax-render: %s (--force plays it anyway)\n", error.c_str());
        return 2;
    }
    wad_choice wads;
    wads.list = list;
    compose_threads = compose_threads_for((int)o.threads, w.width, w.height);
    frame_times_clear(times);
    bool write_failed = false;
    video_writer video;
    bool video_open = false;
    const auto sink = [&](uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
        if (!o.video.empty()) {
            std::string why;
            if (n == 0 && !(video_open = open_video(video, o.video, width, height, display_palette(),
                                                    (uint32_t)w.frames.size(), why))) {
                std::fprintf(stderr, "qax-render: %s\n", why.c_str());
                write_failed = true;
                return false;
            }
            if (n == 0) say_video_size(video);
            if (!add_video_frame(video, pixels, width, height, stride, display_palette(),
                                 w.frames[n].clock - w.frames[0].clock, why)) {
                std::fprintf(stderr, "qax-render: %s: %s\n", o.video.c_str(), why.c_str());
                write_failed = true;
                return false;
            }
        }
        if (!hash_and_write(o, n, pixels, width, height, stride)) {
            write_failed = true;
            return false;
        }
        return true;
    };
    const auto t0 = std::chrono::steady_clock::now();
    const bool played = play_walk(w, wads, times, sink, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (write_failed || !played) {
        if (video_open) abandon_video(video);
        if (!played && !write_failed) std::fprintf(stderr, "qax-render: %s: %s\n", o.play.c_str(), error.c_str());
        return 1;
    }
    if (video_open) {
        // The last frame lasts as long as the one before it did.
        const size_t n = w.frames.size();
        const uint32_t last_ms = n > 1 ? w.frames[n - 1].clock - w.frames[n - 2].clock : 28;
        if (!finish_video(video, last_ms)) return 1;
    }
    if (!w.complete)
        std::fprintf(stderr, "qax-render: %s ends at line %u without its end line: played its %zu frames\n",
                     o.play.c_str(), w.last_line, w.frames.size());
    const double median_ms = frame_times_percentile(times, 0.5), p99_ms = frame_times_percentile(times, 0.99);
    const double fps = times.total_ms > 0 ? 1000.0 * (double)times.frames / times.total_ms : 0;
    floor_order order = floor_order::columns;
    const double floor = o.timedemo ? floor_ms(w.width, w.height, 201, order) : 0;
    const double ratio = floor > 0 ? median_ms / floor : 0;
    if (o.json) {
        nlohmann::ordered_json j;
        j["walk"] = o.play;
        j["level"] = w.level;
        j["size"] = std::to_string(w.width) + "x" + std::to_string(w.height);
        j["frames"] = times.frames;
        j["complete"] = w.complete;
        j["seconds"] = seconds;
        j["render_ms"] = times.total_ms;
        j["fps"] = fps;
        j["median_ms"] = median_ms;
        j["p99_ms"] = p99_ms;
        j["threads"] = compose_threads;
        if (o.timedemo) {
            j["floor_ms"] = floor;
            j["median_to_floor"] = ratio;
        }
        std::printf("%s\n", json_text(j).c_str());
    } else if (o.timedemo) {
        std::printf(
            "timedemo %s (%s, %dx%d): %llu frames in %.2f s, %.1f frames per second, %.3f ms median, %.3f ms p99, "
            "floor %.3f ms, median %.2fx the floor\n",
            o.play.c_str(), w.level.c_str(), w.width, w.height, (unsigned long long)times.frames,
            times.total_ms / 1000.0, fps, median_ms, p99_ms, floor, ratio);
    }
    return 0;
}

// --path: the flight's frames, 60 a second of its time. The exit status.
int path_run(const options& o, wad_choice wads, bool size_given) {
    flight_path p;
    std::string error;
    if (!read_flight_path(o.path, p, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 2;
    }
    if (o.level.empty()) wads = choice_with_level(wads, p.level);
    if (!check_level_name(wads) || !headless_load(wads)) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    const int width = size_given ? o.width : p.width, height = size_given ? o.height : p.height;
    compose_threads = compose_threads_for((int)o.threads, width, height);
    show_fps = !o.no_fps;
    set_display_size(width, height);
    size_frame(width, height);
    const uint32_t frames = (uint32_t)((uint64_t)flight_length_ms(p) * 60 / 1000) + 1;
    video_writer video;
    if (!o.video.empty() && !open_video(video, o.video, width, height, display_palette(), frames, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 1;
    }
    if (!o.video.empty()) say_video_size(video);
    for (uint32_t n = 0; n < frames; n++) {
        const double ms = n * 1000.0 / 60;
        place_flight_view(flight_view_at(p, ms, height));
        for (auto& k : key_down) k = 0;
        frame_clock = (uint32_t)std::lround(ms);
        bool ok = drive_frame(frame_memory(), width, height, display_stride());
        if (!ok) std::printf("render() failed.. see error.log\n");
        if (ok) ok = hash_and_write(o, n, frame_memory(), width, height, display_stride());
        if (ok && !o.video.empty() &&
            !add_video_frame(video, frame_memory(), width, height, display_stride(), display_palette(), ms, error)) {
            std::fprintf(stderr, "qax-render: %s: %s\n", o.video.c_str(), error.c_str());
            ok = false;
        }
        if (!ok) {
            if (!o.video.empty()) abandon_video(video);
            return 1;
        }
    }
    return o.video.empty() || finish_video(video, 1000.0 / 60) ? 0 : 1;
}

// --record: the run's walk header, from the state the first frame starts
// from. false after the failure printed.
bool start_walk_file(const options& o, const wad_choice& wads, walk_writer& writer) {
    show_fps = !o.no_fps;
    level_frozen = o.first_frozen_frame() == 0;
    walk header;
    std::string why;
    if (!walk_of_now(wads.list, level_name_loaded(), o.width, o.height, header, why)) {
        std::fprintf(stderr, "qax-render: --record: %s\n", why.c_str());
        return false;
    }
    FILE* file = std::fopen(o.record.c_str(), "w");
    if (file && begin_walk_writer(writer, file, header, why)) return true;
    std::fprintf(stderr, "qax-render: cannot write '%s': %s\n", o.record.c_str(),
                 file ? why.c_str() : std::strerror(errno));
    return false;
}

// --check: the findings, the missing parts measured, text or JSON.
int check_run(const options& o, const std::string& level) {
    compose_threads = compose_threads_for((int)o.threads, o.width, o.height);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<check_entry> entries = check_level(take_check_input());
    keep_parts_that_show(entries);
    const auto t1 = std::chrono::steady_clock::now();
    measure_missing_parts(entries, o.width, o.height, o.frame_ms);
    const auto t2 = std::chrono::steady_clock::now();
    const double check_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double measure_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
    if (o.json)
        std::printf("%s\n", json_text(check_json(entries, level, check_ms, measure_ms)).c_str());
    else
        std::fputs(check_text(entries, level, check_ms, measure_ms).c_str(), stdout);
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    CLI::App app{
        "qax-render: load a DOOM-format level like the viewer and report on it or render it headless.\n"
        "The WAD list and level come from DOOMWAD and WADLEVEL, as for the viewer."};
    options o;
    add_options(app, o);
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
    if (!check_options(o)) return 2;

    wad_choice wads = wad_choice_from_environment();
    take_editor_choice(editor, wads.list, o.wad, o.level, o.skill);
    shown_things = {o.skill, o.multiplayer};
    if (!o.wad.empty()) wads.list = o.wad;
    if (!o.level.empty()) wads = choice_with_level(wads, o.level);
    std::string note;
    if (o.play.empty() && put_base_first(wads, note))
        std::fprintf(stderr, "qax-render: %s\n", shown_text(note).c_str());

    if (o.list) {
        if (!open_for_listing(wads)) {
            std::printf("cannot open the wad set.. see error.log\n");
            return 1;
        }
        std::fputs(level_markers_text().c_str(), stdout);
        return 0;
    }

    if (!o.play.empty()) return play_run(o);
    if (!o.path.empty()) return path_run(o, wads, app.get_option("--size")->count() > 0);

    auto t0 = std::chrono::steady_clock::now();
    if (!start_run(o, wads)) return 1;
    double init_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The level as loaded: its marker's own name, whatever was asked for.
    const char* level_name = level_name_loaded();
    if (o.info) {
        std::printf("%s\n", level_info_json(level_name).c_str());
        return 0;
    }
    if (o.check) return check_run(o, level_name);
    if (!o.map_out.empty()) return write_map(o) ? 0 : 1;
    walk_writer walk;
    if (!o.record.empty() && !start_walk_file(o, wads, walk)) return 1;
    run_record r = render_frames(o, o.record.empty() ? nullptr : &walk);
    std::string why;
    if (!o.record.empty() && !end_walk_writer(walk, why)) {
        std::fprintf(stderr, "qax-render: cannot write '%s': %s\n", o.record.c_str(), why.c_str());
        return 1;
    }
    if (!r.failed && !r.write_failed && !write_hole_pictures(o, wads, r)) return 1;
    if (r.write_failed) return 1;
    print_report(o, r, level_name, init_ms);
    if (r.failed) {
        std::printf("render() failed.. see error.log\n");
        return 1;
    }
    return 0;
}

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
