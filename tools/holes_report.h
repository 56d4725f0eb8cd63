// Whose holes: over a run of frames, every line side and part whose
// missing texture let the eye through (and every floor and ceiling whose
// flat no file holds), with how many pixels it left
// unpainted, in how many frames, and the frame where it left the most.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render/hole_owners.h"
#include "shell/cli_values.h"

struct hole_entry {
    uint32_t linedef = 0;  // for a floor or ceiling, its sector
    uint16_t side = 0;
    wall_part part = wall_part::middle;
    hole_surface surface = hole_surface::wall;
    uint64_t pixels = 0;
    uint32_t frames = 0;
    // The frame where it left the most: its number, its pixels there, all
    // the holes of that frame, the arguments that render it again, and the
    // view to place for that.
    uint32_t worst_frame = 0;
    uint64_t worst_pixels = 0, worst_frame_holes = 0;
    std::string worst_view;
    view_place worst_place{};
    std::string picture;  // the worst frame written with its holes painted
};

struct holes_report {
    std::vector<hole_entry> entries;  // by pixels, most first, once finished
    uint64_t unowned_pixels = 0;      // holes no recorded part accounts for
    uint32_t frames = 0;
};

// Adds the frame just rendered (with keep_list_heads and
// record_hole_owners set): each hole goes to the nearest part recorded
// over it. view_args renders the frame again.
void add_frame_holes(holes_report& report, uint32_t frame, const std::string& view_args);
// Sorts the entries by pixels, most first (then by line, side and part).
void finish_holes_report(holes_report& report);

std::string holes_report_text(const holes_report& report);
nlohmann::ordered_json holes_report_json(const holes_report& report, const char* level);
