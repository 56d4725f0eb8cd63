// What the viewer needs of the machine: a 320x200 palette display, key
// make and break codes kept in key_down, and a millisecond clock. One
// implementation is linked in: the SDL2 window, or the headless layer of
// the tools and tests.
#pragma once
#include <cstdint>

constexpr int DISPLAY_WIDTH = 320;
constexpr int DISPLAY_HEIGHT = 200;

// Shows the display; false (with a message on standard error) when there is
// none to open.
bool set_graphics_mode();
// Gives the display back.
void set_text_mode();
// Colour index i from 6-bit red, green and blue values.
void set_palette_entry(int index, int red, int green, int blue);
// The 320x200 frame memory, stride 320.
uint8_t* frame_memory();
// Shows what the frame memory holds now; keys are read afterwards.
void show_frame();
// Step mode: shows a partial frame of the given size (what fits of it).
void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch);
// Step mode: waits for one press and release of S; returns early when the
// viewer is being closed.
void wait_for_step_key();

void install_key_handler();
void restore_key_handler();
// Brings key_down up to date.
void poll_keys();

// Milliseconds since start.
uint32_t clock_ms();
