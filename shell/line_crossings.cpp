// Crossing lines, by a grid: each line is filed in the cells its box
// covers, and two lines are compared once, in the first cell they share.
#include "shell/line_crossings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t CELL = 256;  // map units a side

struct end_points {
    int64_t ax, ay, bx, by;
};

end_points ends_of(const std::vector<vertex>& v, const linedef& l) {
    return {v[l.start_vertex].x >> 16, v[l.start_vertex].y >> 16, v[l.end_vertex].x >> 16, v[l.end_vertex].y >> 16};
}

int64_t orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    const int64_t d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return (d > 0) - (d < 0);
}

bool same_point(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax == bx && ay == by; }

// Whether c lies strictly inside segment a-b, given that it is on its line.
bool inside_on_line(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return std::min(ax, bx) <= cx && cx <= std::max(ax, bx) && std::min(ay, by) <= cy && cy <= std::max(ay, by) &&
           !same_point(ax, ay, cx, cy) && !same_point(bx, by, cx, cy);
}

// The meeting of two lines, when they cross, overlap, or one ends inside
// the other; false for lines apart or sharing only an end.
bool meet(const end_points& p, const end_points& q, line_crossing& out) {
    const int64_t o1 = orient(p.ax, p.ay, p.bx, p.by, q.ax, q.ay), o2 = orient(p.ax, p.ay, p.bx, p.by, q.bx, q.by);
    const int64_t o3 = orient(q.ax, q.ay, q.bx, q.by, p.ax, p.ay), o4 = orient(q.ax, q.ay, q.bx, q.by, p.bx, p.by);
    out.overlapping = false;
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        const double dx = (double)(p.bx - p.ax), dy = (double)(p.by - p.ay);
        const double ex = (double)(q.bx - q.ax), ey = (double)(q.by - q.ay);
        const double t = ((q.ax - p.ax) * ey - (q.ay - p.ay) * ex) / (dx * ey - dy * ex);
        out.x = p.ax + t * dx;
        out.y = p.ay + t * dy;
        return true;
    }
    if (o1 == 0 && o2 == 0) {
        // On one line: they overlap when an end of one lies inside the other
        // (or both are the same stretch).
        const bool same = (same_point(p.ax, p.ay, q.ax, q.ay) && same_point(p.bx, p.by, q.bx, q.by)) ||
                          (same_point(p.ax, p.ay, q.bx, q.by) && same_point(p.bx, p.by, q.ax, q.ay));
        const int64_t cand[4][2] = {{q.ax, q.ay}, {q.bx, q.by}, {p.ax, p.ay}, {p.bx, p.by}};
        for (int i = 0; i < 4; i++) {
            const end_points& in = i < 2 ? p : q;
            if (inside_on_line(in.ax, in.ay, in.bx, in.by, cand[i][0], cand[i][1]) || (same && i == 0)) {
                out.x = (double)cand[i][0];
                out.y = (double)cand[i][1];
                out.overlapping = true;
                return true;
            }
        }
        return false;
    }
    // One line's end inside the other (a T): that end is on the other's line.
    const int64_t cand[4][2] = {{q.ax, q.ay}, {q.bx, q.by}, {p.ax, p.ay}, {p.bx, p.by}};
    const int64_t on[4] = {o1, o2, o3, o4};
    for (int i = 0; i < 4; i++) {
        const end_points& in = i < 2 ? p : q;
        if (on[i] == 0 && inside_on_line(in.ax, in.ay, in.bx, in.by, cand[i][0], cand[i][1])) {
            out.x = (double)cand[i][0];
            out.y = (double)cand[i][1];
            return true;
        }
    }
    return false;
}

int64_t cell_of(int64_t v) { return (v >= 0 ? v : v - (CELL - 1)) / CELL; }

}  // namespace

std::vector<line_crossing> find_line_crossings(const std::vector<vertex>& vertexes, const std::vector<linedef>& lines) {
    std::vector<line_crossing> out;
    if (lines.empty()) return out;
    std::vector<end_points> ends(lines.size());
    int64_t low_x = INT64_MAX, low_y = INT64_MAX, high_x = INT64_MIN, high_y = INT64_MIN;
    for (size_t i = 0; i < lines.size(); i++) {
        ends[i] = ends_of(vertexes, lines[i]);
        low_x = std::min({low_x, cell_of(ends[i].ax), cell_of(ends[i].bx)});
        high_x = std::max({high_x, cell_of(ends[i].ax), cell_of(ends[i].bx)});
        low_y = std::min({low_y, cell_of(ends[i].ay), cell_of(ends[i].by)});
        high_y = std::max({high_y, cell_of(ends[i].ay), cell_of(ends[i].by)});
    }
    const int64_t columns = high_x - low_x + 1, rows = high_y - low_y + 1;
    std::vector<std::vector<uint32_t>> cells((size_t)(columns * rows));
    // Each line meets those filed before it in its cells, once: tested[j]
    // holds the last line compared with j.
    std::vector<uint32_t> tested(lines.size(), UINT32_MAX);
    for (uint32_t i = 0; i < lines.size(); i++) {
        const end_points& p = ends[i];
        for (int64_t cy = cell_of(std::min(p.ay, p.by)); cy <= cell_of(std::max(p.ay, p.by)); cy++)
            for (int64_t cx = cell_of(std::min(p.ax, p.bx)); cx <= cell_of(std::max(p.ax, p.bx)); cx++) {
                std::vector<uint32_t>& cell = cells[(size_t)((cy - low_y) * columns + (cx - low_x))];
                for (uint32_t j : cell) {
                    if (tested[j] == i) continue;
                    tested[j] = i;
                    line_crossing c{j, i, 0, 0, false};
                    if (meet(ends[j], p, c)) out.push_back(c);
                }
                cell.push_back(i);
            }
    }
    std::sort(out.begin(), out.end(),
              [](const line_crossing& x, const line_crossing& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    return out;
}
