// Values that must mean exactly one thing wherever they are written: on the
// command line, in walk files and in path files alike. Whole numbers, numbers
// with a fraction, frame sizes and places in the map each have one grammar,
// read here and nowhere else.
#pragma once
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/fixed.h"

// A whole number is decimal digits, led by '-' only where the value may be
// negative (low below 0); leading zeros are read as decimal ("010" is
// ten), so that a hand-written number means what it says. Nothing else: no
// '+', blank, base prefix, point or exponent ("4e1" and "40.0" are no
// whole numbers).
bool is_whole_number_text(std::string_view text, bool may_be_negative);

// text as such a number from low to high; false (value untouched) for any
// other text or a number outside the range.
template <class T>
bool parse_whole(std::string_view text, T low, T high, T& value) {
    static_assert(std::is_integral_v<T>);
    bool may_be_negative = false;
    if constexpr (std::is_signed_v<T>) may_be_negative = low < 0;
    if (!is_whole_number_text(text, may_be_negative)) return false;
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}
// Any whole number the type holds.
template <class T>
bool parse_whole(std::string_view text, T& value) {
    return parse_whole(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value);
}

// A number that may have a fraction (a place in the map, an angle):
// decimal digits with an optional point and decimal exponent, led by '-'
// when negative ("-1.5", ".5", "1e2"), and finite. No '+', blank,
// hexadecimal form, "inf" or "nan". false (value untouched) otherwise.
bool parse_decimal(std::string_view text, double& value);

// A map coordinate: such a number within the map's range, -32768 up to
// below 32768.
bool parse_map_coordinate(std::string_view text, double& value);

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

// A whole number that cannot be negative, as above: digits alone.
bool is_decimal_number(const std::string& text);
// Such a number without its leading zeros ("010" is ten, not eight), for
// converters that would read a leading zero as octal.
std::string decimal_digits(const std::string& text);

// "WxH", two whole numbers that cannot be negative joined by a small 'x',
// and nothing else. false with the reason in error for anything else, or a
// size outside min..max.
bool parse_size(const std::string& text, int min_w, int min_h, int max_w, int max_h, int& w, int& h,
                std::string& error);

// "X,Y", two whole numbers naming a pixel of a frame of width by height;
// false with the reason otherwise.
bool parse_frame_point(const std::string& text, int width, int height, int& x, int& y, std::string& error);

// A frame's size as parse_size reads it, within the frame's limits: the
// one reading of --size, of a walk's size line and size= event, and of a
// path's size line.
bool parse_frame_size(const std::string& text, int& w, int& h, std::string& error);
// The limits as the help says them: "16x8 up to 800x600".
std::string frame_size_range();

// The parts of a view, each as a path's key line also takes it: the eye's
// height above the floor in whole map units, the horizon as a row of the
// largest frame, a field of view in whole degrees from 1 to
// MAX_FIELD_OF_VIEW.
bool parse_eye_height(std::string_view text, int32_t& value);
bool parse_horizon_row(std::string_view text, int32_t& value);
bool parse_field_of_view(std::string_view text, int32_t& value);

// "X,Y,DEG[,EYE[,HORIZON[,FOVX,FOVY]]]": X and Y map coordinates, DEG any
// number of degrees (parse_decimal), taken modulo 360; EYE, HORIZON, FOVX
// and FOVY as above.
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
