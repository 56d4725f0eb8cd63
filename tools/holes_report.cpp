// Holes counted per wall part that lets the eye through.
#include "tools/holes_report.h"

#include <algorithm>
#include <tuple>

#include "base/error.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/frame_target.h"
#include "render/holes.h"
#include "render/view.h"
#include "surfaces/flats.h"

namespace {

// Both are laid out like the render target, row * pitch + column: mask marks the frame's holes,
// claimed the holes already credited to a part.
std::vector<uint8_t> mask, claimed;  // kept: no allocation after the first frame
std::vector<uint64_t> frame_pixels;  // per entry, this frame

// Finds the entry with the same line, side, part and surface, or appends one with zero counts. The
// reference lasts only until the next append, which may move the entries.
hole_entry& entry_for(holes_report& report, const hole_owner& o) {
    for (hole_entry& e : report.entries)
        if (e.linedef == o.linedef && e.side == o.side && e.part == o.part && e.surface == o.surface) return e;
    hole_entry e;
    e.linedef = o.linedef;
    e.side = o.side;
    e.part = o.part;
    e.surface = o.surface;
    report.entries.push_back(e);
    return report.entries.back();
}

// Copies the view globals as they stand, so it must run before the view is moved for the next
// frame.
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

// Walks the recorded owners in list order and gives each hole pixel to the first one whose column
// and row span cover it. The nearest part therefore wins only while hole_owners lists nearer parts
// first.
void add_frame_holes(holes_report& report, uint32_t frame, const std::string& view_args) {
    // Counted before the early return, so that frames without holes are in the report's total too.
    report.frames++;
    const uint64_t holes = frame_holes(&mask);
    if (!holes) return;
    claimed.assign(mask.size(), 0);
    frame_pixels.assign(report.entries.size(), 0);
    uint64_t owned = 0;
    for (const hole_owner& o : hole_owners) {
        uint64_t n = 0;
        for (int32_t row = o.first_row; row <= o.last_row; row++) {
            const size_t i = (size_t)row * render_target.pitch + o.column;
            // The range tests come before mask[i] and claimed[i] because an owner's span may reach
            // outside the target, where i is no valid index.
            if (row < 0 || row >= render_target.height || o.column < 0 || o.column >= render_target.width || !mask[i] ||
                claimed[i])
                continue;
            claimed[i] = 1;
            n++;
        }
        // An owner whose pixels were all painted or already claimed makes no entry.
        if (!n) continue;
        // Kept as an index because a new entry may move the vector. With 3 entries so far, a new
        // part gets index 3 and frame_pixels grows to 4.
        const size_t at = &entry_for(report, o) - report.entries.data();
        if (at >= frame_pixels.size()) frame_pixels.resize(at + 1, 0);
        frame_pixels[at] += n;
        owned += n;
    }
    // A pixel is claimed at most once, so owned counts no hole twice: 500 holes with 480 claimed
    // add 20 here.
    report.unowned_pixels += holes - owned;
    // Done after all owners are walked, since one part may have many owner records in a frame: its
    // frame count must rise by one and its worst frame be judged on the sum.
    for (size_t i = 0; i < frame_pixels.size(); i++) {
        if (!frame_pixels[i]) continue;
        hole_entry& e = report.entries[i];
        e.pixels += frame_pixels[i];
        e.frames++;
        // Strictly greater, so the earliest frame wins a tie: with 40, 90 and 90 pixels the second
        // frame is kept.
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
        // Negated to put large counts first: 900 becomes -900 and sorts before -20. The other four
        // fields together are unique to an entry, so the order is the same on every run.
        return std::make_tuple(-(int64_t)a.pixels, (int)a.surface, a.linedef, a.side, (int)a.part) <
               std::make_tuple(-(int64_t)b.pixels, (int)b.surface, b.linedef, b.side, (int)b.part);
    });
}

namespace {

const char* plane_name(hole_surface s) { return s == hole_surface::floor ? "floor" : "ceiling"; }

// What the entry is: "line 3 front lower", "sector 5 floor", with the
// unknown name that makes it a hole when there is one.
std::string entry_text(const hole_entry& e) {
    // The names are looked up in the loaded level's records, so the text must be made while the
    // level that was rendered is still loaded.
    if (e.surface != hole_surface::wall) {
        const sector& s = sectors[e.linedef];
        const flat_handle h = get_handle(e.surface == hole_surface::floor ? s.floor_flat : s.ceiling_flat);
        return "sector " + std::to_string(e.linedef) + " " + plane_name(e.surface) + " (unknown flat " +
               shown_text(flat_name(h)) + ")";
    }
    std::string text =
        "line " + std::to_string(e.linedef) + " " + (e.side ? "back" : "front") + " " + wall_part_name(e.part);
    const linedef& l = linedefs[e.linedef];
    const uint16_t side = e.side ? l.left_side : l.right_side;
    // Without a sidedef there is no texture to name, so the text ends at the part.
    if (side == NO_SIDE) return text;
    const sidedef& d = sidedefs[side];
    const texture_handle h = get_handle(e.part == wall_part::upper   ? d.upper_texture
                                        : e.part == wall_part::lower ? d.lower_texture
                                                                     : d.middle_texture);
    if (texture_unknown(h)) text += " (unknown texture " + shown_text(texture_name(h)) + ")";
    return text;
}

}  // namespace

std::string holes_report_text(const holes_report& report) {
    std::string text;
    uint32_t planes = 0;
    for (const hole_entry& e : report.entries) {
        // Adds 1 for a floor or ceiling and 0 for a wall part.
        planes += e.surface != hole_surface::wall;
        text += entry_text(e) + ": " + std::to_string(e.pixels) + " pixels in " + std::to_string(e.frames) +
                " frames; most in frame " + std::to_string(e.worst_frame) + " (" + std::to_string(e.worst_pixels) +
                "): " + e.worst_view;
        if (!e.picture.empty()) text += " -> " + e.picture;
        text += "\n";
    }
    // Entries that are not planes are wall parts: 7 entries with 2 planes read "5 wall parts and 2
    // floors or ceilings".
    const std::string parts = std::to_string(report.entries.size() - planes) + " wall parts";
    text += (planes ? parts + " and " + std::to_string(planes) + " floors or ceilings" : parts) + " leave holes in " +
            std::to_string(report.frames) + " frames; " + std::to_string(report.unowned_pixels) +
            " hole pixels belong to none of them\n";
    return text;
}

// Keeps the order of report.entries, so finish_holes_report has to run first for the largest to
// lead. Wall parts carry linedef, side and part; floors and ceilings carry sector and plane
// instead.
nlohmann::ordered_json holes_report_json(const holes_report& report, const char* level) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["frames"] = report.frames;
    j["unowned_pixels"] = report.unowned_pixels;
    j["parts"] = nlohmann::ordered_json::array();
    for (const hole_entry& e : report.entries) {
        nlohmann::ordered_json p;
        if (e.surface == hole_surface::wall) {
            p["linedef"] = e.linedef;
            p["side"] = e.side ? "back" : "front";
            p["part"] = wall_part_name(e.part);
        } else {
            p["sector"] = e.linedef;
            p["plane"] = plane_name(e.surface);
        }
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
