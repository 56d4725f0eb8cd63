// What the viewer needs of the machine: a palette display (320x200 unless
// set_display_size chooses another size), key make and break codes kept
// in key_down, and a millisecond clock. One implementation is linked into
// each program: the SDL2 window, the browser's canvas, or the headless
// layer of the tools and tests; display.cpp holds what they share.
#pragma once
#include <cstdint>

#include "base/frame_limits.h"

constexpr int DISPLAY_WIDTH = 320;
constexpr int DISPLAY_HEIGHT = 200;
// The largest frame memory a display may be given (the renderer's limit).
constexpr int MAX_DISPLAY_WIDTH = MAX_FRAME_WIDTH;
constexpr int MAX_DISPLAY_HEIGHT = MAX_FRAME_HEIGHT;

// Shows the display; false (with a message on standard error) when there is
// none to open.
bool set_graphics_mode();
// Gives the display back.
void set_text_mode();
// Colour index i from 6-bit red, green and blue values.
void set_palette_entry(int index, int red, int green, int blue);
// The frame memory: display_width by display_height, rows display_stride
// bytes apart (320x200 unless set_display_size chose another).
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

// The viewer's additions; the plain frame loop uses none of them.

// Sets the frame memory's size (at most MAX_DISPLAY_WIDTH by
// MAX_DISPLAY_HEIGHT), before or after set_graphics_mode. The picture keeps
// a 4:3 shape on any window.
void set_display_size(int width, int height);
int display_width();
int display_height();
// frame_stride(display_width()): the renderer draws in the frame memory
// itself.
int display_stride();
void set_fullscreen(bool on);
bool is_fullscreen();
void set_window_title(const char* title);
// Mouse motion, in pixels, since the last call while the mouse is captured
// (a click captures it; losing the focus or release_mouse lets it go).
void take_mouse_motion(int& dx, int& dy);
void release_mouse();
// The window's (the canvas's) size in the screen's own pixels, for frames
// of the screen's resolution; false when there is no window.
bool window_pixel_size(int& width, int& height);
// While on, the frame follows the window's pixels: a page lets the canvas
// fill its stage instead of keeping the frame's shape.
void follow_window(bool on);
// Where the mouse pointer is over the picture, in frame pixels, while the
// mouse is not captured; false when it is captured or off the picture.
bool pointer_position(int& x, int& y);
// Gives the machine back for about a millisecond, while a walk waits for
// its next frame's time; a browser paces its frames itself and a headless
// run waits for nothing, so they return at once.
void wait_a_moment();
// A file the viewer has finished writing (a walk): a browser offers it as
// a download and forgets its own copy; elsewhere it stays where it is.
void file_written(const char* path);
// The palette as 8-bit RGB triples, as set_palette_entry left it.
const uint8_t* display_palette();
// 8 bits from a 6-bit palette value, the low bits copied from the high ones.
inline uint8_t palette_8bit(int value6) { return (uint8_t)(value6 << 2 | value6 >> 4); }
