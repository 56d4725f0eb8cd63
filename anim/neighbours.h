// The neighbours of a sector: the sectors across its two-sided lines, met
// once per line, in line order.
#pragma once
#include <cstdint>

#include "level/records.h"

// Calls visit(neighbour sector index) once per two-sided line that has s on
// exactly one side.
template <class Visit>
void for_each_neighbour(uint16_t s, Visit visit) {
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (!(l.flags & LINE_TWO_SIDED)) continue;
        uint16_t r = sidedefs[l.right_side].sector;
        uint16_t left = sidedefs[l.left_side].sector;
        if (r == s && left != s) visit(left);
        if (left == s && r != s) visit(r);
    }
}
