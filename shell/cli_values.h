// Command-line values that must mean exactly one thing: a frame size and a
// place in the map.
#pragma once
#include <string>

#include "base/fixed.h"

struct view_place {
    fixed x, y;
    angle_t angle;
};

// Puts the viewer there (after loading, which starts it at the player start).
void place_view(const view_place& place);

// One to ten decimal digits and nothing else (no sign, no blank, no base
// prefix): how whole numbers are written on the command line.
bool is_decimal_number(const std::string& text);
// Such a number without its leading zeros ("010" is ten, not eight).
std::string decimal_digits(const std::string& text);

// "WxH", two decimal integers and nothing else. false with the reason in
// error for anything else, or a size outside min..max.
bool parse_size(const std::string& text, int min_w, int min_h, int max_w, int max_h, int& w, int& h,
                std::string& error);

// A frame's size as parse_size reads it, within the frame's limits.
bool parse_frame_size(const std::string& text, int& w, int& h, std::string& error);
// The limits as the help says them: "16x8 up to 800x600".
std::string frame_size_range();

// "X,Y,DEG": X and Y finite map units that fit the map's range (-32768 up to
// below 32768), DEG any finite number of degrees, taken modulo 360.
bool parse_view(const std::string& text, view_place& out, std::string& error);
