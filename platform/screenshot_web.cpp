// Screenshots in a browser: the page encodes the frame as PNG and offers it
// as a download; the browser keeps downloads of the same name apart.
#include <emscripten.h>

#include <cstdio>

#include "platform/screenshot.h"

namespace {

EM_JS(int, page_download_frame,
      (const char* name, const uint8_t* pixels, int width, int height, int stride, const uint8_t* palette),
      { return Module.qax_page.download_frame(UTF8ToString(name), pixels, width, height, stride, palette); });

int taken;  // screenshots of this page, for the names

}  // namespace

bool write_screenshot(const std::string& level, const uint8_t* pixels, int width, int height, int stride,
                      const uint8_t* palette, std::string& name, std::string& why) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", taken % 10000);
    const std::string candidate = screenshot_stem(level) + number + ".png";
    if (!page_download_frame(candidate.c_str(), pixels, width, height, stride, palette)) {
        why = "the page cannot make a PNG of the frame";
        return false;
    }
    taken++;
    name = candidate;
    return true;
}
