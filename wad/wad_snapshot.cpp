// Snapshots of WAD files: the parts read, kept in memory.
#include "wad/wad_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "wad/wad.h"

namespace {

// Packs the offset into the high 32 bits and the size into the low 32: offset 12 with size 16
// gives 0x0000000C00000010. Keys stay distinct only while the offset fits in 32 bits, and
// snapshot_bytes relies on the size being the low half.
uint64_t part_key(uint64_t offset, uint32_t size) { return offset << 32 | size; }

// Reads size bytes at offset into a fresh block, as they are on disk.
bool read_part(int fd, uint64_t offset, uint32_t size, std::unique_ptr<uint8_t[]>& out, std::string& why) {
    out.reset(new uint8_t[size ? size : 1]);
    for (uint32_t done = 0; done < size;) {
        // pread takes its own position and leaves the descriptor's alone, so reading through the
        // open set's file does not move that set's place in it. It may return fewer bytes than
        // asked; the loop then goes on from done.
        const ssize_t n = pread(fd, out.get() + done, size - done, (off_t)(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "the file ended early";
            return false;
        }
        done += (uint32_t)n;
    }
    return true;
}

// A file whose last change is this close to now may change again without
// a change of its times (they move by the system clock's tick, a few
// milliseconds): its identity is not trusted to tell.
constexpr int64_t STEADY_AFTER_NS = 1000000000;

}  // namespace

bool identity_steady(const file_identity& id) {
    // File times count from the same epoch as the realtime clock; a monotonic clock could not be
    // compared with them.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t now_ns = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    const int64_t modified = id.modified_s * 1000000000 + id.modified_ns;
    const int64_t changed = id.changed_s * 1000000000 + id.changed_ns;
    return now_ns - modified >= STEADY_AFTER_NS || now_ns - changed >= STEADY_AFTER_NS;
}

namespace {

// Resetting fd to -1 lets this run again, as it does when finish_snapshot is followed by the
// destructor, without closing a number the system may have given to another file.
void close_source(wad_snapshot& s) {
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

}  // namespace

file_identity identity_of(const struct stat& st) {
    // The order must follow the fields of file_identity, since the values are matched by position.
    return {(uint64_t)st.st_dev,        (uint64_t)st.st_ino,         (uint64_t)st.st_size,
            (int64_t)st.st_mtim.tv_sec, (int64_t)st.st_mtim.tv_nsec, (int64_t)st.st_ctim.tv_sec,
            (int64_t)st.st_ctim.tv_nsec};
}

// The descriptor has one owner: the old one is closed first, then o gives its own up, so that o's
// destructor leaves it open. Without the self check, a move onto itself would close the file it
// keeps.
wad_snapshot& wad_snapshot::operator=(wad_snapshot&& o) noexcept {
    if (this == &o) return *this;
    close_source(*this);
    present = o.present;
    why = std::move(o.why);
    identity = o.identity;
    steady = o.steady;
    parts = std::move(o.parts);
    fd = o.fd;
    o.fd = -1;
    o.present = false;
    return *this;
}

wad_snapshot::~wad_snapshot() { close_source(*this); }

bool open_snapshot(const std::string& path, wad_snapshot& s, const wad_snapshot* before, std::string& why) {
    // s is emptied before the earlier snapshot is looked at, so before must be a different object
    // for its parts to be shared.
    s = wad_snapshot{};
    // Without blocking: a FIFO in a file's place must not hold up the viewer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        s.why = std::strerror(ENOENT);
        return true;
    }
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        why = "cannot read '" + path + "': " + (fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) close(fd);
        return false;
    }
    s.identity = identity_of(st);
    s.steady = identity_steady(s.identity);
    // It is the earlier snapshot's steadiness that counts: if it was taken too soon after a write,
    // equal times do not prove equal bytes.
    const bool same = before && before->present && before->steady && before->parts && before->identity == s.identity;
    // The map itself is shared, not copied: parts added, marked or dropped through one snapshot
    // are seen through the other.
    s.parts = same ? before->parts : std::make_shared<kept_parts>();
    s.present = true;
    s.fd = fd;
    return true;
}

bool snapshot_of_open_file(int slot, wad_snapshot& s, std::string& why) {
    s = wad_snapshot{};
    const wad_slot& w = wad_set[slot];
    const std::string name = wad_file_name(slot);
    if (!w.open || !w.file) {
        why = "cannot keep '" + name + "': it is not open";
        return false;
    }
    // The descriptor still belongs to w.file, so it is not stored in s, whose destructor would
    // close it. With s.fd at -1, this snapshot can later serve only the parts gathered here.
    const int fd = fileno(w.file);
    s.parts = std::make_shared<kept_parts>();
    for (const auto& [offset, size] : slot_parts_read(slot)) {
        kept_part& part = (*s.parts)[part_key(offset, size)];
        // A range listed twice is read once.
        if (part.bytes) continue;
        if (!read_part(fd, offset, size, part.bytes, why)) {
            why = "cannot read '" + name + "': " + why;
            s = wad_snapshot{};
            return false;
        }
    }
    // Checked after the reads, so that a write made during them shows as well as an earlier one.
    struct stat st;
    if (fstat(fd, &st) != 0 || !(identity_of(st) == w.identity)) {
        why = "cannot keep '" + name + "': it has been written since it loaded";
        s = wad_snapshot{};
        return false;
    }
    s.present = true;
    s.identity = w.identity;
    s.steady = w.steady;
    return true;
}

bool read_snapshot_part(wad_snapshot& s, uint64_t offset, uint32_t size, uint8_t* dest, std::string& why) {
    if (!s.parts) s.parts = std::make_shared<kept_parts>();
    auto found = s.parts->find(part_key(offset, size));
    if (found == s.parts->end()) {
        if (s.fd < 0) {
            why = "that part of it was not kept";
            return false;
        }
        std::unique_ptr<uint8_t[]> bytes;
        if (!read_part(s.fd, offset, size, bytes, why)) return false;
        // Stored only after a complete read, so a failed one leaves no half-filled part to be
        // found next time.
        found = s.parts->emplace(part_key(offset, size), kept_part{std::move(bytes), false}).first;
    }
    found->second.used = true;
    if (size) std::memcpy(dest, found->second.bytes.get(), size);
    return true;
}

bool snapshot_unchanged(const wad_snapshot& s, const std::string& path, std::string& why) {
    // With no file open there is nothing to compare, and the answer is true. Ask before
    // finish_snapshot, which closes the file.
    if (s.fd < 0) return true;
    struct stat st;
    if (fstat(s.fd, &st) == 0 && identity_of(st) == s.identity) return true;
    why = "'" + path + "' was written while it was read";
    return false;
}

void finish_snapshot(wad_snapshot& s, bool drop_unused) {
    close_source(s);
    if (!s.parts) return;
    for (auto it = s.parts->begin(); it != s.parts->end();) {
        if (drop_unused && !it->second.used) {
            it = s.parts->erase(it);
        } else {
            // Cleared so that the next load marks its own parts afresh.
            it->second.used = false;
            ++it;
        }
    }
}

uint64_t snapshot_bytes(const wad_snapshot& s) {
    uint64_t n = 0;
    if (s.parts)
        for (const auto& [key, part] : *s.parts) n += key & 0xFFFFFFFFu;
    return n;
}
