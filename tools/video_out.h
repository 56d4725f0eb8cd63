// Videos of walks and flights through Debian's FFmpeg: frames of palette
// indices, each lasting its own time, into an MP4, WebM or GIF at a
// constant rate (frames repeated or dropped by their times), sharp pixels
// scaled up as the window shows them. Written under a temporary name and
// renamed when whole: a video that fails leaves no file under its name.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A video's frame size for frames of a size: the factor they are scaled
// by, and the one they would be scaled by but for what the encoders take.
struct video_size {
    int width, height;
    // 0 for tall pixels shown at 1440x1080; with a scale asked for, tall
    // pixels are shown at 4:3 that many times as wide as the frame.
    int factor, wanted_factor;
};

constexpr int MAX_VIDEO_SCALE = 8;

struct video_writer {
    std::string path, partial, folder, log_path, palette_path;
    video_size size{};
    int out_width = 0, out_height = 0, rate = 60;
    pid_t ffmpeg = -1;
    int pipe_fd = -1;
    // The frame held until the next one says how long it lasts.
    std::vector<uint8_t> held;
    bool has_held = false;
    double held_ms = 0;    // its time from the video's start
    uint64_t written = 0;  // output frames written
    // Columns and rows of the source for each output pixel, for the size
    // the table was made for.
    std::vector<int32_t> source_x, source_y;
    int table_width = 0, table_height = 0;
    uint32_t total_frames = 0, frames_in = 0;
    bool progress = false;
    std::chrono::steady_clock::time_point started, shown;  // for the progress line
    std::string failure;
};

// The output size for frames of width by height. Without a scale (0):
// 320x200 and 640x400 shown at 4:3 (1440x1080), others scaled by the
// largest whole factor that keeps them within 1080 rows. With a scale N
// (1 to MAX_VIDEO_SCALE): N times as wide, and N times as tall or, for tall
// pixels, at 4:3 (320x200 at 2 is 640x480). Either way within what the
// encoders take (sides of at most 8192, a frame of at most 32 MiB), the
// factor lowered until it fits, at least 1; even, as the encoders want.
// false with the reason when not even a factor of 1 fits.
bool video_size_for(int width, int height, int scale, video_size& out, std::string& why);

// What to say of a size whose factor is smaller than 1080 rows would give
// ("" when it is not).
std::string video_size_note(const video_size& size);

// Starts FFmpeg writing path (its ending chooses the format: .mp4, .webm,
// .gif) for frames of width by height to come, at scale (video_size_for;
// 0 for the default), total_frames of them (for
// the progress line, shown when standard error is a terminal). false with
// the reason. Until the video is closed or abandoned, SIGINT, SIGTERM and
// SIGHUP end FFmpeg and remove the partial video and the temporary folder
// before they end the run.
bool open_video(video_writer& v, const std::string& path, int width, int height, int scale, const uint8_t* palette_rgb,
                uint32_t total_frames, std::string& why);
// One frame, shown from ms after the video's start until the next frame's
// time (the last one for last_ms more). false with the reason once the
// video cannot go on.
bool add_video_frame(video_writer& v, const uint8_t* pixels, int width, int height, int stride,
                     const uint8_t* palette_rgb, double ms, std::string& why);
// The last frame held for last_ms, FFmpeg's end awaited, the file renamed
// to its name. false with the reason (the partial file removed).
bool close_video(video_writer& v, double last_ms, std::string& why);
// Gives up: FFmpeg stopped, the partial file removed.
void abandon_video(video_writer& v);
