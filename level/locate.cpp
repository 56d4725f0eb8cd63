// Point location in the node tree, for the loader's things and the frame's
// view; and whether a point is in any sector, by the lines alone.
#include "level/locate.h"

#include <cmath>

#include "level/records.h"

uint32_t subsector_at(fixed x, fixed y) {
    // A level without nodes is one convex room: subsector 0.
    if (num_nodes == 0) return 0;
    uint32_t n = num_nodes - 1;
    // The checked tree has no loops, so a descent takes at most num_nodes
    // steps.
    for (uint32_t step = 0; step < num_nodes; step++) {
        uint32_t c = point_on_node_front(n, x, y) ? nodes[n].right_child : nodes[n].left_child;
        if (c & SUBSECTOR_BIT) return c & ~SUBSECTOR_BIT;
        n = c;
    }
    return num_nodes - 1;
}

bool inside_some_sector(const linedef* lines, uint32_t line_count, const vertex* vertexes, double x, double y) {
    // A little off the row of map units, so that the ray meets no vertex.
    y += 1.0 / 1024;
    double nearest = INFINITY;
    bool inside = false;
    for (uint32_t i = 0; i < line_count; i++) {
        const linedef& l = lines[i];
        const vertex &a = vertexes[l.start_vertex], &b = vertexes[l.end_vertex];
        const double ax = a.x / 65536.0, ay = a.y / 65536.0, bx = b.x / 65536.0, by = b.y / 65536.0;
        if ((ay > y) == (by > y)) continue;
        const double cross_x = ax + (y - ay) / (by - ay) * (bx - ax);
        if (cross_x < x || cross_x >= nearest) continue;
        nearest = cross_x;
        // The right side of a line faces the points to the right of its
        // direction: those with a negative cross product.
        const double side = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        inside = side < 0 || l.left_side != NO_SIDE;
    }
    return inside;
}
