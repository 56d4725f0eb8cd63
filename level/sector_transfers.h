// What Boom's transfer lines give the sectors they tag: 213 lights a
// sector's floor, and 261 its ceiling, with the light of the sector on the
// line's front side, as that light changes; 271 and 272 give its sky the
// picture of the line's front upper texture, at that side's offsets (272
// mirrored). Walls and things keep the sector's own light.
#pragma once
#include <cstdint>

#include "level/records.h"

enum : uint16_t {
    FLOOR_LIGHT_LINE = 213,
    CEILING_LIGHT_LINE = 261,
    SKY_LINE = 271,
    MIRRORED_SKY_LINE = 272,
};

constexpr uint32_t NO_TRANSFER = UINT32_MAX;

// The lines that act on one sector, NO_TRANSFER where none does; where
// several do, the last in the level's order.
struct sector_transfer {
    uint32_t floor_light_line, ceiling_light_line, sky_line;
};

// Per sector, after load; null when the level has no transfer line, so
// that such a level's frames read nothing more.
extern sector_transfer* sector_transfers;

// Reads the level's lines (the sector tags as stored): called by the loader
// once the lines, sides and sectors are in.
void make_sector_transfers();
void sector_transfers_forget();

// The sector whose light lights a sector's floor or ceiling: its own
// unless a transfer line names another.
inline uint32_t light_source_of(uint32_t line, uint32_t own) {
    return line == NO_TRANSFER ? own : sidedefs[linedefs[line].right_side].sector;
}
inline uint32_t floor_light_sector(uint32_t s) {
    return sector_transfers ? light_source_of(sector_transfers[s].floor_light_line, s) : s;
}
inline uint32_t ceiling_light_sector(uint32_t s) {
    return sector_transfers ? light_source_of(sector_transfers[s].ceiling_light_line, s) : s;
}
// The line whose front upper texture is the sector's sky, NO_TRANSFER for
// the level's own sky.
inline uint32_t sky_line_of(uint32_t s) { return sector_transfers ? sector_transfers[s].sky_line : NO_TRANSFER; }
