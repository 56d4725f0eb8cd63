// Size and directory hash of a WAD file.
#include "wad/wad_identity.h"

#include <fstream>
#include <vector>

#include "base/fnv_hash.h"
#include "base/little_endian.h"

bool identify_wad_file(const std::string& path, wad_identity& id) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const uint64_t size = (uint64_t)in.tellg();
    uint8_t header[12];
    in.seekg(0);
    if (!in.read((char*)header, sizeof header)) return false;
    const uint32_t count = read_u32(header + 4), offset = read_u32(header + 8);
    if ((uint64_t)offset + 16ull * count > size) return false;
    std::vector<uint8_t> directory(16ull * count);
    in.seekg(offset);
    if (!in.read((char*)directory.data(), (std::streamsize)directory.size())) return false;
    id.size = size;
    id.directory_hash = fnv1a(FNV_OFFSET, directory.data(), directory.size());
    return true;
}
