// What a timed run of frames reports: the summary of its frame times
// (frames per second, median, p99 and the median against the floor),
// made once, and given as text or as JSON fields from that one record.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/frame_times.h"

struct timing_summary {
    uint64_t frames = 0;
    double total_ms = 0, fps = 0, median_ms = 0, p99_ms = 0;
    bool floor_timed = false;  // the floor and the ratio are 0 otherwise
    double floor_ms = 0, median_to_floor = 0;
    const char* floor_order = "";
};

// The summary of times; with time_floor, the floor is timed here at the
// run's size, so that the ratio compares two figures of one machine in
// one state.
timing_summary summarise_times(const frame_times& times, int width, int height, bool time_floor);

// "F frames per second, M ms median, P ms p99".
std::string timing_text(const timing_summary& s);
// "floor F ms (ORDER), median Rx the floor".
std::string floor_text(const timing_summary& s);
// fps, median_ms and p99_ms.
void add_timing_json(nlohmann::ordered_json& j, const timing_summary& s);
// floor_ms, floor_order and median_to_floor.
void add_floor_json(nlohmann::ordered_json& j, const timing_summary& s);

// How the frames' work was shared out, per frame on average: the walk, the
// composition, and each band of it (on one thread, the one band).
std::string shares_text();
nlohmann::ordered_json shares_json();

// The most memory the process has held, in KiB (0 where the system does
// not say).
uint64_t peak_memory_kib();
