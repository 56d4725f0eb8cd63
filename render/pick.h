// What painted one pixel of a frame. Every wall strip and span carries its
// owner in a word that was padding (the line, side and part, or the sector
// and whether floor, ceiling or sky); a thing's columns carry its thing.
// Only the frame composed after a pick is asked for watches the pixel: it
// composes on one band with the watch compiled in, so other frames compose
// as they always did.
#pragma once
#include <cstdint>

#include "render/hole_owners.h"

enum class owner_kind : uint8_t { nothing, wall, floor, ceiling, sky, thing };

// Packed: the kind in the top 3 bits; for a wall, the part in 2 bits and
// the side in 1 below it, then the line; otherwise the sector or thing.
constexpr uint32_t OWNER_KIND_SHIFT = 29;
constexpr uint32_t OWNER_PART_SHIFT = 27;
constexpr uint32_t OWNER_SIDE_BIT = 1u << 26;
constexpr uint32_t OWNER_LINE_MASK = OWNER_SIDE_BIT - 1;
constexpr uint32_t OWNER_INDEX_MASK = (1u << OWNER_KIND_SHIFT) - 1;

// An index too large to pack gives an owner of kind nothing: a pick then
// says the pixel was painted by something it cannot name.
inline uint32_t wall_owner(uint32_t linedef, uint16_t side, wall_part part) {
    if (linedef > OWNER_LINE_MASK) return 0;
    return (uint32_t)owner_kind::wall << OWNER_KIND_SHIFT | (uint32_t)part << OWNER_PART_SHIFT |
           (side ? OWNER_SIDE_BIT : 0) | linedef;
}
inline uint32_t indexed_owner(owner_kind kind, uint32_t index) {
    if (index > OWNER_INDEX_MASK) return 0;
    return (uint32_t)kind << OWNER_KIND_SHIFT | index;
}

struct pixel_owner {
    owner_kind kind;
    uint32_t index;  // the line, sector or thing
    uint16_t side;   // walls: 0 front, 1 back
    wall_part part;  // walls
};
pixel_owner unpack_owner(uint32_t owner);

// The watch: set by begin_pick, answered by the next frame composed.
struct pick_watch {
    bool wanted;  // the next compose watches (x, y)
    bool done;    // a compose has answered
    int32_t x, y;
    bool painted;    // some event wrote the pixel
    uint32_t owner;  // the last one that did (what shows)
    // When a thing shows: its picture's frame (0 for A) and rotation.
    uint32_t thing_frame;
    uint8_t thing_rotation;
};
extern pick_watch pick;

// Asks the next frame to say what paints view pixel (x, y), and to record
// the wall parts that leave holes, so that a pixel nothing paints can be
// given to the part that let the eye through.
void begin_pick(int32_t x, int32_t y);
// After that frame: puts the hole record back as it was. False when no
// frame composed since begin_pick (or the pixel lay outside the view).
bool end_pick();
// Another pixel of the same frame: its events composed again with the
// watch (the frame must have been drawn with keep_list_heads set, and its
// hole record is the one begin_pick asked for). False outside the view.
bool pick_again(int32_t x, int32_t y);
// For a pixel nothing painted: the nearest part recorded as leaving a hole
// in its column and row, if any.
const hole_owner* hole_owner_at(int32_t x, int32_t y);
