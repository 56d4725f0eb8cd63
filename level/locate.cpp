// Point location in the node tree, for the loader's things and the frame's
// view.
#include "level/locate.h"

#include "level/records.h"

int point_on_node_front(uint32_t n, fixed x, fixed y) {
    const node& nd = nodes[n];
    // Measured from the partition's end point. The common factor 65536 of
    // both products is left out, so they stay exact in 64 bits.
    int64_t ex = (int64_t)(nd.x + nd.dx) * 65536;
    int64_t ey = (int64_t)(nd.y + nd.dy) * 65536;
    int64_t d = (int64_t)nd.dy * ((int64_t)x - ex) - (int64_t)nd.dx * ((int64_t)y - ey);
    return d >= 0;
}

uint32_t subsector_at(fixed x, fixed y) {
    // A level without nodes is one convex room: subsector 0.
    if (num_nodes == 0) return 0;
    uint32_t n = num_nodes - 1;
    // The checked tree has no loops, so a descent takes at most num_nodes
    // steps.
    for (uint32_t step = 0; step < num_nodes; step++) {
        uint16_t c = point_on_node_front(n, x, y) ? nodes[n].right_child : nodes[n].left_child;
        if (c & SUBSECTOR_BIT) return c & ~SUBSECTOR_BIT;
        n = c;
    }
    return num_nodes - 1;
}
