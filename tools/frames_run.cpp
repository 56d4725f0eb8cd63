// A key script's or a tour's frames, one by one on the virtual clock.
#include "tools/frames_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "anim/level_clock.h"
#include "base/keys.h"
#include "level/records.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/hole_owners.h"
#include "render/holes.h"
#include "render/pick.h"
#include "render/workers.h"
#include "replay/walk_play.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "tools/headless_run.h"
#include "tools/key_script.h"

namespace {

struct tour_view {
    fixed x, y;
    angle_t angle;
};

// One frame from every tour_step-th thing, in the eight directions.
std::vector<tour_view> tour_views_of_level(uint32_t tour_step) {
    std::vector<tour_view> views;
    for (uint32_t i = 0; i < num_things; i += tour_step)
        for (int d = 0; d < 8; d++)
            views.push_back({map_to_fixed(things[i].x), map_to_fixed(things[i].y), (angle_t)(d * ANGLE_EIGHTH)});
    return views;
}

// The run as it goes: what it was asked, and where it stands.
struct frames_run {
    const render_options& o;
    const std::vector<uint32_t>& picture_frames;
    walk_writer* walk;
    frame_times& times;
    std::vector<tour_view> tour;
    uint32_t frames;
    std::vector<uint8_t> target;   // rows as the renderer lays them out: the frame is drawn in place
    std::vector<uint8_t> painted;  // a frame written with its holes painted (kept: no allocation per frame)
    uint8_t hole_colour;
    run_record r;
};

// Whether frame f is one of a holes report's pictures: a part's worst frame.
bool is_report_picture(const frames_run& run, uint32_t f) {
    return std::binary_search(run.picture_frames.begin(), run.picture_frames.end(), f);
}

// Whether --out writes frame f: every K-th frame, or, making the pictures
// of a holes report, those alone.
bool frame_is_written(const frames_run& run, uint32_t f) {
    return run.o.holes_report ? is_report_picture(run, f) : f % run.o.out.every == 0;
}

// The frame as it is written: the target, or a copy of it with the holes
// painted (the target is what the next frame shows where nothing paints).
const std::vector<uint8_t>& written_frame(frames_run& run, uint32_t f) {
    if (!run.o.show_holes && !is_report_picture(run, f)) return run.target;
    run.painted.assign(run.target.begin(), run.target.end());
    paint_holes(run.painted.data(), frame_stride(run.o.width), run.hole_colour);
    return run.painted;
}

// What the options ask to know of frame f, just rendered.
void note_frame(frames_run& run, uint32_t f) {
    const render_options& o = run.o;
    run_record& r = run.r;
    r.peak_walls = std::max(r.peak_walls, (size_t)events_taken(wall_events));
    r.peak_floors = std::max(r.peak_floors, (size_t)events_taken(floor_events));
    r.peak_tobjs = std::max(r.peak_tobjs, (size_t)events_taken(tobj_events));
    if (o.out.hashes) print_frame_hash(f, run.target.data(), o.width, o.height, frame_stride(o.width));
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
void answer_picks(frames_run& run) {
    run.r.picks.push_back(describe_pick(end_pick()));
    for (size_t i = 1; i < run.o.picks.size(); i++)
        run.r.picks.push_back(describe_pick(pick_again(run.o.picks[i].x, run.o.picks[i].y)));
}

// The keys of frame f, from the tour's view or the key script, and its
// line of the walk being recorded; false when that cannot be written.
bool hold_keys(frames_run& run, uint32_t f, bool was_frozen) {
    if (!run.tour.empty()) {
        headless_place(run.tour[f].x, run.tour[f].y, run.tour[f].angle);
        for (auto& k : key_down) k = 0;
    } else {
        apply_key_script(run.o.script, f);
    }
    if (!run.walk) return true;
    walk_frame line;
    line.clock = frame_clock;
    line.keys = walk_keys_held();
    if (f > 0 && level_frozen != was_frozen) line.frozen = level_frozen;
    std::string why;
    if (add_walk_line(*run.walk, line, why)) return true;
    std::fprintf(stderr, "qax-render: cannot write '%s': %s\n", run.o.record.c_str(), why.c_str());
    return false;
}

// Frame f rendered, timed, noted and written; false when the run ends here.
bool run_frame(frames_run& run, uint32_t f, uint32_t first_frozen) {
    const render_options& o = run.o;
    const bool was_frozen = level_frozen;
    level_frozen = f >= first_frozen;
    hole_owners.clear();
    if (!hold_keys(run, f, was_frozen)) {
        run.r.write_failed = true;
        return false;
    }
    const bool picked = !o.picks.empty() && f + 1 == run.frames;
    if (picked) begin_pick(o.picks[0].x, o.picks[0].y);
    const auto start = std::chrono::steady_clock::now();
    if (!headless_frame(run.target.data(), o.width, o.height, frame_stride(o.width))) {
        if (picked) end_pick();
        run.r.failed = true;
        return false;
    }
    if (picked) answer_picks(run);
    frame_times_add(run.times,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    note_frame(run, f);
    if (!o.out.pattern.empty() && frame_is_written(run, f) &&
        !write_frame(o.out, f, written_frame(run, f).data(), o.width, o.height, frame_stride(o.width))) {
        run.r.write_failed = true;
        return false;
    }
    if (!headless_write_error.empty()) {
        std::fprintf(stderr, "qax-render: %s\n", headless_write_error.c_str());
        run.r.write_failed = true;
        return false;
    }
    headless_advance(o.frame_ms);
    return !key_down[KEY_ESCAPE];
}

// The renderer's switches as the options set them.
void set_up_run(const render_options& o, bool first_report_run) {
    headless_steps_pattern = o.steps_pattern;
    keep_list_heads = o.holes || o.show_holes || o.holes_report || o.picks.size() > 1;
    record_hole_owners = o.holes_report && first_report_run;
    show_fps = !o.no_fps;
    compose_threads = compose_threads_for((int)o.threads, o.width, o.height);
    frame_shares = {};
    frame_shares.on = o.bench;
}

}  // namespace

run_record render_frames(const render_options& o, frame_times& times, walk_writer* walk,
                         const std::vector<uint32_t>& picture_frames) {
    frames_run run{o, picture_frames, walk, times, {}, o.frames, {}, {}, 0, {}};
    if (o.tour) {
        run.tour = tour_views_of_level(o.tour_step);
        run.frames = (uint32_t)run.tour.size();
    }
    run.target.resize((size_t)frame_stride(o.width) * o.height);
    frame_times_clear(times);
    set_up_run(o, picture_frames.empty());
    run.hole_colour = nearest_palette_colour(display_palette(), 255, 0, 255);
    const uint32_t first_frozen = o.first_frozen_frame();
    for (uint32_t f = 0; f < run.frames; f++)
        if (!run_frame(run, f, first_frozen)) break;
    if (record_hole_owners) finish_holes_report(run.r.holes);
    return run.r;
}
