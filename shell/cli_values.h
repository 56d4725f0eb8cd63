// Command-line values that must mean exactly one thing: a frame size and a
// place in the map.
#pragma once
#include <string>

#include "base/fixed.h"

// Where the viewer stands and how it looks; the eye height, the horizon and
// the fields of view only when given.
struct view_place {
    fixed x, y;
    angle_t angle;
    bool has_eye, has_horizon, has_fields;
    int32_t eye_height, horizon_row, fov_x, fov_y;
};

// Puts the viewer there (after loading, which starts it at the player
// start). A horizon is kept only once the frame has its size (size_frame):
// the first frame of a size puts the horizon in the middle.
void place_view(const view_place& place);
// Places the view for frames of width by height, sizing the frame first
// when the view has a horizon. 1, or 0 after a failure reported in
// error.log.
int place_view_in_frame(const view_place& place, int width, int height);

// One to ten decimal digits and nothing else (no sign, no blank, no base
// prefix): how whole numbers are written on the command line.
bool is_decimal_number(const std::string& text);
// Such a number without its leading zeros ("010" is ten, not eight).
std::string decimal_digits(const std::string& text);

// "WxH", two decimal integers and nothing else. false with the reason in
// error for anything else, or a size outside min..max.
bool parse_size(const std::string& text, int min_w, int min_h, int max_w, int max_h, int& w, int& h,
                std::string& error);

// "X,Y", two decimal integers naming a pixel of a frame of width by
// height; false with the reason otherwise.
bool parse_frame_point(const std::string& text, int width, int height, int& x, int& y, std::string& error);

// A frame's size as parse_size reads it, within the frame's limits.
bool parse_frame_size(const std::string& text, int& w, int& h, std::string& error);
// The limits as the help says them: "16x8 up to 800x600".
std::string frame_size_range();

// "X,Y,DEG[,EYE[,HORIZON[,FOVX,FOVY]]]": X and Y finite map units that fit
// the map's range (-32768 up to below 32768), DEG any finite number of
// degrees, taken modulo 360; EYE the eye's height above the floor in whole
// map units, HORIZON the frame row of the horizon, FOVX and FOVY whole
// degrees from 1 to MAX_FIELD_OF_VIEW.
bool parse_view(const std::string& text, view_place& out, std::string& error);
// What --view says in both programs' help.
inline constexpr const char* VIEW_HELP =
    "after loading, place the viewer at map X,Y (each from -32768 to below 32768) facing DEG degrees (taken modulo "
    "360), optionally with the eye EYE map units above the floor, the horizon at frame row HORIZON and the fields "
    "of view FOVX and FOVY in whole degrees: X,Y,DEG[,EYE[,HORIZON[,FOVX,FOVY]]], as P prints it";
// Where the viewer stands and how it looks now, for frames of width by
// height, as the arguments that give the same frame: "--view X,Y,DEG,EYE,
// HORIZON,FOVX,FOVY --size WxH".
std::string view_arguments(int width, int height);
// The view alone, in full: "X,Y,DEG,EYE,HORIZON,FOVX,FOVY".
std::string view_now();
// false, with the reason, when the view's horizon is no row of a frame of
// that height.
bool view_fits_frame(const view_place& place, int height, std::string& error);
