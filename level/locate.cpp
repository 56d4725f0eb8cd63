// Point location in the node tree, for the loader's things and the frame's
// view.
#include "level/locate.h"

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
