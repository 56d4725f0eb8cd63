// The grammar of whole numbers, numbers with a fraction, sizes and views
// (the whole text, finite numbers, in range), and placing the viewer where
// --view says.
#include "shell/cli_values.h"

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits from at on; the position after them.
size_t digits_from(std::string_view text, size_t at) {
    while (at < text.size() && is_digit(text[at])) at++;
    return at;
}

// Whether text is a decimal number as parse_decimal reads it, finite or not.
bool is_decimal_text(std::string_view text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t whole_end = digits_from(text, at);
    size_t end = whole_end;
    bool any_digit = whole_end > at;
    if (end < text.size() && text[end] == '.') {
        const size_t fraction_end = digits_from(text, end + 1);
        any_digit = any_digit || fraction_end > end + 1;
        end = fraction_end;
    }
    if (!any_digit) return false;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) exponent++;
        end = digits_from(text, exponent);
        if (end == exponent) return false;
    }
    return end == text.size();
}

// The value of decimal text (which may overflow to an infinity). strtod
// reads it, which every C++ library has for doubles; the text was checked
// to be in its decimal form first, and the programs keep the C locale, so
// it reads nothing else.
double decimal_value(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

// What strtod would read as an infinity or not-a-number ("inf", "nan"): told
// apart from other text, so that a refusal says why.
bool names_no_finite_number(std::string_view text) {
    const std::string piece(text);
    if (piece.empty() || piece[0] == '+' || piece[0] == ' ') return false;
    char* stop = nullptr;
    const double v = std::strtod(piece.c_str(), &stop);
    return *stop == '\0' && !std::isfinite(v);
}

// text split at sep, every piece kept (empty ones too).
std::vector<std::string_view> pieces_of(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t next = text.find(sep, at);
        out.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return out;
        at = next + 1;
    }
}

// Two whole numbers joined by sep, each from low to high.
bool parse_pair(std::string_view text, char sep, int low, int high_a, int high_b, int& a, int& b) {
    const std::vector<std::string_view> v = pieces_of(text, sep);
    int x = 0, y = 0;
    if (v.size() != 2 || !parse_whole(v[0], low, high_a, x) || !parse_whole(v[1], low, high_b, y)) return false;
    a = x;
    b = y;
    return true;
}

}  // namespace

bool is_whole_number_text(std::string_view text, bool may_be_negative) {
    const size_t at = may_be_negative && !text.empty() && text[0] == '-' ? 1 : 0;
    return at < text.size() && digits_from(text, at) == text.size();
}

bool parse_decimal(std::string_view text, double& value) {
    if (!is_decimal_text(text)) return false;
    const double v = decimal_value(text);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_map_coordinate(std::string_view text, double& value) {
    double v = 0;
    if (!parse_decimal(text, v) || !(v >= -32768.0 && v < 32768.0)) return false;
    value = v;
    return true;
}

bool parse_eye_height(std::string_view text, int32_t& value) {
    return parse_whole<int32_t>(text, -32768, 32767, value);
}

bool parse_horizon_row(std::string_view text, int32_t& value) {
    return parse_whole<int32_t>(text, 0, MAX_FRAME_HEIGHT - 1, value);
}

bool parse_field_of_view(std::string_view text, int32_t& value) {
    return parse_whole<int32_t>(text, 1, MAX_FIELD_OF_VIEW, value);
}

bool is_decimal_number(const std::string& text) { return is_whole_number_text(text, false); }

std::string decimal_digits(const std::string& text) {
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

bool parse_size(const std::string& text, int min_w, int min_h, int max_w, int max_h, int& w, int& h,
                std::string& error) {
    int a = 0, b = 0;
    if (!parse_pair(text, 'x', 0, max_w, max_h, a, b) || a < min_w || b < min_h) {
        error = "must be WxH from " + std::to_string(min_w) + "x" + std::to_string(min_h) + " up to " +
                std::to_string(max_w) + "x" + std::to_string(max_h) + ", not '" + text + "'";
        return false;
    }
    w = a;
    h = b;
    return true;
}

bool parse_frame_point(const std::string& text, int width, int height, int& x, int& y, std::string& error) {
    if (!parse_pair(text, ',', 0, width - 1, height - 1, x, y)) {
        error = "must be X,Y, a pixel of the " + std::to_string(width) + "x" + std::to_string(height) +
                " frame (from 0,0), not '" + text + "'";
        return false;
    }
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
    const std::vector<std::string_view> v = pieces_of(text, ',');
    const size_t n = v.size();
    // The faults in the order a reader looks for them: the shape, then
    // numbers that are no finite numbers, then X and Y, then the whole parts.
    bool numbers = n == 3 || n == 4 || n == 5 || n == 7, finite = true;
    for (size_t i = 0; i < n && numbers; i++) {
        const bool no_finite = names_no_finite_number(v[i]);
        numbers = no_finite || is_decimal_text(v[i]);
        finite = finite && !no_finite && std::isfinite(decimal_value(v[i]));
    }
    if (!numbers) {
        error = "must be X,Y,DEG[,EYE[,HORIZON[,FOVX,FOVY]]] (3, 4, 5 or 7 numbers), not '" + text + "'";
        return false;
    }
    if (!finite) {
        error = "must hold finite numbers, not '" + text + "'";
        return false;
    }
    double x = 0, y = 0, deg = 0;
    if (!parse_map_coordinate(v[0], x) || !parse_map_coordinate(v[1], y)) {
        error = "X and Y must lie in the map's range -32768 to 32767, not '" + text + "'";
        return false;
    }
    parse_decimal(v[2], deg);
    int32_t eye = 0, horizon = 0, fov_x = 0, fov_y = 0;
    if ((n > 3 && !parse_eye_height(v[3], eye)) || (n > 4 && !parse_horizon_row(v[4], horizon)) ||
        (n > 5 && (!parse_field_of_view(v[5], fov_x) || !parse_field_of_view(v[6], fov_y)))) {
        error = "EYE must be whole map units, HORIZON a row of the frame and FOVX, FOVY whole degrees from 1 to " +
                std::to_string(MAX_FIELD_OF_VIEW) + ", not '" + text + "'";
        return false;
    }
    deg = std::fmod(deg, 360.0);
    if (deg < 0) deg += 360.0;
    out = {};
    out.x = (fixed)(int64_t)(x * 65536);
    out.y = (fixed)(int64_t)(y * 65536);
    // deg is below 360, so the product stays below 65536 but may round up
    // to it: the angle wraps there.
    out.angle = (angle_t)(int64_t)(deg * 65536.0 / 360.0);
    out.has_eye = n > 3;
    out.eye_height = eye;
    out.has_horizon = n > 4;
    out.horizon_row = horizon;
    out.has_fields = n > 5;
    out.fov_x = fov_x;
    out.fov_y = fov_y;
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
