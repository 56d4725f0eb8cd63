// Keyframes written by the viewer, and flights through them.
#include "viewer/flights.h"

#include <unistd.h>

#include <cstdio>

#include "base/new_file.h"
#include "base/text_file.h"
#include "platform/screenshot.h"
#include "render/view.h"
#include "replay/flight_path.h"
#include "viewer/messages.h"

namespace {

// The path being flown, read by start_flight and followed by fly_to_now while is_flying is set.
flight_path flown;
bool is_flying;
// The frame clock at the flight's first frame; 0 means that frame has not come yet.
uint32_t flight_start;

void say(const std::string& text, bool failure) {
    std::fprintf(failure ? stderr : stdout, "qax: %s\n", text.c_str());
    std::fflush(failure ? stderr : stdout);
    show_message(text);
}

}  // namespace

std::string path_file_name(const std::string& level) {
    std::string stem = screenshot_stem(level);
    // The stem must end in that one character: qax-E1M1- becomes qax-E1M1.path.
    stem.pop_back();  // its '-'
    return stem + ".path";
}

void add_path_key(const std::string& level, int width, int height) {
    const std::string name = path_file_name(level);
    path_key k;
    // The view's position is 16.16 fixed point: 98304 is written as 1.5.
    k.x = view_x / 65536.0;
    k.y = view_y / 65536.0;
    k.eye_height = eye_height;
    // A full turn is 65536, so 16384 is written as 90 degrees.
    k.degrees = (double)view_angle * 360.0 / 65536.0;
    k.horizon_row = horizon_row;
    flight_path p;
    std::string error, text;
    const bool exists = access(name.c_str(), F_OK) == 0;
    if (exists) {
        if (!read_text_file(name, text, error) || !parse_flight_path(text, name, p, error))
            return say("not added to " + name + ": " + error, true);
        // A path has one level and one frame size for all its keys, so a view of another level or
        // size is refused and the file left alone.
        if (p.level != level || p.width != width || p.height != height)
            return say("not added to " + name + ": it is a path of " + p.level + " at " + std::to_string(p.width) +
                           "x" + std::to_string(p.height),
                       true);
        k.ms = next_key_time(p.keys.back(), k);
        // Without this, a last line with no newline would run into the new key's line.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += flight_path_key_line(k);
    } else {
        text = flight_path_header(level, width, height) + flight_path_key_line(k);
    }
    // What is written must fly: a key past the path's longest is not added.
    if (!parse_flight_path(text, name, p, error)) return say("not added to " + name + ": " + error, true);
    // Whole or not at all; made anew, never over a file made meanwhile.
    if (!write_whole_file(name, text, exists, error)) return say(error, true);
    char at[64];
    std::snprintf(at, sizeof at, " at %.2f s", k.ms / 1000.0);
    // p comes from the second parse, so its count includes the key just added.
    say("key " + std::to_string(p.keys.size()) + " of " + name + at, false);
}

void start_flight(const std::string& level) {
    const std::string name = path_file_name(level);
    std::string error;
    if (!read_flight_path(name, flown, error)) return say("cannot fly: " + error, true);
    if (flown.level != level) return say("cannot fly: " + name + " is a path of " + flown.level, true);
    is_flying = true;
    // fly_to_now sets the start at the next frame, so the time spent reading the file is not
    // flown.
    flight_start = 0;
    say("flying " + name + " (" + std::to_string(flown.keys.size()) + " keys, " +
            std::to_string(flight_length_ms(flown) / 1000) + " s)",
        false);
}

bool flying() { return is_flying; }

void fly_to_now(uint32_t clock, int height) {
    if (!is_flying) return;
    if (flight_start == 0) flight_start = clock ? clock : 1;
    const uint32_t t = clock - flight_start;
    place_flight_view(flight_view_at(flown, t, height));
    // Tested after the view is placed, so the keyboard takes over from the view where the flight
    // ends.
    if (t > flight_length_ms(flown)) stop_flight("the flight is over");
}

void stop_flight(const char* why) {
    // Does nothing without a flight, so a second call prints no second message.
    if (!is_flying) return;
    is_flying = false;
    say(std::string(why) + "; the keyboard takes over", false);
}
