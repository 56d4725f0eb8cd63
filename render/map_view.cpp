// Drawing the level from above.
#include "render/map_view.h"

#include <algorithm>
#include <cmath>

#include "base/clip_segment.h"
#include "level/records.h"
#include "level/thing_filter.h"
#include "render/view.h"
#include "surfaces/name_cache.h"

namespace {

struct frame_target {
    uint8_t* frame;
    int width, height, stride;
};

void plot(const frame_target& f, int x, int y, uint8_t colour) {
    if (x >= 0 && x < f.width && y >= 0 && y < f.height) f.frame[(long)y * f.stride + x] = colour;
}

// A line between two frame points, cut to the frame first (so that a line
// far outside at a close zoom costs nothing).
void draw_line(const frame_target& f, double x0, double y0, double x1, double y1, uint8_t colour) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0, t1;
    if (!clip_segment(x0, y0, dx, dy, -0.5, -0.5, f.width - 0.5, f.height - 0.5, t0, t1)) return;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
    const int steps = (int)std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)));
    for (int i = 0; i <= steps; i++) {
        const double t = steps ? (double)i / steps : 0;
        plot(f, (int)std::lround(ax + t * (bx - ax)), (int)std::lround(ay + t * (by - ay)), colour);
    }
}

bool is_sky(const sector& s) { return get_handle(s.ceiling_flat) == 0; }

uint8_t line_colour(const linedef& l, const map_colours& c) {
    if (!(l.flags & LINE_TWO_SIDED) || l.left_side == NO_SIDE) return c.one_sided;
    const sector& a = sectors[sidedefs[l.right_side].sector];
    const sector& b = sectors[sidedefs[l.left_side].sector];
    if (a.floor_height != b.floor_height) return c.floor_step;
    if (a.ceiling_height != b.ceiling_height) return c.ceiling_step;
    return c.plain;
}

// No texture, or one that no file can make.
bool no_picture(const char* field) { return texture_of(get_handle(field)) == nullptr; }

}  // namespace

bool line_misses_texture(uint32_t linedef_index) {
    const linedef& l = linedefs[linedef_index];
    const sidedef& right = sidedefs[l.right_side];
    if (!(l.flags & LINE_TWO_SIDED) || l.left_side == NO_SIDE) return no_picture(right.middle_texture);
    const sidedef& left = sidedefs[l.left_side];
    const sector& a = sectors[right.sector];
    const sector& b = sectors[left.sector];
    // The side of the lower floor shows the lower part; the side of the
    // higher ceiling the upper one, unless both ceilings are sky.
    if (a.floor_height != b.floor_height && no_picture((a.floor_height < b.floor_height ? right : left).lower_texture))
        return true;
    return a.ceiling_height != b.ceiling_height && !(is_sky(a) && is_sky(b)) &&
           no_picture((a.ceiling_height > b.ceiling_height ? right : left).upper_texture);
}

map_window whole_level_window(int width, int height) {
    if (num_vertexes == 0) return {0, 0, 1};
    double low_x = 1e18, low_y = 1e18, high_x = -1e18, high_y = -1e18;
    for (uint32_t v = 0; v < num_vertexes; v++) {
        const double x = vertexes[v].x / 65536.0, y = vertexes[v].y / 65536.0;
        low_x = std::min(low_x, x);
        high_x = std::max(high_x, x);
        low_y = std::min(low_y, y);
        high_y = std::max(high_y, y);
    }
    const double margin = 0.95;
    const double span_x = std::max(high_x - low_x, 1.0), span_y = std::max(high_y - low_y, 1.0);
    return {(low_x + high_x) / 2, (low_y + high_y) / 2, margin * std::min(width / span_x, height / span_y)};
}

void draw_map(uint8_t* frame, int width, int height, int stride, const map_window& w, const map_colours& c,
              bool show_eye) {
    const frame_target f{frame, width, height, stride};
    for (int y = 0; y < height; y++)
        std::fill(frame + (long)y * stride, frame + (long)y * stride + width, c.background);
    // Map y grows north, frame rows grow down.
    auto sx = [&](double x) { return width / 2.0 + (x - w.centre_x) * w.scale; };
    auto sy = [&](double y) { return height / 2.0 - (y - w.centre_y) * w.scale; };
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        const vertex& a = vertexes[l.start_vertex];
        const vertex& b = vertexes[l.end_vertex];
        const uint8_t colour = line_misses_texture(i) ? c.missing : line_colour(l, c);
        draw_line(f, sx(a.x / 65536.0), sy(a.y / 65536.0), sx(b.x / 65536.0), sy(b.y / 65536.0), colour);
    }
    for (uint32_t i = 0; i < num_things; i++) {
        // The things the 3D view shows, by the same skill and play.
        if (!thing_is_shown(things[i].flags)) continue;
        const int x = (int)std::lround(sx(things[i].x)), y = (int)std::lround(sy(things[i].y));
        for (int d = -1; d <= 1; d++) {
            plot(f, x + d, y, c.thing);
            plot(f, x, y + d, c.thing);
        }
    }
    if (!show_eye) return;
    // The eye, and the edges of its field of view, 64 map units long.
    const double ex = sx(view_x / 65536.0), ey = sy(view_y / 65536.0);
    const double facing = view_angle * 2 * M_PI / 65536.0, half = fov_x * M_PI / 360.0;
    const double reach = std::max(64 * w.scale, 12.0);
    for (double side : {-half, half})
        draw_line(f, ex, ey, ex + reach * std::cos(facing + side), ey - reach * std::sin(facing + side), c.eye);
    for (int d = -2; d <= 2; d++) {
        plot(f, (int)ex + d, (int)ey, c.eye);
        plot(f, (int)ex, (int)ey + d, c.eye);
    }
}
