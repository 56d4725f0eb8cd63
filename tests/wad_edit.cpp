// Changes one lump of a WAD file, for the viewer's reload test:
//   wad_edit IN OUT LUMP VALUE   writes OUT, a copy of IN in which every
//                                byte of the first lump named LUMP is VALUE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/little_endian.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: wad_edit IN OUT LUMP VALUE\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<unsigned char> wad;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) wad.insert(wad.end(), buf, buf + n);
    std::fclose(in);
    auto u32 = [&](size_t at) { return read_u32(&wad[at]); };
    if (wad.size() < 12) return 1;
    const uint32_t count = u32(4), directory = u32(8);
    bool found = false;
    for (uint32_t i = 0; i < count && !found && directory + 16ull * (i + 1) <= wad.size(); i++) {
        const size_t entry = directory + 16ull * i;
        if (std::strncmp((const char*)&wad[entry + 8], argv[3], 8) != 0) continue;
        const uint32_t at = u32(entry), size = u32(entry + 4);
        if ((uint64_t)at + size > wad.size()) return 1;
        std::memset(&wad[at], std::atoi(argv[4]), size);
        found = true;
    }
    if (!found) {
        std::fprintf(stderr, "wad_edit: no lump %s in %s\n", argv[3], argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(wad.data(), 1, wad.size(), out) != wad.size() || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
