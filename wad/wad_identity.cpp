// Size and directory hash of a WAD file.
#include "wad/wad_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/fnv_hash.h"
#include "base/little_endian.h"
#include "base/regular_file.h"

namespace {

bool read_at(int fd, uint8_t* to, uint64_t n, uint64_t at) {
    while (n > 0) {
        const ssize_t k = pread(fd, to, n, (off_t)at);
        if (k <= 0) return false;
        to += k;
        at += (uint64_t)k;
        n -= (uint64_t)k;
    }
    return true;
}

}  // namespace

bool identify_wad_file(const std::string& path, wad_identity& id) {
    // Opened as the set's files are: a FIFO named where a WAD belongs is no
    // WAD, and is not waited for.
    std::string why;
    const int fd = open_regular_file(path.c_str(), why);
    if (fd < 0) return false;
    struct stat st;
    uint8_t header[12];
    bool ok = fstat(fd, &st) == 0 && read_at(fd, header, sizeof header, 0);
    const uint64_t size = ok ? (uint64_t)st.st_size : 0;
    const uint32_t count = ok ? read_u32(header + 4) : 0, offset = ok ? read_u32(header + 8) : 0;
    ok = ok && (uint64_t)offset + 16ull * count <= size;
    std::vector<uint8_t> directory(ok ? 16ull * count : 0);
    ok = ok && read_at(fd, directory.data(), directory.size(), offset);
    close(fd);
    if (!ok) return false;
    id.size = size;
    id.directory_hash = fnv1a(FNV_OFFSET, directory.data(), directory.size());
    return true;
}
