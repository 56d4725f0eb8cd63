// The frame driver: one call makes one frame, from the movers' step to the
// copy to the target, with the frame-rate counter in the corner.
#pragma once
#include <cstdint>

extern uint32_t tick_clock;
// The most movement one frame catches up: a minute of ticks.
constexpr int32_t MAX_CATCH_UP_MS = 60000;
extern uint32_t frame_count;
extern uint32_t fps_tenths;
extern uint32_t fps_clock, fps_frames;
// The frame-rate counter is drawn while set (an addition of the viewer and
// qax-render --no-fps).
extern bool show_fps;

// target: height rows of at least width bytes, stride apart. With a stride
// of frame_stride(width) the frame is drawn in the target itself (what it
// held shows where no surface paints, as the last frame); with another it
// is drawn in the renderer's own buffer and copied. true when the frame
// was made, false after a failure reported in error.log.
bool drive_frame(uint8_t* target, int32_t width, int32_t height, int32_t stride);

// Sizes the frame memory and the projection for frames of width by height
// now, as the first frame of that size would (which puts the horizon in
// the middle), so that a view can be placed on it first. 1 when done, 0
// after a failure reported in error.log.
int size_frame(int32_t width, int32_t height);

void draw_digit(uint8_t* dest, int digit);
void draw_decimal_point(uint8_t* dest);

// Forgets the frame state (tests and tools).
void frame_reset();
