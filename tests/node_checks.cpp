// The soundness of a built tree, in floating point from the records.
#include "tests/node_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "level/records.h"

namespace {

// How far off a line a point may lie and still be on it, in map units: a
// split point is rounded to 1/65536.
constexpr double ON = 1.0 / 256;

struct point {
    double x, y;
};

point at(uint32_t v) { return {vertexes[v].x / 65536.0, vertexes[v].y / 65536.0}; }

// Distance of p from the line through a and b, positive on its right (the
// side a seg faces, and a node's right child).
double right_of(point a, point b, point p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return (dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
}

double along(point a, point b, point p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return (dx * (p.x - a.x) + dy * (p.y - a.y)) / std::hypot(dx, dy);
}

std::string said(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string said(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The seg's line as the seg runs along it: start to end on the right
// side, end to start on the left.
void seg_line(const seg& g, point& from, point& to) {
    const linedef& l = linedefs[g.linedef];
    from = at(g.side ? l.end_vertex : l.start_vertex);
    to = at(g.side ? l.start_vertex : l.end_vertex);
}

typedef std::vector<std::vector<std::pair<double, double>>> spans_by_side;

std::string seg_fault(uint32_t i, spans_by_side& spans) {
    const seg& g = segs[i];
    if (g.start_vertex >= num_vertexes || g.end_vertex >= num_vertexes || g.linedef >= num_linedefs || g.side > 1)
        return said("seg %u names records the level lacks", i);
    point from, to;
    seg_line(g, from, to);
    const point p1 = at(g.start_vertex), p2 = at(g.end_vertex);
    if (std::fabs(right_of(from, to, p1)) > ON || std::fabs(right_of(from, to, p2)) > ON)
        return said("seg %u lies off line %u", i, g.linedef);
    const double t1 = along(from, to, p1), t2 = along(from, to, p2);
    if (t2 <= t1) return said("seg %u runs against its line or has no length", i);
    spans[g.linedef * 2 + g.side].push_back({t1, t2});
    return "";
}

// The segs of each side of each line, end to end from its start to its end.
std::string coverage_fault(spans_by_side& spans) {
    for (uint32_t l = 0; l < num_linedefs; l++) {
        const linedef& d = linedefs[l];
        const point a = at(d.start_vertex), b = at(d.end_vertex);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0) continue;
        for (int side = 0; side < 2; side++) {
            if (side == 1 && d.left_side == NO_SIDE) continue;
            auto& s = spans[l * 2 + side];
            std::sort(s.begin(), s.end());
            double reached = 0;
            for (const auto& [t1, t2] : s) {
                if (std::fabs(t1 - reached) > ON) return said("side %d of line %u is not covered once", side, l);
                reached = t2;
            }
            if (std::fabs(reached - length) > ON) return said("side %d of line %u is not covered to its end", side, l);
        }
    }
    return "";
}

// Whether two segs lie on one line of the level (exactly: the lines' ends
// are whole units) and face opposite ways: a subsector that holds both has
// no inside.
bool facing_each_other(const seg& a, const seg& b) {
    const linedef &la = linedefs[a.linedef], &lb = linedefs[b.linedef];
    auto unit = [](uint32_t v, int64_t& x, int64_t& y) { x = vertexes[v].x >> 16, y = vertexes[v].y >> 16; };
    int64_t x1, y1, x2, y2, x3, y3, x4, y4;
    unit(la.start_vertex, x1, y1), unit(la.end_vertex, x2, y2);
    unit(lb.start_vertex, x3, y3), unit(lb.end_vertex, x4, y4);
    const int64_t dx = x2 - x1, dy = y2 - y1;
    if (dx * (y3 - y1) - dy * (x3 - x1) != 0 || dx * (y4 - y1) - dy * (x4 - x1) != 0) return false;
    const int64_t along = dx * (x4 - x3) + dy * (y4 - y3);
    return (along > 0) == (a.side != b.side) && along != 0;
}

std::string subsector_fault(uint32_t s, std::vector<uint8_t>& taken) {
    const subsector& ss = subsectors[s];
    if (ss.seg_count == 0 || (uint64_t)ss.first_seg + ss.seg_count > num_segs)
        return said("subsector %u has a bad seg range", s);
    for (uint32_t i = ss.first_seg; i < ss.first_seg + ss.seg_count; i++) {
        if (taken[i]++) return said("seg %u is in two subsectors", i);
        point from, to;
        seg_line(segs[i], from, to);
        for (uint32_t k = ss.first_seg; k < ss.first_seg + ss.seg_count; k++) {
            for (uint32_t v : {segs[k].start_vertex, segs[k].end_vertex})
                if (right_of(from, to, at(v)) < -ON) return said("subsector %u is not convex at seg %u", s, i);
            if (facing_each_other(segs[i], segs[k]))
                return said("subsector %u holds segs %u and %u facing each other", s, i, k);
        }
    }
    return "";
}

// Every seg of subsector s on the side of each partition above it that
// leads to it, and inside that side's box.
std::string path_fault(uint32_t s, const std::vector<int64_t>& parent_of) {
    const subsector& ss = subsectors[s];
    uint32_t child = SUBSECTOR_BIT | s;
    for (int64_t n = parent_of[child & SUBSECTOR_BIT ? num_nodes + s : child]; n >= 0;) {
        const node& nd = nodes[n];
        const bool right = nd.right_child == child;
        const int16_t* box = right ? nd.right_box : nd.left_box;
        const point a{(double)nd.x, (double)nd.y}, b{(double)nd.x + nd.dx, (double)nd.y + nd.dy};
        for (uint32_t i = ss.first_seg; i < ss.first_seg + ss.seg_count; i++)
            for (uint32_t v : {segs[i].start_vertex, segs[i].end_vertex}) {
                const point p = at(v);
                const double d = right_of(a, b, p);
                if (right ? d < -ON : d > ON) return said("seg %u lies on the wrong side of node %u", i, (unsigned)n);
                if (p.x < box[BOX_LEFT] || p.x > box[BOX_RIGHT] || p.y < box[BOX_BOTTOM] || p.y > box[BOX_TOP])
                    return said("seg %u lies outside a box of node %u", i, (unsigned)n);
            }
        child = (uint32_t)n;
        n = parent_of[child];
    }
    return "";
}

}  // namespace

std::string built_nodes_fault() {
    spans_by_side spans((size_t)num_linedefs * 2);
    for (uint32_t i = 0; i < num_segs; i++) {
        std::string why = seg_fault(i, spans);
        if (!why.empty()) return why;
    }
    std::string why = coverage_fault(spans);
    if (!why.empty()) return why;
    std::vector<uint8_t> taken(num_segs, 0);
    for (uint32_t s = 0; s < num_subsectors; s++)
        if (!(why = subsector_fault(s, taken)).empty()) return why;
    for (uint32_t i = 0; i < num_segs; i++)
        if (!taken[i]) return said("seg %u is in no subsector", i);
    // Parents: nodes first, then subsectors at num_nodes + index.
    std::vector<int64_t> parent_of((size_t)num_nodes + num_subsectors, -1);
    for (uint32_t n = 0; n < num_nodes; n++)
        for (uint32_t c : {nodes[n].right_child, nodes[n].left_child}) {
            const size_t at_index = c & SUBSECTOR_BIT ? num_nodes + (c & ~SUBSECTOR_BIT) : c;
            if (at_index >= parent_of.size() || parent_of[at_index] >= 0) return said("node %u has a bad child", n);
            parent_of[at_index] = n;
        }
    for (uint32_t s = 0; s < num_subsectors; s++) {
        if (num_nodes && parent_of[num_nodes + s] < 0) return said("subsector %u hangs on no node", s);
        if (!(why = path_fault(s, parent_of)).empty()) return why;
    }
    return "";
}
