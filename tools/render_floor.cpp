// The floor of a frame, timed in the process that compares against it.
#include "tools/render_floor.h"

#include "render/frame_limits.h"

#include <algorithm>
#include <chrono>
#include <vector>

[[gnu::aligned(64)]] void floor_pass(uint8_t* frame, int width, int height, int stride, const uint8_t* texels,
                                     const uint8_t* shade, floor_order order) {
    // Texel rows step by a little under one per row, as a wall at middle
    // distance does.
    constexpr uint32_t STEP = 0xE000;
    if (order == floor_order::columns) {
        for (int x = 0; x < width; x++) {
            const uint8_t* column = texels + (x & 63) * 128;
            uint8_t* dest = frame + x;
            uint32_t v = 0;
            for (int y = 0; y < height; y++, v += STEP, dest += stride) *dest = shade[column[(v >> 16) & 127]];
        }
        return;
    }
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint8_t* c0 = texels + (x & 63) * 128;
        const uint8_t* c1 = texels + ((x + 1) & 63) * 128;
        const uint8_t* c2 = texels + ((x + 2) & 63) * 128;
        const uint8_t* c3 = texels + ((x + 3) & 63) * 128;
        uint8_t* dest = frame + x;
        uint32_t v = 0;
        for (int y = 0; y < height; y++, v += STEP, dest += stride) {
            const uint32_t t = (v >> 16) & 127;
            dest[0] = shade[c0[t]];
            dest[1] = shade[c1[t]];
            dest[2] = shade[c2[t]];
            dest[3] = shade[c3[t]];
        }
    }
    for (; x < width; x++) {
        const uint8_t* column = texels + (x & 63) * 128;
        uint8_t* dest = frame + x;
        uint32_t v = 0;
        for (int y = 0; y < height; y++, v += STEP, dest += stride) *dest = shade[column[(v >> 16) & 127]];
    }
}

namespace {
volatile uint8_t floor_sink;
}

double floor_ms(int width, int height, int passes, floor_order& order) {
    // Rows as far apart as the renderer's: a stride that maps a column's
    // rows onto a few cache sets would slow the floor as much.
    const int stride = frame_stride(width);
    std::vector<uint8_t> frame((size_t)stride * height), texels(64 * 128), shade(256);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = (uint8_t)(i * 13 | 1);
    for (int i = 0; i < 256; i++) shade[(size_t)i] = (uint8_t)(i * 7);
    double best = 0;
    for (floor_order o : {floor_order::columns, floor_order::four_columns}) {
        std::vector<double> times;
        for (int p = 0; p < passes; p++) {
            auto start = std::chrono::steady_clock::now();
            floor_pass(frame.data(), width, height, stride, texels.data(), shade.data(), o);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Reading the frame keeps the pass from being thrown away.
            floor_sink = frame[(size_t)p * 7919 % frame.size()];
        }
        std::nth_element(times.begin(), times.begin() + (long)times.size() / 2, times.end());
        const double median = times[times.size() / 2];
        if (best == 0 || median < best) {
            best = median;
            order = o;
        }
    }
    return best;
}
