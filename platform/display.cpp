// The parts of the platform that are the same on every machine.
#include "platform/display.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "base/keys.h"
#include "platform/platform.h"

namespace {
// Rows frame_stride apart, so the renderer draws in it without a copy;
// made for each new size (nothing is allocated per frame).
std::vector<uint8_t> display(frame_stride(DISPLAY_WIDTH) * DISPLAY_HEIGHT);
int display_w = DISPLAY_WIDTH, display_h = DISPLAY_HEIGHT;
uint8_t palette_rgb[768];
int mouse_dx, mouse_dy;

int clamped(int value, int high) { return value < 1 ? 1 : value > high ? high : value; }
}  // namespace

uint8_t* frame_memory() { return display.data(); }
int display_width() { return display_w; }
int display_stride() { return frame_stride(display_w); }
int display_height() { return display_h; }
const uint8_t* display_palette() { return palette_rgb; }

void keep_display_size(int width, int height) {
    display_w = clamped(width, MAX_DISPLAY_WIDTH);
    display_h = clamped(height, MAX_DISPLAY_HEIGHT);
    display.assign((size_t)frame_stride(display_w) * display_h, 0);
}

const uint8_t* keep_palette_entry(int index, int red, int green, int blue) {
    uint8_t* p = palette_rgb + 3 * (index & 255);
    p[0] = palette_8bit(red);
    p[1] = palette_8bit(green);
    p[2] = palette_8bit(blue);
    return p;
}

void add_mouse_motion(int dx, int dy) {
    // Motion piles up between frames; it saturates rather than wraps.
    auto add = [](int& sum, int d) { sum = (int)std::clamp<int64_t>((int64_t)sum + d, INT_MIN, INT_MAX); };
    add(mouse_dx, dx);
    add(mouse_dy, dy);
}

void forget_mouse_motion() { mouse_dx = mouse_dy = 0; }

void take_mouse_motion(int& dx, int& dy) {
    dx = mouse_dx;
    dy = mouse_dy;
    forget_mouse_motion();
}

bool wait_for_s_down_and_up(void (*sleep_ms)(uint32_t ms)) {
    while (!key_down[KEY_S] && !key_down[KEY_ESCAPE]) {
        sleep_ms(5);
        poll_keys();
    }
    while (key_down[KEY_S] && !key_down[KEY_ESCAPE]) {
        sleep_ms(5);
        poll_keys();
    }
    return !key_down[KEY_ESCAPE];
}

namespace {

// One row through the palette. On x86 four pixels at a time go to the
// display with stores that bypass the cache: the display is written once
// and read by the window system, and a 1920x1080 frame of 32-bit pixels
// (8 MB) would otherwise be read into the cache before being written.
void row_through_palette(const uint8_t* src, uint32_t* row, int w, const uint32_t palette[256]) {
    int x = 0;
#if defined(__SSE2__)
    for (; x < w && ((uintptr_t)(row + x) & 15) != 0; x++) row[x] = palette[src[x]];
    for (; x + 4 <= w; x += 4)
        _mm_stream_si128((__m128i*)(row + x), _mm_setr_epi32((int)palette[src[x]], (int)palette[src[x + 1]],
                                                             (int)palette[src[x + 2]], (int)palette[src[x + 3]]));
#elif defined(__wasm_simd128__)
    for (; x + 4 <= w; x += 4)
        wasm_v128_store(
            row + x, wasm_u32x4_make(palette[src[x]], palette[src[x + 1]], palette[src[x + 2]], palette[src[x + 3]]));
#endif
    for (; x < w; x++) row[x] = palette[src[x]];
}

}  // namespace

void frame_through_palette(const uint8_t* pixels, int width, int height, int pitch, const uint32_t palette[256],
                           uint32_t* out, int out_width, int out_height, size_t out_pitch) {
    const int w = width < out_width ? width : out_width, h = height < out_height ? height : out_height;
    for (int y = 0; y < out_height; y++) {
        uint32_t* row = (uint32_t*)((uint8_t*)out + (size_t)y * out_pitch);
        int x = 0;
        if (y < h) {
            row_through_palette(pixels + (size_t)y * pitch, row, w, palette);
            x = w;
        }
        for (; x < out_width; x++) row[x] = 0xFF000000u;
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores are seen before the display is handed on
#endif
}
