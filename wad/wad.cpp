// The WAD set: files opened, directories checked, lumps found and read.
#include "wad/wad.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "base/error.h"
#include "base/little_endian.h"

#include <algorithm>
#include <unordered_map>
#include "base/heap.h"

wad_slot wad_set[MAX_WADS];
int32_t sprite_cursor;

namespace {

// Per open file, where each name stands in its directory (in file order):
// built once when the file opens, so that finding a lump does not scan.
std::unordered_map<uint64_t, std::vector<int32_t>> lump_index[MAX_WADS];

const char* const level_lump_names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

bool is_level_lump_name(const char* name) {
    for (const char* l : level_lump_names)
        if (std::strcmp(name, l) == 0) return true;
    return false;
}

// Header and directory of one opened file. The header fields are not
// trusted: the directory must lie wholly inside the file.
void read_directory(wad_slot& slot, const char* file_name) {
    FILE* f = slot.file;
    // A directory or a device opens like a file but holds no WAD.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) fatal_error("cannot open '%s'", file_name);
    if (std::fseek(f, 0, SEEK_END) != 0) fatal_error("cannot seek");
    long end = std::ftell(f);
    if (end < 0) fatal_error("cannot seek");
    slot.file_size = (uint64_t)end;
    unsigned char header[12];
    if (std::fseek(f, 0, SEEK_SET) != 0) fatal_error("cannot seek");
    if (std::fread(header, 1, 12, f) != 12) fatal_error("'%s' is too short for a wad header", file_name);
    int32_t count = (int32_t)read_u32(header + 4);
    uint32_t offset = read_u32(header + 8);
    if (count < 0) fatal_error("negative lump count in '%s'", file_name);
    uint64_t bytes = (uint64_t)count * sizeof(wad_entry);
    if ((uint64_t)offset + bytes > slot.file_size) fatal_error("directory beyond end of '%s'", file_name);
    if (std::fseek(f, (long)offset, SEEK_SET) != 0) fatal_error("cannot seek");
    slot.directory = (wad_entry*)heap_alloc(bytes);
    if (!slot.directory) fatal_error("cannot malloc");
    if (std::fread(slot.directory, 1, bytes, f) != bytes) fatal_error("cannot read");
    slot.lump_count = count;
    auto& index = lump_index[&slot - wad_set];
    index.clear();
    index.reserve((size_t)count);
    for (int32_t i = 0; i < count; i++) index[lump_name_key(slot.directory[i].name)].push_back(i);
}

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

void open_wad_list(char* list, const char* level_name) {
    int s = 0;
    while (s < MAX_WADS && wad_set[s].file) s++;
    if (s == MAX_WADS) fatal_error("2 many wads");
    wad_slot& slot = wad_set[s];

    const char* file_level = level_name;
    FILE* f;
    if (char* semi = std::strchr(list, ';')) {
        *semi = 0;
        f = std::fopen(list, "rb");
        slot.file = f;
        open_wad_list(semi + 1, level_name);
        file_level = nullptr;
    } else {
        f = std::fopen(list, "rb");
        slot.file = f;
    }
    if (!f) {
        if (level_name == list) return;  // WADLEVEL unset, single file
        fatal_error("cannot open '%s'", list);
    }
    read_directory(slot, list);
    slot.level_marker = 0;
    if (file_level) {
        for (int32_t i = 0; i < slot.lump_count; i++) {
            if (std::strncmp(slot.directory[i].name, file_level, 8) == 0) {
                slot.level_marker = i;
                break;
            }
        }
    }
}

void load_lump(const char* name, void** data, uint32_t unit, uint32_t* count, uint32_t* size_out) {
    char shown[9];
    terminated_name(name, shown);
    bool level_lump = is_level_lump_name(shown);
    wad_slot* slot = nullptr;
    const wad_entry* entry = nullptr;
    // Whole names: a requested name must not match a longer lump that
    // merely begins with it (flat STEP1 is not patch STEP10). In each file
    // the first lump of the name from the start (for level lumps: from the
    // level's marker), the last file first.
    const uint64_t key = lump_name_key(name);
    for (int s = MAX_WADS - 1; s >= 0 && !entry; s--) {
        wad_slot& w = wad_set[s];
        if (!w.file) continue;
        auto found = lump_index[s].find(key);
        if (found == lump_index[s].end()) continue;
        const int32_t start = level_lump ? w.level_marker : 0;
        auto at = std::lower_bound(found->second.begin(), found->second.end(), start);
        if (at == found->second.end()) continue;
        slot = &w;
        entry = &w.directory[*at];
    }
    if (!entry) {
        if (std::strcmp(shown, "TEXTURE2") == 0) return;
        fatal_error("cannot find '%s'", shown);
    }
    if ((uint64_t)entry->offset + entry->size > slot->file_size) {
        char lump[9];
        fatal_error("lump '%s' beyond end of file", terminated_name(entry->name, lump));
    }
    if (std::fseek(slot->file, (long)entry->offset, SEEK_SET) != 0) fatal_error("cannot seek");
    uint32_t extra = count ? 0 : unit;
    unsigned char* block = (unsigned char*)heap_alloc((size_t)entry->size + extra);
    if (!block) fatal_error("cannot malloc(%u)", entry->size);
    unsigned char* start = block;
    if (!count && unit) start += unit - ((uintptr_t)block % unit);
    if (std::fread(start, 1, entry->size, slot->file) != entry->size) fatal_error("cannot read");
    *data = start;
    if (count) *count = unit ? entry->size / unit : 0;
    if (size_out) *size_out = entry->size;
}

void* read_lump(const char* name) {
    void* data = nullptr;
    load_lump(name, &data, 0, nullptr);
    return data;
}

const char* first_sprite_lump(const char* sprite_name) {
    const wad_slot& w = wad_set[0];
    int32_t i = 0;
    while (i < w.lump_count && lump_name_cmp(w.directory[i].name, "S_START", 7) != 0) i++;
    if (i >= w.lump_count) return nullptr;
    for (i++; i < w.lump_count; i++) {
        if (lump_name_cmp(w.directory[i].name, sprite_name, 4) == 0) {
            sprite_cursor = i;
            return w.directory[i].name;
        }
    }
    return nullptr;
}

const char* next_sprite_lump() {
    const wad_slot& w = wad_set[0];
    if (sprite_cursor + 1 >= w.lump_count) return nullptr;
    if (lump_name_cmp(w.directory[sprite_cursor].name, w.directory[sprite_cursor + 1].name, 4) != 0)
        return nullptr;
    sprite_cursor++;
    return w.directory[sprite_cursor].name;
}

void wad_reset() {
    for (auto& index : lump_index) index.clear();
    for (wad_slot& w : wad_set) {
        if (w.file) std::fclose(w.file);
        w = wad_slot{};
    }
    sprite_cursor = 0;
}

std::vector<level_marker> level_markers() {
    static const char things[8] = {'T', 'H', 'I', 'N', 'G', 'S', 0, 0};  // a whole 8-byte field
    std::vector<level_marker> out;
    for (int s = 0; s < MAX_WADS; s++) {
        const wad_slot& w = wad_set[s];
        for (int32_t i = 0; i + 1 < w.lump_count; i++) {
            if (lump_name_cmp(w.directory[i + 1].name, things, 8) != 0) continue;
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
        if (wad_set[s].file) last = s;
    return last;
}
