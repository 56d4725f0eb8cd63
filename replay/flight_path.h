// Flight paths: keyframes of a view in time, flown smoothly through.
//
//   qax path 1
//   level NAME
//   size WxH                          the frame the horizons are rows of
//   key MS X Y EYE DEG HORIZON        one line a keyframe, MS rising
//
// The numbers are written as on the command line (shell/cli_values): MS,
// EYE and HORIZON whole, X and Y map coordinates, DEG any number of
// degrees; a '#' line is a comment.
//
// Positions lie on a centripetal Catmull-Rom curve through the keys, each
// key reached at its time; the angle turns along the shorter arc, and it,
// the eye and the horizon move smoothly without passing their keys; the
// flight starts and ends at rest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/fixed.h"

struct path_key {
    uint32_t ms = 0;
    double x = 0, y = 0;
    int32_t eye_height = 40;
    double degrees = 0;
    int32_t horizon_row = 100;
};

struct flight_path {
    std::string level;
    int width = 320, height = 200;
    std::vector<path_key> keys;
};

// The longest flight: a day from its first key to its last.
constexpr uint32_t MAX_FLIGHT_MS = 24u * 60 * 60 * 1000;

// Strict, as walks are read: "NAME line N: expected ..." on a fault, or a
// key more than MAX_FLIGHT_MS after the first.
bool parse_flight_path(const std::string& text, const std::string& name, flight_path& out, std::string& error);
bool read_flight_path(const std::string& path, flight_path& out, std::string& error);

// The path's header and one key, as lines of its file.
std::string flight_path_header(const std::string& level, int width, int height);
std::string flight_path_key_line(const path_key& k);

// The milliseconds from the first key to the last.
uint32_t flight_length_ms(const flight_path& p);

struct flight_view {
    fixed x, y;
    angle_t angle;
    int32_t eye_height, horizon_row;
};
// The view ms after the first key (held at the ends), with the horizon as
// a row of a frame height rows tall.
flight_view flight_view_at(const flight_path& p, double ms, int height);
// Puts the viewer there.
void place_flight_view(const flight_view& v);

// The time a new key gets after the last: the distance at FLIGHT_SPEED
// map units a second, or the turn at FLIGHT_TURN degrees a second, if
// longer, and never under FLIGHT_MIN_MS.
constexpr double FLIGHT_SPEED = 400;
constexpr double FLIGHT_TURN = 90;
constexpr uint32_t FLIGHT_MIN_MS = 500;
uint32_t next_key_time(const path_key& last, const path_key& next);
