// The platform without a display: frame memory in an array, a clock the
// caller advances, keys the caller sets, and step-mode waits answered at once.
#include "shell/platform.h"

#include <cstdio>

#include "shell/platform_headless.h"
#include "shell/png_out.h"

// Stands in for a display by keeping everything in memory that the caller can set or read. The
// clock moves only when the caller changes headless_clock, and key_down is left as the caller set
// it. Step pictures are the one output: each partial frame is counted and, given a pattern,
// written as a PNG through the current headless_palette, so the palette must be set first.
uint32_t headless_clock;
uint8_t headless_palette[768];
std::string headless_steps_pattern;
uint32_t headless_steps_shown;
std::string headless_write_error;

namespace {
// Sized for the largest display, so a pointer from frame_memory stays valid when the size changes.
uint8_t display[MAX_DISPLAY_WIDTH * MAX_DISPLAY_HEIGHT];
int width = DISPLAY_WIDTH, height = DISPLAY_HEIGHT;
bool fullscreen;
}

bool set_graphics_mode() { return true; }
void set_text_mode() {}

void set_palette_entry(int index, int red, int green, int blue) {
    // 6-bit values back to 8 bits, the low bits copied from the high ones.
    uint8_t* p = headless_palette + 3 * index;
    p[0] = palette_8bit(red);
    p[1] = palette_8bit(green);
    p[2] = palette_8bit(blue);
}

uint8_t* frame_memory() { return display; }
void show_frame() {}

void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch) {
    // Counted before the pattern is checked, so steps are numbered from 1 and counted even when no
    // pictures are written.
    headless_steps_shown++;
    if (headless_steps_pattern.empty()) return;
    char name[4096];
    const int n = std::snprintf(name, sizeof name, headless_steps_pattern.c_str(), headless_steps_shown);
    std::string why;
    // snprintf returns the full length wanted, so a result of 4096 or more means the name was cut.
    if (n < 0 || (size_t)n >= sizeof name) {
        if (headless_write_error.empty()) headless_write_error = "the name of step picture " +
                                                                 std::to_string(headless_steps_shown) + " is too long";
        return;
    }
    // The write comes first in the condition, so later steps are still tried after a failure,
    // while only the first message is kept.
    if (!write_png(name, buffer, width, height, pitch, headless_palette, false, &why) && headless_write_error.empty())
        headless_write_error = why;
}

void wait_for_step_key() {}
void install_key_handler() {}
void restore_key_handler() {}
void poll_keys() {}
uint32_t clock_ms() { return headless_clock; }

void set_display_size(int w, int h) {
    width = w < 1 ? 1 : w > MAX_DISPLAY_WIDTH ? MAX_DISPLAY_WIDTH : w;
    height = h < 1 ? 1 : h > MAX_DISPLAY_HEIGHT ? MAX_DISPLAY_HEIGHT : h;
}
int display_width() { return width; }
int display_height() { return height; }
void set_fullscreen(bool on) { fullscreen = on; }
bool is_fullscreen() { return fullscreen; }
void set_window_title(const char*) {}
void take_mouse_motion(int& dx, int& dy) { dx = dy = 0; }
void release_mouse() {}
const uint8_t* display_palette() { return headless_palette; }
