// Where qax-render's frames go: each frame's hash on standard output, PNG
// pictures by a file pattern, and a video. A new kind of output joins
// here, in the record and in put_frame.
#pragma once
#include <cstdint>
#include <string>

#include "tools/video_out.h"

// What the command line asks of every frame made.
struct frame_output {
    std::string pattern;  // --out: a printf pattern of the frame number ("" writes none)
    uint32_t every = 1;   // --out-every: every K-th frame is written
    bool rgb = false;     // RGB pictures instead of indexed ones
    bool hashes = false;  // --hashes: a line per frame
    std::string video;    // --video: the file ("" makes none)
    int video_scale = 0;  // --video-scale: 1 to 8, 0 for the default size
};

// A file pattern is a printf format given on the command line: it may hold
// at most one integer conversion (such as %04d) besides %%, so that it can
// only ever format the frame or step number.
bool safe_pattern(const std::string& pattern);
// The pattern's name for frame n; false when it does not fit.
bool format_name(const std::string& pattern, uint32_t n, std::string& name);

// --hashes: frame n's line.
void print_frame_hash(uint32_t n, const uint8_t* pixels, int width, int height, int stride);
// Frame n as a PNG under the pattern's name (rows stride bytes apart);
// false after the failure printed.
bool write_frame(const frame_output& out, uint32_t n, const uint8_t* pixels, int width, int height, int stride);

// The frames of one walk or flight on their way out: the video is opened
// with the first frame and made whole at the end.
struct output_run {
    const frame_output& out;
    uint32_t total_frames;  // for the video's progress line
    video_writer video;
    bool video_open = false;
};

// Frame n, shown from ms after the first: to the video, its hash, its
// picture (every K-th). false after the failure printed; the run is over
// then (abandon_outputs).
bool put_frame(output_run& run, uint32_t n, double ms, const uint8_t* pixels, int width, int height, int stride);
// The end of a run whose frames all went out: the last frame lasts
// last_ms in the video, which is made whole. false after the failure
// printed.
bool finish_outputs(output_run& run, double last_ms);
// A run that ends early leaves no video behind.
void abandon_outputs(output_run& run);
