// The WAD set: files opened, directories checked, lumps found and read.
#include "wad/wad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/error.h"
#include "base/heap.h"
#include "base/little_endian.h"
#include "base/regular_file.h"

wad_slot wad_set[MAX_WADS];
int level_slot = -1;
std::vector<wad_snapshot>* wad_snapshots;

namespace {

// Per open file, where each name stands in its directory (in file order):
// built once when the file opens, so that finding a lump does not scan.
std::unordered_map<uint64_t, std::vector<int32_t>> lump_index[MAX_WADS];

// The names of a level's lumps, those QAX reads and those of the formats it
// does not (Hexen's BEHAVIOR and SCRIPTS, UDMF's TEXTMAP to ENDMAP, the
// node builders' ZNODES): a run of them after a marker is that level.
const char* const level_lump_names[] = {"THINGS",  "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
                                        "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS",
                                        "TEXTMAP", "ZNODES",   "DIALOGUE", "ENDMAP"};

bool is_level_lump_entry(const char* field) {
    char name[9];
    terminated_name(field, name);
    for (const char* l : level_lump_names)
        if (std::strcmp(name, l) == 0) return true;
    return false;
}

// The names of the list's files, as given, by slot.
std::string file_names[MAX_WADS];
// Per slot opened from disk, the parts read of its file: what a snapshot
// of the set as loaded must hold.
std::vector<std::pair<uint64_t, uint32_t>> parts_read[MAX_WADS];
// Why the list's first file, left out when no level was named, could not
// be opened.
std::string skipped_name, skipped_why;

// Opens a file of the list for reading, as every file the user names is
// opened: a FIFO or a device named in the list (or put in a file's place
// while the viewer watches it) must not hold up the program; only regular
// files are WADs. Null, with the reason in why, when it cannot be opened;
// st receives what the system says of the file.
FILE* open_wad_file(const char* path, struct stat& st, std::string& why) {
    const int fd = open_regular_file(path, why, &st);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        why = std::strerror(errno);
        close(fd);
    }
    return f;
}

// Opens the file at a slot (its place in the list): from its snapshot
// while the set is loaded from snapshots, else from disk. False with the
// reason when it cannot be opened.
bool open_list_file(int slot, const char* path, std::string& why) {
    wad_slot& w = wad_set[slot];
    if (wad_snapshots) {
        if ((size_t)slot >= wad_snapshots->size()) {
            why = "no copy of this file was kept";
            return false;
        }
        wad_snapshot& kept = (*wad_snapshots)[(size_t)slot];
        if (!kept.present) {
            why = kept.why;
            return false;
        }
        w.kept = &kept;
        w.file_size = kept.identity.size;
        w.open = true;
        return true;
    }
    struct stat st;
    w.file = open_wad_file(path, st, why);
    if (!w.file) return false;
    w.identity = identity_of(st);
    w.steady = identity_steady(w.identity);
    w.file_size = (uint64_t)st.st_size;
    w.open = true;
    parts_read[slot].clear();
    return true;
}

