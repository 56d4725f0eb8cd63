// Writes a fixture level as a WAD file, for the tests that run outside the
// suite's own process (the page in chromium):
//   write_fixture deep-chain DEPTH OUT   the room under a node tree that is
//                                        one chain DEPTH nodes deep (XNOD)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/wad_builder.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "deep-chain") != 0) {
        std::fprintf(stderr, "usage: write_fixture deep-chain DEPTH OUT\n");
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
