// The front-to-back walk of the node tree, with the column clips it closes.
#include "render/bsp.h"

#include <cmath>
#include <vector>

#include "level/locate.h"
#include "level/records.h"
#include "render/bands.h"
#include "render/frame_target.h"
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

// How a subtree is walked: drawn; passed under a hidden box (things
// only); or passed outside the view (things whose pictures
// can reach it only).
enum class walk_mode : uint8_t { draw, hidden, outside };

// A node whose near child is being walked: its far child comes next.
struct walk_entry {
    uint32_t node;
    walk_mode mode;
    bool right_is_near;
};

// The walk's own stack, as deep as the tree (measured at load), so that a
// tree of any depth the loader accepts is walked without the machine's
// stack. It only grows for records that were not loaded (tests build their
// own).
std::vector<walk_entry> walk_stack;

// The mode a near child is walked in, from its parent's mode and its box.
walk_mode near_mode(walk_mode parent, const int16_t box[4]) {
    if (parent == walk_mode::outside || !box_ahead(box)) return walk_mode::outside;
    if (parent == walk_mode::hidden || box_hidden(box)) return walk_mode::hidden;
    return walk_mode::draw;
}

// What a subtree's walk checks on entering it: a drawing or hidden walk
// ends once every column is closed; before the walk's first subsector (the
// one that sets the eye's height) nothing is passed outside the view.
bool ends_on_entry(walk_mode m) { return m == walk_mode::outside ? first_subsector : open_columns == 0; }

// What each node of a subtree checks before it is walked: a subtree passed
// under a hidden box ends where nothing below it has work (once the first
// subsector is met: from outside the map it may lie under a hidden box); one
// passed outside the view, where no thing below it can reach the view.
bool ends_at_node(walk_mode m, uint32_t n) {
    if (m == walk_mode::hidden) return !first_subsector && !hidden_work_below(n);
    if (m == walk_mode::outside) {
        const int16_t* reach = thing_reach_box(n);
        return !reach || !box_ahead(reach);
    }
    return false;
}

void walk_subsector_in(walk_mode m, uint32_t s) {
    if (m == walk_mode::draw)
        render_subsector(s);
    else if (m == walk_mode::hidden)
        pass_hidden_subsector(s);
    else
        pass_subsector_things(s);
}

// Where the walk goes on after a node's near child: its far child, in the
// mode the node's own walk gives it; entry says whether that is a new
// subtree's walk (with its entry check) or the node's walk going on.
struct next_step {
    bool ends;
    uint32_t child;
    walk_mode mode;
    bool entry;
};

next_step after_near(const walk_entry& e) {
    const node& nd = nodes[e.node];
    const uint32_t far = e.right_is_near ? nd.left_child : nd.right_child;
    const int16_t* far_box = e.right_is_near ? nd.left_box : nd.right_box;
    if (e.mode == walk_mode::outside) return {false, far, walk_mode::outside, false};
    if (e.mode == walk_mode::draw && open_columns == 0) return {true, 0, e.mode, false};
    if (!box_ahead(far_box)) return {false, far, walk_mode::outside, true};
    if (e.mode == walk_mode::hidden) return {false, far, walk_mode::hidden, false};
    if (box_hidden(far_box)) return {false, far, walk_mode::hidden, true};
    return {false, far, walk_mode::draw, false};
}

// Front to back: each node's near child, then its far child, each subtree
// in its mode. The near child's walk is a call (the node waits on the
// stack); the far child's goes on in the node's place.
void walk_tree(uint32_t root) {
    size_t depth = 0;
    uint32_t n = root;
    walk_mode m = walk_mode::draw;
    bool entry = true;
    for (;;) {
        bool ends = (entry && ends_on_entry(m)) || ends_at_node(m, n);
        if (!ends && (n & SUBSECTOR_BIT)) {
            walk_subsector_in(m, n & ~SUBSECTOR_BIT);
            ends = true;
        }
        if (!ends) {
            const node& nd = nodes[n];
            const bool right_is_near = node_front_side(n) != 0;
            if (depth == walk_stack.size()) walk_stack.resize(depth * 2 + 16);
            walk_stack[depth++] = {n, m, right_is_near};
            m = near_mode(m, right_is_near ? nd.right_box : nd.left_box);
            n = right_is_near ? nd.right_child : nd.left_child;
            entry = true;
            continue;
        }
        // The subtree is done: back to the nearest node whose far child is
        // still to come.
        next_step next{true, 0, m, false};
        while (next.ends && depth > 0) next = after_near(walk_stack[--depth]);
        if (next.ends) return;
        n = next.child;
        m = next.mode;
        entry = next.entry;
    }
}

}  // namespace

void prepare_node_walk() {
    walk_stack.clear();
    walk_stack.resize((size_t)node_tree_depth + 1);
}

void setup_frame() {
    plan_bands(view_width, render_target.step_mode != 0, render_target.buffer);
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
    walk_tree(num_nodes ? num_nodes - 1 : SUBSECTOR_BIT);
}
