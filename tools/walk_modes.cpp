// qax-render on a walk file or a flight path: every frame made as the
// viewer would show it, to the frame outputs, and a walk's timedemo.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/keys.h"
#include "platform/platform.h"
#include "render/compositor.h"
#include "render/workers.h"
#include "replay/flight_path.h"
#include "replay/walk_file.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "tools/frame_output.h"
#include "tools/headless_run.h"
#include "tools/level_info.h"
#include "tools/render_modes.h"
#include "tools/run_report.h"
#include "tools/walk_run.h"

namespace {

// The walk read and checked against the files it is played on (its own,
// or --wad's; any with --force); false after the reason printed.
bool read_walk_to_play(const render_options& o, walk& w, std::string& list) {
    std::string error;
    if (!read_walk(o.play, w, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return false;
    }
    // --wad replaces the walk's own list outright. The caller gets this list as wads.list, so what
    // is checked here is what is then loaded.
    list = o.wad.empty() ? walk_wad_list(w) : o.wad;
    if (!o.force && !walk_wads_match(w, list, o.play, error)) {
        std::fprintf(stderr, "qax-render: %s (--force plays it anyway)\n", error.c_str());
        return false;
    }
    return true;
}

// What --play reports when asked: as JSON, or with --timedemo as text.
void report_walk(const render_options& o, const walk& w, const frame_times& times, double seconds) {
    const timing_summary t = summarise_times(times, w.width, w.height, o.timedemo);
    // JSON wins when --json and --timedemo are both given, and the floor figures then join the
    // object; with neither, nothing is printed.
    if (o.json) {
        nlohmann::ordered_json j;
        j["walk"] = o.play;
        j["level"] = w.level;
        j["size"] = std::to_string(w.width) + "x" + std::to_string(w.height);
        j["frames"] = t.frames;
        j["complete"] = w.complete;
        // The whole of play_walk by the wall clock, level loads and frame output included;
        // render_ms comes only from the times taken around drive_frame.
        j["seconds"] = seconds;
        j["render_ms"] = t.total_ms;
        add_timing_json(j, t);
        j["threads"] = compose_threads;
        if (o.timedemo) add_floor_json(j, t);
        std::printf("%s\n", json_text(j).c_str());
    } else if (o.timedemo) {
        std::printf("timedemo %s (%s, %dx%d): %llu frames in %.2f s, %s, %s\n", o.play.c_str(), w.level.c_str(),
                    w.width, w.height, (unsigned long long)t.frames, t.total_ms / 1000.0, timing_text(t).c_str(),
                    floor_text(t).c_str());
    }
}

}  // namespace

// Returns 2 when the walk cannot be read or does not match its files, 1 when playing or output
// fails, and 0 otherwise, even for a walk without its end line.
int play_walk_file(const render_options& o, frame_times& times) {
    walk w;
    wad_choice wads;
    if (!read_walk_to_play(o, w, wads.list)) return 2;
    compose_threads = compose_threads_for((int)o.threads, w.width, w.height);
    frame_times_clear(times);
    output_run out{o.out, (uint32_t)w.frames.size(), {}, false};
    bool out_failed = false;
    const auto sink = [&](uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
        // Times count from the walk's first frame: clocks 1000 and 1028 go out as 0 and 28.
        // out_failed remembers that the output ended the play, since play_walk then returns false
        // without a reason.
        out_failed = !put_frame(out, n, w.frames[n].clock - w.frames[0].clock, pixels, width, height, stride);
        return !out_failed;
    };
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool played = play_walk(w, wads, times, sink, error, o.no_fps);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out_failed || !played) {
        abandon_outputs(out);
        if (!out_failed) std::fprintf(stderr, "qax-render: %s: %s\n", o.play.c_str(), error.c_str());
        return 1;
    }
    // The last frame lasts as long as the one before it did.
    const size_t n = w.frames.size();
    // Clocks 0, 28 and 61 give the last frame 33 ms; a lone frame has no gap to copy and gets 28.
    if (!finish_outputs(out, n > 1 ? w.frames[n - 1].clock - w.frames[n - 2].clock : 28)) return 1;
    if (!w.complete)
        std::fprintf(stderr, "qax-render: %s ends at line %u without its end line: played its %zu frames\n",
                     o.play.c_str(), w.last_line, w.frames.size());
    report_walk(o, w, times, seconds);
    return 0;
}

int fly_path(const render_options& o, wad_choice wads) {
    flight_path p;
    std::string error;
    if (!read_flight_path(o.path, p, error)) {
        std::fprintf(stderr, "qax-render: %s\n", error.c_str());
        return 2;
    }
    // A level given in the options wins over the path's own.
    if (o.level.empty()) wads = choice_with_level(wads, p.level);
    if (!check_level_name(wads) || !headless_load(wads)) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    const int width = o.size_given ? o.width : p.width, height = o.size_given ? o.height : p.height;
    compose_threads = compose_threads_for((int)o.threads, width, height);
    show_fps = !o.no_fps;
    set_display_size(width, height);
    size_frame(width, height);
    // One frame per 1/60 s, plus the one at 0: a path of 2500 ms gives 150 + 1 frames, the last at
    // 2500 ms. The product is taken in 64 bits because 32 would overflow past about 71.5 million
    // ms.
    const uint32_t frames = (uint32_t)((uint64_t)flight_length_ms(p) * 60 / 1000) + 1;
    output_run out{o.out, frames, {}, false};
    for (uint32_t n = 0; n < frames; n++) {
        // Worked out from n each time, so rounding does not add up over a long flight.
        const double ms = n * 1000.0 / 60;
        place_flight_view(flight_view_at(p, ms, height));
        // No key counts as down, so the view stays where the path put it.
        for (auto& k : key_down) k = 0;
        // The clock takes whole milliseconds, 0, 17, 33, 50, while ms keeps the finer time for the
        // view and the output.
        frame_clock = (uint32_t)std::lround(ms);
        bool ok = drive_frame(frame_memory(), width, height, display_stride());
        if (!ok) std::printf("render() failed.. see error.log\n");
        if (!ok || !put_frame(out, n, ms, frame_memory(), width, height, display_stride())) {
            abandon_outputs(out);
            return 1;
        }
    }
    return finish_outputs(out, 1000.0 / 60) ? 0 : 1;
}
