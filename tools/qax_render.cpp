// qax-render: the viewer's loader and renderer without a window, for
// listing levels, reporting on them, screenshots, tests and benchmarks.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/view.h"
#include "base/error.h"
#include "shell/frame.h"
#include "base/heap.h"
#include "base/keys.h"
#include "shell/palette.h"
#include "shell/platform.h"
#include "shell/platform_headless.h"
#include "tools/cli_values.h"
#include "tools/frame_times.h"
#include "tools/holes.h"
#include "tools/key_script.h"
#include "tools/level_info.h"
#include "shell/png_out.h"
#include "wad/wad.h"

namespace {

// Opens the WAD set as init would, for listing only.
bool open_for_listing() {
    return run_protected([] {
        open_configured_wads();
        // Without a level name a missing single file is skipped; a list of
        // no open file has no levels to list.
        bool any = false;
        for (const wad_slot& w : wad_set) any |= w.file != nullptr;
        if (!any) {
            const char* list = std::getenv("DOOMWAD");
            fatal_error("cannot open '%s'", list ? list : "doom1.wad");
        }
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
        while (i < p.size() && std::isdigit((unsigned char)p[i])) i++;
        if (i >= p.size() || !std::strchr("diu", p[i])) return false;
        conversions++;
    }
    return conversions <= 1;
}

std::string format_name(const std::string& pattern, uint32_t n) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    return buf;
}

// Writes one frame; a picture that cannot be written ends the run.
bool write_frame(const std::string& name, const uint8_t* pixels, int width, int height, bool rgb) {
    std::string why;
    if (write_png(name.c_str(), pixels, width, height, width, headless_palette, rgb, &why)) return true;
    std::fprintf(stderr, "qax-render: %s\n", why.c_str());
    return false;
}

frame_times times;  // large, and the same size for any run: kept off the stack

}  // namespace

