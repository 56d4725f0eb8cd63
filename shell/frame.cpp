// The frame driver: movers, projection, walk, composition, controls and the frame-rate counter.
#include "shell/frame.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "anim/level_clock.h"
#include "anim/movers.h"
#include "anim/scrollers.h"
#include "anim/surface_cycles.h"
#include "base/error.h"
#include "base/frame_limits.h"
#include "base/keys.h"
#include "platform/platform.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/frame_target.h"
#include "render/projection.h"
#include "render/render_imports.h"
#include "render/view.h"
#include "shell/controls.h"

uint32_t tick_clock;
uint32_t frame_count;
uint32_t fps_tenths;
uint32_t fps_clock, fps_frames;
bool show_fps = true;

namespace {

// Rows 0..5 of each glyph, four pixels each: '#' 255, '.' 0.
const char* const digit_rows[10][6] = {
    {".##.", "#..#", "#..#", "#..#", "#..#", ".##."}, {"..#.", ".##.", "..#.", "..#.", "..#.", ".###"},
    {".##.", "#..#", "..#.", ".#..", "#...", "####"}, {".##.", "#..#", "..#.", "..#.", "#..#", ".##."},
    {"..#.", ".#..", "#...", "####", "..#.", "..#."}, {"####", "#...", "###.", "...#", "...#", "###."},
    {".###", "#...", "###.", "#..#", "#..#", ".##."}, {"####", "...#", "..#.", ".#..", ".#..", ".#.."},
    {".##.", "#..#", ".##.", "#..#", "#..#", ".##."}, {".##.", "#..#", "#..#", ".###", "...#", "###."},
};

struct glyph {
    uint8_t rows[6][4];
};

struct glyph_set {
    glyph digits[10];
    glyph point;
    glyph_set() {
        for (int d = 0; d < 10; d++)
            for (int r = 0; r < 6; r++)
                for (int i = 0; i < 4; i++) digits[d].rows[r][i] = digit_rows[d][r][i] == '#' ? 255 : 0;
        std::memset(&point, 0, sizeof point);
        const uint8_t dot[4] = {0, 15, 240, 0};
        std::memcpy(point.rows[4], dot, 4);
        std::memcpy(point.rows[5], dot, 4);
    }
};
const glyph_set digit_glyphs;

// Each glyph row goes one buffer row further down. The 320-byte rows of the
// display are a multiple of 4; rounding any other width down to one would
// shear the glyphs, so the step is the row's own length.
void draw_glyph(uint8_t* dest, const glyph& g) {
    const int32_t step = row_stride;
    for (int r = 0; r < 6; r++) std::memcpy(dest + r * step, g.rows[r], 4);
}

// The counter is drawn whole or not at all: a frame too narrow for every
// digit would otherwise show a smaller, wrong rate.
void draw_overlay() {
    const int32_t step = row_stride;
    if (render_target.height < 6 || 5 * step + render_target.width > render_target.pitch * render_target.height) return;
    int32_t glyphs = 2;  // the tenths digit and the point
    for (uint32_t q = fps_tenths / 10; q != 0; q /= 10) glyphs++;
    if (4 * glyphs > render_target.width) return;
    draw_digit(render_target.buffer + render_target.width - 4, (int)(fps_tenths % 10));
    draw_decimal_point(render_target.buffer + render_target.width - 8);
    uint32_t q = fps_tenths / 10;
    for (int32_t c = render_target.width - 12; q != 0; c -= 4, q /= 10)
        draw_digit(render_target.buffer + c, (int)(q % 10));
}

// Step mode's wait, which the renderer imports: the partial frame shown,
// then one press and release of S.
void step_pause() {
    show_partial_frame(render_target.buffer, render_target.width, render_target.height, render_target.pitch);
    wait_for_step_key();
}

}  // namespace

void draw_digit(uint8_t* dest, int digit) { draw_glyph(dest, digit_glyphs.digits[digit]); }

void draw_decimal_point(uint8_t* dest) { draw_glyph(dest, digit_glyphs.point); }

