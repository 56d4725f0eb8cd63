// Finding the base file of a list by its directory alone.
#include "wad/base_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/little_endian.h"
#include "base/regular_file.h"
#include "wad/wad.h"

namespace {

// Whether the file's directory names PLAYPAL; false for a file that cannot
// be read or whose directory does not lie inside it.
bool has_palette(const std::string& path) {
    std::string why;
    const int fd = open_regular_file(path.c_str(), why);
    if (fd < 0) return false;
    bool found = false;
    struct stat st;
    unsigned char header[12];
    if (fstat(fd, &st) == 0 && pread(fd, header, 12, 0) == 12) {
        const int32_t count = (int32_t)read_u32(header + 4);
        const uint64_t offset = read_u32(header + 8);
        if (count >= 0 && offset + 16 * (uint64_t)count <= (uint64_t)st.st_size) {
            std::vector<wad_entry> entries((size_t)count);
            const size_t bytes = entries.size() * sizeof(wad_entry);
            const uint64_t key = lump_name_key("PLAYPAL");
            if (bytes && pread(fd, entries.data(), bytes, (off_t)offset) == (ssize_t)bytes)
                for (const wad_entry& e : entries) found |= lump_name_key(e.name) == key;
        }
    }
    close(fd);
    return found;
}

}  // namespace

int base_file_to_move(const std::vector<std::string>& paths) {
    if (paths.size() < 2 || has_palette(paths[0])) return -1;
    int base = -1;
    for (size_t i = 1; i < paths.size(); i++) {
        if (!has_palette(paths[i])) continue;
        if (base >= 0) return -1;
        base = (int)i;
    }
    return base;
}
