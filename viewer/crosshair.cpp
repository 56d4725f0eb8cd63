// The crosshair at the frame's middle.
#include "viewer/crosshair.h"

#include <cstddef>
#include <vector>

bool crosshair_on;

namespace {

struct covered {
    int x, y;
    uint8_t was;
};
std::vector<covered> under;  // grows with the frame's size once; no allocation per frame after

}  // namespace

void crosshair_point(int width, int height, int& x, int& y) {
    x = width / 2;
    y = height / 2;
}

void draw_crosshair(uint8_t* frame, int width, int height, int stride, uint8_t colour) {
    under.clear();
    if (!crosshair_on) return;
    int cx, cy;
    crosshair_point(width, height, cx, cy);
    // The same size on the screen at any frame size: arms from 2 to 5
    // pixels out per 200 rows.
    const int scale = height >= 400 ? height / 200 : 1;
    for (int d = 2 * scale; d <= 5 * scale; d++) {
        const int points[4][2] = {{cx - d, cy}, {cx + d, cy}, {cx, cy - d}, {cx, cy + d}};
        for (const auto& p : points) {
            if (p[0] < 0 || p[1] < 0 || p[0] >= width || p[1] >= height) continue;
            uint8_t& pixel = frame[(size_t)p[1] * stride + p[0]];
            under.push_back({p[0], p[1], pixel});
            pixel = colour;
        }
    }
}

void erase_crosshair(uint8_t* frame, int stride) {
    // Backwards, so that a pixel covered twice gets its first value.
    for (size_t i = under.size(); i-- > 0;) frame[(size_t)under[i].y * stride + under[i].x] = under[i].was;
    under.clear();
}
