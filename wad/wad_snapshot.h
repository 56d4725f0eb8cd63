// A WAD file kept in memory by the parts QAX has read of it (its header,
// its directory, the lumps a load took), so that a level can be loaded
// again from exactly those bytes however the file changes on disk. A part
// not kept yet is read from the file while the file is open and still the
// one whose identity the copy holds; nothing else of the file is read.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// What tells two states of a file apart: the same identity, the same bytes
// (a write moves the times on, a file renamed into place has another inode).
struct file_identity {
    uint64_t device, inode, size;
    int64_t modified_s, modified_ns, changed_s, changed_ns;
    bool operator==(const file_identity&) const = default;
};
file_identity identity_of(const struct stat& st);
// Whether a file that has this identity now will show any later write in
// it: not when it changed so lately that a write within the same tick of
// the system's clock would leave its times as they are.
bool identity_steady(const file_identity& id);

struct kept_part {
    std::unique_ptr<uint8_t[]> bytes;  // not zero-filled: read straight in
    bool used;                         // read by the load under way
};
// The parts kept of one state of a file, by offset << 32 | size. Two
// snapshots of a file that has not changed share them.
using kept_parts = std::unordered_map<uint64_t, kept_part>;

struct wad_snapshot {
    bool present = false;  // false: the file was not there, and stays missing
    std::string why;       // why it was not there
    file_identity identity{};
    bool steady = false;  // identity_steady when it was taken
    std::shared_ptr<kept_parts> parts;
    int fd = -1;  // the file itself while parts may still be read from it

    wad_snapshot() = default;
    wad_snapshot(wad_snapshot&& o) noexcept { *this = std::move(o); }
    wad_snapshot& operator=(wad_snapshot&& o) noexcept;
    ~wad_snapshot();
};

// Opens the file at path as the source of a new snapshot s. When before
// is a steady snapshot of the same path and the file still has the
// identity it kept, s shares its parts, which are then not read again (the caller
// passes none when it knows the file was written since); otherwise s
// starts empty. A missing file gives a snapshot that is not present.
// False with the reason when the file is there but cannot be read (not a
// regular file, an open that fails).
bool open_snapshot(const std::string& path, wad_snapshot& s, const wad_snapshot* before, std::string& why);
// The snapshot of a file the open set read from disk (slot: its place in
// the list): the parts of it the set has read, read again from the same
// open file. False with the reason when the file has been written since.
bool snapshot_of_open_file(int slot, wad_snapshot& s, std::string& why);
// Copies the part at offset of size bytes into dest, from memory when kept,
// else from the open file (and keeps it). False with the reason when it is
// neither kept nor readable.
bool read_snapshot_part(wad_snapshot& s, uint64_t offset, uint32_t size, uint8_t* dest, std::string& why);
// Whether the open file still has the identity it had when it was opened:
// a load from it read one state of the file. False with the reason when not.
bool snapshot_unchanged(const wad_snapshot& s, const std::string& path, std::string& why);
// Ends a load from the snapshot: closes the file and, when the load is the
// one now shown (drop_unused), drops the parts it did not read, so that
// the copy holds what that level needs and no more.
void finish_snapshot(wad_snapshot& s, bool drop_unused);
// The bytes kept.
uint64_t snapshot_bytes(const wad_snapshot& s);
