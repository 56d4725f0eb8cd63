// Short lines of text drawn into a frame, in a small font of the system's
// own: 3 by 5 pixel glyphs, one pixel apart, for the printable ASCII
// characters (small letters drawn as capitals), each pixel scale times
// as large.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int GLYPH_WIDTH = 3, GLYPH_HEIGHT = 5, GLYPH_ADVANCE = 4;

// The width in pixels of text drawn at scale (no trailing gap).
int text_width(const char* text, int scale);
// Draws text with its top left corner at x, y in colour; what falls outside
// the frame (width by height, stride bytes a row) is left out. Only the
// glyphs' own pixels are written.
void draw_text(uint8_t* frame, int width, int height, int stride, int x, int y, const char* text, uint8_t colour,
               int scale);

// Text broken into lines of at most columns characters: at blanks where it
// can be, a word longer than a line across lines, each newline kept; no
// character is left out but the blanks where a line breaks.
std::vector<std::string> wrap_text(const std::string& text, int columns);