namespace {

// The renderer's own frame buffer, for targets whose rows are not its
// stride apart (frame_stride): the frame is copied out of it.
uint8_t* own_buffer;

// The projection for frames of width by height when the last frame had
// another size, and the buffer the frame is drawn in: the target itself
// when its rows are the renderer's stride apart (no copy follows), else
// the renderer's own, made afresh for a new size.
void fit_frame(uint8_t* target, int32_t width, int32_t height, int32_t stride) {
    const bool resized = width != render_target.width || height != render_target.height;
    if (resized) {
        render_target.width = width;
        render_target.pitch = frame_stride(width);
        render_target.height = height;
        setup_projection();
    }
    if (target && stride == render_target.pitch) {
        render_target.buffer = target;
        return;
    }
    if (resized || !own_buffer) {
        std::free(own_buffer);
        own_buffer = (uint8_t*)std::malloc((size_t)render_target.pitch * render_target.height);
        if (!own_buffer) fatal_error("cannot alloc scr");
    }
    render_target.buffer = own_buffer;
}

// The walk and the composition, each timed (qax-render --bench).
void timed_frame() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    setup_frame();
    const auto walked = clock::now();
    compose_frame();
    frame_shares.walk_ms += std::chrono::duration<double, std::milli>(walked - start).count();
    frame_shares.compose_ms += std::chrono::duration<double, std::milli>(clock::now() - walked).count();
    frame_shares.frames++;
}

}  // namespace

int size_frame(int32_t width, int32_t height) {
    return run_protected([&] { fit_frame(nullptr, width, height, width); });
}

bool drive_frame(uint8_t* target, int32_t width, int32_t height, int32_t stride) {
    return run_protected([&] {
        render_imports.step_pause = step_pause;
        follow_frame_clock();
        if (!level_frozen) step_movers();
        step_scrollers();
        step_surface_cycles();
        fit_frame(target, width, height, stride);
        render_target.step_mode = false;
        if (key_down[KEY_TAB]) {
            std::memset(render_target.buffer, 255, (size_t)render_target.pitch * render_target.height);
            render_target.step_mode = true;
        }
        view_sin = sin_table[view_angle / 64];
        view_cos = cos_table[view_angle / 64];
        if (frame_shares.on) {
            timed_frame();
        } else {
            setup_frame();
            compose_frame();
        }
        // The clock wraps after 49.7 days: compare by the signed distance
        // between the two readings, so the ticks keep their rate across the
        // wrap. A frame catches up at most a minute; movement held over a
        // longer gap (a machine that slept) is dropped.
        if ((int32_t)(frame_clock - tick_clock) > MAX_CATCH_UP_MS) tick_clock = frame_clock - MAX_CATCH_UP_MS;
        while ((int32_t)(frame_clock - tick_clock) > 0) {
            move_viewer();
            tick_clock += 14;
        }
        frame_count++;
        if ((int32_t)(frame_clock - fps_clock) > 1000) {
            fps_tenths = (uint32_t)((uint64_t)(frame_count - fps_frames) * 10000 / (frame_clock - fps_clock));
            fps_frames = frame_count;
            fps_clock = frame_clock;
        }
        if (show_fps) draw_overlay();
        if (render_target.buffer != target)
            for (int32_t i = 0; i < render_target.height; i++)
                std::memcpy(target + (size_t)i * stride, render_target.buffer + (size_t)i * render_target.pitch,
                            render_target.width);
        // X and Y narrow their field of view, widen it with Left Shift.
        bool fov_key = false;
        auto adjust = [&](uint8_t key, int32_t& fov) {
            if (!key_down[key]) return;
            fov_key = true;
            if (key_down[KEY_LEFT_SHIFT]) {
                if (fov < MAX_FIELD_OF_VIEW) fov++;
            } else if (fov > 1) {
                fov--;
            }
        };
        adjust(KEY_X, fov_x);
        adjust(KEY_Y, fov_y);
        if (key_down[KEY_R]) {
            fov_key = true;
            fov_x = 60;
            fov_y = 45;
        }
        if (fov_key) setup_projection();
    });
}

void frame_reset() {
    std::free(own_buffer);
    own_buffer = nullptr;
    render_target.buffer = nullptr;
    render_target.width = render_target.height = render_target.pitch = 0;
    render_target.step_mode = false;
    tick_clock = frame_count = fps_tenths = fps_clock = fps_frames = 0;
    fov_x = 60;
    fov_y = 45;
    show_fps = true;
}
