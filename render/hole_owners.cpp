// The record of the wall parts, floors and ceilings that leave holes.
#include "render/hole_owners.h"

// Collects unpainted column pieces in call order; neither note function tests record_hole_owners,
// so that is left to the caller.
bool record_hole_owners;
std::vector<hole_owner> hole_owners;

void note_hole_owner(uint32_t linedef, uint16_t side, wall_part part, int32_t column, int32_t first_row,
                     int32_t last_row) {
    // Rows are inclusive: 5 to 5 is one row, 5 to 4 is empty and dropped.
    if (first_row <= last_row)
        hole_owners.push_back({linedef, side, part, column, first_row, last_row, hole_surface::wall});
}

// The sector index goes in the linedef field; side and part are only fillers.
void note_plane_hole(uint32_t sector, bool ceiling, int32_t column, int32_t first_row, int32_t last_row) {
    if (first_row <= last_row)
        hole_owners.push_back({sector, 0, wall_part::middle, column, first_row, last_row,
                               ceiling ? hole_surface::ceiling : hole_surface::floor});
}

const char* wall_part_name(wall_part part) {
    return part == wall_part::upper ? "upper" : part == wall_part::middle ? "middle" : "lower";
}
