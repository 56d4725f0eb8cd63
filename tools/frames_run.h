// qax-render's run of frames on the loaded level: a key script's frames
// or a tour's, each timed, with what the options ask to know of each
// (holes, pools, the holes report, picks) and, with --record, kept as a
// walk.
#pragma once
#include <cstdint>
#include <vector>

#include "replay/walk_file.h"
#include "shell/pick_answer.h"
#include "tools/frame_times.h"
#include "tools/holes_report.h"
#include "tools/render_options.h"

// What a run of frames measured, besides the frame times.
struct run_record {
    holes_report holes;  // with --holes-report
    std::vector<pick_answer> picks;
    uint64_t total_holes = 0, worst_holes = 0;
    size_t peak_walls = 0, peak_floors = 0, peak_tobjs = 0;
    bool failed = false;        // a frame failed (render returned 0)
    bool write_failed = false;  // a picture or the walk could not be written
};

// The frames of the run on the virtual clock, timed one by one into times.
// walk, when given, receives each frame's line. picture_frames, when not
// empty, are the only frames --out writes, with their holes painted (a
// holes report's pictures, sorted).
run_record render_frames(const render_options& o, frame_times& times, walk_writer* walk = nullptr,
                         const std::vector<uint32_t>& picture_frames = {});
