// The convex hull of a set of points, for the node builder's question
// "does anything of this set lie behind this line?" asked of many lines:
// the lowest side value of a line over the set is at a corner of its hull,
// found in logarithmic time.
#pragma once
#include <cstdint>
#include <vector>

#include "level/records.h"

struct point_hull {
    std::vector<vertex> corners;     // counter-clockwise, no three in a line
    std::vector<double> edge_angle;  // of the edge from each corner to the next, rising
};

// The hull of the points (which it sorts); exact, in 128-bit products.
void make_hull(std::vector<vertex>& points, point_hull& hull);

// The least of a·x + b·y over the hull's corners (a and b within 16 bits,
// so that the value is exact in 64 bits).
int64_t hull_lowest(const point_hull& hull, int64_t a, int64_t b);
