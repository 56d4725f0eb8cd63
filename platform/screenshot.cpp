// Screenshots: a free name, taken atomically, and the PNG written into it.
#include "platform/screenshot.h"

#include <unistd.h>

#include "base/new_file.h"
#include "platform/png_out.h"

bool write_screenshot(const std::string& level, const uint8_t* pixels, int width, int height, int stride,
                      const uint8_t* palette, std::string& name, std::string& why) {
    std::string candidate;
    const int fd = create_numbered_file(screenshot_stem(level), ".png", candidate, why);
    if (fd < 0) return false;
    // Through the descriptor that made the name: reopening by name would
    // follow whatever was put there in between.
    if (!write_png_to(fd, candidate.c_str(), pixels, width, height, stride, palette, false, &why)) {
        unlink(candidate.c_str());
        return false;
    }
    name = candidate;
    return true;
}
