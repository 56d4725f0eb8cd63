// Strict parsing of --size and --view (the whole text, finite numbers, in
// range), and placing the viewer where --view says.
#include "shell/cli_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/frame_limits.h"
#include "render/frame_target.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/frame.h"

namespace {

const char* parse_number(const char* p, const char* end, int& value) {
    auto [next, ec] = std::from_chars(p, end, value);
    return ec == std::errc() ? next : p;
}

// The decimal forms that from_chars reads, read by strtod, which every
// C++ library has for doubles: a blank, a '+' or a hexadecimal form, which
// strtod alone would take, is refused.
const char* parse_number(const char* p, const char* end, double& value) {
    const std::string piece(p, end);
    if (piece.empty() || std::isspace((unsigned char)piece[0]) || piece[0] == '+') return p;
    char* stop = nullptr;
    value = std::strtod(piece.c_str(), &stop);
    for (const char* c = piece.c_str(); c < stop; c++)
        if (*c == 'x' || *c == 'X') return p;
    return p + (stop - piece.c_str());
}

// Splits at sep; every piece must be a whole number of the type.
template <typename T>
bool parse_numbers(const std::string& text, char sep, std::vector<T>& out) {
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        T value{};
        const char* next = parse_number(p, end, value);
        if (next == p) return false;
        out.push_back(value);
        p = next;
        if (p == end) break;
        if (*p != sep) return false;
        p++;
    }
    return true;
}

template <class T>
bool parse_list(const std::string& text, char sep, size_t count, std::vector<T>& out) {
    return parse_numbers(text, sep, out) && out.size() == count;
}

// A whole number of the view's extra fields, within low..high.
bool whole_in(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

}  // namespace

bool is_decimal_number(const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string decimal_digits(const std::string& text) {
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

bool parse_size(const std::string& text, int min_w, int min_h, int max_w, int max_h, int& w, int& h,
                std::string& error) {
    std::vector<int> v;
    if (!parse_list(text, 'x', 2, v) || v[0] < min_w || v[1] < min_h || v[0] > max_w || v[1] > max_h) {
        error = "must be WxH from " + std::to_string(min_w) + "x" + std::to_string(min_h) + " up to " +
                std::to_string(max_w) + "x" + std::to_string(max_h) + ", not '" + text + "'";
        return false;
    }
    w = v[0];
    h = v[1];
    return true;
}

bool parse_frame_point(const std::string& text, int width, int height, int& x, int& y, std::string& error) {
    std::vector<int> v;
    if (!parse_list(text, ',', 2, v) || v[0] < 0 || v[1] < 0 || v[0] >= width || v[1] >= height) {
        error = "must be X,Y, a pixel of the " + std::to_string(width) + "x" + std::to_string(height) +
                " frame (from 0,0), not '" + text + "'";
        return false;
    }
    x = v[0];
    y = v[1];
    return true;
}

bool parse_frame_size(const std::string& text, int& w, int& h, std::string& error) {
    return parse_size(text, MIN_FRAME_WIDTH, MIN_FRAME_HEIGHT, MAX_FRAME_WIDTH, MAX_FRAME_HEIGHT, w, h, error);
}

std::string frame_size_range() {
    return std::to_string(MIN_FRAME_WIDTH) + "x" + std::to_string(MIN_FRAME_HEIGHT) + " up to " +
           std::to_string(MAX_FRAME_WIDTH) + "x" + std::to_string(MAX_FRAME_HEIGHT);
}

bool parse_view(const std::string& text, view_place& out, std::string& error) {
    std::vector<double> v;
    const size_t n = parse_numbers(text, ',', v) ? v.size() : 0;
    if (n != 3 && n != 4 && n != 5 && n != 7) {
        error = "must be X,Y,DEG[,EYE[,HORIZON[,FOVX,FOVY]]] (3, 4, 5 or 7 numbers), not '" + text + "'";
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        if (!std::isfinite(v[i])) {
            error = "must hold finite numbers, not '" + text + "'";
            return false;
        }
    }
    for (int i = 0; i < 2; i++) {
        if (!(v[i] >= -32768.0 && v[i] < 32768.0)) {
            error = "X and Y must lie in the map's range -32768 to 32767, not '" + text + "'";
            return false;
        }
    }
    if ((n > 3 && !whole_in(v[3], -32768, 32767)) || (n > 4 && !whole_in(v[4], 0, MAX_FRAME_HEIGHT - 1)) ||
        (n > 5 && (!whole_in(v[5], 1, MAX_FIELD_OF_VIEW) || !whole_in(v[6], 1, MAX_FIELD_OF_VIEW)))) {
        error = "EYE must be whole map units, HORIZON a row of the frame and FOVX, FOVY whole degrees from 1 to " +
                std::to_string(MAX_FIELD_OF_VIEW) + ", not '" + text + "'";
        return false;
    }
    double deg = std::fmod(v[2], 360.0);
    if (deg < 0) deg += 360.0;
    out = {};
    out.x = (fixed)(int64_t)(v[0] * 65536);
    out.y = (fixed)(int64_t)(v[1] * 65536);
    // deg is below 360, so the product stays below 65536 but may round up
    // to it: the angle wraps there.
    out.angle = (angle_t)(int64_t)(deg * 65536.0 / 360.0);
    out.has_eye = n > 3;
    out.eye_height = out.has_eye ? (int32_t)v[3] : 0;
    out.has_horizon = n > 4;
    out.horizon_row = out.has_horizon ? (int32_t)v[4] : 0;
    out.has_fields = n > 5;
    out.fov_x = out.has_fields ? (int32_t)v[5] : 0;
    out.fov_y = out.has_fields ? (int32_t)v[6] : 0;
    return true;
}

namespace {

// Decimal text that reads back as exactly the same 16.16 or angle value.
std::string exact(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

std::string view_now() {
    return exact(view_x / 65536.0, 16) + "," + exact(view_y / 65536.0, 16) + "," +
           exact((double)view_angle * 360.0 / 65536.0, 13) + "," + std::to_string(eye_height) + "," +
           std::to_string(horizon_row) + "," + std::to_string(fov_x) + "," + std::to_string(fov_y);
}

std::string view_arguments(int width, int height) {
    return "--view " + view_now() + " --size " + std::to_string(width) + "x" + std::to_string(height);
}

bool view_fits_frame(const view_place& place, int height, std::string& error) {
    if (!place.has_horizon || place.horizon_row < height) return true;
    error = "HORIZON must be a row of the frame, 0 to " + std::to_string(height - 1) + ", not " +
            std::to_string(place.horizon_row);
    return false;
}

int place_view_in_frame(const view_place& place, int width, int height) {
    if (place.has_horizon && !size_frame(width, height)) return 0;
    place_view(place);
    return 1;
}

void place_view(const view_place& place) {
    view_x = place.x;
    view_y = place.y;
    view_angle = place.angle;
    if (place.has_eye) eye_height = place.eye_height;
    if (place.has_fields) {
        fov_x = place.fov_x;
        fov_y = place.fov_y;
        // A frame already sized gets the new fields now (which puts the
        // horizon back in the middle), as the field of view keys do.
        if (render_target.width > 0) setup_projection();
    }
    if (place.has_horizon) horizon_row = place.horizon_row;
}
