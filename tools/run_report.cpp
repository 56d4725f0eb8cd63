// The timing summary of a run and how the frames' work was shared.
#include "tools/run_report.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "render/compositor.h"
#include "tools/render_floor.h"

// Boils a run's frame times down to one timing_summary, which the text and JSON writers below only
// format, so both forms give the same figures. The shares functions take another path: they
// average the running totals in the shared frame_shares at the moment they are called. The peak
// memory is read from the system, apart from both.
timing_summary summarise_times(const frame_times& times, int width, int height, bool time_floor) {
    timing_summary s;
    s.frames = times.frames;
    s.total_ms = times.total_ms;
    // 120 frames in 3000 ms give 40; a run of no measured time gives 0 rather than a division by
    // zero.
    s.fps = times.total_ms > 0 ? 1000.0 * (double)times.frames / times.total_ms : 0;
    s.median_ms = frame_times_percentile(times, 0.5);
    s.p99_ms = frame_times_percentile(times, 0.99);
    floor_order order = floor_order::columns;
    s.floor_timed = time_floor;
    s.floor_ms = time_floor ? floor_ms(width, height, 201, order) : 0;
    // The order has a name even when the floor was not timed.
    s.floor_order = floor_order_name(order);
    s.median_to_floor = s.floor_ms > 0 ? s.median_ms / s.floor_ms : 0;
    return s;
}

std::string timing_text(const timing_summary& s) {
    char text[256];
    std::snprintf(text, sizeof text, "%.1f frames per second, %.3f ms median, %.3f ms p99", s.fps, s.median_ms,
                  s.p99_ms);
    return text;
}

std::string floor_text(const timing_summary& s) {
    char text[256];
    std::snprintf(text, sizeof text, "floor %.3f ms (%s), median %.2fx the floor", s.floor_ms, s.floor_order,
                  s.median_to_floor);
    return text;
}

void add_timing_json(nlohmann::ordered_json& j, const timing_summary& s) {
    j["fps"] = s.fps;
    j["median_ms"] = s.median_ms;
    j["p99_ms"] = s.p99_ms;
}

void add_floor_json(nlohmann::ordered_json& j, const timing_summary& s) {
    j["floor_ms"] = s.floor_ms;
    j["floor_order"] = s.floor_order;
    j["median_to_floor"] = s.median_to_floor;
}

namespace {
// Before any frame is counted the mean is 0, so no NaN reaches the text or the JSON.
double mean_ms(double total) { return frame_shares.frames ? total / frame_shares.frames : 0; }
}  // namespace

std::string shares_text() {
    char text[512];
    int n = std::snprintf(text, sizeof text, "per frame: walk %.3f ms, composition %.3f ms; bands",
                          mean_ms(frame_shares.walk_ms), mean_ms(frame_shares.compose_ms));
    // snprintf returns the length it wanted, so n can pass the buffer's end; the test then stops
    // the loop before the size left wraps around.
    for (uint32_t b = 0; b < frame_shares.bands && n > 0 && (size_t)n < sizeof text; b++)
        n += std::snprintf(text + n, sizeof text - (size_t)n, " %.3f", mean_ms(frame_shares.band_ms[b]));
    return std::string(text) + " ms";
}

nlohmann::ordered_json shares_json() {
    nlohmann::ordered_json j;
    j["walk_ms"] = mean_ms(frame_shares.walk_ms);
    j["compose_ms"] = mean_ms(frame_shares.compose_ms);
    // Set first, so that no bands give an empty array rather than a missing key.
    j["band_ms"] = nlohmann::ordered_json::array();
    for (uint32_t b = 0; b < frame_shares.bands; b++) j["band_ms"].push_back(mean_ms(frame_shares.band_ms[b]));
    return j;
}

uint64_t peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number follows the six characters of the label; strtoull skips the blanks before it and
    // stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}
