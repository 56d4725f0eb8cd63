// The fit of read nodes to the level's lines.
#include "level/node_fit.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "level/records.h"

namespace {

// The format must take only unsigned numbers; one that uses fewer than three leaves the rest
// unread, and text past 159 characters is cut off.
std::string words(const char* format, uint32_t a, uint32_t b, uint32_t c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Guards the vertex reads in on_line: a line with a number out of range is no misfit here, its
// segs just skip the distance test.
bool line_has_vertexes(const linedef& l) { return l.start_vertex < num_vertexes && l.end_vertex < num_vertexes; }

// Whether v stands on line l, between its ends, within a margin that
// rounding a split point to whole units (as classic nodes store it) keeps.
bool on_line(const linedef& l, const vertex& v) {
    constexpr double MARGIN = 1.5;  // map units
    const vertex &a = vertexes[l.start_vertex], &b = vertexes[l.end_vertex];
    const double dx = ((double)b.x - a.x) / 65536, dy = ((double)b.y - a.y) / 65536;
    const double px = ((double)v.x - a.x) / 65536, py = ((double)v.y - a.y) / 65536;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction to divide by, so only the distance to the line's
    // single point counts.
    if (length == 0) return std::sqrt(px * px + py * py) <= MARGIN;
    // Cross and dot product over the length: for a line from (0,0) to (100,0), the point (50,1)
    // gives off 1 and along 50 and passes, while (50,2) is refused.
    const double off = std::fabs(dx * py - dy * px) / length, along = (dx * px + dy * py) / length;
    return off <= MARGIN && along >= -MARGIN && along <= length + MARGIN;
}

// The range checks come first because the later steps index by these numbers; only a seg that
// passes everything marks its side.
std::string seg_misfit(uint32_t i, std::vector<uint8_t>& sides_seen) {
    const seg& g = segs[i];
    for (uint32_t v : {g.start_vertex, g.end_vertex})
        if (v >= num_vertexes) return words("seg %u names vertex %u, the level has %u", i, v, num_vertexes);
    if (g.linedef >= num_linedefs) return words("seg %u names line %u, the level has %u", i, g.linedef, num_linedefs);
    const linedef& l = linedefs[g.linedef];
    if (g.side > 1 || (g.side == 1 && l.left_side == NO_SIDE))
        return words("seg %u lies on side %u of line %u, which the line does not have", i, g.side, g.linedef);
    if (line_has_vertexes(l) && (!on_line(l, vertexes[g.start_vertex]) || !on_line(l, vertexes[g.end_vertex])))
        return words("seg %u lies off line %u", i, g.linedef);
    // Bit 0 stands for the right side, bit 1 for the left.
    sides_seen[g.linedef] |= (uint8_t)(1 << g.side);
    return "";
}

}  // namespace

std::string nodes_misfit(uint32_t map_vertexes) {
    std::vector<uint8_t> sides_seen(num_linedefs, 0);
    for (uint32_t i = 0; i < num_segs; i++) {
        std::string why = seg_misfit(i, sides_seen);
        if (!why.empty()) return why;
    }
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        // A number past VERTEXES may still be below num_vertexes, where it would name a vertex the
        // node builder added.
        if (l.start_vertex >= map_vertexes || l.end_vertex >= map_vertexes) continue;
        const vertex &a = vertexes[l.start_vertex], &b = vertexes[l.end_vertex];
        if (a.x == b.x && a.y == b.y) continue;
        if (!(sides_seen[i] & 1)) return words("line %u has no seg on its right side", i, 0);
        if (l.left_side != NO_SIDE && !(sides_seen[i] & 2)) return words("line %u has no seg on its left side", i, 0);
    }
    return "";
}
