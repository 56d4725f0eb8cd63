// Who lets the eye through: while recorded, every part of a wall that the
// seg renderer leaves unpainted for want of a texture, column by column.
// Off unless asked for (the holes report); the frames are the same either
// way.
#pragma once
#include <cstdint>
#include <vector>

enum class wall_part : uint8_t { upper, middle, lower };

struct hole_owner {
    uint32_t linedef;
    uint16_t side;  // 0 front (right), 1 back (left)
    wall_part part;
    int32_t column, first_row, last_row;  // rows inclusive
};

extern bool record_hole_owners;
// In the order the walk met them, nearest first; the caller clears it
// before a frame.
extern std::vector<hole_owner> hole_owners;

// A part left unpainted in rows first_row..last_row of a column.
void note_hole_owner(uint32_t linedef, uint16_t side, wall_part part, int32_t column, int32_t first_row,
                     int32_t last_row);

const char* wall_part_name(wall_part part);
