// The node builder. Every seg lies on one of the level's lines, and every
// partition line is one of them: the side tests are exact products of whole
// units and fixed point, and a split point is where the seg's own line
// meets the partition, rounded once to fixed point, so that rounding never
// piles up over splits.
#include "level/node_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "level/point_hull.h"
#include "level/records.h"
#include "wad/wad.h"

namespace {

// A split costs as much as this much imbalance between the two sides.
constexpr int64_t SPLIT_COST = 8;
// Sets of at most this many distinct lines try each as the partition;
// larger ones try this many, spread over the set.
constexpr size_t TRY_ALL_LINES = 48;
constexpr size_t LINES_TRIED = 24;

// A level line in whole units, start to end, and its direction reduced by
// the common divisor: the node record's 16-bit partition direction.
struct build_line {
    int32_t x1, y1, x2, y2;
    int32_t dx, dy;
    bool fits_node;  // the reduced direction fits the node record either way round
};

// A seg: from v1 to v2 on its line's side (0 right, 1 left).
struct build_seg {
    uint32_t v1, v2, line;
    uint16_t side;
};

// A partition line: a point on it in fixed point, its direction in whole
// units, and how far (in the units of the side test) a point may stand off
// it and still count as on it.
struct partition {
    int64_t x, y, dx, dy, tolerance;
    uint32_t line;
    uint16_t side;
};

struct fixed_box {
    int64_t top = INT64_MIN, bottom = INT64_MAX, left = INT64_MAX, right = INT64_MIN;
};

enum class placed { right, left, split };

struct node_build {
    std::vector<vertex> verts;
    std::vector<build_line> lines;
    std::vector<build_seg> segs;
    std::unordered_map<uint64_t, uint32_t> split_points;
    std::vector<uint32_t> line_mark;  // == mark: the line was met in this pass
    std::vector<uint8_t> line_sides;  // which of its sides were met (bit 0 right, 1 left)
    uint32_t mark = 0;
    uint64_t work = 0, work_limit = 0;
    size_t seg_limit = 0;
    std::vector<node> nodes;
    std::vector<subsector> subsectors;
    std::vector<uint32_t> leaf_segs;
};

uint64_t last_work;

[[noreturn]] void cannot_build(const char* why) {
    // The load's context puts the level and its file in front.
    fatal_error("cannot build the nodes: %s", why);
}

int32_t whole(fixed v) { return v >> 16; }

// The lines as geometry, and a seg on each side that has a sidedef; lines
// of no length have nothing to show and get none.
void make_segs(node_build& b) {
    b.lines.resize(num_linedefs);
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (l.start_vertex >= b.verts.size() || l.end_vertex >= b.verts.size())
            fatal_error("bad vertex index in linedef %u", i);
        build_line& g = b.lines[i];
        g.x1 = whole(b.verts[l.start_vertex].x), g.y1 = whole(b.verts[l.start_vertex].y);
        g.x2 = whole(b.verts[l.end_vertex].x), g.y2 = whole(b.verts[l.end_vertex].y);
        const int32_t dx = g.x2 - g.x1, dy = g.y2 - g.y1;
        if (dx == 0 && dy == 0) continue;
        const int32_t d = std::gcd(std::abs(dx), std::abs(dy));
        g.dx = dx / d, g.dy = dy / d;
        g.fits_node = std::abs(g.dx) <= 32767 && std::abs(g.dy) <= 32767;
        b.segs.push_back({l.start_vertex, l.end_vertex, i, 0});
        if (l.left_side != NO_SIDE) b.segs.push_back({l.end_vertex, l.start_vertex, i, 1});
    }
    if (b.segs.empty()) cannot_build("it has no line of any length");
}

// The partition along a seg's line, facing the way the seg does. A point
// off an exact line by whole units gives a side value of at least 65536;
// a rounded split point on it, at most half of |dx| + |dy|.
partition partition_of(const node_build& b, const build_seg& s) {
    const build_line& g = b.lines[s.line];
    partition p;
    p.x = (int64_t)(s.side ? g.x2 : g.x1) * 65536;
    p.y = (int64_t)(s.side ? g.y2 : g.y1) * 65536;
    p.dx = s.side ? -g.dx : g.dx;
    p.dy = s.side ? -g.dy : g.dy;
    p.tolerance = std::min<int64_t>(std::abs(p.dx) + std::abs(p.dy), 65535);
    p.line = s.line;
    p.side = s.side;
    return p;
}

// Positive on the right of the partition (the side the node's right child
// holds, as the frames test it), negative on the left.
inline int64_t side_value(const partition& p, const vertex& v) {
    return p.dy * ((int64_t)v.x - p.x) - p.dx * ((int64_t)v.y - p.y);
}

