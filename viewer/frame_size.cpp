// The frame's size in the viewer, and the threads that follow it.
#include "viewer/frame_size.h"

#include <algorithm>
#include <cstdio>

#include "base/frame_limits.h"
#include "base/keys.h"
#include "platform/platform.h"
#include "render/compositor.h"
#include "render/workers.h"
#include "viewer/walks.h"

int viewer_threads;

namespace {

constexpr uint32_t FOLLOW_EVERY_MS = 100;  // a window being resized gives the frame a new size at most this often

struct frame_size {
    int width, height;
};
constexpr frame_size SIZES[] = {{320, 200}, {640, 400}, {800, 600}};

bool native_size;  // the frame follows the window's pixels
uint32_t last_follow;

// The window's pixels as a frame size: within the limits, keeping the
// window's shape.
void native_frame_size(int& width, int& height) {
    if (width > MAX_FRAME_WIDTH || height > MAX_FRAME_HEIGHT) {
        const double f = std::min((double)MAX_FRAME_WIDTH / width, (double)MAX_FRAME_HEIGHT / height);
        width = (int)(width * f);
        height = (int)(height * f);
    }
    width = std::max(width, MIN_FRAME_WIDTH);
    height = std::max(height, MIN_FRAME_HEIGHT);
}

}  // namespace

void choose_threads() { compose_threads = compose_threads_for(viewer_threads, display_width(), display_height()); }

void resize_frame(int width, int height) {
    set_display_size(width, height);
    record_size(display_width(), display_height());
    choose_threads();
    std::printf("qax: frame %dx%d%s\n", display_width(), display_height(), native_size ? " (native)" : "");
    std::fflush(stdout);
}

void viewer_set_native(bool on) {
    native_size = on;
    follow_window(on);
    follow_window_size(true);
}

bool native_frame_size_on() { return native_size; }

void follow_window_size(bool now) {
    if (!native_size) return;
    const uint32_t t = clock_ms();
    if (!now && (uint32_t)(t - last_follow) < FOLLOW_EVERY_MS) return;
    int w, h;
    if (!window_pixel_size(w, h)) return;
    native_frame_size(w, h);
    if (w == display_width() && h == display_height()) return;
    last_follow = t;
    resize_frame(w, h);
}

void cycle_frame_size() {
    const int w = display_width(), h = display_height();
    size_t next = 0;
    const size_t n = sizeof SIZES / sizeof SIZES[0];
    for (size_t i = 0; i < n; i++)
        if (SIZES[i].width == w && SIZES[i].height == h) next = i + 1;
    if (native_size || next < n) {
        viewer_set_native(false);
        next %= n;
        resize_frame(SIZES[next].width, SIZES[next].height);
        return;
    }
    viewer_set_native(true);
}
