#include "render/bsp.h"

#include "level/records.h"

fixed frame_view_x, frame_view_y;
fixed frame_sin, frame_cos;
int32_t frame_horizon;

int node_front_side(uint32_t n) {
    const node& nd = nodes[n];
    // Exact 64-bit products measured from the partition's end point.
    int64_t ex = (int64_t)(nd.x + nd.dx) * 65536;
    int64_t ey = (int64_t)(nd.y + nd.dy) * 65536;
    int64_t d = (int64_t)nd.dy * 65536 * ((int64_t)frame_view_x - ex) -
                (int64_t)nd.dx * 65536 * ((int64_t)frame_view_y - ey);
    return d >= 0;
}

uint32_t point_in_subsector(int32_t x, int32_t y) {
    frame_view_x = (fixed)((uint32_t)x << 16);
    frame_view_y = (fixed)((uint32_t)y << 16);
    // A level without nodes is one convex room: subsector 0.
    if (num_nodes == 0) return 0;
    uint32_t n = num_nodes - 1;
    for (uint32_t step = 0; step < num_nodes; step++) {
        uint16_t c = node_front_side(n) ? nodes[n].right_child : nodes[n].left_child;
        if (c & SUBSECTOR_BIT) return c & ~SUBSECTOR_BIT;
        n = c;
    }
    return num_nodes - 1;
}
