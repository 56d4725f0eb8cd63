// Surfaces found by name: each texture, flat and sprite name of a level is
// resolved once and kept, and a resolved handle replaces the name in the
// level's records.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "wad/wad.h"

// Every distinct name of the level is kept: names compare as lump names
// (8 characters at most, any case).
template <class Value>
struct name_cache {
    struct slot {
        char name[8];
        Value value;
    };
    std::vector<slot> slots;

    const Value* find(const char* name) const {
        for (const slot& s : slots)
            if (lump_name_cmp(s.name, name, 8) == 0) return &s.value;
        return nullptr;
    }
    void add(const char* name, const Value& value) {
        slot s{};
        fill_name_field(s.name, name);
        s.value = value;
        slots.push_back(s);
    }
    void clear() { slots.clear(); }
};

// Handles take the place of the first four bytes of a name field; the
// fields are not aligned, hence the byte copies.
inline uint32_t get_handle(const char* field) {
    uint32_t h;
    std::memcpy(&h, field, 4);
    return h;
}
inline void put_handle(char* field, uint32_t h) { std::memcpy(field, &h, 4); }
