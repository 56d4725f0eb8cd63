// What the frames change in a loaded level: sector heights and lights (the
// movers), sidedef offsets and borrowed textures, the movers' directions
// and the fractions of a step they carry.
// Kept to put a level back as it was (after a failed reload, or before
// each variant of a comparison).
#pragma once
#include <cstdint>
#include <vector>

#include "level/records.h"

struct level_state {
    std::vector<sector> sector_copy;
    std::vector<sidedef> side_copy;
    std::vector<uint8_t> borrowed_copy;
    std::vector<uint16_t> directions;
    std::vector<uint16_t> carries;
};

level_state save_level_state();
// The same files give the same records and movers in the same order; a
// state of another level changes nothing it does not fit.
void restore_level_state(const level_state& s);
