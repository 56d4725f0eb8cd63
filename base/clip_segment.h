// The part of a segment that lies within an upright box, for the map's
// lines (cut to the frame) and the level check's things (a wall in a
// thing's square).
#pragma once

#include <algorithm>

// The segment from (ax,ay) along (dx,dy) against the box [x0,x1] by
// [y0,y1]: false when it misses the box, else t0 and t1 are where, as
// fractions of (dx,dy), it enters and leaves it.
inline bool clip_segment(double ax, double ay, double dx, double dy, double x0, double y0, double x1, double y1,
                         double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}
