#include "render/bsp.h"

#include "level/records.h"
#include "render/projection.h"
#include "render/subsector.h"
#include "render/view.h"

fixed frame_view_x, frame_view_y;
fixed frame_sin, frame_cos;
int32_t frame_horizon;

column_clip_entry column_clip[MAX_VIEW_COLUMNS];
int32_t open_columns;
int32_t first_column, last_column;
int32_t view_z;
bool first_subsector;

int node_front_side(uint32_t n) {
    const node& nd = nodes[n];
    // Measured from the partition's end point. The common factor 65536 of
    // both products is left out, so they stay exact in 64 bits.
    int64_t ex = (int64_t)(nd.x + nd.dx) * 65536;
    int64_t ey = (int64_t)(nd.y + nd.dy) * 65536;
    int64_t d = (int64_t)nd.dy * ((int64_t)frame_view_x - ex) - (int64_t)nd.dx * ((int64_t)frame_view_y - ey);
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

int box_ahead(const int16_t box[4]) {
    uint16_t a = (uint16_t)(view_angle + 0x2000);
    if (a < 0x4000) return (int64_t)box[BOX_RIGHT] * 65536 > frame_view_x;
    if (a < 0x8000) return (int64_t)box[BOX_TOP] * 65536 > frame_view_y;
    if (a < 0xC000) return (int64_t)box[BOX_LEFT] * 65536 < frame_view_x;
    return (int64_t)box[BOX_BOTTOM] * 65536 < frame_view_y;
}

void setup_frame() {
    floor_events_next = floor_events;
    wall_events_next = wall_events;
    tobj_events_next = tobj_events;
    tobj_list = nullptr;
    for (int32_t c = 0; c < view_width; c++) column_walls[c] = nullptr;
    for (int32_t r = 0; r < view_height; r++) row_floors[r] = nullptr;
    for (int32_t c = 0; c < view_width; c++) column_clip[c] = {-1, view_height - 1};
    last_column = view_width - 1;
    frame_view_x = view_x;
    frame_view_y = view_y;
    frame_sin = view_sin;
    frame_cos = view_cos;
    frame_horizon = horizon_row;
    view_z = eye_height;
    open_columns = view_width;
    first_column = 0;
    first_subsector = true;
    // Without nodes the level is one convex room.
    render_node(num_nodes ? (uint16_t)(num_nodes - 1) : (uint16_t)SUBSECTOR_BIT);
}

void render_node(uint16_t n) {
    if (open_columns == 0) return;
    for (;;) {
        if (n & SUBSECTOR_BIT) {
            render_subsector(n & ~SUBSECTOR_BIT);
            return;
        }
        const node& nd = nodes[n];
        if (node_front_side(n)) {
            if (box_ahead(nd.right_box)) render_node(nd.right_child);
            if (open_columns == 0) return;
            if (!box_ahead(nd.left_box)) return;
            n = nd.left_child;
        } else {
            if (box_ahead(nd.left_box)) render_node(nd.left_child);
            if (open_columns == 0) return;
            if (!box_ahead(nd.right_box)) return;
            n = nd.right_child;
        }
        if (open_columns == 0) return;
    }
}
