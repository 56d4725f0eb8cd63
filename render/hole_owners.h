// Who lets the eye through: while recorded, every part of a wall that the
// seg renderer leaves unpainted for want of a texture, and every floor or
// ceiling left unpainted for want of its flat, column by column.
// Off unless asked for (the holes report); the frames are the same either
// way.
#pragma once
#include <cstdint>
#include <vector>

enum class wall_part : uint8_t { upper, middle, lower };
enum class hole_surface : uint8_t { wall, floor, ceiling };

struct hole_owner {
    uint32_t linedef;  // for a floor or ceiling, its sector
    uint16_t side;     // 0 front (right), 1 back (left)
    wall_part part;
    int32_t column, first_row, last_row;  // rows inclusive
    hole_surface surface;
};

extern bool record_hole_owners;
// In the order the walk met them, nearest first; the caller clears it
// before a frame.
extern std::vector<hole_owner> hole_owners;

// A part left unpainted in rows first_row..last_row of a column.
void note_hole_owner(uint32_t linedef, uint16_t side, wall_part part, int32_t column, int32_t first_row,
                     int32_t last_row);

// A floor or ceiling of a sector left unpainted in those rows.
void note_plane_hole(uint32_t sector, bool ceiling, int32_t column, int32_t first_row, int32_t last_row);

const char* wall_part_name(wall_part part);
