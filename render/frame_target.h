// The frame the renderer draws in, as the frame driver gives it for each
// frame: every part of the renderer that writes or sizes pixels reads it
// here.
#pragma once
#include <cstdint>

struct frame_target {
    // The rows of the frame, pitch (frame_stride of the width) bytes
    // apart: the frame driver's target, or its own buffer that it copies to
    // the target.
    uint8_t* buffer;
    int32_t width, height, pitch;
    // Set for a frame drawn with Tab held: each thing waits for a step.
    bool step_mode;
};
extern frame_target render_target;
