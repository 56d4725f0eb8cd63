// What the frames change in a loaded level: sector heights and lights (the
// movers), side offsets and flat offsets (the scrollers) and the parts that borrow the
// middle texture (the seg renderer), the movers' directions and the
// fractions of a unit they carry, and where the scrolling sides stand. The
// animation's phases (animated flats and walls, the things' frames) follow
// the level's clock and are none of this.
//
// The level as it loaded is kept, and its changes are told from it: a walk
// begun in mid-run keeps them, a reload that fails puts them back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/records.h"

struct sector_change {
    uint32_t index;
    int16_t floor, ceiling, light;
};
struct side_change {
    uint32_t index;
    int16_t x_offset, y_offset;
    uint16_t x_fraction = 0, y_fraction = 0;  // 1/65536ths of a unit scrolled past the offsets
};
// How far a sector's floor and ceiling flats have scrolled, in 1/65536ths.
struct flat_change {
    uint32_t index;
    int32_t floor_x, floor_y, ceiling_x, ceiling_y;
};
struct borrowed_change {
    uint32_t index;
    uint8_t flags;  // SIDE_UPPER_BORROWED, SIDE_LOWER_BORROWED
};
struct mover_change {
    uint32_t index;  // in mover_list's order
    uint16_t direction;
    uint16_t carry;  // quarters of a unit moved but not yet whole, 0 to 3
};

struct level_changes {
    std::vector<sector_change> sectors;
    std::vector<side_change> sides;
    std::vector<flat_change> flats;
    std::vector<borrowed_change> borrowed;
    std::vector<mover_change> movers;
    // The level's tic the scrolls stand at.
    uint32_t scroll_tic = 0;
};

// After each load, once the movers and scrollers are made: the level as it
// loaded, which the changes are told from.
void remember_loaded_level();
// What differs now from the level as it loaded: only what changed, in
// index order.
level_changes changes_since_load();
// The level as it loaded, then the changes. false with the reason, and
// nothing changed, when they name a sector, side or mover the level does
// not have.
bool apply_changes(const level_changes& changes, std::string& why);
// The level's sectors and sides as it loaded, before any frame moved or
// changed them (a missing part the frames borrow a texture for is still
// missing here); empty before the first load.
const std::vector<sector>& sectors_as_loaded();
const std::vector<sidedef>& sides_as_loaded();
