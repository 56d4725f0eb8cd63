// Where a line, a sector or a thing is best seen: in front of it, far
// enough to show it whole, and never behind a wall that would hide it.
#include "shell/goto_place.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/locate.h"
#include "level/records.h"
#include "surfaces/sprites.h"

namespace {

struct point {
    double x, y;
};

point vertex_point(uint32_t v) { return {vertexes[v].x / 65536.0, vertexes[v].y / 65536.0}; }

const sector& sector_under(point p) {
    const fixed x = (fixed)std::lround(p.x * 65536), y = (fixed)std::lround(p.y * 65536);
    return sectors[subsectors[subsector_at(x, y)].sector];
}

bool two_sided(const linedef& l) { return (l.flags & LINE_TWO_SIDED) && l.left_side != NO_SIDE; }

// Whether the eye at height z cannot see through the line: a wall, or an
// opening that z is not inside.
bool blocks(const linedef& l, double z) {
    if (!two_sided(l)) return true;
    const sector& a = sectors[sidedefs[l.right_side].sector];
    const sector& b = sectors[sidedefs[l.left_side].sector];
    return z <= std::max(a.floor_height, b.floor_height) || z >= std::min(a.ceiling_height, b.ceiling_height);
}

// How far from `from` along the unit direction the eye can stand, at most
// want: short of the nearest line that blocks the eye at height z (the line
// `skip`, the one looked at, aside).
double free_distance(point from, point dir, double want, double z, uint32_t skip) {
    double nearest = want;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (i == skip || !blocks(l, z)) continue;
        const point a = vertex_point(l.start_vertex), b = vertex_point(l.end_vertex);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double denominator = dir.x * ey - dir.y * ex;
        if (std::fabs(denominator) < 1e-12) continue;
        const double wx = a.x - from.x, wy = a.y - from.y;
        const double t = (wx * ey - wy * ex) / denominator;        // along the ray
        const double u = (wx * dir.y - wy * dir.x) / denominator;  // along the line
        if (t > 1e-6 && u >= 0 && u <= 1) nearest = std::min(nearest, t);
    }
    // A little short of the wall, so that it is not right at the eye.
    return nearest >= want ? want : std::max(nearest - 16, nearest / 2);
}

angle_t angle_towards(point from, point to) {
    double deg = std::atan2(to.y - from.y, to.x - from.x) * 180.0 / M_PI;
    if (deg < 0) deg += 360;
    return (angle_t)(int64_t)std::lround(deg * 65536.0 / 360.0);
}

double tan_half(int32_t degrees) { return std::tan(degrees * M_PI / 360.0); }

// The eye at height z over the floor where it stands, kept inside that
// sector.
int32_t eye_over_floor(point eye, double z) {
    const sector& s = sector_under(eye);
    const double room = std::max(1.0, (double)s.ceiling_height - s.floor_height - 1.0);
    return (int32_t)std::lround(std::clamp(z - s.floor_height, 1.0, room));
}

view_place place_at(point eye, point looked_at) {
    view_place p{};
    p.x = (fixed)std::lround(eye.x * 65536);
    p.y = (fixed)std::lround(eye.y * 65536);
    p.angle = angle_towards(eye, looked_at);
    return p;
}

// The heights a side's part spans (the whole side when no part is named).
void part_heights(const goto_target& t, const linedef& l, double& low, double& high) {
    const sector& f = sectors[sidedefs[t.side ? l.left_side : l.right_side].sector];
    low = f.floor_height;
    high = f.ceiling_height;
    if (!t.has_part || !two_sided(l)) return;
    const sector& b = sectors[sidedefs[t.side ? l.right_side : l.left_side].sector];
    if (t.part == wall_part::upper) low = b.ceiling_height;
    if (t.part == wall_part::lower) high = b.floor_height;
    if (t.part == wall_part::middle) {
        low = std::max(low, (double)b.floor_height);
        high = std::min(high, (double)b.ceiling_height);
    }
    if (high < low) std::swap(low, high);
}

