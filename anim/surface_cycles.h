// Animated flats and walls: cycles of pictures shown in turn on the
// level's clock. A cycle is the flats (in the order of the files' flat
// lumps) or the wall textures (in the order of the TEXTURE1 and TEXTURE2
// entries of the file that defines its first name) from its first name to
// its last; each picture of it shows the next one every `speed` tics, all
// in step. A file's ANIMATED lump (the last file's that has one) replaces
// the classic cycles, 8 tics each.
//
// The animation is a translation from a handle to the handle of the
// picture shown now, read where the renderer and the pick read a handle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "surfaces/flats.h"
#include "surfaces/textures.h"

// Per known handle, the handle shown now (itself when it does not animate
// or nothing has been loaded): for names.
extern std::vector<texture_handle> texture_frames;
extern std::vector<flat_handle> flat_frames;

inline texture_handle texture_now(texture_handle h) { return h < texture_frames.size() ? texture_frames[h] : h; }
inline flat_handle flat_now(flat_handle h) { return h < flat_frames.size() ? flat_frames[h] : h; }

// Per known handle, the picture shown now, for drawing in one look-up:
// null for no texture and for the sky, as for a handle the tables do not
// hold (an unknown name).
extern const texture* const* shown_textures;
extern const uint8_t* const* shown_flats;
extern uint32_t shown_texture_count, shown_flat_count;

inline const texture* texture_shown(texture_handle h) { return h < shown_texture_count ? shown_textures[h] : nullptr; }
inline const uint8_t* flat_shown(flat_handle h) { return h < shown_flat_count ? shown_flats[h] : nullptr; }

// After the level's names are resolved: the cycles of which the level uses
// a picture, with every picture of them made.
void init_surface_cycles();
// At each frame's start: the pictures shown at the level's time now.
void step_surface_cycles();

// A cycle as a table gives it.
struct cycle_entry {
    bool texture;             // else flats
    std::string first, last;  // names
    uint32_t speed;           // tics a picture
};
// The cycles the set's ANIMATED lump gives, or the classic ones.
std::vector<cycle_entry> cycle_table();

uint32_t surface_cycles_made();
void surface_cycles_reset();
