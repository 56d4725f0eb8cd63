// The platform without a display: frame memory in an array, a clock the
// caller advances, keys the caller sets, and step-mode waits answered at once.
#include "platform/platform.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/platform_headless.h"
#include "platform/png_out.h"

// Answers the platform's calls without a window: the frame size and palette go to the shared
// display code, the clock returns whatever the caller last set, and the key and wait calls return
// at once. Partial frames are counted and, when a pattern is set, written as PNG pictures.
uint32_t headless_clock;
std::string headless_steps_pattern;
uint32_t headless_steps_shown;
std::string headless_write_error;

namespace {
bool fullscreen;
}

bool set_graphics_mode() { return true; }
void set_text_mode() {}

void set_palette_entry(int index, int red, int green, int blue) { keep_palette_entry(index, red, green, blue); }

void show_frame() {}

void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch) {
    // Counted even when no picture is written; from a zero counter the first picture is number 1.
    headless_steps_shown++;
    if (headless_steps_pattern.empty()) return;
    char name[4096];
    const int n = std::snprintf(name, sizeof name, headless_steps_pattern.c_str(), headless_steps_shown);
    std::string why;
    // snprintf returns the full length it needed, so 4096 or more means the name was cut off.
    if (n < 0 || (size_t)n >= sizeof name) {
        if (headless_write_error.empty())
            headless_write_error = "the name of step picture " + std::to_string(headless_steps_shown) + " is too long";
        return;
    }
    // The write stands first in the condition, so later pictures are still tried after a failure.
    if (!write_png(name, buffer, width, height, pitch, display_palette(), false, &why) && headless_write_error.empty())
        headless_write_error = why;
}

void wait_for_step_key() {}
void install_key_handler() {}
void restore_key_handler() {}
void poll_keys() {}
uint32_t clock_ms() { return headless_clock; }

void set_display_size(int width, int height) { keep_display_size(width, height); }
void set_fullscreen(bool on) { fullscreen = on; }
bool is_fullscreen() { return fullscreen; }
void set_window_title(const char*) {}
void release_mouse() {}
bool pointer_position(int&, int&) { return false; }
bool window_pixel_size(int&, int&) { return false; }
void follow_window(bool) {}
void file_written(const char*) {}
void wait_a_moment() {}