bool place_line(const goto_target& t, int32_t fov_x, int32_t fov_y, view_place& out, std::string& error) {
    const linedef& l = linedefs[t.index];
    if (t.side == 1 && l.left_side == NO_SIDE) {
        error = "line " + std::to_string(t.index) + " has no back side";
        return false;
    }
    const point a = vertex_point(l.start_vertex), b = vertex_point(l.end_vertex);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // The front side lies to the right of the line's direction.
    point normal = length > 0 ? point{(b.y - a.y) / length, -(b.x - a.x) / length} : point{-1, 0};
    if (t.side == 1) normal = {-normal.x, -normal.y};
    double low, high;
    part_heights(t, l, low, high);
    const double z = (low + high) / 2;
    double want = 1.1 * std::max(length / 2 / tan_half(fov_x), (high - low) / 2 / tan_half(fov_y)) + 16;
    const point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    want = std::clamp(want, 32.0, 8192.0);
    double eye_z = z, d = free_distance(middle, normal, want, z, t.index);
    // A part low or high in its room (a step's riser) is often hidden at
    // its own height by the next step: from the usual eye height above
    // the side's floor the eye may stand farther back and still see it.
    const double usual = sectors[sidedefs[t.side ? l.left_side : l.right_side].sector].floor_height + 40.0;
    if (d < want && usual != z) {
        const double farther = free_distance(middle, normal, want, usual, t.index);
        if (farther > d && std::fabs(usual - z) + (high - low) / 2 <= 0.8 * farther * tan_half(fov_y)) {
            eye_z = usual;
            d = farther;
        }
    }
    const point eye{middle.x + normal.x * d, middle.y + normal.y * d};
    out = place_at(eye, middle);
    out.has_eye = true;
    out.eye_height = eye_over_floor(eye, eye_z);
    return true;
}

// Whether p lies inside the sector's lines (those with the sector on one
// side only): an odd number of them cross the ray from p to the east. The
// node tree cannot tell, as it puts every point, also one outside the
// level, in some subsector.
bool inside_sector(uint32_t s, point p) {
    bool inside = false;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        const bool right = sidedefs[l.right_side].sector == s;
        const bool left = l.left_side != NO_SIDE && sidedefs[l.left_side].sector == s;
        if (right == left) continue;
        const point a = vertex_point(l.start_vertex), b = vertex_point(l.end_vertex);
        if ((a.y > p.y) == (b.y > p.y)) continue;
        if (a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) inside = !inside;
    }
    return inside;
}

// The sector's centre: the centroid of the area its lines enclose, or, when
// that is not inside it (a ring, a U), the middle of its largest subsector.
bool sector_centre(uint32_t s, point& centre) {
    double area = 0, cx = 0, cy = 0;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        const bool right = sidedefs[l.right_side].sector == s;
        const bool left = l.left_side != NO_SIDE && sidedefs[l.left_side].sector == s;
        if (right == left) continue;
        point p = vertex_point(l.start_vertex), q = vertex_point(l.end_vertex);
        if (left) std::swap(p, q);
        const double cross = p.x * q.y - q.x * p.y;
        area += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    if (std::fabs(area) > 1) {
        centre = {cx / (3 * area), cy / (3 * area)};
        if (inside_sector(s, centre)) return true;
    }
    double best = -1;
    for (uint32_t i = 0; i < num_subsectors; i++) {
        const subsector& ss = subsectors[i];
        if (ss.sector != s || ss.seg_count == 0) continue;
        double low_x = 1e18, low_y = 1e18, high_x = -1e18, high_y = -1e18, sx = 0, sy = 0;
        for (uint32_t k = ss.first_seg; k < ss.first_seg + ss.seg_count; k++) {
            for (uint32_t v : {segs[k].start_vertex, segs[k].end_vertex}) {
                const point p = vertex_point(v);
                low_x = std::min(low_x, p.x), high_x = std::max(high_x, p.x);
                low_y = std::min(low_y, p.y), high_y = std::max(high_y, p.y);
                sx += p.x;
                sy += p.y;
            }
        }
        const double box = (high_x - low_x) * (high_y - low_y);
        if (box <= best) continue;
        best = box;
        centre = {sx / (2.0 * ss.seg_count), sy / (2.0 * ss.seg_count)};
    }
    return best >= 0;
}

bool place_sector(const goto_target& t, view_place& out, std::string& error) {
    point centre;
    if (!sector_centre(t.index, centre)) {
        error = "sector " + std::to_string(t.index) + " has no lines and no subsector";
        return false;
    }
    double longest = -1;
    point facing{centre.x + 1, centre.y};
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (sidedefs[l.right_side].sector != t.index &&
            (l.left_side == NO_SIDE || sidedefs[l.left_side].sector != t.index))
            continue;
        const point a = vertex_point(l.start_vertex), b = vertex_point(l.end_vertex);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= longest) continue;
        longest = length;
        facing = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    out = place_at(centre, facing);
    return true;
}

