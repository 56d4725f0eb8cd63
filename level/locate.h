// Finding the subsector that holds a map point, by descending the node tree.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "level/records.h"

// 1 when point (x, y) lies on the right side of node n's partition line or
// on it. Measured from the partition's end point; the common factor 65536
// of both products is left out, so they stay exact in 64 bits. Inline: the
// walk of every frame asks it at each node.
inline int point_on_node_front(uint32_t n, fixed x, fixed y) {
    const node& nd = nodes[n];
    int64_t ex = (int64_t)(nd.x + nd.dx) * 65536;
    int64_t ey = (int64_t)(nd.y + nd.dy) * 65536;
    int64_t d = (int64_t)nd.dy * ((int64_t)x - ex) - (int64_t)nd.dx * ((int64_t)y - ey);
    return d >= 0;
}

// The subsector that contains point (x, y).
uint32_t subsector_at(fixed x, fixed y);

// Whether map point (x, y) stands inside some sector of the lines (joining
// the vertexes): the first line met going east from it has a side facing
// it. A point on no side of any line is outside.
bool inside_some_sector(const linedef* lines, uint32_t line_count, const vertex* vertexes, double x, double y);
