// qax-render's frames as hashes, pictures and videos.
#include "tools/frame_output.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/png_out.h"
#include "tools/golden.h"

// Only flags, a short width and then d, i or u are let through. Precision, length modifiers, '*'
// and conversions such as %s all fail, because format_name passes snprintf a single integer. In
// "f%04d.png" the 0 is a flag, 4 the width and d the conversion.
bool safe_pattern(const std::string& p) {
    int conversions = 0;
    for (size_t i = 0; i < p.size(); i++) {
        if (p[i] != '%') continue;
        // For "%%" i rests on the second '%', which the loop then steps over. A '%' that ends the
        // pattern fails at the conversion test below.
        if (++i < p.size() && p[i] == '%') continue;
        while (i < p.size() && std::strchr("-+ 0#", p[i])) i++;
        // A width of at most two digits: a wider one makes names no file
        // system takes (or that snprintf cannot make).
        const size_t width_from = i;
        while (i < p.size() && std::isdigit((unsigned char)p[i])) i++;
        if (i - width_from > 2) return false;
        if (i >= p.size() || !std::strchr("diu", p[i])) return false;
        conversions++;
    }
    // A second conversion would read an argument nobody passed. None at all is allowed: each frame
    // then gets the same name.
    return conversions <= 1;
}

// The pattern is used as the format itself, so it must have passed safe_pattern first.
bool format_name(const std::string& pattern, uint32_t n, std::string& name) {
    char buf[4096];
    const int length = std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    // snprintf returns the length it wanted, so 4096 or more means the name was cut. The caller's
    // name is left as it was.
    if (length < 0 || (size_t)length >= sizeof buf) return false;
    name = buf;
    return true;
}

void print_frame_hash(uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
    std::printf("frame %u %016llx\n", n, (unsigned long long)frame_hash(pixels, width, height, stride));
}

bool write_frame(const frame_output& out, uint32_t n, const uint8_t* pixels, int width, int height, int stride) {
    std::string why, name;
    if (!format_name(out.pattern, n, name)) {
        std::fprintf(stderr, "qax-render: the name of frame %u is too long\n", n);
        return false;
    }
    if (write_png(name.c_str(), pixels, width, height, stride, display_palette(), out.rgb, &why)) return true;
    std::fprintf(stderr, "qax-render: %s\n", why.c_str());
    return false;
}

namespace {

// The video opens with the first frame, at its size; a video made smaller
// than its frames would be scaled to says so.
bool open_run_video(output_run& run, int width, int height) {
    std::string why;
    run.video_open = open_video(run.video, run.out.video, width, height, run.out.video_scale, display_palette(),
                                run.total_frames, why);
    // video_open is what the rest of the run goes by: it stays false after a failure, so neither
    // finish_outputs nor abandon_outputs touches the writer.
    if (!run.video_open) {
        std::fprintf(stderr, "qax-render: %s\n", why.c_str());
        return false;
    }
    const std::string note = video_size_note(run.video.size);
    if (!note.empty()) std::printf("qax-render: %s\n", note.c_str());
    return true;
}

bool add_to_video(output_run& run, double ms, const uint8_t* pixels, int width, int height, int stride) {
    if (run.out.video.empty()) return true;
    // Opened only now because the size comes with the first frame; a run without frames thus
    // creates no video.
    if (!run.video_open && !open_run_video(run, width, height)) return false;
    std::string why;
    if (add_video_frame(run.video, pixels, width, height, stride, display_palette(), ms, why)) return true;
    std::fprintf(stderr, "qax-render: %s: %s\n", run.out.video.c_str(), why.c_str());
    return false;
}

}  // namespace

// A frame the video refuses gets neither hash line nor picture. With every at 3, frames 0, 3 and 6
// are written; every must not be 0 when there is a pattern, as it divides n.
bool put_frame(output_run& run, uint32_t n, double ms, const uint8_t* pixels, int width, int height, int stride) {
    if (!add_to_video(run, ms, pixels, width, height, stride)) return false;
    if (run.out.hashes) print_frame_hash(n, pixels, width, height, stride);
    return run.out.pattern.empty() || n % run.out.every != 0 || write_frame(run.out, n, pixels, width, height, stride);
}

bool finish_outputs(output_run& run, double last_ms) {
    // Either no video was asked for or no frame reached it; both count as success.
    if (!run.video_open) return true;
    // Cleared before closing, so that abandon_outputs after a failed close does not go to the same
    // writer again.
    run.video_open = false;
    std::string why;
    if (!close_video(run.video, last_ms, why)) {
        std::fprintf(stderr, "qax-render: %s\n", why.c_str());
        return false;
    }
    std::printf("qax-render: wrote %s (%dx%d, %llu frames at %d per second)\n", run.video.path.c_str(),
                run.video.out_width, run.video.out_height, (unsigned long long)run.video.written, run.video.rate);
    return true;
}

void abandon_outputs(output_run& run) {
    if (run.video_open) abandon_video(run.video);
    // Calling this twice, or after finish_outputs, does nothing more.
    run.video_open = false;
}
