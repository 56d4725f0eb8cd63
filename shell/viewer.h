// The viewer's additions around the design's frame loop: sizes,
// fullscreen, the mouse, screenshots, levels, live reload, the hole
// highlight, the counter's visibility, and where the viewer stands.
#pragma once
#include <cstdint>
#include <string>

// Starts the additions on the loaded level (level: as named, "" when
// WADLEVEL is unset).
void viewer_start(const std::string& level);
// Before the frame is rendered: the mouse's motion since the last frame.
void viewer_before_frame();
// After the frame is rendered into frame (display_width wide), before it is
// shown: the hole highlight.
void viewer_after_render(uint8_t* frame);
// After the frame is shown and the keys read: the additions' keys, the
// title and the watch over the WAD files.
void viewer_after_frame();
void viewer_end();

// Threads composing a frame, as --threads gave (0: the default for the
// frame's size, chosen again when the size changes).
extern int viewer_threads;

// The view as a qax-render argument, with what --view does not set.
std::string view_text();
