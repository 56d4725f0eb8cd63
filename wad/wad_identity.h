// A WAD file known by its size and a hash of its directory: enough to tell
// that a set of files is the one a table or a walk was made with.
#pragma once
#include <cstdint>
#include <string>

struct wad_identity {
    uint64_t size = 0;
    uint64_t directory_hash = 0;
};

// false when the file cannot be read or its directory lies outside it.
bool identify_wad_file(const std::string& path, wad_identity& id);
