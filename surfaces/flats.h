// Flats: 64 by 64 row-major floor and ceiling pictures, found by name
// through a cache. "F_SKY1" is no picture: its handle 0 marks the sky.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t FLAT_BYTES = 64 * 64;

// A flat handle: 0 is the sky, n an entry of the flat table, and
// UNKNOWN_FLAT + k the k-th name the level asked for that no file holds:
// a surface with a name and no picture, drawn as a hole.
typedef uint32_t flat_handle;
constexpr flat_handle UNKNOWN_FLAT = 0x80000000u;
inline bool flat_unknown(flat_handle h) { return (h & UNKNOWN_FLAT) != 0; }

extern uint8_t** flat_table;
inline const uint8_t* flat_of(flat_handle h) { return h && !flat_unknown(h) ? flat_table[h - 1] : nullptr; }

// Stores the handle through where (a sector's name field) and returns it.
flat_handle get_flat_cached(char* where, const char* name);

// The name a flat was loaded by (or an unknown one asked for), as the
// level spelled it; "F_SKY1" for the sky.
std::string flat_name(flat_handle h);

uint32_t flats_loaded();
void flats_reset();
