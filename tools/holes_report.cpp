// Holes counted per wall part that lets the eye through.
#include "tools/holes_report.h"

#include <algorithm>
#include <tuple>

#include "render/compositor.h"
#include "render/holes.h"
#include "render/view.h"

namespace {

std::vector<uint8_t> mask, claimed;  // kept: no allocation after the first frame
std::vector<uint64_t> frame_pixels;  // per entry, this frame

hole_entry& entry_for(holes_report& report, const hole_owner& o) {
    for (hole_entry& e : report.entries)
        if (e.linedef == o.linedef && e.side == o.side && e.part == o.part) return e;
    hole_entry e;
    e.linedef = o.linedef;
    e.side = o.side;
    e.part = o.part;
    report.entries.push_back(e);
    return report.entries.back();
}

view_place current_place() {
    view_place p{};
    p.x = view_x;
    p.y = view_y;
    p.angle = view_angle;
    p.has_eye = p.has_horizon = p.has_fields = true;
    p.eye_height = eye_height;
    p.horizon_row = horizon_row;
    p.fov_x = fov_x;
    p.fov_y = fov_y;
    return p;
}

}  // namespace

void add_frame_holes(holes_report& report, uint32_t frame, const std::string& view_args) {
    report.frames++;
    const uint64_t holes = frame_holes(&mask);
    if (!holes) return;
    claimed.assign(mask.size(), 0);
    frame_pixels.assign(report.entries.size(), 0);
    uint64_t owned = 0;
    for (const hole_owner& o : hole_owners) {
        uint64_t n = 0;
        for (int32_t row = o.first_row; row <= o.last_row; row++) {
            const size_t i = (size_t)row * render_pitch + o.column;
            if (row < 0 || row >= render_height || o.column < 0 || o.column >= render_width || !mask[i] || claimed[i])
                continue;
            claimed[i] = 1;
            n++;
        }
        if (!n) continue;
        const size_t at = &entry_for(report, o) - report.entries.data();
        if (at >= frame_pixels.size()) frame_pixels.resize(at + 1, 0);
        frame_pixels[at] += n;
        owned += n;
    }
    report.unowned_pixels += holes - owned;
    for (size_t i = 0; i < frame_pixels.size(); i++) {
        if (!frame_pixels[i]) continue;
        hole_entry& e = report.entries[i];
        e.pixels += frame_pixels[i];
        e.frames++;
        if (frame_pixels[i] > e.worst_pixels) {
            e.worst_pixels = frame_pixels[i];
            e.worst_frame = frame;
            e.worst_frame_holes = holes;
            e.worst_view = view_args;
            e.worst_place = current_place();
        }
    }
}

void finish_holes_report(holes_report& report) {
    std::sort(report.entries.begin(), report.entries.end(), [](const hole_entry& a, const hole_entry& b) {
        return std::make_tuple(-(int64_t)a.pixels, a.linedef, a.side, (int)a.part) <
               std::make_tuple(-(int64_t)b.pixels, b.linedef, b.side, (int)b.part);
    });
}

std::string holes_report_text(const holes_report& report) {
    std::string text;
    for (const hole_entry& e : report.entries) {
        text += "line " + std::to_string(e.linedef) + " " + (e.side ? "back" : "front") + " " + wall_part_name(e.part) +
                ": " + std::to_string(e.pixels) + " pixels in " + std::to_string(e.frames) + " frames; most in frame " +
                std::to_string(e.worst_frame) + " (" + std::to_string(e.worst_pixels) + "): " + e.worst_view;
        if (!e.picture.empty()) text += " -> " + e.picture;
        text += "\n";
    }
    text += std::to_string(report.entries.size()) + " wall parts leave holes in " + std::to_string(report.frames) +
            " frames; " + std::to_string(report.unowned_pixels) + " hole pixels belong to none of them\n";
    return text;
}

nlohmann::ordered_json holes_report_json(const holes_report& report, const char* level) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["frames"] = report.frames;
    j["unowned_pixels"] = report.unowned_pixels;
    j["parts"] = nlohmann::ordered_json::array();
    for (const hole_entry& e : report.entries) {
        nlohmann::ordered_json p;
        p["linedef"] = e.linedef;
        p["side"] = e.side ? "back" : "front";
        p["part"] = wall_part_name(e.part);
        p["pixels"] = e.pixels;
        p["frames"] = e.frames;
        p["worst_frame"] = e.worst_frame;
        p["worst_pixels"] = e.worst_pixels;
        p["worst_frame_holes"] = e.worst_frame_holes;
        p["worst_view"] = e.worst_view;
        if (!e.picture.empty()) p["picture"] = e.picture;
        j["parts"].push_back(p);
    }
    return j;
}
