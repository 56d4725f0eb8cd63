// The set of open WAD files, their directories, the level marker, and lump
// loading by name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int MAX_WADS = 5;

#pragma pack(push, 1)
struct wad_entry {
    uint32_t offset;  // from the start of the file
    uint32_t size;    // bytes
    char name[8];     // NUL-padded, unterminated when 8 long
};
#pragma pack(pop)
static_assert(sizeof(wad_entry) == 16);

struct wad_slot {
    FILE* file;            // null for a free slot
    wad_entry* directory;  // entries in file order
    int32_t lump_count;
    int32_t level_marker;  // directory index of the level marker, or 0
    uint64_t file_size;    // bytes, to keep every lump inside its file
};

extern wad_slot wad_set[MAX_WADS];
extern int32_t sprite_cursor;  // index into the directory of slot 0

// Opens every file of the ';'-separated list (changed in place) and finds
// the level marker in the last file. Failures are fatal.
void open_wad_list(char* list, const char* level_name);

// Finds a lump (last file first) and reads it into a fresh heap block.
// With count: unit is a record size and *count receives size / unit.
// Without: unit is an alignment (0 or a power of two). size, when given,
// receives the lump's size in bytes. A missing TEXTURE2 leaves *data
// untouched.
void load_lump(const char* name, void** data, uint32_t unit, uint32_t* count, uint32_t* size = nullptr);
void* read_lump(const char* name);

// 0 when the first n characters are equal ignoring case, else 1.
int lump_name_cmp(const char* a, const char* b, int n);

// A name of at most 8 characters (to its terminator) as one number, its
// letters in upper case: two names are equal as lump names exactly when
// their keys are.
uint64_t lump_name_key(const char* name);

// Copies at most eight characters of a name, stopping at its terminator,
// into an 8-byte field padded with NULs.
void fill_name_field(char* field, const char* name);

// A level marker of the open set: a lump followed by THINGS, in the file
// at slot (its place in the list, 0 first).
struct level_marker {
    char name[9];
    int slot;
};
// Every marker of the open set, file by file in list order, each file's in
// directory order.
std::vector<level_marker> level_markers();
// The slot of the last file of the list, where the level is looked for;
// -1 when no file is open.
int last_wad_slot();

// The walk over one sprite's lumps in the first file's directory. Names are
// the directory's own 8-byte fields.
const char* first_sprite_lump(const char* sprite_name);
const char* next_sprite_lump();

// Closes the files and forgets the set (tests and tools only).
void wad_reset();
