// Screenshots of the viewer: the frame as qax-render writes it, under a
// name of its own in the current directory (in a browser: a download of
// that name).
#pragma once
#include <cstdint>
#include <string>

// "qax-LEVEL-": a level name comes from the WAD, so only letters, digits,
// '_' and '-' go into a file name, and no name can point elsewhere.
inline std::string screenshot_stem(const std::string& level) {
    std::string out = "qax-";
    for (char c : level) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    if (level.empty()) out += "level";
    return out + "-";
}

// Writes pixels (width by height, rows stride bytes apart) with the palette to the
// first free qax-LEVEL-NNNN.png (NNNN from 0000), never over an existing
// file. true with the name in name; false with the reason in why.
bool write_screenshot(const std::string& level, const uint8_t* pixels, int width, int height, int stride,
                      const uint8_t* palette, std::string& name, std::string& why);
