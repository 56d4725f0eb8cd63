// Frames written as PNG files, indexed or RGB, with the reason when a file cannot be written.
#include "platform/png_out.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Where libpng's failures are told: the reason is kept for the caller's
// message before the jump back out of libpng.
struct png_sink {
    FILE* file;
    std::string* why;
};

void on_error(png_structp png, png_const_charp message) {
    auto* sink = (png_sink*)png_get_error_ptr(png);
    if (sink->why->empty()) *sink->why = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Written through stdio here rather than by libpng's own writer, so that a
// full disk or a closed pipe is told by its system reason, not "Write Error".
void on_write(png_structp png, png_bytep data, size_t length) {
    auto* sink = (png_sink*)png_get_io_ptr(png);
    if (std::fwrite(data, 1, length, sink->file) != length) {
        *sink->why = std::strerror(errno);
        png_error(png, "write error");
    }
}

void on_flush(png_structp png) {
    auto* sink = (png_sink*)png_get_io_ptr(png);
    if (std::fflush(sink->file) != 0) {
        *sink->why = std::strerror(errno);
        png_error(png, "write error");
    }
}

// The picture into an open file, which is closed; on failure the system's
// or libpng's reason is in why.
bool write_stream(FILE* f, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette, bool rgb,
                  std::string* why) {
    png_sink sink{f, why};
    // Made before the error return point, so a libpng failure unwinds to a
    // scope where it is still alive.
    std::vector<uint8_t> row(rgb ? 3 * width : width);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        if (sink.why->empty()) *sink.why = "cannot start libpng";
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_set_write_fn(png, &sink, on_write, on_flush);
    if (rgb) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        for (int i = 0; i < 256; i++) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        const uint8_t* src = pixels + (size_t)y * pitch;
        if (rgb) {
            for (int x = 0; x < width; x++)
                for (int k = 0; k < 3; k++) row[3 * x + k] = palette[3 * src[x] + k];
        } else {
            for (int x = 0; x < width; x++) row[x] = src[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes reach the file only here.
    if (std::fclose(f) != 0) {
        *sink.why = std::strerror(errno);
        return false;
    }
    return true;
}

// The mode a new file gets from open with 0666 and the user's umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A picture of a regular file (or of a name not yet taken) is written under
// a temporary name beside it and renamed when complete: a failure leaves no
// half-written picture, and whatever stood under the name stays until the
// new one is whole. Anything else (a device, a pipe) is written in place.
bool write_file(const char* path, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette,
                bool rgb, std::string* why) {
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        FILE* f = std::fopen(path, "wb");
        if (!f) {
            *why = std::strerror(errno);
            return false;
        }
        return write_stream(f, pixels, width, height, pitch, palette, rgb, why);
    }
    const std::string target(path);
    const size_t slash = target.rfind('/');
    std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".qax-png-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    fchmod(fd, new_file_mode());
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        *why = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (!write_stream(f, pixels, width, height, pitch, palette, rgb, why)) {
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path) != 0) {
        *why = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool write_png_to(int fd, const char* path, const uint8_t* pixels, int width, int height, int pitch,
                  const uint8_t* palette, bool rgb, std::string* why) {
    std::string reason;
    FILE* f = fdopen(fd, "wb");
    bool ok = false;
    if (!f) {
        reason = std::strerror(errno);
        close(fd);
    } else {
        ok = write_stream(f, pixels, width, height, pitch, palette, rgb, &reason);
    }
    if (!ok && why) *why = std::string("cannot write '") + path + "': " + reason;
    return ok;
}

bool write_png(const char* path, const uint8_t* pixels, int width, int height, int pitch, const uint8_t* palette,
               bool rgb, std::string* why) {
    std::string reason;
    if (write_file(path, pixels, width, height, pitch, palette, rgb, &reason)) return true;
    if (why) *why = std::string("cannot write '") + path + "': " + reason;
    return false;
}
