// Screenshots: a free name, taken atomically, and the PNG written into it.
#include "platform/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/png_out.h"

bool write_screenshot(const std::string& level, const uint8_t* pixels, int width, int height, int stride,
                      const uint8_t* palette, std::string& name, std::string& why) {
    const std::string base = screenshot_stem(level);
    for (int n = 0; n <= 9999; n++) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string candidate = base + number + ".png";
        // Created here and only here: a file that exists is never touched.
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            why = "cannot write '" + candidate + "': " + std::strerror(errno);
            return false;
        }
        // Through the descriptor that made the name: reopening by name would
        // follow whatever was put there in between.
        if (!write_png_to(fd, candidate.c_str(), pixels, width, height, stride, palette, false, &why)) {
            unlink(candidate.c_str());
            return false;
        }
        name = candidate;
        return true;
    }
    why = "cannot write '" + base + "NNNN.png': all 10000 names are taken";
    return false;
}