inline int side_of(const partition& p, const vertex& v) {
    const int64_t d = side_value(p, v);
    return d > p.tolerance ? 1 : d < -p.tolerance ? -1 : 0;
}

placed place(node_build& b, const partition& p, const build_seg& s) {
    if (++b.work > b.work_limit) {
        last_work = b.work;
        cannot_build("it takes more work than any level should");
    }
    const int a = side_of(p, b.verts[s.v1]), e = side_of(p, b.verts[s.v2]);
    if (a == 0 && e == 0) {
        // On the partition line: with it when it faces the same way.
        const build_line& g = b.lines[s.line];
        const int64_t dx = s.side ? -g.dx : g.dx, dy = s.side ? -g.dy : g.dy;
        return dx * p.dx + dy * p.dy > 0 ? placed::right : placed::left;
    }
    if (a >= 0 && e >= 0) return placed::right;
    if (a <= 0 && e <= 0) return placed::left;
    return placed::split;
}

// The cost of a partition over the set, or INT64_MAX once it cannot beat
// best, or when nothing of the set lies behind it (no step forward).
int64_t partition_cost(node_build& b, const partition& p, const std::vector<uint32_t>& set, int64_t best) {
    int64_t right = 0, left = 0, splits = 0;
    const int64_t n = (int64_t)set.size();
    for (int64_t i = 0; i < n; i++) {
        switch (place(b, p, b.segs[set[(size_t)i]])) {
            case placed::right: right++; break;
            case placed::left: left++; break;
            case placed::split: splits++; break;
        }
        const int64_t lowest = splits * SPLIT_COST + std::max<int64_t>(0, std::abs(right - left) - (n - i - 1));
        if (lowest >= best) return INT64_MAX;
    }
    if (left + splits == 0) return INT64_MAX;
    return splits * SPLIT_COST + std::abs(right - left);
}

// One seg of each line in the set.
std::vector<uint32_t> lines_of(node_build& b, const std::vector<uint32_t>& set) {
    b.mark++;
    std::vector<uint32_t> out;
    for (uint32_t s : set) {
        uint32_t& m = b.line_mark[b.segs[s].line];
        if (m == b.mark) continue;
        m = b.mark;
        out.push_back(s);
    }
    return out;
}

// For a large set, which of its lines parts it: one with segs of both its
// sides in the set, or one with anything behind it. The lowest side value
// over the set is at a corner of its hull, so each line costs a search of
// the hull rather than a pass over the set.
std::vector<uint32_t> lines_with_something_behind(node_build& b, const std::vector<uint32_t>& set,
                                                  const std::vector<uint32_t>& candidates) {
    std::vector<vertex> points;
    b.mark++;
    for (uint32_t s : set) {
        const build_seg& g = b.segs[s];
        points.push_back(b.verts[g.v1]);
        points.push_back(b.verts[g.v2]);
        if (b.line_mark[g.line] != b.mark) b.line_mark[g.line] = b.mark, b.line_sides[g.line] = 0;
        b.line_sides[g.line] |= (uint8_t)(1 << g.side);
    }
    b.work += points.size();
    point_hull hull;
    make_hull(points, hull);
    std::vector<uint32_t> out;
    for (uint32_t c : candidates) {
        b.work += 16;
        const partition p = partition_of(b, b.segs[c]);
        if (b.line_sides[p.line] == 3 || hull_lowest(hull, p.dy, -p.dx) - (p.dy * p.x - p.dx * p.y) < -p.tolerance)
            out.push_back(c);
    }
    return out;
}

// The best of the lines tried; when none of them has anything behind it,
// the first of the others that has. False: the set is convex.
bool choose_partition(node_build& b, const std::vector<uint32_t>& set, partition& chosen) {
    const std::vector<uint32_t> candidates = lines_of(b, set);
    const size_t n = candidates.size();
    const size_t tried = n <= TRY_ALL_LINES ? n : LINES_TRIED;
    int64_t best = INT64_MAX;
    bool only_long_lines = false;
    for (size_t k = 0; k < tried; k++) {
        const build_seg& s = b.segs[candidates[k * n / tried]];
        const partition p = partition_of(b, s);
        if (b.lines[s.line].fits_node) {
            const int64_t cost = partition_cost(b, p, set, best);
            if (cost < best) best = cost, chosen = p;
        } else if (best == INT64_MAX && !only_long_lines) {
            only_long_lines = partition_cost(b, p, set, INT64_MAX) < INT64_MAX;
        }
    }
    if (best < INT64_MAX) return true;
    if (only_long_lines) cannot_build("a line it must be parted along is too long for a partition line");
    if (n <= TRY_ALL_LINES) return false;
    for (uint32_t c : lines_with_something_behind(b, set, candidates)) {
        if (b.lines[b.segs[c].line].fits_node) {
            chosen = partition_of(b, b.segs[c]);
            return true;
        }
        only_long_lines = true;
    }
    if (only_long_lines) cannot_build("a line it must be parted along is too long for a partition line");
    return false;
}

