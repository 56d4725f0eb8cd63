// qax-render on one level of the set: its list, its report, its map, and
// the frames of a key script or a tour with their report.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/level_clock.h"
#include "base/error.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "platform/png_out.h"
#include "render/compositor.h"
#include "render/map_view.h"
#include "render/view.h"
#include "render/workers.h"
#include "replay/walk_play.h"
#include "shell/frame.h"
#include "shell/goto_place.h"
#include "shell/level_check.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "tools/check_report.h"
#include "tools/frames_run.h"
#include "tools/headless_run.h"
#include "tools/level_info.h"
#include "tools/pick_json.h"
#include "tools/render_modes.h"
#include "tools/run_report.h"
#include "wad/wad.h"

namespace {

// Loads the level as the options ask (a level named on the command line
// must be there) and places the view; false with the failure printed.
bool start_run(const render_options& o, const wad_choice& wads) {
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

// --check: the findings, the missing parts measured, text or JSON.
int check_run(const render_options& o, const std::string& level) {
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

// The whole level from above as a PNG at the run's size.
bool write_map(const render_options& o) {
    std::vector<uint8_t> frame((size_t)o.width * o.height);
    draw_map(frame.data(), o.width, o.height, o.width, whole_level_window(o.width, o.height),
             map_colours_in(display_palette()), true);
    std::string why;
    if (write_png(o.map_out.c_str(), frame.data(), o.width, o.height, o.width, display_palette(), o.out.rgb, &why))
        return true;
    std::fprintf(stderr, "qax-render: %s\n", why.c_str());
    return false;
}

// --record: the run's walk header, from the state the first frame starts
// from. false after the failure printed.
bool start_walk_file(const render_options& o, const wad_choice& wads, walk_writer& writer) {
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

// With --holes-report and --out: the same run again from the start (it
// makes the same frames), writing each part's worst frame with its holes
// painted. false when the level does not load again or a picture fails.
bool write_hole_pictures(const render_options& o, const wad_choice& wads, frame_times& times, run_record& r) {
    if (!o.holes_report || o.out.pattern.empty() || r.holes.entries.empty()) return true;
    std::vector<uint32_t> pictures;
    for (const hole_entry& e : r.holes.entries) pictures.push_back(e.worst_frame);
    std::sort(pictures.begin(), pictures.end());
    headless_reset();
    if (!start_run(o, wads)) return false;
    const run_record again = render_frames(o, times, nullptr, pictures);
    if (again.failed || again.write_failed) return false;
    for (hole_entry& e : r.holes.entries) format_name(o.out.pattern, e.worst_frame, e.picture);
    return true;
}

// The run as one JSON object.
nlohmann::ordered_json run_json(const render_options& o, const run_record& r, const timing_summary& t,
                                const char* level_name, double init_ms) {
    const double pixels = (double)t.frames * o.width * o.height;
    nlohmann::ordered_json j;
    j["level"] = level_name;
    j["size"] = std::to_string(o.width) + "x" + std::to_string(o.height);
    j["frames"] = t.frames;
    j["failed"] = r.failed;
    j["init_ms"] = init_ms;
    add_timing_json(j, t);
    j["peak_memory_kib"] = peak_memory_kib();
    j["holes"] = r.total_holes;
    j["worst_frame_holes"] = r.worst_holes;
    j["hole_fraction"] = pixels > 0 ? (double)r.total_holes / pixels : 0.0;
    j["peak_wall_events"] = r.peak_walls;
    j["peak_floor_events"] = r.peak_floors;
    j["peak_tobj_events"] = r.peak_tobjs;
    j["steps_shown"] = headless_steps_shown;
    j["threads"] = compose_threads;
    add_floor_json(j, t);
    if (o.bench) j["shares"] = shares_json();
    if (o.holes_report) j["holes_report"] = holes_report_json(r.holes, level_name);
    if (!o.picks.empty()) {
        j["picks"] = nlohmann::ordered_json::array();
        for (const pick_answer& a : r.picks) j["picks"].push_back(pick_json(a));
    }
    return j;
}

void print_report(const render_options& o, const run_record& r, const frame_times& times, const char* level_name,
                  double init_ms) {
    const timing_summary t = summarise_times(times, o.width, o.height, o.bench);
    if (o.json) {
        std::printf("%s\n", json_text(run_json(o, r, t, level_name, init_ms)).c_str());
        return;
    }
    if (o.bench) {
        std::printf("init %.2f ms, %llu frames, %s, peak memory %llu KiB, %s\n", init_ms, (unsigned long long)t.frames,
                    timing_text(t).c_str(), (unsigned long long)peak_memory_kib(), floor_text(t).c_str());
        std::printf("%s\n", shares_text().c_str());
    }
    if (o.holes_report) std::fputs(holes_report_text(r.holes).c_str(), stdout);
    for (const pick_answer& a : r.picks) std::printf("%s\n", pick_text(a).c_str());
    if (r.picks.size() < o.picks.size()) std::printf("pick: the run ended before its last frame\n");
}

// The run's frames, kept as a walk with --record; false after a failure
// to write printed.
bool run_frames(const render_options& o, const wad_choice& wads, frame_times& times, run_record& r) {
    walk_writer walk;
    if (!o.record.empty() && !start_walk_file(o, wads, walk)) return false;
    r = render_frames(o, times, o.record.empty() ? nullptr : &walk);
    std::string why;
    if (!o.record.empty() && !end_walk_writer(walk, why)) {
        std::fprintf(stderr, "qax-render: cannot write '%s': %s\n", o.record.c_str(), why.c_str());
        return false;
    }
    return true;
}

}  // namespace

int list_levels(const wad_choice& wads) {
    // Opened as a load would, for listing only: without a level name a
    // missing single file is skipped, and a list of no open file has no
    // levels to list.
    const bool opened = run_protected([&wads] {
        open_chosen_wads(wads);
        bool any = false;
        for (const wad_slot& w : wad_set) any |= w.file != nullptr;
        if (!any) fatal_error("cannot open '%s'", wads.list.c_str());
    });
    if (!opened) {
        std::printf("cannot open the wad set.. see error.log\n");
        return 1;
    }
    std::fputs(level_markers_text().c_str(), stdout);
    return 0;
}

int render_level(const render_options& o, const wad_choice& wads, frame_times& times) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!start_run(o, wads)) return 1;
    const double init_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The level as loaded: its marker's own name, whatever was asked for.
    const char* level_name = level_name_loaded();
    if (o.info) {
        std::printf("%s\n", level_info_json(level_name).c_str());
        return 0;
    }
    if (o.check) return check_run(o, level_name);
    if (!o.map_out.empty()) return write_map(o) ? 0 : 1;
    run_record r;
    if (!run_frames(o, wads, times, r)) return 1;
    if (!r.failed && !r.write_failed && !write_hole_pictures(o, wads, times, r)) return 1;
    if (r.write_failed) return 1;
    print_report(o, r, times, level_name, init_ms);
    if (r.failed) {
        std::printf("render() failed.. see error.log\n");
        return 1;
    }
    return 0;
}
