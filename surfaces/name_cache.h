// Surfaces found by name: each texture, flat and sprite name of a level is
// resolved once and kept, and a resolved handle replaces the name in the
// level's records.
#pragma once
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "wad/wad.h"

// Every distinct name of the level is kept: names compare as lump names
// (8 characters at most, any case), by their keys in a hash table.
template <class Value>
struct name_cache {
    std::unordered_map<uint64_t, Value> values;

    const Value* find(const char* name) const {
        auto it = values.find(lump_name_key(name));
        return it == values.end() ? nullptr : &it->second;
    }
    void add(const char* name, const Value& value) { values.emplace(lump_name_key(name), value); }
    size_t size() const { return values.size(); }
    void clear() { values.clear(); }
};

// Handles take the place of the first four bytes of a name field; the
// fields are not aligned, hence the byte copies.
inline uint32_t get_handle(const char* field) {
    uint32_t h;
    std::memcpy(&h, field, 4);
    return h;
}
inline void put_handle(char* field, uint32_t h) { std::memcpy(field, &h, 4); }
