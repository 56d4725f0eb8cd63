// qax-render --check: the level check's findings, each missing part
// measured in the frame where it shows most, as text or JSON.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/level_check.h"

// For each missing part (after keep_parts_that_show): the view --goto
// gives in the frame where it is tallest, and the pixels it leaves
// unpainted in that frame of width by height, frame_ms apart. The level is
// put back as it loaded.
void measure_missing_parts(std::vector<check_entry>& entries, int width, int height, uint32_t frame_ms);

// A line per finding ("KIND: ELEMENT: MESSAGE; --goto 'TARGET'"), then
// the counts by kind and the time taken.
std::string check_text(const std::vector<check_entry>& entries, const std::string& level, double check_ms,
                       double measure_ms);
nlohmann::ordered_json check_json(const std::vector<check_entry>& entries, const std::string& level, double check_ms,
                                  double measure_ms);
