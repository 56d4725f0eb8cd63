// Flight paths: reading them, and the view at any time along one.
#include "replay/flight_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text_file.h"
#include "render/view.h"
#include "replay/line_reader.h"
#include "replay/view_state.h"
#include "shell/cli_values.h"

namespace {

constexpr const char* PATH_FORMAT_LINE = "qax path 1";

// One coordinate of the flight at a key: x, y, eye, angle (unwrapped
// along the shorter arcs), horizon.
constexpr int DIMS = 5;
struct point {
    double v[DIMS];
};

point lerp(const point& a, const point& b, double ta, double tb, double t) {
    point r;
    const double s = (t - ta) / (tb - ta);
    for (int i = 0; i < DIMS; i++) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * s;
    return r;
}

// Centripetal: the knots step by the square root of the distance in the
// map (x, y and the eye). Keys at one place still step a little, so that
// no knot interval is empty.
double knot_step(const point& a, const point& b) {
    const double dx = b.v[0] - a.v[0], dy = b.v[1] - a.v[1], dz = b.v[2] - a.v[2];
    return std::max(std::sqrt(std::sqrt(dx * dx + dy * dy + dz * dz)), 1e-3);
}

// The curve between p1 and p2 at s in 0..1 (Barry and Goldman's pyramid).
point catmull_rom(const point& p0, const point& p1, const point& p2, const point& p3, double s) {
    const double t0 = 0, t1 = t0 + knot_step(p0, p1), t2 = t1 + knot_step(p1, p2), t3 = t2 + knot_step(p2, p3);
    const double t = t1 + (t2 - t1) * s;
    const point a1 = lerp(p0, p1, t0, t1, t), a2 = lerp(p1, p2, t1, t2, t), a3 = lerp(p2, p3, t2, t3, t);
    const point b1 = lerp(a1, a2, t0, t2, t), b2 = lerp(a2, a3, t1, t3, t);
    return lerp(b1, b2, t1, t2, t);
}

}  // namespace

bool parse_flight_path(const std::string& text, const std::string& name, flight_path& out, std::string& error) {
    out = {};
    line_reader lines = lines_of(text, name);
    if (!take_format_line(lines, PATH_FORMAT_LINE, error)) return false;
    bool has_level = false;
    auto fail = [&](const std::string& why) { return line_fault(lines, why, error); };
    while (next_line(lines)) {
        if (is_comment(lines)) continue;
        const std::vector<std::string>& v = lines.words;
        const std::string& line = lines.line;
        if (v[0] == "level") {
            if (v.size() != 2 || v[1].size() > 8) return fail("expected 'level NAME', not '" + line + "'");
            out.level = v[1];
            has_level = true;
        } else if (v[0] == "size") {
            std::string unused;
            if (v.size() != 2 || !parse_frame_size(v[1], out.width, out.height, unused))
                return fail("expected 'size WxH' within " + frame_size_range() + ", not '" + line + "'");
        } else if (v[0] == "key") {
            path_key k;
            if (v.size() != 7 || !parse_whole(v[1], k.ms) || !parse_map_coordinate(v[2], k.x) ||
                !parse_map_coordinate(v[3], k.y) || !parse_eye_height(v[4], k.eye_height) ||
                !parse_decimal(v[5], k.degrees) || !parse_horizon_row(v[6], k.horizon_row))
                return fail("expected 'key MS X Y EYE DEG HORIZON' (X and Y in the map's range), not '" + line + "'");
            if (!out.keys.empty() && k.ms <= out.keys.back().ms)
                return fail("a key's time must come after the one before (" + std::to_string(out.keys.back().ms) +
                            " ms), not " + std::to_string(k.ms));
            if (!out.keys.empty() && k.ms - out.keys[0].ms > MAX_FLIGHT_MS)
                return fail("a path lasts at most 24 hours (" + std::to_string(MAX_FLIGHT_MS) +
                            " ms from its first key), not " + std::to_string(k.ms - out.keys[0].ms));
            out.keys.push_back(k);
        } else {
            return fail("expected 'level', 'size' or 'key', not '" + line + "'");
        }
    }
    if (!has_level) return fail("the path names no level");
    if (out.keys.empty()) return fail("the path has no key");
    return true;
}

bool read_flight_path(const std::string& path, flight_path& out, std::string& error) {
    std::string text;
    return read_text_file(path, text, error) && parse_flight_path(text, path, out, error);
}

// A flight leaves the fields of view as they are.
void place_flight_view(const flight_view& v) {
    restore_view({v.x, v.y, v.angle, v.eye_height, v.horizon_row, fov_x, fov_y});
}

std::string flight_path_header(const std::string& level, int width, int height) {
    return std::string(PATH_FORMAT_LINE) + "\nlevel " + level + "\nsize " + std::to_string(width) + "x" +
           std::to_string(height) + "\n# key MS X Y EYE DEG HORIZON\n";
}

