// Finding the subsector that holds a map point, by descending the node tree.
#pragma once
#include <cstdint>

#include "base/fixed.h"

// 1 when point (x, y) lies on the right side of node n's partition line or
// on it.
int point_on_node_front(uint32_t n, fixed x, fixed y);

// The subsector that contains point (x, y).
uint32_t subsector_at(fixed x, fixed y);
