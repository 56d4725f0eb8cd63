// qax-render's kinds of run, each chosen by its option, each giving the
// program's exit status: 0 done, 1 a load, frame or file that failed, 2 a
// file that does not read as one of its kind.
#pragma once
#include "shell/wad_choice.h"
#include "tools/frame_times.h"
#include "tools/render_options.h"

// --list: the set's level markers.
int list_levels(const wad_choice& wads);
// The level loaded, then --info, --map, or the frames of a key script or
// a tour (with --record, --holes-report, --pick, --bench...) and the run's
// report; times receives the frames' times.
int render_level(const render_options& o, const wad_choice& wads, frame_times& times);
// --play: the walk's frames, each as the viewer showed it, written, hashed
// or timed as the options ask.
int play_walk_file(const render_options& o, frame_times& times);
// --path: the flight's frames, 60 a second of its time.
int fly_path(const render_options& o, wad_choice wads);
