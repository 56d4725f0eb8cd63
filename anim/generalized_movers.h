// The perpetual movers of Boom's generalized lines: each class moves as the
// classic lines of its kind do, at the speed its bits give.
#pragma once
#include <cstdint>
#include <vector>

// What the set-up of one level keeps between lines: the lines each sector
// is the front of (made at the first stairs), and which sectors the stairs
// being built have reached.
struct generalized_scratch {
    std::vector<uint32_t> front_first, front_lines;  // lines by front sector
    std::vector<uint32_t> reached;                   // stairs line + 1 that took the sector
};

// Movers for line i, whose special is generalized: for the sector behind a
// pushed line, else for each sector with the line's tag (whose tag is then
// cleared, as the classic lines do).
void make_generalized_movers(uint32_t i, generalized_scratch& scratch);
