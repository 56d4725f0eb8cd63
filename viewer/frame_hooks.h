// What the viewer does around each frame of the main loop: before it is
// rendered, after it is rendered and before it is shown, and after it is
// shown with the keys read.
#pragma once
#include <cstdint>

#include "shell/wad_choice.h"

// Starts on the level just loaded from loaded.
void viewer_start(const wad_choice& loaded);
// Before the frame is rendered: the mouse's motion since the last frame,
// a flight's view, the walk's line of the frame, the pick's watch.
void viewer_before_frame();
// After the frame is rendered into frame (the frame memory), before it is
// shown: the pick's answer and the overlays.
void viewer_after_render(uint8_t* frame);
// After the frame is shown and the keys read: the overlays taken out, the
// keys of the key table, the title and the watch over the WAD files.
void viewer_after_frame();
void viewer_end();
