// What the headless renderer reports about a WAD set and a loaded level.
#pragma once
#include <string>

// The level markers of the open WAD set (a lump directly followed by
// THINGS), one per line, in file order.
std::string level_markers_text();

// One JSON object with the record counts and the prepared surfaces of the
// loaded level.
std::string level_info_json(const char* level);
