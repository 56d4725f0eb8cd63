// The front-to-back walk of the node tree, with the column clips it closes.
#include "render/bsp.h"

#include "level/locate.h"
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

int node_front_side(uint32_t n) { return point_on_node_front(n, frame_view_x, frame_view_y); }

uint32_t point_in_subsector(int32_t x, int32_t y) {
    frame_view_x = map_to_fixed(x);
    frame_view_y = map_to_fixed(y);
    return subsector_at(frame_view_x, frame_view_y);
}

int box_ahead(const int16_t box[4]) {
    uint16_t a = (uint16_t)(view_angle + 0x2000);
    if (a < 0x4000) return (int64_t)box[BOX_RIGHT] * 65536 > frame_view_x;
    if (a < 0x8000) return (int64_t)box[BOX_TOP] * 65536 > frame_view_y;
    if (a < 0xC000) return (int64_t)box[BOX_LEFT] * 65536 < frame_view_x;
    return (int64_t)box[BOX_BOTTOM] * 65536 < frame_view_y;
}

void setup_frame() {
    clear_frame_events(view_width, view_height);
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
