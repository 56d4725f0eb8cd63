// Recording and playing walks in the viewer.
#include "viewer/walks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/error.h"
#include "base/keys.h"
#include "base/new_file.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "replay/walk_play.h"
#include "shell/frame.h"
#include "viewer/messages.h"

namespace {

walk_writer writer;
std::string file_name;
walk_frame pending;   // what changed since the last frame's line
std::string trouble;  // why the last recording stopped, until the next

// Playing.
walk played;
size_t next_frame;
bool is_playing;
// The machine's clock to the frame clock: while a walk plays, its frames
// are due when the machine's clock plus this comes to theirs; after it,
// the frame clock goes on from the walk's.
uint32_t clock_offset;

// Said where the user looks: stderr, error.log, the frame and the title.
void say_trouble(const std::string& text) {
    trouble = text;
    std::fprintf(stderr, "qax: %s\n", shown_text(text).c_str());
    log_error(text);
    show_message(text);
}

// A failed write ends the recording, never the viewer.
void recording_failed(const std::string& why) {
    say_trouble("recording to " + file_name + " stopped: " + why);
    drop_walk_writer(writer);
    file_name.clear();
}

// Starts the recording in file, just made as path.
bool begin_recording(FILE* file, const std::string& path, const walk& header, std::string& why) {
    if (!begin_walk_writer(writer, file, header, why)) {
        why = "cannot write '" + path + "': " + why;
        return false;
    }
    file_name = path;
    trouble.clear();
    pending = {};
    // Frames show the last frame where no surface paints: the walk starts
    // from a cleared frame, as a replay does.
    std::memset(frame_memory(), 0, (size_t)display_stride() * display_height());
    std::printf("qax: recording to %s\n", path.c_str());
    std::fflush(stdout);
    show_message("recording to " + path);
    return true;
}

}  // namespace

bool start_recording(const std::string& path, const std::string& wads, const std::string& level, std::string& why) {
    stop_recording();
    walk header;
    if (!walk_of_now(wads, level, display_width(), display_height(), header, why)) return false;
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        why = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return begin_recording(file, path, header, why);
}

void toggle_recording(const std::string& wads, const std::string& level) {
    if (recording()) {
        stop_recording();
        return;
    }
    walk header;
    std::string name, why;
    FILE* file = nullptr;
    if (walk_of_now(wads, level, display_width(), display_height(), header, why)) {
        const int fd = create_numbered_file(screenshot_stem(level), ".walk", name, why);
        if (fd >= 0 && !(file = fdopen(fd, "w"))) {
            why = "cannot write '" + name + "': " + std::strerror(errno);
            close(fd);
        }
    }
    if (file && begin_recording(file, name, header, why)) return;
    std::fprintf(stderr, "qax: %s\n", shown_text(why).c_str());
    show_message(why);
}

void stop_recording() {
    if (!recording()) return;
    std::string why;
    if (!end_walk_writer(writer, why)) {
        say_trouble("recording to " + file_name + " failed at its end: " + why);
    } else {
        std::printf("qax: recorded %u frames to %s\n", writer.frames, file_name.c_str());
        std::fflush(stdout);
        show_message("recorded " + std::to_string(writer.frames) + " frames to " + file_name);
        file_written(file_name.c_str());
    }
    file_name.clear();
}

bool recording() { return writer.file != nullptr; }
const std::string& recording_name() { return file_name; }
const std::string& recording_trouble() { return trouble; }

void record_frame(int dx, int dy) {
    if (!recording()) return;
    pending.clock = frame_clock;
    pending.keys = walk_keys_held();
    pending.dx = dx;
    pending.dy = dy;
    std::string why;
    if (!add_walk_line(writer, pending, why)) return recording_failed(why);
    pending.width = pending.height = 0;
    pending.counter = pending.frozen = -1;
    pending.reload = false;
    pending.level.clear();  // keeps its room
}

void record_size(int width, int height) {
    pending.width = width;
    pending.height = height;
}
void record_counter(bool on) { pending.counter = on; }
void record_time(bool frozen) { pending.frozen = frozen; }

void record_level(const std::string& level, bool reload) {
    if (reload) {
        pending.reload = true;
    } else {
        pending.level = level;
        pending.reload = false;
    }
}

void record_screenshot(const std::string& name) {
    if (!recording() || writer.frames == 0) return;
    std::string why;
    if (!write_walk_note(writer.file, ("screenshot " + name).c_str(), why)) recording_failed(why);
}

bool start_playing(const walk& w, std::string& why) {
    if (!start_walk_state(w, why)) return false;
    played = w;
    next_frame = 0;
    is_playing = !played.frames.empty();
    if (is_playing) clock_offset = played.frames[0].clock - clock_ms();
    std::memset(frame_memory(), 0, (size_t)display_stride() * display_height());
    return true;
}

bool playing() { return is_playing; }
uint32_t frames_played() { return (uint32_t)next_frame; }

const walk_frame* frame_due() {
    if (!is_playing) return nullptr;
    if (next_frame >= played.frames.size()) {
        stop_playing(played.complete ? "the walk is over" : "the walk ends where it was cut short");
        return nullptr;
    }
    const walk_frame& f = played.frames[next_frame];
    // The frames come at the walk's own pace.
    if ((int32_t)(clock_ms() + clock_offset - f.clock) < 0) return nullptr;
    next_frame++;
    return &f;
}

void stop_playing(const char* why) {
    if (!is_playing) return;
    is_playing = false;
    // The clock goes on from the walk's last reading.
    const uint32_t last = next_frame ? played.frames[next_frame - 1].clock : frame_clock;
    clock_offset = last - clock_ms();
    std::printf("qax: played %zu of %zu frames: %s; the keyboard takes over\n", next_frame, played.frames.size(), why);
    std::fflush(stdout);
    show_message(std::string(why) + "; the keyboard takes over");
    played = {};
}

uint32_t viewer_clock() { return clock_ms() + clock_offset; }