// a * b / c rounded to the nearest, in 128 bits.
int64_t scaled(int64_t a, int64_t m, int64_t c) {
    __int128 num = (__int128)a * m;
    if (c < 0) num = -num, c = -c;
    const __int128 half = c / 2;
    return (int64_t)(num >= 0 ? (num + half) / c : -((-num + half) / c));
}

// Where the seg's line meets the partition, rounded to fixed point; a
// point of two segs of one line (its two sides) is one vertex. False when
// it falls on an end of the seg (then the seg is not split).
bool split_point(node_build& b, const partition& p, const build_seg& s, uint32_t& at) {
    const build_line& g = b.lines[s.line];
    const int64_t ldx = g.x2 - g.x1, ldy = g.y2 - g.y1;
    const vertex a{(fixed)(g.x1 * 65536), (fixed)(g.y1 * 65536)};
    const int64_t crossing = p.dy * ldx - p.dx * ldy;
    if (crossing == 0) return false;
    const int64_t from = side_value(p, a);
    // Within the seg's ends, where the exact point lies.
    const vertex &e1 = b.verts[s.v1], &e2 = b.verts[s.v2];
    const vertex v{
        (fixed)std::clamp<int64_t>(a.x - scaled(ldx, from, crossing), std::min(e1.x, e2.x), std::max(e1.x, e2.x)),
        (fixed)std::clamp<int64_t>(a.y - scaled(ldy, from, crossing), std::min(e1.y, e2.y), std::max(e1.y, e2.y))};
    if ((v.x == e1.x && v.y == e1.y) || (v.x == e2.x && v.y == e2.y)) return false;
    const uint64_t key = (uint64_t)(uint32_t)v.x << 32 | (uint32_t)v.y;
    auto [it, added] = b.split_points.try_emplace(key, (uint32_t)b.verts.size());
    if (added) b.verts.push_back(v);
    at = it->second;
    return true;
}

void grow(fixed_box& box, const vertex& v) {
    box.top = std::max<int64_t>(box.top, v.y);
    box.bottom = std::min<int64_t>(box.bottom, v.y);
    box.left = std::min<int64_t>(box.left, v.x);
    box.right = std::max<int64_t>(box.right, v.x);
}

void grow(const node_build& b, fixed_box& box, uint32_t s) {
    grow(box, b.verts[b.segs[s].v1]);
    grow(box, b.verts[b.segs[s].v2]);
}

// The record's box: whole units that hold every seg of the child.
void store_box(const fixed_box& f, int16_t box[4]) {
    auto floor_of = [](int64_t v) { return (int16_t)(v >> 16); };
    auto ceil_of = [](int64_t v) { return (int16_t)((v + 65535) >> 16); };
    box[BOX_TOP] = ceil_of(f.top);
    box[BOX_BOTTOM] = floor_of(f.bottom);
    box[BOX_LEFT] = floor_of(f.left);
    box[BOX_RIGHT] = ceil_of(f.right);
}

// Splits the set along p into right and left, with the boxes of both.
void split_set(node_build& b, const partition& p, const std::vector<uint32_t>& set, std::vector<uint32_t>& right,
               std::vector<uint32_t>& left, fixed_box& right_box, fixed_box& left_box) {
    for (uint32_t s : set) {
        placed where = place(b, p, b.segs[s]);
        uint32_t at = 0;
        if (where == placed::split && !split_point(b, p, b.segs[s], at))
            where = side_of(p, b.verts[b.segs[s].v1]) + side_of(p, b.verts[b.segs[s].v2]) >= 0 ? placed::right
                                                                                               : placed::left;
        if (where == placed::split) {
            if (b.segs.size() >= b.seg_limit) cannot_build("its lines split into too many segs");
            build_seg tail = b.segs[s];
            tail.v1 = at;
            b.segs[s].v2 = at;
            const uint32_t t = (uint32_t)b.segs.size();
            b.segs.push_back(tail);
            const bool head_right = side_of(p, b.verts[b.segs[s].v1]) > 0;
            (head_right ? right : left).push_back(s);
            (head_right ? left : right).push_back(t);
            grow(b, right_box, head_right ? s : t);
            grow(b, left_box, head_right ? t : s);
        } else if (where == placed::right) {
            right.push_back(s);
            grow(b, right_box, s);
        } else {
            left.push_back(s);
            grow(b, left_box, s);
        }
    }
}

