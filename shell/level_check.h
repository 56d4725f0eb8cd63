// A level check, as a map editor's: what is wrong with the loaded level,
// each finding with the element it is about and the --goto that shows it.
// It reads a copy of the level as it loaded, so it can run on a thread of
// its own while the frames change the sectors and sides.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/records.h"
#include "render/hole_owners.h"
#include "shell/goto_place.h"

enum class check_kind : uint8_t {
    unknown_texture,
    unknown_flat,
    missing_part,
    unclosed_sector,
    zero_length_line,
    crossing_lines,
    unused_vertex,
    unanswered_tag,
    missing_tag,
    thing_outside,
    thing_in_wall,
    floor_above_ceiling,
};
constexpr int CHECK_KINDS = 12;
// "missing part" (text) and "missing_part" (JSON).
const char* check_kind_name(check_kind k);
const char* check_kind_key(check_kind k);

struct check_entry {
    check_kind kind;
    std::string element;  // "line 179", "sector 12", "thing 9", "vertex 77"
    std::string message;  // what is wrong, in the level's terms
    goto_target target;   // what --goto shows
    // A missing part: which, and (measured by qax-render) the pixels it
    // leaves at the frame where it is tallest, and that frame's view.
    uint32_t line = 0;
    uint16_t side = 0;
    wall_part part = wall_part::middle;
    bool measured = false;
    uint64_t pixels = 0;
    uint32_t frames = 0;  // --frames that renders it at its tallest
    int tallest = 0;      // its height then
    std::string view;     // --view and --size of that frame
};

// A finding of that kind, of that element, put at the end of out.
void add_check_entry(std::vector<check_entry>& out, check_kind kind, const std::string& element,
                     const std::string& message, const goto_target& target);

// What the check reads: the level's records as they loaded, and how far
// the movers take each sector's floor and ceiling.
struct check_input {
    std::vector<vertex> vertexes;
    std::vector<linedef> lines;
    std::vector<sidedef> sides;
    std::vector<sector> sectors;
    std::vector<thing> things;
    std::vector<uint8_t> vertex_in_segs;  // 1 where a seg uses the vertex
    std::vector<int16_t> floor_low, floor_high, ceiling_low, ceiling_high;
    // Unknown names: each name with the sides or sectors that name it.
    struct unknown_name {
        std::string name;
        bool flat;
        std::vector<goto_target> users;  // the line parts, or the sectors for a flat
    };
    std::vector<unknown_name> unknown;
};

// The copy, from the loaded level (on the thread that draws its frames).
check_input take_check_input();
// Every finding, by kind in the order of check_kind, then by element. A
// missing part is one the movers' ranges let show; keep_parts_that_show
// then follows the movers.
std::vector<check_entry> check_level(const check_input& in);

// How many frames the movers are followed (57 s at 28 ms a frame: a
// door that closes after 30 s has closed).
constexpr uint32_t CHECK_FRAMES = 2048;
// On the thread that draws the level's frames, the level as it loaded:
// follows its movers for CHECK_FRAMES steps and keeps the missing parts
// that are ever taller than nothing, each with the first frame where it is
// tallest (entry.frames, as --frames counts: N frames show N steps). The
// level is put back as it was.
void keep_parts_that_show(std::vector<check_entry>& entries);
