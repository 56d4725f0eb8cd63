// Wall textures composed from patches at load time, found by name through a
// cache.
#pragma once
#include <cstdint>
#include <string>

// A composed wall texture. Its pixel map is column-major, `height` bytes a
// column; 0 is a hole.
struct texture {
    uint8_t* pixels;
    int32_t composed;
    int16_t width, height;
};

// A texture handle: 0 means no texture, n an entry of texture_table.
typedef uint32_t texture_handle;

extern texture* texture_table;  // one record per definition, in lump order
inline texture* texture_of(texture_handle h) { return h ? &texture_table[h - 1] : nullptr; }

// The definition lumps of the last file that has TEXTURE1 (TEXTURE2 null when
// that file has none); every file's are read, each with its own PNAMES.
extern void* texture1_lump;
extern void* texture2_lump;
extern void* pnames_lump;
extern uint32_t texture1_size, texture2_size, pnames_size;

// Loads every file's TEXTURE1, TEXTURE2 and PNAMES, checks them and sizes
// texture_table. A name defined in two files is the later file's.
void load_texture_lumps();

int find_texdef(const char* name);           // definition index; fatal when undefined
bool texture_defined(const char* name);      // whether some file of the set defines it
texture_handle get_texture(int definition);  // composes a definition
texture_handle get_texture_cached(const char* name);

// A definition's name as its lump spells it (at most 8 characters); "" for
// handle 0, no texture.
std::string texture_name(texture_handle h);

uint32_t textures_composed();
void textures_reset();