node node_of(const partition& p, const fixed_box& right_box, const fixed_box& left_box) {
    node n{};
    n.x = (int16_t)(p.x >> 16);
    n.y = (int16_t)(p.y >> 16);
    n.dx = (int16_t)p.dx;
    n.dy = (int16_t)p.dy;
    store_box(right_box, n.right_box);
    store_box(left_box, n.left_box);
    return n;
}

uint32_t add_leaf(node_build& b, const std::vector<uint32_t>& set) {
    const uint32_t first = (uint32_t)b.leaf_segs.size();
    b.leaf_segs.insert(b.leaf_segs.end(), set.begin(), set.end());
    b.subsectors.push_back({(uint32_t)set.size(), first, 0});
    return SUBSECTOR_BIT | (uint32_t)(b.subsectors.size() - 1);
}

// A set of segs still to part, and where its subtree hangs.
struct build_task {
    std::vector<uint32_t> set;
    int64_t parent;  // -1: the root
    bool on_left;
};

// The subtree of one set: a leaf, or a node whose two sides wait in tasks.
uint32_t subtree_of(node_build& b, const std::vector<uint32_t>& set, std::vector<build_task>& tasks) {
    partition p;
    if (!choose_partition(b, set, p)) return add_leaf(b, set);
    std::vector<uint32_t> right, left;
    fixed_box right_box, left_box;
    split_set(b, p, set, right, left, right_box, left_box);
    // Not for a partition that was chosen for what lies behind it; but a
    // side left empty would make a subsector of no segs.
    if (right.empty() || left.empty()) {
        right.insert(right.end(), left.begin(), left.end());
        return add_leaf(b, right);
    }
    const uint32_t n = (uint32_t)b.nodes.size();
    b.nodes.push_back(node_of(p, right_box, left_box));
    tasks.push_back({std::move(left), n, true});
    tasks.push_back({std::move(right), n, false});
    return n;
}

// Parts the sets depth first, without recursion: a hostile level may make
// the tree as deep as it has lines.
void build_tree(node_build& b) {
    std::vector<build_task> tasks;
    std::vector<uint32_t> all(b.segs.size());
    std::iota(all.begin(), all.end(), 0u);
    tasks.push_back({std::move(all), -1, false});
    while (!tasks.empty()) {
        const build_task t = std::move(tasks.back());
        tasks.pop_back();
        const uint32_t child = subtree_of(b, t.set, tasks);
        if (t.parent >= 0) (t.on_left ? b.nodes[t.parent].left_child : b.nodes[t.parent].right_child) = child;
    }
}

// The records the frames use: the root last, as the node readers leave it.
void store_records(node_build& b) {
    const uint32_t n = (uint32_t)b.nodes.size();
    for (node& nd : b.nodes)
        for (uint32_t* c : {&nd.right_child, &nd.left_child})
            if (!(*c & SUBSECTOR_BIT)) *c = n - 1 - *c;
    std::reverse(b.nodes.begin(), b.nodes.end());
    auto copy = [](const auto& from, auto*& to, uint32_t& count) {
        using record = std::remove_reference_t<decltype(*to)>;
        to = (record*)heap_calloc(sizeof(record) * (from.empty() ? 1 : from.size()));
        if (!from.empty()) std::memcpy((void*)to, from.data(), sizeof(record) * from.size());
        count = (uint32_t)from.size();
    };
    std::vector<seg> out(b.leaf_segs.size());
    for (size_t i = 0; i < out.size(); i++) {
        const build_seg& s = b.segs[b.leaf_segs[i]];
        out[i] = {s.v1, s.v2, 0, s.line, s.side, 0};
    }
    heap_free(vertexes);
    copy(b.verts, vertexes, num_vertexes);
    copy(out, segs, num_segs);
    copy(b.subsectors, subsectors, num_subsectors);
    copy(b.nodes, nodes, num_nodes);
}

}  // namespace

void build_nodes() {
    node_build b;
    b.verts.assign(vertexes, vertexes + num_vertexes);
    make_segs(b);
    b.line_mark.assign(num_linedefs, 0);
    b.line_sides.assign(num_linedefs, 0);
    // Far beyond what a real level needs (the largest Freedoom level uses
    // a small part of it), so that a hostile one ends with a message.
    b.seg_limit = std::min<size_t>(b.segs.size() * 64 + 65536, 0x7FFFFFFF);
    b.work_limit = node_build_work_cap ? node_build_work_cap : (uint64_t)b.segs.size() * 2000 + 10000000;
    build_tree(b);
    last_work = b.work;
    store_records(b);
}

uint64_t node_build_work() { return last_work; }
uint64_t node_build_work_cap;
