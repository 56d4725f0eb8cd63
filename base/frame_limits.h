// The sizes a frame may have, in pixels: the renderer's tables of columns
// and rows are made this large, and every program and the page refuse
// other sizes.
#pragma once
#include <cstdint>

constexpr int MIN_FRAME_WIDTH = 16;
constexpr int MIN_FRAME_HEIGHT = 8;
constexpr int MAX_FRAME_WIDTH = 3840;
constexpr int MAX_FRAME_HEIGHT = 2160;

// 320x200 and 640x400 have the tall pixels they were made for: they are
// shown at 4:3. Every other size has square pixels and is shown at its own
// shape.
constexpr bool has_tall_pixels(int width, int height) {
    return (width == 320 && height == 200) || (width == 640 && height == 400);
}

// The bytes from one row of a frame to the next: whole cache lines, an odd
// number of them. A column's rows then fall in every cache set in turn;
// with a width of a power of two they would all fall in a few and push
// each other out (2.5 to 4 times slower frames at 1024 and 2560 wide).
// 320 keeps its own width (five lines).
constexpr int32_t frame_stride(int32_t width) {
    const int32_t lines = (width + 63) / 64;
    return 64 * (lines | 1);
}
static_assert(frame_stride(320) == 320 && frame_stride(640) == 704 && frame_stride(1920) == 1984);
