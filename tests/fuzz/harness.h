// The fuzzed entry points, shared by the libFuzzer targets and the suite's
// replay of every input that ever failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Arbitrary bytes as a WAD file: directory, lump loading, the sprite walk.
int fuzz_wad_bytes(const uint8_t* data, size_t size);
// The eight level lumps from the input, everything else from a fixture:
// the whole of load_level_set.
int fuzz_level_lumps(const uint8_t* data, size_t size);
// TEXTURE1, PNAMES and picture lumps from the input, over a fixture level.
int fuzz_pictures(const uint8_t* data, size_t size);
// As fuzz_level_lumps, then frames from the player start and fixed views,
// the map, and picks of two pixels of a frame.
int fuzz_render_frames(const uint8_t* data, size_t size);
// VERTEXES and LINEDEFS from the input (each line's sides made valid, its
// vertexes as given) and no nodes: QAX builds them. A level that loads
// must give a sound tree (tests/node_checks.h) and draw two frames; one
// that does not must be refused by name. Either fault aborts.
int fuzz_node_builder(const uint8_t* data, size_t size);
// A walk file and a flight path from the input's text: read, and played
// (the walk's first frames, on a fixture level whatever files it names;
// the path's views along its length).
int fuzz_walk_files(const uint8_t* data, size_t size);

// The input layout of the lump-based targets: each lump as a 32-bit
// little-endian size and its bytes.
std::vector<uint8_t> pack_lumps(const std::vector<std::vector<uint8_t>>& lumps);

// What the last entry made of its input: whether the level (or the WAD
// set) loaded, the last message of error.log ("" when none), and how many
// of the fixed frames rendered.
struct fuzz_verdict {
    bool loaded = false;
    std::string error;
    int frames = 0;
};
const fuzz_verdict& last_fuzz_verdict();

// The entry point of a target by its name (wad, level, pictures, render,
// walk, nodes).
typedef int fuzz_entry(const uint8_t*, size_t);
fuzz_entry* fuzz_target_named(const std::string& name);
