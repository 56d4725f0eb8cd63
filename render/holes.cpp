// Counting the pixels of a frame that no surface wrote.
#include "render/holes.h"

#include <cstring>

#include "render/compositor.h"
#include "render/frame_target.h"

uint64_t frame_holes(std::vector<uint8_t>* mask) {
    const bool saved_step = render_target.step_mode;
    render_target.step_mode = false;
    const size_t n = (size_t)render_target.pitch * render_target.height;
    // The frame as render left it comes back afterwards: counting must not
    // change what the next frame shows where nothing paints (its stale
    // pixels), nor what is written of this one.
    static std::vector<uint8_t> frame;  // kept: no allocation after the first frame
    frame.assign(render_target.buffer, render_target.buffer + n);
    std::memset(render_target.buffer, 0, n);
    recompose_frame();
    static std::vector<uint8_t> first;  // kept: no allocation after the first frame
    first.assign(render_target.buffer, render_target.buffer + n);
    std::memset(render_target.buffer, 255, n);
    recompose_frame();
    render_target.step_mode = saved_step;
    if (mask) mask->assign(n, 0);
    uint64_t holes = 0;
    // The rows' padding past the width is no part of the frame.
    for (int32_t y = 0; y < render_target.height; y++)
        for (size_t i = (size_t)y * render_target.pitch, end = i + render_target.width; i < end; i++) {
            const bool hole = first[i] == 0 && render_target.buffer[i] == 255;
            holes += hole;
            if (mask && hole) (*mask)[i] = 1;
        }
    std::memcpy(render_target.buffer, frame.data(), n);
    return holes;
}

uint64_t paint_holes(uint8_t* target, int32_t stride, uint8_t colour) {
    static std::vector<uint8_t> mask;  // kept: no allocation after the first frame
    const uint64_t holes = frame_holes(&mask);
    if (!holes) return 0;
    for (int32_t y = 0; y < render_target.height; y++)
        for (int32_t x = 0; x < render_target.width; x++)
            if (mask[(size_t)y * render_target.pitch + x]) target[(size_t)y * stride + x] = colour;
    return holes;
}
