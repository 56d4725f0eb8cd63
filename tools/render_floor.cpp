// The floor of a frame, timed in the process that compares against it.
#include "tools/render_floor.h"

#include "base/frame_limits.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Texel rows step by a little under one per row, as a wall at middle
// distance does.
constexpr uint32_t STEP = 0xE000;

// Columns [x0, x1) over rows [y0, y1), one column after the other.
inline void fill_columns(uint8_t* frame, int x0, int x1, int y0, int y1, int stride, const uint8_t* texels,
                         const uint8_t* shade) {
    for (int x = x0; x < x1; x++) {
        const uint8_t* column = texels + (x & 63) * 128;
        uint8_t* dest = frame + (size_t)y0 * stride + x;
        uint32_t v = (uint32_t)y0 * STEP;
        for (int y = y0; y < y1; y++, v += STEP, dest += stride) *dest = shade[column[(v >> 16) & 127]];
    }
}

// Columns [x0, x1) over rows [y0, y1), four neighbouring columns side by
// side (the rest one by one).
inline void fill_four_columns(uint8_t* frame, int x0, int x1, int y0, int y1, int stride, const uint8_t* texels,
                              const uint8_t* shade) {
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const uint8_t* c0 = texels + (x & 63) * 128;
        const uint8_t* c1 = texels + ((x + 1) & 63) * 128;
        const uint8_t* c2 = texels + ((x + 2) & 63) * 128;
        const uint8_t* c3 = texels + ((x + 3) & 63) * 128;
        uint8_t* dest = frame + (size_t)y0 * stride + x;
        uint32_t v = (uint32_t)y0 * STEP;
        for (int y = y0; y < y1; y++, v += STEP, dest += stride) {
            const uint32_t t = (v >> 16) & 127;
            dest[0] = shade[c0[t]];
            dest[1] = shade[c1[t]];
            dest[2] = shade[c2[t]];
            dest[3] = shade[c3[t]];
        }
    }
    fill_columns(frame, x, x1, y0, y1, stride, texels, shade);
}

}  // namespace

[[gnu::aligned(64)]] void floor_pass(uint8_t* frame, int width, int height, int stride, const uint8_t* texels,
                                     const uint8_t* shade, floor_order order) {
    switch (order) {
        case floor_order::columns: fill_columns(frame, 0, width, 0, height, stride, texels, shade); return;
        case floor_order::four_columns: fill_four_columns(frame, 0, width, 0, height, stride, texels, shade); return;
        case floor_order::row_bands:
            // A band's rows stay within what the TLB maps while every
            // column of the frame goes down them.
            for (int y = 0; y < height; y += FLOOR_BAND_ROWS)
                fill_four_columns(frame, 0, width, y, std::min(height, y + FLOOR_BAND_ROWS), stride, texels, shade);
            return;
    }
}

const char* floor_order_name(floor_order order) {
    switch (order) {
        case floor_order::columns: return "columns";
        case floor_order::four_columns: return "four columns";
        case floor_order::row_bands: return "bands of rows";
    }
    return "";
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
    // The orders take turns pass by pass, so that a moment of load on the
    // machine falls on all of them alike.
    const floor_order orders[] = {floor_order::columns, floor_order::four_columns, floor_order::row_bands};
    std::vector<double> times[3];
    for (int p = 0; p < passes; p++) {
        for (int k = 0; k < 3; k++) {
            auto start = std::chrono::steady_clock::now();
            floor_pass(frame.data(), width, height, stride, texels.data(), shade.data(), orders[k]);
            times[k].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Reading the frame keeps the pass from being thrown away.
            floor_sink = frame[(size_t)(p * 3 + k) * 7919 % frame.size()];
        }
    }
    double best = 0;
    for (int k = 0; k < 3; k++) {
        std::nth_element(times[k].begin(), times[k].begin() + (long)times[k].size() / 2, times[k].end());
        const double median = times[k][times[k].size() / 2];
        if (best == 0 || median < best) {
            best = median;
            order = orders[k];
        }
    }
    return best;
}
