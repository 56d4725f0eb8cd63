// What the headless renderer reports about a WAD set and a loaded level.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

// The level markers of the open WAD set (a lump followed by a level lump),
// one per line, in file order, each followed by a tab and the file that
// holds it as the list names it; a level that UMAPINFO names has its name
// after another tab.
std::string level_markers_text();

// One JSON object with the record counts and the prepared surfaces of the
// loaded level.
std::string level_info_json(const char* level);

// A report as one line of JSON; names that are not UTF-8 are kept with
// replacement characters.
std::string json_text(const nlohmann::ordered_json& j);
