// qax-render's command line: what it asks for, as given and then as
// checked, and the CLI11 options that fill it.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "level/thing_filter.h"
#include "shell/cli_values.h"
#include "shell/goto_place.h"
#include "tools/frame_output.h"
#include "tools/key_script.h"

struct render_options {
    std::string wad, level, size_text = "320x200", view_text, keys_text, steps_pattern, map_out;
    std::string play, record, path;
    frame_output out;  // --out, --out-every, --rgb, --hashes, --video, --video-scale
    bool force = false, timedemo = false, check = false;
    bool list = false, info = false, bench = false, holes = false, json = false, tour = false;
    bool show_holes = false, no_fps = false, frozen = false, holes_report = false;
    uint32_t frames = 1, frame_ms = 28, tour_step = 1, threads = 0, freeze_after = 0;
    int width = 0, height = 0;
    bool size_given = false;
    int skill = DEFAULT_SKILL;
    bool multiplayer = false;
    std::string goto_text;
    goto_target target;
    std::vector<key_range> script;
    std::vector<std::string> pick_texts;
    struct point {
        int x, y;
    };
    std::vector<point> picks;
    view_place place{};
    CLI::Option* tour_option = nullptr;
    CLI::Option* view_option = nullptr;
    CLI::Option* freeze_option = nullptr;
    CLI::Option* size_option = nullptr;
    CLI::Option* goto_option = nullptr;
    // The first frame whose level time stands still; none when never.
    uint32_t first_frozen_frame() const {
        return frozen ? 0 : freeze_option && freeze_option->count() > 0 ? freeze_after : UINT32_MAX;
    }
};

// Every option of qax-render, each filling its field of o.
void add_render_options(CLI::App& app, render_options& o);

// Checks the values that CLI11 leaves as text (sizes, views, key scripts,
// picks, file patterns) and fills the fields they give; false with the
// message printed (status 2).
bool check_render_options(render_options& o);
