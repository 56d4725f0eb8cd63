// Things: one that stands outside every sector, and one that blocks (the
// player, a monster, a barrel, a solid decoration) whose room overlaps a
// one-sided wall, as the games measure it: a square of its radius.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/clip_segment.h"
#include "level/locate.h"
#include "level/thing_types.h"
#include "shell/check_parts.h"

namespace {

struct segment {
    double ax, ay, bx, by;
};

segment line_segment(const check_input& in, const linedef& l) {
    const vertex &a = in.vertexes[l.start_vertex], &b = in.vertexes[l.end_vertex];
    return {a.x / 65536.0, a.y / 65536.0, b.x / 65536.0, b.y / 65536.0};
}

// Whether the segment meets the square [x0,x1] by [y0,y1].
bool meets_square(const segment& s, double x0, double y0, double x1, double y1) {
    double t0, t1;
    return clip_segment(s.ax, s.ay, s.bx - s.ax, s.by - s.ay, x0, y0, x1, y1, t0, t1);
}

// "imp at (64,32)", or "type 9999 at ..." for a type QAX does not know.
std::string thing_at(const thing& t) {
    const char* name = thing_type_name(t.type);
    char text[128];
    if (name)
        std::snprintf(text, sizeof text, "%s at (%d,%d)", name, t.x, t.y);
    else
        std::snprintf(text, sizeof text, "type %u at (%d,%d)", (unsigned)t.type, t.x, t.y);
    return text;
}

void add(std::vector<check_entry>& out, check_kind kind, uint32_t thing, const std::string& message) {
    goto_target target;
    target.kind = goto_kind::thing;
    target.index = thing;
    add_check_entry(out, kind, "thing " + std::to_string(thing), message, target);
}

}  // namespace

void check_things(const check_input& in, std::vector<check_entry>& out) {
    std::vector<check_entry> in_walls;
    for (uint32_t i = 0; i < in.things.size(); i++) {
        const thing& t = in.things[i];
        if (!inside_some_sector(in.lines.data(), (uint32_t)in.lines.size(), in.vertexes.data(), t.x, t.y)) {
            add(out, check_kind::thing_outside, i, thing_at(t) + " stands outside every sector");
            continue;
        }
        const int r = thing_blocking_radius(t.type);
        if (r == 0) continue;
        for (uint32_t k = 0; k < in.lines.size(); k++) {
            const linedef& l = in.lines[k];
            if ((l.flags & LINE_TWO_SIDED) && l.left_side != NO_SIDE) continue;
            // Inside the square: a wall along its edge (a thing put right
            // against it) leaves it room.
            const double e = 1.0 / 1024;
            if (!meets_square(line_segment(in, l), t.x - r + e, t.y - r + e, t.x + r - e, t.y + r - e)) continue;
            char text[96];
            std::snprintf(text, sizeof text, ", %d units each way from its centre, overlaps the wall of line %u", r, k);
            add(in_walls, check_kind::thing_in_wall, i, thing_at(t) + text);
            break;
        }
    }
    out.insert(out.end(), in_walls.begin(), in_walls.end());
}