std::string flight_path_key_line(const path_key& k) {
    char line[160];
    std::snprintf(line, sizeof line, "key %u %.4f %.4f %d %.4f %d\n", k.ms, k.x, k.y, k.eye_height, k.degrees,
                  k.horizon_row);
    return line;
}

uint32_t flight_length_ms(const flight_path& p) { return p.keys.empty() ? 0 : p.keys.back().ms - p.keys[0].ms; }

flight_view flight_view_at(const flight_path& p, double ms, int height) {
    const size_t n = p.keys.size();
    std::vector<point> pts(n);
    double angle = 0;
    for (size_t i = 0; i < n; i++) {
        const path_key& k = p.keys[i];
        if (i == 0) {
            angle = k.degrees;
        } else {
            // Along the shorter arc from the key before.
            double turn = std::fmod(k.degrees - std::fmod(angle, 360.0), 360.0);
            if (turn > 180) turn -= 360;
            if (turn < -180) turn += 360;
            angle += turn;
        }
        pts[i] = {{k.x, k.y, (double)k.eye_height, angle, (double)k.horizon_row * height / p.height}};
    }
    point at = pts[0];
    const double t = p.keys[0].ms + std::max(0.0, ms);
    if (n > 1 && t >= p.keys[n - 1].ms) {
        at = pts[n - 1];
    } else if (n > 1) {
        size_t i = 0;
        while (i + 2 < n && t >= p.keys[i + 1].ms) i++;
        double s = (t - p.keys[i].ms) / (double)(p.keys[i + 1].ms - p.keys[i].ms);
        // At rest at both ends, at the curve's own pace in between.
        if (n == 2)
            s = s * s * (3 - 2 * s);
        else if (i == 0)
            s = s * s * (2 - s);
        else if (i + 2 == n)
            s = 1 - (1 - s) * (1 - s) * (1 + s);
        point before, after;
        for (int d = 0; d < DIMS; d++) {
            before.v[d] = i > 0 ? pts[i - 1].v[d] : 2 * pts[0].v[d] - pts[1].v[d];
            after.v[d] = i + 2 < n ? pts[i + 2].v[d] : 2 * pts[n - 1].v[d] - pts[n - 2].v[d];
        }
        at = catmull_rom(before, pts[i], pts[i + 1], after, s);
        // The eye, the angle and the horizon do not overshoot their keys:
        // a turn to a held angle stops there. Their slopes at the keys keep
        // each leg monotone (zero where the values turn back).
        for (int d = 2; d < DIMS; d++) {
            auto slope = [&](size_t k) {  // per millisecond, from key k to k + 1
                return (pts[k + 1].v[d] - pts[k].v[d]) / (double)(p.keys[k + 1].ms - p.keys[k].ms);
            };
            auto tangent = [&](size_t k) {
                if (k == 0) return slope(0);
                if (k == n - 1) return slope(n - 2);
                const double a = slope(k - 1), b = slope(k);
                return a * b <= 0 ? 0.0 : 2 * a * b / (a + b);
            };
            const double h = (double)(p.keys[i + 1].ms - p.keys[i].ms), s2 = s * s, s3 = s2 * s;
            at.v[d] = (2 * s3 - 3 * s2 + 1) * pts[i].v[d] + (s3 - 2 * s2 + s) * h * tangent(i) +
                      (-2 * s3 + 3 * s2) * pts[i + 1].v[d] + (s3 - s2) * h * tangent(i + 1);
        }
    }
    flight_view v;
    const double x = std::clamp(at.v[0], -32768.0, 32767.99), y = std::clamp(at.v[1], -32768.0, 32767.99);
    v.x = (fixed)(int64_t)std::llround(x * 65536);
    v.y = (fixed)(int64_t)std::llround(y * 65536);
    double deg = std::fmod(at.v[3], 360.0);
    if (deg < 0) deg += 360;
    v.angle = (angle_t)(int64_t)(deg * 65536.0 / 360.0);
    v.eye_height = (int32_t)std::lround(at.v[2]);
    v.horizon_row = std::clamp((int32_t)std::lround(at.v[4]), 0, height - 1);
    return v;
}

uint32_t next_key_time(const path_key& last, const path_key& next) {
    const double distance = std::hypot(next.x - last.x, next.y - last.y);
    double turn = std::fabs(std::fmod(next.degrees - last.degrees, 360.0));
    if (turn > 180) turn = 360 - turn;
    const double ms = std::max(distance / FLIGHT_SPEED, turn / FLIGHT_TURN) * 1000;
    return last.ms + std::max(FLIGHT_MIN_MS, (uint32_t)std::lround(ms));
}
