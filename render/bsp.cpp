// The front-to-back walk of the node tree, with the column clips it closes.
#include "render/bsp.h"

#include <cmath>

#include "level/locate.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/hidden_pass.h"
#include "render/projection.h"
#include "render/subsector.h"
#include "render/thing_reach.h"
#include "render/view.h"
#include "render/workers.h"

fixed frame_view_x, frame_view_y;
fixed frame_sin, frame_cos;
int32_t frame_horizon;

column_clip_entry column_clip[MAX_VIEW_COLUMNS];
int32_t open_columns;
uint64_t open_column_bits[OPEN_COLUMN_WORDS];
int32_t first_column, last_column;
int32_t view_z;
bool first_subsector;
bool bsp_culling = true;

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
    plan_bands(view_width, step_mode != 0, render_buffer);
    if (band_count > 1) rouse_workers();
    clear_frame_events(view_width, view_height);
    for (int32_t c = 0; c < view_width; c++) column_clip[c] = {-1, view_height - 1};
    for (int i = 0; i < OPEN_COLUMN_WORDS; i++) {
        const int32_t first = i * 64;
        open_column_bits[i] = view_width >= first + 64 ? ~0ull
                              : view_width <= first    ? 0
                                                       : (1ull << (view_width - first)) - 1;
    }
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
    check_hidden_pass();
    check_thing_reach();
    // Without nodes the level is one convex room.
    render_node(num_nodes ? num_nodes - 1 : SUBSECTOR_BIT);
}

namespace {

// Whether every column a node's box can cover is closed, or it covers no
// column of the view: then no seg inside can draw. Measured in floating
// point with margins, and only where the renderer's fixed-point view
// transform cannot wrap; in any doubt the box is not hidden.
bool box_hidden(const int16_t box[4]) {
    if (!bsp_culling) return false;
    constexpr double NEAR = 1.5;       // corners nearer than this: in doubt
    constexpr double REACH = 12000.0;  // map units within which nothing wraps
    constexpr int MARGIN = 2;          // columns added on each side
    const double vx = frame_view_x / 65536.0, vy = frame_view_y / 65536.0;
    if (vx >= box[BOX_LEFT] - 1.0 && vx <= box[BOX_RIGHT] + 1.0 && vy >= box[BOX_BOTTOM] - 1.0 &&
        vy <= box[BOX_TOP] + 1.0)
        return false;
    const double c = frame_cos / 65536.0, s = frame_sin / 65536.0, px = proj_x / 65536.0;
    const double half = view_width / 2;
    double lowest = 0, highest = 0;
    for (int corner = 0; corner < 4; corner++) {
        const double dx = (corner & 1 ? box[BOX_RIGHT] : box[BOX_LEFT]) - vx;
        const double dy = (corner & 2 ? box[BOX_TOP] : box[BOX_BOTTOM]) - vy;
        if (dx > REACH || dx < -REACH || dy > REACH || dy < -REACH) return false;
        const double z = dx * c + dy * s, l = dy * c - dx * s;
        if (z < NEAR) return false;
        const double column = half - l / (z * px);
        if (corner == 0 || column < lowest) lowest = column;
        if (corner == 0 || column > highest) highest = column;
    }
    const double first = std::floor(lowest) - MARGIN, last = std::ceil(highest) + MARGIN;
    if (last < 0 || first > view_width - 1) return true;
    const int32_t from = first < 0 ? 0 : (int32_t)first;
    const int32_t to = last > view_width - 1 ? view_width - 1 : (int32_t)last;
    return next_open_column(from) > to;
}

// A node's children as the walk meets them: the one on the viewer's side
// first.
struct node_order {
    uint32_t near_child, far_child;
    const int16_t *near_box, *far_box;
};

node_order order_of(uint32_t n) {
    const node& nd = nodes[n];
    if (node_front_side(n)) return {nd.right_child, nd.left_child, nd.right_box, nd.left_box};
    return {nd.left_child, nd.right_child, nd.left_box, nd.right_box};
}

// A subtree whose box fails the view test: only its things whose pictures
// can reach the view are projected, in the walk's order. Before the walk's
// first subsector (the one that sets the eye's height) nothing is done.
void pass_things_outside(uint32_t n) {
    if (first_subsector) return;
    for (;;) {
        const int16_t* reach = thing_reach_box(n);
        if (!reach || !box_ahead(reach)) return;
        if (n & SUBSECTOR_BIT) {
            pass_subsector_things(n & ~SUBSECTOR_BIT);
            return;
        }
        const node_order o = order_of(n);
        pass_things_outside(o.near_child);
        n = o.far_child;
    }
}

// The walk below a hidden box: the same order and the same early ends as
// the walk that draws, passing each subsector without its drawing. A
// subtree without things is passed at once, once the
// walk has met its first subsector (the one that sets the eye's height: from
// outside the map it may lie under a hidden box).
void pass_hidden_node(uint32_t n) {
    if (open_columns == 0) return;
    for (;;) {
        if (!first_subsector && !hidden_work_below(n)) return;
        if (n & SUBSECTOR_BIT) {
            pass_hidden_subsector(n & ~SUBSECTOR_BIT);
            return;
        }
        const node_order o = order_of(n);
        if (box_ahead(o.near_box))
            pass_hidden_node(o.near_child);
        else
            pass_things_outside(o.near_child);
        if (!box_ahead(o.far_box)) {
            pass_things_outside(o.far_child);
            return;
        }
        n = o.far_child;
    }
}

}  // namespace

void render_node(uint32_t n) {
    if (open_columns == 0) return;
    for (;;) {
        if (n & SUBSECTOR_BIT) {
            render_subsector(n & ~SUBSECTOR_BIT);
            return;
        }
        const node_order o = order_of(n);
        if (box_ahead(o.near_box)) {
            if (box_hidden(o.near_box))
                pass_hidden_node(o.near_child);
            else
                render_node(o.near_child);
        } else {
            pass_things_outside(o.near_child);
        }
        if (open_columns == 0) return;
        if (!box_ahead(o.far_box)) {
            pass_things_outside(o.far_child);
            return;
        }
        if (box_hidden(o.far_box)) {
            pass_hidden_node(o.far_child);
            return;
        }
        n = o.far_child;
    }
}
