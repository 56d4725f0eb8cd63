// Walks in the viewer: recording the run to a walk file (--record, or W to
// a new qax-LEVEL-NNNN.walk), and playing one at its recorded pace
// (--play), after which the keyboard takes over.
#pragma once
#include <cstdint>
#include <string>

#include "replay/walk_file.h"

// Starts recording to path (over a file of that name) from the next frame.
// false with the reason when the file cannot be made or the WAD files
// cannot be read.
bool start_recording(const std::string& path, const std::string& wads, const std::string& level, std::string& why);
// W: a recording to the first free qax-LEVEL-NNNN.walk, or the end of the
// one running.
void toggle_recording(const std::string& wads, const std::string& level);
// Ends the recording with its end line; says where it went.
void stop_recording();
bool recording();
// The file being recorded to ("" when none).
const std::string& recording_name();
// Why the last recording stopped, when a write failed ("" otherwise).
const std::string& recording_trouble();

// What a recording keeps of each frame, as the viewer makes it: the
// frame's line (just before it is rendered, with the mouse's motion), and
// what changed before it.
void record_frame(int dx, int dy);
void record_size(int width, int height);
void record_counter(bool on);
void record_time(bool frozen);
void record_level(const std::string& level, bool reload);
void record_screenshot(const std::string& name);

// Playing: the walk read and checked against its files, started once the
// viewer is open on its level and size.
bool start_playing(const walk& w, std::string& why);
bool playing();
// The frames of the walk played so far.
uint32_t frames_played();
// The next frame to play, once the clock has come to it; nullptr while it
// is not due yet, or when the walk is over (playing() is false then).
const walk_frame* frame_due();
// Escape, or the walk's end: the keyboard takes over where the walk left
// the view, on the walk's clock.
void stop_playing(const char* why);

// The frame clock's reading: the machine's clock, moved onto the walk's
// once one has been played.
uint32_t viewer_clock();