// The thing's sprite object, when it has one (its type has a picture and
// its flags let it be shown).
const tobj* thing_object(uint32_t index, point at) {
    const fixed x = (fixed)std::lround(at.x * 65536), y = (fixed)std::lround(at.y * 65536);
    for (const tobj* o = ss_extra[subsector_at(x, y)]; o; o = o->next)
        if (o->thing == index) return o;
    return nullptr;
}

bool place_thing(const goto_target& t, int32_t fov_x, int32_t fov_y, view_place& out) {
    const thing& th = things[t.index];
    const point at{(double)th.x, (double)th.y};
    const double facing = th.facing * M_PI / 180.0;
    const point dir{std::cos(facing), std::sin(facing)};
    const sector& s = sector_under(at);
    // The eye at the middle of its picture, far enough to show it whole.
    double z = s.floor_height + 40.0, want = 128;
    if (const tobj* o = thing_object(t.index, at)) {
        const Sprite* p = sprite_picture(o, 0, 0);
        const double top = o->hanging ? s.ceiling_height : s.floor_height + p->top_offset;
        z = top - p->height / 2.0;
        want = std::clamp(1.2 * std::max(p->width / 2.0 / tan_half(fov_x), p->height / 2.0 / tan_half(fov_y)) + 32,
                          64.0, 1024.0);
    }
    const double d = free_distance(at, dir, want, z, UINT32_MAX);
    const point eye{at.x + dir.x * d, at.y + dir.y * d};
    out = place_at(eye, at);
    out.has_eye = true;
    out.eye_height = eye_over_floor(eye, z);
    return true;
}

// A vertex: from the south, as far as 128 units when no wall is nearer.
bool place_vertex(const goto_target& t, view_place& out) {
    const point at = vertex_point(t.index);
    const double z = sector_under(at).floor_height + 40.0;
    const point south{0, -1};
    const double d = free_distance(at, south, 128, z, UINT32_MAX);
    out = place_at({at.x, at.y - d}, at);
    return true;
}

const char* kind_name(goto_kind k) {
    return k == goto_kind::line     ? "line"
           : k == goto_kind::sector ? "sector"
           : k == goto_kind::thing  ? "thing"
                                    : "vertex";
}

}  // namespace

bool parse_goto(const std::string& text, goto_target& out, std::string& error) {
    out = {};
    error = "must be line N[:front|back[:upper|middle|lower]], sector N, thing N or vertex N, not '" + text + "'";
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    const std::string kind = text.substr(0, blank);
    std::string rest = text.substr(blank + 1);
    if (kind == "line")
        out.kind = goto_kind::line;
    else if (kind == "sector")
        out.kind = goto_kind::sector;
    else if (kind == "thing")
        out.kind = goto_kind::thing;
    else if (kind == "vertex")
        out.kind = goto_kind::vertex;
    else
        return false;
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
        const size_t colon = rest.find(':', at);
        pieces.push_back(rest.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    if (!parse_whole(pieces[0], out.index)) return false;
    if (pieces.size() > (out.kind == goto_kind::line ? 3u : 1u)) return false;
    if (pieces.size() > 1) {
        if (pieces[1] != "front" && pieces[1] != "back") return false;
        out.has_side = true;
        out.side = pieces[1] == "back" ? 1 : 0;
    }
    if (pieces.size() > 2) {
        const std::string& p = pieces[2];
        if (p != "upper" && p != "middle" && p != "lower") return false;
        out.has_part = true;
        out.part = p == "upper" ? wall_part::upper : p == "lower" ? wall_part::lower : wall_part::middle;
    }
    error.clear();
    return true;
}

std::string goto_text(const goto_target& t) {
    std::string text = std::string(kind_name(t.kind)) + " " + std::to_string(t.index);
    if (t.has_side) text += t.side ? ":back" : ":front";
    if (t.has_part) text += std::string(":") + wall_part_name(t.part);
    return text;
}

bool goto_place(const goto_target& t, int32_t fov_x, int32_t fov_y, view_place& out, std::string& error) {
    const uint32_t count = t.kind == goto_kind::line     ? num_linedefs
                           : t.kind == goto_kind::sector ? num_sectors
                           : t.kind == goto_kind::thing  ? num_things
                                                         : num_vertexes;
    if (t.index >= count) {
        error = std::string("the level has no ") + kind_name(t.kind) + " " + std::to_string(t.index) + " (it has " +
                std::to_string(count) + ")";
        return false;
    }
    if (t.kind == goto_kind::line) return place_line(t, fov_x, fov_y, out, error);
    if (t.kind == goto_kind::sector) return place_sector(t, out, error);
    if (t.kind == goto_kind::vertex) return place_vertex(t, out);
    return place_thing(t, fov_x, fov_y, out);
}
