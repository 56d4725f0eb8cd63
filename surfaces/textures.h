// Wall textures composed from patches at load time, found by name through a
// cache.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A composed wall texture. Its pixel map is column-major, `height` bytes a
// column; 0 is a hole.
struct texture {
    uint8_t* pixels;
    int32_t composed;
    int16_t width, height;
};

// A texture handle: 0 means no texture, n an entry of texture_table, and
// UNKNOWN_TEXTURE + k the k-th name the level asked for that cannot be
// made (no file defines it, or holds one of its patches): a surface with
// a name and no picture, drawn as a hole.
typedef uint32_t texture_handle;
constexpr texture_handle UNKNOWN_TEXTURE = 0x80000000u;
inline bool texture_unknown(texture_handle h) { return (h & UNKNOWN_TEXTURE) != 0; }

extern texture* texture_table;  // one record per definition, in lump order
inline texture* texture_of(texture_handle h) { return h && !texture_unknown(h) ? &texture_table[h - 1] : nullptr; }

// The definition lumps of the last file that has TEXTURE1 (TEXTURE2 null when
// that file has none); every file's are read, each with its own PNAMES.
extern void* texture1_lump;
extern void* texture2_lump;
extern void* pnames_lump;
extern uint32_t texture1_size, texture2_size, pnames_size;

// Loads every file's TEXTURE1, TEXTURE2 and PNAMES, checks them and sizes
// texture_table. A name defined in two files is the later file's. Fatal
// when no file has TEXTURE1 or PNAMES; a missing TEXTURE2 is no error.
void load_texture_lumps();

int find_texdef(const char* name);           // definition index; -1 when undefined
bool texture_defined(const char* name);      // whether some file of the set defines it
texture_handle get_texture(int definition);  // composes a definition
// The handle of a name: 0 for "-", an unknown one for a name that cannot
// be made.
texture_handle get_texture_cached(const char* name);

// A definition's name as its lump spells it (at most 8 characters), or an
// unknown texture's name as asked for; "" for handle 0, no texture.
std::string texture_name(texture_handle h);
// Why an unknown texture cannot be made: the first of its patches that no
// file holds, "" when no file defines the name at all.
std::string unknown_texture_patch(texture_handle h);
// The number of definitions (handles 1 to this name them).
uint32_t texture_definitions();
// The names of the definitions from first to last, as the latest file
// that defines first and then last lists them (its TEXTURE1, then its
// TEXTURE2); empty when no file does.
std::vector<std::string> texture_names_between(const char* first, const char* last);

uint32_t textures_composed();
void textures_reset();