// Reads size bytes at offset of the file at a slot, from its snapshot or
// from disk; the caller has checked that they lie inside the file.
void read_slot(wad_slot& w, uint64_t offset, uint32_t size, void* dest) {
    if (w.kept) {
        std::string why;
        if (!read_snapshot_part(*w.kept, offset, size, (uint8_t*)dest, why))
            fatal_error("cannot read '%s': %s", file_names[&w - wad_set].c_str(), why.c_str());
        return;
    }
    parts_read[&w - wad_set].push_back({offset, size});
    const int fd = fileno(w.file);
    uint8_t* to = (uint8_t*)dest;
    for (uint32_t done = 0; done < size;) {
        const ssize_t n = pread(fd, to + done, size - done, (off_t)(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fatal_error("cannot read");
        done += (uint32_t)n;
    }
}

bool is_marker_at(const wad_slot& w, int32_t i) {
    return i + 1 < w.lump_count && !is_level_lump_entry(w.directory[i].name) &&
           is_level_lump_entry(w.directory[i + 1].name);
}

int32_t level_end_after(const wad_slot& w, int32_t marker) {
    int32_t end = marker + 1;
    while (end < w.lump_count && is_level_lump_entry(w.directory[end].name)) end++;
    return end;
}

int32_t first_marker_of(const wad_slot& w) {
    for (int32_t i = 0; i < w.lump_count; i++)
        if (is_marker_at(w, i)) return i;
    return -1;
}

// The level: the named marker in the last file that has it (the last file
// first, as every name is looked for), else the last file's first level,
// else the first level of the nearest file before it with one.
void find_level(int last, const char* level_name) {
    level_slot = -1;
    if (last < 0) return;
    for (int s = last; level_name && s >= 0; s--) {
        wad_slot& w = wad_set[s];
        for (int32_t i = 0; i < w.lump_count; i++) {
            if (std::strncmp(w.directory[i].name, level_name, 8) == 0 && is_marker_at(w, i)) {
                w.level_marker = i;
                w.level_end = level_end_after(w, i);
                level_slot = s;
                return;
            }
        }
    }
    for (int s = last; s >= 0; s--) {
        wad_slot& f = wad_set[s];
        if (!f.open) continue;
        const int32_t m = first_marker_of(f);
        if (m < 0) continue;
        f.level_marker = m;
        f.level_end = level_end_after(f, m);
        level_slot = s;
        return;
    }
}

// Header and directory of one opened file. The header fields are not
// trusted: the directory must lie wholly inside the file.
void read_directory(wad_slot& slot, const char* file_name) {
    unsigned char header[12];
    if (slot.file_size < 12) fatal_error("'%s' is too short for a wad header", file_name);
    read_slot(slot, 0, 12, header);
    int32_t count = (int32_t)read_u32(header + 4);
    uint32_t offset = read_u32(header + 8);
    if (count < 0) fatal_error("negative lump count in '%s'", file_name);
    uint64_t bytes = (uint64_t)count * sizeof(wad_entry);
    if ((uint64_t)offset + bytes > slot.file_size) fatal_error("directory beyond end of '%s'", file_name);
    if (bytes > UINT32_MAX) fatal_error("too many lumps in '%s'", file_name);
    slot.directory = (wad_entry*)heap_alloc(bytes);
    read_slot(slot, offset, (uint32_t)bytes, slot.directory);
    slot.lump_count = count;
    auto& index = lump_index[&slot - wad_set];
    index.clear();
    index.reserve((size_t)count);
    for (int32_t i = 0; i < count; i++) index[lump_name_key(slot.directory[i].name)].push_back(i);
}

void read_entry(wad_slot& w, const wad_entry& e, void** data, uint32_t* size_out, uint32_t alignment = 0);

}  // namespace

uint64_t lump_name_key(const char* name) {
    uint64_t key = 0;
    for (int i = 0; i < 8 && name[i]; i++) key |= (uint64_t)(uint8_t)std::toupper((unsigned char)name[i]) << (8 * i);
    return key;
}

int lump_name_cmp(const char* a, const char* b, int n) {
    for (int i = 0; i < n; i++) {
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return 1;
        if (a[i] == 0) return 0;  // both ended here
    }
    return 0;
}

void fill_name_field(char* field, const char* name) {
    int i = 0;
    for (; i < 8 && name[i]; i++) field[i] = name[i];
    for (; i < 8; i++) field[i] = 0;
}

namespace {
// Opens the list's first file in the first free slot, then the rest of the
// list, then reads this file's directory: so the directories are read from
// the last file back to the first, and the level is found in the last once
// all are in. When skip_unopened, this file is left out if it cannot be
// opened, its reason kept for the message.
void open_list_files(char* list, const char* level_name, bool skip_unopened) {
    int s = 0;
    while (s < MAX_WADS && wad_set[s].open) s++;
    if (s == MAX_WADS) fatal_error("too many WAD files: a set holds at most %d", MAX_WADS);
    wad_slot& slot = wad_set[s];

    char* semi = std::strchr(list, ';');
    if (semi) *semi = 0;
    file_names[s] = list;
    std::string why;
    const bool opened = open_list_file(s, list, why);
    if (semi) open_list_files(semi + 1, level_name, false);
    if (!opened) {
        if (skip_unopened) {
            skipped_name = list;
            skipped_why = why;
            return;
        }
        fatal_error("cannot open '%s': %s", list, why.c_str());
    }
    read_directory(slot, list);
    slot.level_marker = 0;
    slot.level_end = 0;
    // The first file's call comes back last: the set is complete then.
    if (s == 0 || !wad_set[s - 1].open) find_level(last_wad_slot(), level_name);
}
}  // namespace

void open_wad_list(char* list, const char* level_name, bool level_defaulted) {
    // Defaulted, the list's own text stands for the name: split in place,
    // it reads as the first file's name. Only a single file that cannot be
    // opened is left out quietly (the first lump asked for names it); in a
    // longer list a missing first file would leave the others loaded as if
    // they were the whole set.
    const bool single = std::strchr(list, ';') == nullptr;
    open_list_files(list, level_defaulted ? list : level_name, level_defaulted && single);
}

void load_lump_bytes(const char* name, void** data, uint32_t* size_out, uint32_t alignment) {
    char shown[9];
    terminated_name(name, shown);
    wad_slot* slot = nullptr;
    const wad_entry* entry = nullptr;
    // Whole names: a requested name must not match a longer lump that
    // merely begins with it (flat STEP1 is not patch STEP10). In each file
    // the first lump of the name, the last file first. A level's lumps are
    // its own (load_level_lump).
    const uint64_t key = lump_name_key(name);
    for (int s = MAX_WADS - 1; s >= 0 && !entry; s--) {
        wad_slot& w = wad_set[s];
        if (!w.open) continue;
        auto found = lump_index[s].find(key);
        if (found == lump_index[s].end()) continue;
        slot = &w;
        entry = &w.directory[found->second.front()];
    }
    if (!entry) {
        if (last_wad_slot() < 0 && !skipped_why.empty())
            fatal_error("cannot open '%s': %s", skipped_name.c_str(), skipped_why.c_str());
        fatal_error("cannot find '%s'", shown);
    }
    read_entry(*slot, *entry, data, size_out, alignment);
}

namespace {
// Reads one directory entry of a slot's file into a fresh block (see
// load_lump_bytes). An aligned start lies past the block's first byte, a
// whole alignment past it when the block is already aligned.
void read_entry(wad_slot& slot, const wad_entry& entry, void** data, uint32_t* size_out, uint32_t alignment) {
    if ((uint64_t)entry.offset + entry.size > slot.file_size) {
        char lump[9];
        fatal_error("lump '%s' beyond end of file", terminated_name(entry.name, lump));
    }
    unsigned char* block = (unsigned char*)heap_alloc((size_t)entry.size + alignment);
    unsigned char* start = block;
    if (alignment) start += alignment - ((uintptr_t)block % alignment);
    read_slot(slot, entry.offset, entry.size, start);
    *data = start;
    if (size_out) *size_out = entry.size;
}
}  // namespace

void wad_reset() {
    for (auto& index : lump_index) index.clear();
    for (auto& parts : parts_read) parts.clear();
    for (wad_slot& w : wad_set) {
        if (w.file) std::fclose(w.file);
        w = wad_slot{};
    }
    for (auto& n : file_names) n.clear();
    skipped_name.clear();
    skipped_why.clear();
    level_slot = -1;
}

std::vector<level_marker> level_markers() {
    std::vector<level_marker> out;
    for (int s = 0; s < MAX_WADS; s++) {
        const wad_slot& w = wad_set[s];
        for (int32_t i = 0; i + 1 < w.lump_count; i++) {
            if (!is_marker_at(w, i)) continue;
            level_marker m{};
            terminated_name(w.directory[i].name, m.name);
            m.slot = s;
            out.push_back(m);
        }
    }
    return out;
}

int last_wad_slot() {
    int last = -1;
    for (int s = 0; s < MAX_WADS; s++)
        if (wad_set[s].open) last = s;
    return last;
}

const char* wad_file_name(int slot) { return slot >= 0 && slot < MAX_WADS ? file_names[slot].c_str() : ""; }

const char* level_name_loaded() {
    static char name[9];
    if (level_slot < 0) return "";
    return terminated_name(wad_set[level_slot].directory[wad_set[level_slot].level_marker].name, name);
}

namespace {
const wad_entry* level_entry(const char* name) {
    if (level_slot < 0) return nullptr;
    const wad_slot& w = wad_set[level_slot];
    for (int32_t i = w.level_marker + 1; i < w.level_end; i++)
        if (lump_name_cmp(w.directory[i].name, name, 8) == 0) return &w.directory[i];
    return nullptr;
}
}  // namespace

bool level_has_lump(const char* name) { return level_entry(name) != nullptr; }

bool load_level_lump(const char* name, void** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    const wad_entry* e = level_entry(name);
    if (!e) return false;
    read_entry(wad_set[level_slot], *e, data, size);
    return true;
}

void missing_level_lump(const char* name) {
    if (level_slot < 0) fatal_error("the WAD set has no level");
    const bool node_lump =
        std::strcmp(name, "SEGS") == 0 || std::strcmp(name, "SSECTORS") == 0 || std::strcmp(name, "NODES") == 0;
    fatal_error("level %s in '%s' has no %s%s", level_name_loaded(), wad_file_name(level_slot), name,
                node_lump ? ": the level needs its nodes built (run a node builder on it)" : "");
}

std::vector<namespace_lump> namespace_lumps(const char* const* starts, const char* const* ends) {
    auto is_one_of = [](const char* field, const char* const* names) {
        for (; *names; names++)
            if (lump_name_cmp(field, *names, 8) == 0) return true;
        return false;
    };
    std::vector<namespace_lump> out;
    std::unordered_map<uint64_t, size_t> where;
    for (int s = 0; s < MAX_WADS; s++) {
        const wad_slot& w = wad_set[s];
        bool inside = false;
        for (int32_t i = 0; i < w.lump_count; i++) {
            const char* field = w.directory[i].name;
            if (is_one_of(field, starts)) {
                inside = true;
                continue;
            }
            if (is_one_of(field, ends)) {
                inside = false;
                continue;
            }
            // Markers of nested ranges (P1_START, F1_END) and empty lumps hold no picture.
            if (!inside || w.directory[i].size == 0) continue;
            const uint64_t key = lump_name_key(field);
            auto known = where.find(key);
            if (known != where.end()) {
                out[known->second] = {s, i};
            } else {
                where.emplace(key, out.size());
                out.push_back({s, i});
            }
        }
    }
    return out;
}

const wad_entry& lump_entry(const namespace_lump& l) { return wad_set[l.slot].directory[l.index]; }

void load_lump_at(const namespace_lump& l, void** data, uint32_t* size) {
    read_entry(wad_set[l.slot], lump_entry(l), data, size);
}

bool slot_has_lump(int slot, const char* name) {
    if (slot < 0 || slot >= MAX_WADS || !wad_set[slot].open) return false;
    return lump_index[slot].count(lump_name_key(name)) != 0;
}

bool load_lump_from(int slot, const char* name, void** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    if (slot < 0 || slot >= MAX_WADS || !wad_set[slot].open) return false;
    const auto found = lump_index[slot].find(lump_name_key(name));
    if (found == lump_index[slot].end()) return false;
    read_entry(wad_set[slot], wad_set[slot].directory[found->second.front()], data, size);
    return true;
}

void check_base_first() {
    int first = 0;
    while (first < MAX_WADS && !wad_set[first].open) first++;
    if (first == MAX_WADS || slot_has_lump(first, "PLAYPAL")) return;
    for (int s = first + 1; s < MAX_WADS; s++)
        if (slot_has_lump(s, "PLAYPAL"))
            fatal_error(
                "the first file must be the base WAD (with PLAYPAL, the palette): '%s' has it, '%s' comes "
                "first",
                wad_file_name(s), wad_file_name(first));
}

const std::vector<std::pair<uint64_t, uint32_t>>& slot_parts_read(int slot) {
    static const std::vector<std::pair<uint64_t, uint32_t>> none;
    return slot >= 0 && slot < MAX_WADS ? parts_read[slot] : none;
}

bool wad_file_whole(const std::string& path) {
    struct stat st;
    std::string why;
    FILE* f = open_wad_file(path.c_str(), st, why);
    if (!f) return false;
    const uint64_t size = (uint64_t)st.st_size;
    unsigned char header[12];
    bool whole = size >= 12 && pread(fileno(f), header, 12, 0) == 12;
    const int64_t count = whole ? (int32_t)read_u32(header + 4) : -1;
    const uint64_t offset = whole ? read_u32(header + 8) : 0;
    whole = whole && count >= 0 && offset + 16 * (uint64_t)count <= size;
    std::vector<wad_entry> entries(whole ? (size_t)count : 0);
    const ssize_t bytes = (ssize_t)(16 * entries.size());
    whole = whole && (entries.empty() || pread(fileno(f), entries.data(), (size_t)bytes, (off_t)offset) == bytes);
    for (size_t i = 0; whole && i < entries.size(); i++) whole = (uint64_t)entries[i].offset + entries[i].size <= size;
    std::fclose(f);
    return whole;
}

bool level_has_gl_lumps() {
    if (level_slot < 0) return false;
    const wad_slot& w = wad_set[level_slot];
    if (w.level_end >= w.lump_count) return false;
    char gl_name[9], level[9];
    terminated_name(w.directory[w.level_end].name, gl_name);
    terminated_name(w.directory[w.level_marker].name, level);
    return std::strncmp(gl_name, "GL_", 3) == 0 && std::strncmp(gl_name + 3, level, 5) == 0;
}
