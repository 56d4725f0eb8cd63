// The set of open WAD files, their directories, the level marker, and lump
// loading by name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wad/wad_snapshot.h"

// The files of one set: an IWAD, resource WADs and the maps over them.
constexpr int MAX_WADS = 64;

#pragma pack(push, 1)
struct wad_entry {
    uint32_t offset;  // from the start of the file
    uint32_t size;    // bytes
    char name[8];     // NUL-padded, unterminated when 8 long
};
#pragma pack(pop)
static_assert(sizeof(wad_entry) == 16);

struct wad_slot {
    bool open;               // false for a free slot
    FILE* file;              // the file on disk, or null when read from its snapshot
    wad_snapshot* kept;      // the snapshot it is read from, or null
    file_identity identity;  // of the file opened from disk
    bool steady;             // identity_steady when it was opened
    wad_entry* directory;    // entries in file order
    int32_t lump_count;
    int32_t level_marker;  // directory index of the level marker, or 0
    int32_t level_end;     // one past the level's last lump (0 when no level here)
    uint64_t file_size;    // bytes, to keep every lump inside its file
};

extern wad_slot wad_set[MAX_WADS];

// Opens every file of the ';'-separated list (changed in place) and finds
// the level marker: the named one in the last file that has it, else the
// last file's first level (or, when the last file has none, the first level
// of the nearest file before it that has one). Failures are fatal.
// level_defaulted says no level was named (WADLEVEL unset): level_name is
// then not read; the list's first file name stands for it, which as a rule
// names no marker, so the first level is shown; and the first file, when
// it cannot be opened, is left out rather than fatal, and named with its
// reason when the set has nothing else to load.
void open_wad_list(char* list, const char* level_name, bool level_defaulted);

// The slot whose file holds the level, -1 when the set has no level.
extern int level_slot;
// The level's own lump of this name: the lumps between its marker and the
// next lump that belongs to no level, in the marker's file only. False
// (data null, size 0) when the level has no such lump.
bool load_level_lump(const char* name, void** data, uint32_t* size);
// A required lump the level lacks: fatal, naming the level, its file and
// the lump.
[[noreturn]] void missing_level_lump(const char* name);
// The level's name as its marker spells it ("" when there is no level).
const char* level_name_loaded();
// Whether the level has this lump (formats QAX does not read are known by
// theirs).
bool level_has_lump(const char* name);
// Whether the level's lumps are followed by a GL_ marker of its name (GL
// nodes in lumps of their own).
bool level_has_gl_lumps();

// Finds a lump by name (last file first) and reads its bytes into a fresh
// heap block, which starts on a multiple of alignment (0: anywhere, else a
// power of two). size, when given, receives the lump's size in bytes. A
// name no file holds is fatal.
void load_lump_bytes(const char* name, void** data, uint32_t* size = nullptr, uint32_t alignment = 0);

// The same lump read as records: *count receives how many whole records it
// holds, so none reaches past its end (bytes after the last whole one are
// read but not counted).
template <class Record>
Record* load_lump_records(const char* name, uint32_t* count) {
    void* data = nullptr;
    uint32_t size = 0;
    load_lump_bytes(name, &data, &size);
    *count = size / (uint32_t)sizeof(Record);
    return (Record*)data;
}

// 0 when the first n characters are equal ignoring case, else 1.
int lump_name_cmp(const char* a, const char* b, int n);

// A name of at most 8 characters (to its terminator) as one number, its
// letters in upper case: two names are equal as lump names exactly when
// their keys are.
uint64_t lump_name_key(const char* name);

// Copies at most eight characters of a name, stopping at its terminator,
// into an 8-byte field padded with NULs.
void fill_name_field(char* field, const char* name);

// A level marker of the open set: a lump that is no level lump, followed by
// one, whatever the order of the level's lumps; in the file at slot (its
// place in the list, 0 first).
struct level_marker {
    char name[9];
    int slot;
};
// Every marker of the open set, file by file in list order, each file's in
// directory order.
std::vector<level_marker> level_markers();
// The slot of the last file of the list, where a level is looked for
// first; -1 when no file is open.
int last_wad_slot();

// The first lump of the name in the file at one slot, read into a fresh heap
// block; false when that file has none.
bool load_lump_from(int slot, const char* name, void** data, uint32_t* size);
// Whether the file at a slot has a lump of the name.
bool slot_has_lump(int slot, const char* name);

// Fatal when the list's first file is not the base (it lacks PLAYPAL, which
// a later file has): resources are searched from the last file to the
// first, so the base must come first.
void check_base_first();

// The name of the file at a slot as the list gave it ("" for a free slot).
const char* wad_file_name(int slot);

// Every lump between a start and an end marker (S_START or SS_START to
// S_END or SS_END, say) in every file, list order; per name, the lump of
// the file latest in the list, standing where the name first appeared.
// A file without the start marker adds nothing; one without the end
// marker, everything after its start.
struct namespace_lump {
    int slot;
    int32_t index;
};
std::vector<namespace_lump> namespace_lumps(const char* const* starts, const char* const* ends);
const wad_entry& lump_entry(const namespace_lump& l);
// Reads a lump found by namespace_lumps into a fresh heap block.
void load_lump_at(const namespace_lump& l, void** data, uint32_t* size);

// Closes the files and forgets the set (tests and tools only).
void wad_reset();

// While set, open_wad_list opens the n-th file of the list from the n-th
// snapshot (the names stay the list's, for messages) instead of from disk,
// and every lump read goes through that snapshot. The snapshots stay where
// they are while the set is open.
extern std::vector<wad_snapshot>* wad_snapshots;
// The parts of the file at a slot that the open set has read from disk, as
// offset and size, in the order read (a part read twice is listed twice).
const std::vector<std::pair<uint64_t, uint32_t>>& slot_parts_read(int slot);
// Whether the file at path is a whole WAD as far as its header and
// directory tell: the directory and every lump inside the file. A file
// still being written is not, as a rule, until its last piece is in.
bool wad_file_whole(const std::string& path);
