// Jumping to an element of the level: a line (one of its sides and parts),
// a sector or a thing, by its number, with the view placed where it is best
// seen. What --goto reads, in the viewer, qax-render and the page.
#pragma once
#include <cstdint>
#include <string>

#include "render/hole_owners.h"
#include "shell/cli_values.h"

enum class goto_kind : uint8_t { line, sector, thing, vertex };

struct goto_target {
    goto_kind kind = goto_kind::line;
    uint32_t index = 0;
    // A line's side (0 front, 1 back) and part, when named.
    bool has_side = false, has_part = false;
    uint16_t side = 0;
    wall_part part = wall_part::middle;
};

// "line N", "line N:SIDE" or "line N:SIDE:PART" (SIDE front or back, PART
// upper, middle or lower), "sector N", "thing N", "vertex N". false with
// the reason.
bool parse_goto(const std::string& text, goto_target& out, std::string& error);
// The target as parse_goto reads it back.
std::string goto_text(const goto_target& t);
// What --goto says in the programs' help.
inline constexpr const char* GOTO_HELP =
    "after loading, place the view where an element is best seen: line N[:front|back[:upper|middle|lower]] (in "
    "front of the side's middle, facing it, far enough to show it whole, the eye at the height of the part), "
    "sector N (at its centre, facing its longest line), thing N (in front of it, facing it) or vertex N (south of "
    "it, facing north)";

// Where the view goes for the target in the loaded level: standing in front
// of it, no farther than the nearest wall behind that point allows, facing
// it, for a frame of the fields of view fov_x and fov_y (degrees). false,
// with the reason, for an element the level does not have (a line's back
// side where it has none).
bool goto_place(const goto_target& t, int32_t fov_x, int32_t fov_y, view_place& out, std::string& error);
