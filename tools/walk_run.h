// Walks without a window: a walk played frame by frame into the headless
// frame memory (as the viewer showed it while recording), and a key
// script's run kept as a walk.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "replay/walk_file.h"
#include "shell/wad_choice.h"
#include "tools/frame_times.h"

// Each frame as it is made: its number from 0, its pixels (width by
// height, rows stride bytes apart); false ends the play (a picture that
// cannot be written).
using walk_frame_sink = std::function<bool(uint32_t n, const uint8_t* pixels, int width, int height, int stride)>;

// Loads the walk's level from wads (its files already checked), sizes the
// display and puts the walk's start in place, then renders every frame,
// timing each render into times. false with the reason when the level
// does not load, the walk does not fit it, a frame fails, or the sink
// ends it (why empty then). With no_counter the frame-rate counter is left
// out of every frame, whatever the walk's counter lines say.
bool play_walk(const walk& w, const wad_choice& wads, frame_times& times, const walk_frame_sink& sink, std::string& why,
               bool no_counter = false);
