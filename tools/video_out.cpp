// Videos through the ffmpeg program: raw RGB frames down a pipe.
#include "tools/video_out.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/frame_limits.h"
#include "platform/png_out.h"

extern char** environ;

namespace {

constexpr int VIDEO_HEIGHT = 1080;  // what a frame is scaled up toward
// What the encoders take: H.264 and VP9 here refuse a side over 8192, and
// a frame is held whole in memory (twice, with the pipe's).
constexpr int MAX_VIDEO_SIDE = 8192;
constexpr uint64_t MAX_VIDEO_FRAME_BYTES = 32ull << 20;

// What a signal that ends the run must clean up, in plain memory: the
// handler may only make calls that are safe at any moment.
struct signal_cleanup {
    volatile pid_t ffmpeg;
    char partial[PATH_MAX], log[PATH_MAX], palette[PATH_MAX], folder[PATH_MAX];
};
signal_cleanup on_signal;
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction signals_before[3];

std::string ending_of(const std::string& path) {
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = (char)std::tolower((unsigned char)c);
    return e;
}

// The last line FFmpeg wrote, for a message.
std::string log_tail(const std::string& log_path) {
    std::ifstream in(log_path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

// The output pixels' sources for frames of width by height: the frame
// shown at its shape (4:3 for tall pixels), as large as the video allows,
// in the middle; -1 where the video is black around it.
void make_tables(video_writer& v, int width, int height) {
    const double shape = has_tall_pixels(width, height) ? 4.0 / 3.0 : (double)width / height;
    int dw = v.out_width, dh = v.out_height;
    if ((double)v.out_width / v.out_height > shape)
        dw = std::min(v.out_width, (int)(v.out_height * shape + 0.5));
    else
        dh = std::min(v.out_height, (int)(v.out_width / shape + 0.5));
    const int x0 = (v.out_width - dw) / 2, y0 = (v.out_height - dh) / 2;
    v.source_x.assign((size_t)v.out_width, -1);
    v.source_y.assign((size_t)v.out_height, -1);
    for (int x = x0; x < x0 + dw; x++) v.source_x[(size_t)x] = (int32_t)((int64_t)(x - x0) * width / dw);
    for (int y = y0; y < y0 + dh; y++) v.source_y[(size_t)y] = (int32_t)((int64_t)(y - y0) * height / dh);
    v.table_width = width;
    v.table_height = height;
}

// Waits for FFmpeg's end and says how it went: "" for a success, else its
// status or signal and the last line it wrote.
std::string ffmpeg_end(video_writer& v) {
    if (v.ffmpeg <= 0) return "";
    int status = 0;
    pid_t got;
    while ((got = waitpid(v.ffmpeg, &status, 0)) < 0 && errno == EINTR) {
    }
    v.ffmpeg = -1;
    on_signal.ffmpeg = -1;
    if (got < 0) return std::string("ffmpeg was lost: ") + std::strerror(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    const std::string tail = log_tail(v.log_path);
    std::string how = WIFSIGNALED(status) ? std::string("ffmpeg failed: ") + strsignal(WTERMSIG(status))
                                          : "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status));
    return how + (tail.empty() ? "" : ": " + tail);
}

// Output frames of the held frame up to end_ms.
bool emit_until(video_writer& v, double end_ms, std::string& why) {
    // A little under each frame's time: a frame due at a slot's time
    // takes that slot.
    while ((double)v.written * 1000.0 / v.rate < end_ms - 1e-6) {
        if (!write_all(v.pipe_fd, v.held.data(), v.held.size())) {
            const std::string broke = std::strerror(errno);
            close(v.pipe_fd);
            v.pipe_fd = -1;
            why = ffmpeg_end(v);
            if (why.empty()) why = "ffmpeg stopped taking frames: " + broke;
            return false;
        }
        v.written++;
    }
    return true;
}

void show_progress(video_writer& v, bool last) {
    if (!v.progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (v.frames_in == 1) v.started = v.shown = now;
    if (!last && now - v.shown < std::chrono::milliseconds(200)) return;
    v.shown = now;
    const double elapsed = std::chrono::duration<double>(now - v.started).count();
    const double left =
        v.frames_in ? elapsed / v.frames_in * (v.total_frames - std::min(v.frames_in, v.total_frames)) : 0;
    std::fprintf(stderr, "\rvideo: %u / %u frames, %d:%02d left   %s", v.frames_in, v.total_frames, (int)left / 60,
                 (int)left % 60, last ? "\n" : "");
    std::fflush(stderr);
}

void keep_name(char (&to)[PATH_MAX], const std::string& name) { std::snprintf(to, sizeof to, "%s", name.c_str()); }

// SIGINT, SIGTERM or SIGHUP while a video is written: FFmpeg is ended, the
// partial video and the temporary folder are removed, and the signal then
// ends the run as it would have.
void end_video_on_signal(int signal_number) {
    const pid_t ffmpeg = on_signal.ffmpeg;
    if (ffmpeg > 0) {
        kill(ffmpeg, SIGKILL);
        while (waitpid(ffmpeg, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (const char* file : {on_signal.partial, on_signal.log, on_signal.palette})
        if (file[0]) unlink(file);
    if (on_signal.folder[0]) rmdir(on_signal.folder);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// A signal the run was started ignoring (nohup's SIGHUP, a background
// job's SIGINT) stays ignored.
void catch_ending_signals() {
    struct sigaction a {};
    a.sa_handler = end_video_on_signal;
    sigemptyset(&a.sa_mask);
    for (int s : ENDING_SIGNALS) sigaddset(&a.sa_mask, s);
    for (size_t i = 0; i < 3; i++) {
        sigaction(ENDING_SIGNALS[i], nullptr, &signals_before[i]);
        if (signals_before[i].sa_handler != SIG_IGN) sigaction(ENDING_SIGNALS[i], &a, nullptr);
    }
}

void release_ending_signals() {
    for (size_t i = 0; i < 3; i++)
        if (signals_before[i].sa_handler != SIG_IGN) sigaction(ENDING_SIGNALS[i], &signals_before[i], nullptr);
    on_signal = {};
}

void remove_files(video_writer& v) {
    release_ending_signals();
    for (std::string* file : {&v.partial, &v.log_path, &v.palette_path}) {
        if (!file->empty()) unlink(file->c_str());
        file->clear();
    }
    if (!v.folder.empty()) rmdir(v.folder.c_str());
    v.folder.clear();
}

// The folder for FFmpeg's log and a GIF's palette, where the system keeps
// temporary files.
bool make_folder(video_writer& v, std::string& why) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qax-video-XXXXXX";
    if (!mkdtemp(name.data())) {
        why = std::string("cannot make a folder for ffmpeg's log: ") + std::strerror(errno);
        return false;
    }
    v.folder = name;
    keep_name(on_signal.folder, name);
    v.log_path = name + "/ffmpeg.log";
    const int fd = open(v.log_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) close(fd);
    keep_name(on_signal.log, v.log_path);
    if (fd >= 0) return true;
    why = std::string("cannot make a log for ffmpeg: ") + std::strerror(errno);
    v.log_path.clear();
    return false;
}

// The partial video beside the final name, so that the rename stays on its
// file system, under a short name of its own: any name the folder takes
// leaves room for it. Made here, so that a folder that cannot take it
// fails now.
bool make_partial(video_writer& v, const std::string& path, std::string& why) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash);
    std::string name = dir + "/.qax-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        why = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes it private; a video is as any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    close(fd);
    v.partial = name;
    keep_name(on_signal.partial, name);
    return true;
}

}  // namespace

bool video_size_for(int width, int height, int scale, video_size& out, std::string& why) {
    out = {};
    const bool tall = has_tall_pixels(width, height);
    if (tall && scale == 0) {
        out = {VIDEO_HEIGHT * 4 / 3, VIDEO_HEIGHT, 0, 0};
        return true;
    }
    // The sides at a factor: tall pixels at 4:3, others square; even, as
    // the encoders want them.
    auto sides = [&](int k, int& w, int& h) {
        w = (width * k + 1) / 2 * 2;
        h = tall ? (width * k * 3 / 4 + 1) / 2 * 2 : (height * k + 1) / 2 * 2;
    };
    auto fits = [&](int k) {
        int w, h;
        sides(k, w, h);
        return w <= MAX_VIDEO_SIDE && h <= MAX_VIDEO_SIDE && (uint64_t)w * h * 3 <= MAX_VIDEO_FRAME_BYTES;
    };
    // The factor asked for, or the largest whole one within 1080 rows;
    // then the largest that the encoders take.
    const int toward = scale > 0 ? scale : std::max(1, VIDEO_HEIGHT / height);
    int k = toward;
    while (k > 1 && !fits(k)) k--;
    if (!fits(k)) {
        why = "a video of " + std::to_string(width) + "x" + std::to_string(height) +
              " frames cannot be made: a side of a video is at most " + std::to_string(MAX_VIDEO_SIDE) +
              " pixels and a frame at most " + std::to_string(MAX_VIDEO_FRAME_BYTES >> 20) + " MiB";
        return false;
    }
    sides(k, out.width, out.height);
    out.factor = k;
    out.wanted_factor = toward;
    return true;
}

std::string video_size_note(const video_size& size) {
    if (size.factor == 0 || size.factor == size.wanted_factor) return "";
    return "the video is " + std::to_string(size.width) + "x" + std::to_string(size.height) + ", its frames scaled " +
           std::to_string(size.factor) + " times rather than " + std::to_string(size.wanted_factor) +
           ": a side of a video is at most " + std::to_string(MAX_VIDEO_SIDE) + " pixels and a frame at most " +
           std::to_string(MAX_VIDEO_FRAME_BYTES >> 20) + " MiB";
}

bool open_video(video_writer& v, const std::string& path, int width, int height, int scale, const uint8_t* palette_rgb,
                uint32_t total_frames, std::string& why) {
    v = {};
    const std::string ending = ending_of(path);
    if (ending != "mp4" && ending != "webm" && ending != "gif") {
        why = "a video's name must end in .mp4, .webm or .gif, not '" + path + "'";
        return false;
    }
    v.path = path;
    v.rate = ending == "gif" ? 50 : 60;  // a GIF counts its delays in hundredths
    if (!video_size_for(width, height, scale, v.size, why)) return false;
    v.out_width = v.size.width;
    v.out_height = v.size.height;
    v.total_frames = total_frames;
    v.progress = isatty(2);
    catch_ending_signals();
    if (!make_partial(v, path, why) || !make_folder(v, why)) {
        remove_files(v);
        return false;
    }
    const int log_fd = open(v.log_path.c_str(), O_WRONLY | O_TRUNC);
    if (log_fd < 0) {
        why = std::string("cannot make a log for ffmpeg: ") + std::strerror(errno);
        remove_files(v);
        return false;
    }
    std::vector<std::string> args = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-s",
                                     std::to_string(v.out_width) + "x" + std::to_string(v.out_height),
                                     "-framerate",
                                     std::to_string(v.rate),
                                     "-i",
                                     "pipe:0"};
    if (ending == "gif") {
        // The level's own palette, used as it is: every colour of a frame
        // is one of it.
        v.palette_path = v.folder + "/palette.png";
        keep_name(on_signal.palette, v.palette_path);
        uint8_t indices[256];
        for (int i = 0; i < 256; i++) indices[i] = (uint8_t)i;
        std::string png_why;
        if (!write_png(v.palette_path.c_str(), indices, 16, 16, 16, palette_rgb, true, &png_why)) {
            why = "cannot write the palette for the GIF: " + png_why;
            close(log_fd);
            remove_files(v);
            return false;
        }
        // One palette for the whole video, in the file's header; each
        // frame only the rectangle where it differs from the one before,
        // with its unchanged pixels transparent. While the view moves that
        // costs a tenth or so (the few pixels that match break up the runs
        // the compression lives on); while it stands, with a light
        // flickering far from the counter, it saves more than half.
        args.insert(args.end(),
                    {"-f", "png_pipe", "-i", "file:" + v.palette_path, "-lavfi", "[0:v][1:v]paletteuse=dither=none",
                     "-global_palette", "1", "-gifflags", "offsetting+transdiff", "-f", "gif"});
    } else if (ending == "webm") {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "realtime", "-cpu-used",
                                 "8", "-row-mt", "1", "-pix_fmt", "yuv420p", "-f", "webm"});
    } else {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart", "-f", "mp4"});
    }
    // "file:" keeps any name a name: never an option or another protocol.
    args.push_back("file:" + v.partial);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        why = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        close(log_fd);
        remove_files(v);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int spawned = posix_spawnp(&v.ffmpeg, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    close(log_fd);
    if (spawned != 0) {
        close(fds[1]);
        v.ffmpeg = -1;
        why = std::string("cannot run ffmpeg: ") + std::strerror(spawned) +
              (spawned == ENOENT ? " (it comes with Debian's ffmpeg package)" : "");
        remove_files(v);
        return false;
    }
    on_signal.ffmpeg = v.ffmpeg;
    v.pipe_fd = fds[1];
    // A write to an FFmpeg that has ended says so instead of ending us.
    signal(SIGPIPE, SIG_IGN);
    v.held.resize((size_t)v.out_width * v.out_height * 3);
    return true;
}

bool add_video_frame(video_writer& v, const uint8_t* pixels, int width, int height, int stride,
                     const uint8_t* palette_rgb, double ms, std::string& why) {
    if (v.has_held && !emit_until(v, ms, why)) return false;
    if (width != v.table_width || height != v.table_height) make_tables(v, width, height);
    uint8_t* out = v.held.data();
    for (int y = 0; y < v.out_height; y++) {
        const int32_t sy = v.source_y[(size_t)y];
        if (sy < 0) {
            std::memset(out, 0, (size_t)v.out_width * 3);
            out += (size_t)v.out_width * 3;
            continue;
        }
        const uint8_t* row = pixels + (size_t)sy * stride;
        for (int x = 0; x < v.out_width; x++, out += 3) {
            const int32_t sx = v.source_x[(size_t)x];
            if (sx < 0) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            const uint8_t* c = palette_rgb + 3 * row[sx];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
    }
    v.has_held = true;
    v.held_ms = ms;
    v.frames_in++;
    show_progress(v, false);
    return true;
}

bool close_video(video_writer& v, double last_ms, std::string& why) {
    bool ok = !v.has_held || emit_until(v, v.held_ms + last_ms, why);
    if (v.pipe_fd >= 0) close(v.pipe_fd);
    v.pipe_fd = -1;
    const std::string end = ffmpeg_end(v);
    if (ok && !end.empty()) {
        why = end;
        ok = false;
    }
    if (ok && rename(v.partial.c_str(), v.path.c_str()) != 0) {
        why = "cannot write '" + v.path + "': " + std::strerror(errno);
        ok = false;
    }
    if (ok) v.partial.clear();
    if (v.progress && v.frames_in) show_progress(v, true);
    remove_files(v);
    return ok;
}

void abandon_video(video_writer& v) {
    if (v.pipe_fd >= 0) close(v.pipe_fd);
    v.pipe_fd = -1;
    if (v.ffmpeg > 0) {
        kill(v.ffmpeg, SIGTERM);
        int status;
        while (waitpid(v.ffmpeg, &status, 0) < 0 && errno == EINTR) {
        }
    }
    v.ffmpeg = -1;
    on_signal.ffmpeg = -1;
    remove_files(v);
}