int run(int argc, char** argv) {
    CLI::App app{"qax-render: load a DOOM-format level like the viewer and report on it or render it headless.\n"
                 "The WAD list and level come from DOOMWAD and WADLEVEL, as for the viewer."};
    std::string wad, level, size_text = "320x200", view_text, keys_text, out_pattern, steps_pattern;
    bool list = false, info = false, bench = false, holes = false, json = false, rgb = false;
    uint32_t frames = 1, frame_ms = 28, out_every = 1, tour_step = 1;
    app.add_option("--wad", wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", level, "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL)");
    app.add_flag("--list", list, "print the level markers of the WAD set, one per line, in file order");
    app.add_flag("--info", info, "load the level and print its record and surface counts as one JSON object");
    app.add_option("--size", size_text, "render target WxH, from 16x8 up to 800x600")->capture_default_str();
    app.add_option("--frames", frames, "number of frames to render")->capture_default_str();
    app.add_option("--frame-ms", frame_ms, "virtual milliseconds per frame (the clock of movement and animation)")
        ->capture_default_str();
    app.add_option("--view", view_text,
                   "after loading, place the viewer at map X,Y (each from -32768 to below 32768) facing DEG degrees "
                   "(taken modulo 360)");
    app.add_option("--keys", keys_text,
                   "keys held per frame range, e.g. '0-70:Up;71-90:Left,Shift;91-120:Ctrl,Right' (names: Escape, Tab, "
                   "R, Y, Ctrl, S, Shift, RShift, X, Home, Up, PgUp, Left, Right, End, Down, PgDn)");
    app.add_option("--out", out_pattern,
                   "write frames as PNG, printf pattern with the frame number, e.g. shots/e1m1-%04d.png; a picture "
                   "that cannot be written ends the run at once with its reason and status 1");
    app.add_option("--out-every", out_every, "with --out, write every K-th frame")->capture_default_str();
    app.add_flag("--rgb", rgb, "write RGB PNGs instead of indexed ones with the level's palette");
    auto* tour = app.add_option("--tour", tour_step,
                                "instead of a key script, one frame from every STEP-th thing's position, facing each of "
                                "the 8 directions in turn (STEP defaults to 1)")
                     ->expected(0, 1);
    app.add_option("--steps", steps_pattern,
                   "with Tab held, write the partial frame before each thing as PNG (printf pattern with the step number); a "
                   "picture that cannot be written ends the run after its frame with its reason and status 1");
    app.add_flag("--bench", bench, "print timings: init, frames per second, median and 99th percentile frame time");
    app.add_flag("--holes", holes,
                 "count per frame the pixels that no surface wrote (the frames written and shown stay as rendered)");
    app.add_flag("--json", json, "print one JSON object summarising the run");
    CLI11_PARSE(app, argc, argv);

    int width = 0, height = 0;
    std::string value_error;
    if (!parse_size(size_text, 16, 8, 800, 600, width, height, value_error)) {
        std::fprintf(stderr, "qax-render: --size %s\n", value_error.c_str());
        return 2;
    }
    std::vector<key_range> script;
    std::string script_error;
    if (!parse_key_script(keys_text, script, script_error)) {
        std::fprintf(stderr, "qax-render: --keys: %s\n", script_error.c_str());
        return 2;
    }
    view_place place{};
    if (!view_text.empty() && !parse_view(view_text, place, value_error)) {
        std::fprintf(stderr, "qax-render: --view %s\n", value_error.c_str());
        return 2;
    }
    for (const std::string* p : {&out_pattern, &steps_pattern}) {
        if (!safe_pattern(*p)) {
            std::fprintf(stderr, "qax-render: a file pattern may hold one %%d, %%i or %%u (with flags and width) and %%%%\n");
            return 2;
        }
    }
    if (out_every == 0) out_every = 1;
    if (tour->count() && tour_step == 0) tour_step = 1;

    if (!wad.empty()) setenv("DOOMWAD", wad.c_str(), 1);
    if (!level.empty()) setenv("WADLEVEL", level.c_str(), 1);

    if (list) {
        if (!open_for_listing()) {
            std::printf("cannot open the wad set.. see error.log\n");
            return 1;
        }
        std::fputs(level_markers_text().c_str(), stdout);
        return 0;
    }

    auto t0 = std::chrono::steady_clock::now();
    if (!init()) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    double init_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const char* level_name = std::getenv("WADLEVEL");
    if (!level_name) level_name = "";
    if (info) {
        std::printf("%s\n", level_info_json(level_name).c_str());
        return 0;
    }
    if (!upload_palette()) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    if (!view_text.empty()) {
        view_x = place.x;
        view_y = place.y;
        view_angle = place.angle;
    }
    std::vector<tour_view> tour_views;
    if (tour->count()) {
        for (uint32_t i = 0; i < num_things; i += tour_step)
            for (int d = 0; d < 8; d++)
                tour_views.push_back({map_to_fixed(things[i].x),
                                      map_to_fixed(things[i].y), (angle_t)(d * 8192)});
        frames = (uint32_t)tour_views.size();
    }
    headless_steps_pattern = steps_pattern;

    std::vector<uint8_t> target((size_t)width * height);
    frame_times_clear(times);
    keep_list_heads = holes;
    uint64_t total_holes = 0, worst_holes = 0;
    size_t peak_walls = 0, peak_floors = 0, peak_tobjs = 0;
    uint32_t floor_pool_full_frames = 0;
    bool failed = false;
    headless_clock = 0;
    frame_clock = tick_clock = clock_ms();
    for (uint32_t f = 0; f < frames; f++) {
        if (!tour_views.empty()) {
            view_x = tour_views[f].x;
            view_y = tour_views[f].y;
            view_angle = tour_views[f].angle;
            eye_height = 40;
            for (auto& k : key_down) k = 0;
        } else {
            apply_key_script(script, f);
        }
        auto start = std::chrono::steady_clock::now();
        if (!render(target.data(), width, height, width)) {
            failed = true;
            break;
        }
        frame_times_add(times, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        peak_walls = std::max(peak_walls, (size_t)(wall_events_next - wall_events));
        peak_floors = std::max(peak_floors, (size_t)(floor_events_next - floor_events));
        peak_tobjs = std::max(peak_tobjs, (size_t)(tobj_events_next - tobj_events));
        if (floor_events_next == floor_events + MAX_FLOOR_EVENTS) floor_pool_full_frames++;
        if (holes) {
            uint64_t h = frame_holes();
            if (h) std::fprintf(stderr, "frame %u: %llu holes\n", f, (unsigned long long)h);
            total_holes += h;
            worst_holes = std::max(worst_holes, h);
        }
        if (!out_pattern.empty() && f % out_every == 0 &&
            !write_frame(format_name(out_pattern, f), target.data(), width, height, rgb))
            return 1;
        if (!headless_write_error.empty()) {
            std::fprintf(stderr, "qax-render: %s\n", headless_write_error.c_str());
            return 1;
        }
        headless_clock += frame_ms;
        frame_clock = clock_ms();
        if (key_down[KEY_ESCAPE]) break;
    }
    const double fps = times.total_ms > 0 ? 1000.0 * (double)times.frames / times.total_ms : 0;
    const double median_ms = frame_times_percentile(times, 0.5), p99_ms = frame_times_percentile(times, 0.99);
    if (bench && !json)
        std::printf("init %.2f ms, %llu frames, %.1f frames per second, %.3f ms median, %.3f ms p99, peak memory %llu KiB\n",
                    init_ms, (unsigned long long)times.frames, fps, median_ms, p99_ms,
                    (unsigned long long)peak_memory_kib());
    if (json) {
        double pixels = (double)times.frames * width * height;
        std::printf(
            "{\"level\": \"%s\", \"size\": \"%dx%d\", \"frames\": %llu, \"failed\": %s, \"init_ms\": %.3f, \"fps\": %.2f, "
            "\"median_ms\": %.4f, \"p99_ms\": %.4f, \"peak_memory_kib\": %llu, \"holes\": %llu, \"worst_frame_holes\": %llu, "
            "\"hole_fraction\": %.8f, \"peak_wall_events\": %zu, \"peak_floor_events\": %zu, \"peak_tobj_events\": %zu, "
            "\"floor_pool_full_frames\": %u, \"steps_shown\": %u}\n",
            level_name, width, height, (unsigned long long)times.frames, failed ? "true" : "false", init_ms, fps, median_ms,
            p99_ms, (unsigned long long)peak_memory_kib(), (unsigned long long)total_holes,
            (unsigned long long)worst_holes, pixels > 0 ? (double)total_holes / pixels : 0.0, peak_walls, peak_floors,
            peak_tobjs, floor_pool_full_frames, headless_steps_shown);
    }
    if (failed) {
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
