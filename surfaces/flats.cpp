#include "surfaces/flats.h"

#include <cstring>
#include <vector>

#include "level/records.h"
#include "shell/error.h"
#include "wad/wad.h"

uint8_t** flat_table;

namespace {
struct cache_slot {
    char name[8];
    flat_handle handle;
};
// Every distinct name of the level is kept, so each flat is read once.
std::vector<cache_slot> flat_cache;
std::vector<uint8_t*> flat_store;
}  // namespace

flat_handle get_flat_cached(char* where, const char* name) {
    flat_handle h = 0;
    if (lump_name_cmp(name, "F_SKY1", 8) != 0) {
        for (const cache_slot& s : flat_cache)
            if (lump_name_cmp(s.name, name, 8) == 0) {
                h = s.handle;
                break;
            }
        if (!h) {
            cache_slot slot{};
            copy_name8(slot.name, name);
            void* data = nullptr;
            uint32_t size = 0;
            load_lump(slot.name, &data, 0, nullptr, &size);
            char shown[9];
            // The span drawer reads all 4096 texels.
            if (size < FLAT_BYTES) fatal_error("flat '%s' is too short", name8(slot.name, shown));
            flat_store.push_back((uint8_t*)data);
            flat_table = flat_store.data();
            slot.handle = h = (flat_handle)flat_store.size();
            flat_cache.push_back(slot);
        }
    }
    put_handle(where, h);
    return h;
}

uint32_t flats_loaded() { return (uint32_t)flat_store.size(); }

void flats_reset() {
    flat_cache.clear();
    flat_store.clear();
    flat_table = nullptr;
}
