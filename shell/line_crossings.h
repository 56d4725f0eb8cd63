// Lines that cross other lines: found through a grid of the map's area, so
// that only lines near each other are compared.
#pragma once
#include <cstdint>
#include <vector>

#include "level/records.h"

struct line_crossing {
    uint32_t a, b;     // a < b
    double x, y;       // where they meet (the start of the shared part)
    bool overlapping;  // they lie over each other along a stretch
};

// Every pair of lines that cross, lie over each other, or where one's end
// lies inside the other; lines that only share an end point are not. The
// lines' ends are vertexes of the level (whole map units).
std::vector<line_crossing> find_line_crossings(const std::vector<vertex>& vertexes, const std::vector<linedef>& lines);
