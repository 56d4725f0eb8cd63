// The platform without a display: frame memory in an array, a clock the
// caller advances, keys the caller sets, and step-mode waits answered at once.
#include "shell/platform.h"

#include <cstdio>

#include "shell/platform_headless.h"
#include "shell/png_out.h"

uint32_t headless_clock;
uint8_t headless_palette[768];
std::string headless_steps_pattern;
uint32_t headless_steps_shown;
std::string headless_write_error;

namespace {
uint8_t display[DISPLAY_WIDTH * DISPLAY_HEIGHT];
}

bool set_graphics_mode() { return true; }
void set_text_mode() {}

void set_palette_entry(int index, int red, int green, int blue) {
    // 6-bit values back to 8 bits, the low bits copied from the high ones.
    uint8_t* p = headless_palette + 3 * index;
    p[0] = (uint8_t)(red << 2 | red >> 4);
    p[1] = (uint8_t)(green << 2 | green >> 4);
    p[2] = (uint8_t)(blue << 2 | blue >> 4);
}

uint8_t* frame_memory() { return display; }
void show_frame() {}

void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch) {
    headless_steps_shown++;
    if (headless_steps_pattern.empty()) return;
    char name[4096];
    std::snprintf(name, sizeof name, headless_steps_pattern.c_str(), headless_steps_shown);
    std::string why;
    if (!write_png(name, buffer, width, height, pitch, headless_palette, false, &why) && headless_write_error.empty())
        headless_write_error = why;
}

void wait_for_step_key() {}
void install_key_handler() {}
void restore_key_handler() {}
void poll_keys() {}
uint32_t clock_ms() { return headless_clock; }
