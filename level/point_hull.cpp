// Monotone-chain hull and the extreme corner in a direction.
#include "level/point_hull.h"

#include <algorithm>
#include <cmath>

namespace {

// Positive when o, p, q turn counter-clockwise.
__int128 turn(const vertex& o, const vertex& p, const vertex& q) {
    return (__int128)((int64_t)p.x - o.x) * ((int64_t)q.y - o.y) -
           (__int128)((int64_t)p.y - o.y) * ((int64_t)q.x - o.x);
}

inline int64_t value(const vertex& v, int64_t a, int64_t b) { return a * v.x + b * v.y; }

}  // namespace

void make_hull(std::vector<vertex>& points, point_hull& hull) {
    std::sort(points.begin(), points.end(),
              [](const vertex& p, const vertex& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const vertex& p, const vertex& q) { return p.x == q.x && p.y == q.y; }),
                 points.end());
    std::vector<vertex>& c = hull.corners;
    c.clear();
    if (points.size() < 3) {
        c = points;
    } else {
        for (int pass = 0; pass < 2; pass++) {
            const size_t base = c.size();
            for (size_t k = 0; k < points.size(); k++) {
                const vertex& p = pass ? points[points.size() - 1 - k] : points[k];
                while (c.size() >= base + 2 && turn(c[c.size() - 2], c.back(), p) <= 0) c.pop_back();
                c.push_back(p);
            }
            c.pop_back();  // the first of the other chain
        }
    }
    hull.edge_angle.resize(c.size());
    for (size_t i = 0; i < c.size(); i++) {
        const vertex& p = c[i];
        const vertex& q = c[(i + 1) % c.size()];
        double a = std::atan2((double)q.y - p.y, (double)q.x - p.x);
        while (i > 0 && a < hull.edge_angle[i - 1]) a += 2 * M_PI;
        hull.edge_angle[i] = a;
    }
}

int64_t hull_lowest(const point_hull& hull, int64_t a, int64_t b) {
    const std::vector<vertex>& c = hull.corners;
    const size_t n = c.size();
    if (n == 0) return 0;
    size_t at = 0;
    if (n > 3) {
        // The lowest corner is where the edges turn from falling to rising
        // in a·x + b·y: the first edge at or past the direction (b, -a).
        double target = std::atan2((double)-a, (double)b);
        while (target < hull.edge_angle[0]) target += 2 * M_PI;
        while (target >= hull.edge_angle[0] + 2 * M_PI) target -= 2 * M_PI;
        at = (size_t)(std::lower_bound(hull.edge_angle.begin(), hull.edge_angle.end(), target) -
                      hull.edge_angle.begin()) %
             n;
    }
    // Then exactly: downhill from there (the values along the hull rise and
    // fall once, so a corner lower than both neighbours is the lowest).
    for (size_t steps = 0; steps < n; steps++) {
        const size_t next = (at + 1) % n, prev = (at + n - 1) % n;
        if (value(c[next], a, b) < value(c[at], a, b))
            at = next;
        else if (value(c[prev], a, b) < value(c[at], a, b))
            at = prev;
        else
            break;
    }
    return value(c[at], a, b);
}
