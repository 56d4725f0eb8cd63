// Measuring the missing parts where they show most, and the check's
// report.
#include "tools/check_report.h"

#include <algorithm>
#include <cstdio>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "base/frame_limits.h"
#include "base/keys.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/frame_target.h"
#include "render/hole_owners.h"
#include "render/holes.h"
#include "render/view.h"
#include "shell/frame.h"

namespace {

// The pixels the last frame left unpainted that the entry's part owns.
uint64_t owned_holes(const check_entry& e, std::vector<uint8_t>& mask) {
    // With no hole in the last frame there is nothing to look up; otherwise the mask now marks the
    // unpainted pixels, which the loop below ticks off as it counts them.
    if (!frame_holes(&mask)) return 0;
    uint64_t n = 0;
    for (const hole_owner& o : hole_owners) {
        if (o.linedef != e.line || o.side != e.side || o.part != e.part) continue;
        // A record's rows may run past the frame at either end: rows -3 to 2 count as 0, 1 and 2.
        for (int32_t row = std::max(o.first_row, 0); row <= o.last_row && row < render_target.height; row++) {
            const size_t i = (size_t)row * render_target.pitch + o.column;
            // The column is tested before the mask is read, since a column outside the frame would
            // index a neighbouring row or leave the buffer.
            if (o.column >= 0 && o.column < render_target.width && mask[i]) {
                mask[i] = 0;  // counted once
                n++;
            }
        }
    }
    return n;
}

}  // namespace

// Works through the parts in one pass of level time, drawing a frame for each. The results go back
// through pointers into entries, so the vector must not grow or be reordered while parts is in
// use.
void measure_missing_parts(std::vector<check_entry>& entries, int width, int height, uint32_t frame_ms) {
    std::vector<check_entry*> parts;
    for (check_entry& e : entries)
        if (e.kind == check_kind::missing_part) parts.push_back(&e);
    if (parts.empty()) return;
    // Taken before the first step, for the last apply_changes to return to.
    const level_changes loaded = changes_since_load();
    std::string unused;  // the level's own changes always fit
    // The movers only step forward here, so the earliest frame comes first. Parts with frames 3, 3
    // and 10 cost 2, 0 and 7 steps, 9 in all. Sorting pointers leaves the findings in their own
    // order for the report.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const check_entry* a, const check_entry* b) { return a->frames < b->frames; });
    std::vector<uint8_t> target((size_t)frame_stride(width) * height), mask;
    const bool kept_heads = keep_list_heads, recorded = record_hole_owners;
    // owned_holes needs both the hole mask and the owner records, so both switches are on before a
    // frame is drawn. They are globals, hence the old values put back at the end.
    keep_list_heads = record_hole_owners = true;
    uint32_t steps = 0;
    for (check_entry* e : parts) {
        // The state the last frame of --frames N starts from: N - 1 steps.
        for (; steps + 1 < e->frames; steps++) step_movers();
        // The level after exactly this many steps. It is put back after the frame, so that nothing
        // the drawing changes adds to the next part's steps.
        const level_changes before = changes_since_load();
        view_place place;
        std::string why;
        if (goto_place(e->target, fov_x, fov_y, place, why)) place_view(place);
        for (auto& k : key_down) k = 0;
        // The first frame is at 0 ms, so 10 frames of 28 ms end on one drawn at 252 ms.
        frame_clock = tick_clock = (e->frames - 1) * frame_ms;
        // Owners left from the previous part's frame would claim pixels of this one.
        hole_owners.clear();
        // After a failed frame the entry stays unmeasured, and both reports leave its pixels, view
        // and frame count out.
        if (drive_frame(target.data(), width, height, frame_stride(width))) {
            e->pixels = owned_holes(*e, mask);
            e->view = view_arguments(width, height);
            e->measured = true;
        }
        apply_changes(before, unused);
    }
    apply_changes(loaded, unused);
    hole_owners.clear();
    keep_list_heads = kept_heads;
    record_hole_owners = recorded;
}

std::string check_text(const std::vector<check_entry>& entries, const std::string& level, double check_ms,
                       double measure_ms) {
    std::string text;
    int counts[CHECK_KINDS] = {};
    for (const check_entry& e : entries) {
        counts[(int)e.kind]++;
        text += std::string(check_kind_name(e.kind)) + ": " + e.element + ": " + e.message + "; --goto '" +
                goto_text(e.target) + "'";
        if (e.measured)
            text += " (most: " + std::to_string(e.pixels) + " pixels at " + e.view + " --frames " +
                    std::to_string(e.frames) + ")";
        text += "\n";
    }
    char summary[256];
    std::snprintf(summary, sizeof summary, "%s: %zu findings in %.1f ms (the missing parts measured in %.1f ms)",
                  level.c_str(), entries.size(), check_ms, measure_ms);
    text += summary;
    // The summary ends in ')', so the first kind printed follows a colon; after it the text ends
    // in a digit, so the later ones follow a comma. Kinds without findings are skipped.
    for (int k = 0; k < CHECK_KINDS; k++)
        if (counts[k])
            text += std::string(text.back() == ')' ? ": " : ", ") + check_kind_name((check_kind)k) + " " +
                    std::to_string(counts[k]);
    return text + "\n";
}

nlohmann::ordered_json check_json(const std::vector<check_entry>& entries, const std::string& level, double check_ms,
                                  double measure_ms) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["check_ms"] = check_ms;
    j["measure_ms"] = measure_ms;
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    // Unlike the text, the JSON lists every kind, with 0 where nothing was found, so a reader can
    // rely on the keys.
    for (int k = 0; k < CHECK_KINDS; k++) counts[check_kind_key((check_kind)k)] = 0;
    j["findings"] = nlohmann::ordered_json::array();
    for (const check_entry& e : entries) {
        counts[check_kind_key(e.kind)] = counts[check_kind_key(e.kind)].get<int>() + 1;
        nlohmann::ordered_json f;
        f["kind"] = check_kind_key(e.kind);
        f["element"] = e.element;
        f["message"] = e.message;
        f["goto"] = goto_text(e.target);
        if (e.measured) {
            f["pixels"] = e.pixels;
            f["view"] = e.view;
            f["frames"] = e.frames;
        }
        j["findings"].push_back(f);
    }
    j["counts"] = counts;
    return j;
}
