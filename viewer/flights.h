// Flight paths in the viewer: K adds the view as a keyframe of
// qax-LEVEL.path in the current directory, G flies the path from its start
// (Escape, or its end, gives the keyboard back where the flight left the
// view).
#pragma once
#include <string>

// Appends the view now, for frames of width by height, to the level's path
// (made with its header when there is none).
void add_path_key(const std::string& level, int width, int height);
// Reads the level's path and flies it from now.
void start_flight(const std::string& level);
bool flying();
// Before a frame: the view where the flight is at the clock's time (the
// flight ends after its last key).
void fly_to_now(uint32_t clock, int height);
void stop_flight(const char* why);
// The path file of a level: "qax-LEVEL.path".
std::string path_file_name(const std::string& level);
