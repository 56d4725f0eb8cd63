// Writes a fixture level as a WAD file, for the tests that run outside the
// suite's own process (the page in chromium, the viewer in an X server):
//   write_fixture deep-chain DEPTH OUT   the room under a node tree that is
//                                        one chain DEPTH nodes deep (XNOD)
//   write_fixture pwad IN LEVEL NAME OUT [LUMP]
//                                        a PWAD holding only IN's level
//                                        LEVEL, under the marker NAME, as a
//                                        designer's map over an IWAD (without
//                                        its LUMP, when one is named)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/little_endian.h"
#include "tests/wad_builder.h"

namespace {

// The level's lumps of IN, from its marker to the next lump that is none
// of a level's.
int copy_level(const char* in, const char* level, const char* name, const char* out, const char* left_out) {
    std::ifstream file(in, std::ios::binary);
    const bytes wad((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (wad.size() < 12) {
        std::fprintf(stderr, "write_fixture: '%s' is no WAD\n", in);
        return 1;
    }
    const uint32_t count = read_u32(&wad[4]), directory = read_u32(&wad[8]);
    static const char* const level_lumps[] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                              "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
    wad_builder pwad;
    bool inside = false;
    for (uint32_t i = 0; i < count && directory + 16ull * (i + 1) <= wad.size(); i++) {
        const uint8_t* e = &wad[directory + 16ull * i];
        const std::string lump(reinterpret_cast<const char*>(e + 8), strnlen(reinterpret_cast<const char*>(e + 8), 8));
        bool is_level_lump = false;
        for (const char* l : level_lumps) is_level_lump |= lump == l;
        if (inside && !is_level_lump) break;
        if (!inside && lump == level) {
            inside = true;
            pwad.add(name);
            continue;
        }
        const uint32_t at = read_u32(e), size = read_u32(e + 4);
        if (left_out && lump == left_out) continue;
        if (inside && (uint64_t)at + size <= wad.size())
            pwad.add(lump, bytes(wad.begin() + at, wad.begin() + at + size));
    }
    if (!inside) {
        std::fprintf(stderr, "write_fixture: no level %s in '%s'\n", level, in);
        return 1;
    }
    pwad.write(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "pwad") == 0)
        return copy_level(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : nullptr);
    if (argc != 4 || std::strcmp(argv[1], "deep-chain") != 0) {
        std::fprintf(stderr, "usage: write_fixture deep-chain DEPTH OUT | pwad IN LEVEL NAME OUT [LUMP]\n");
        return 2;
    }
    const unsigned long depth = std::strtoul(argv[2], nullptr, 10);
    if (depth == 0 || depth > 10000000) {
        std::fprintf(stderr, "write_fixture: a depth from 1 to 10000000, not '%s'\n", argv[2]);
        return 2;
    }
    deep_chain_room((uint32_t)depth).write(argv[3]);
    return 0;
}
