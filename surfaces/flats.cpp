// Flats read once per name, and the sky that has no flat.
#include "surfaces/flats.h"

#include <cstring>
#include <vector>

#include "base/error.h"
#include "surfaces/name_cache.h"
#include "wad/wad.h"

uint8_t** flat_table;

namespace {
name_cache<flat_handle> flat_cache;  // so that each flat is read once
std::vector<uint8_t*> flat_store;
}  // namespace

flat_handle get_flat_cached(char* where, const char* name) {
    flat_handle h = 0;
    if (lump_name_cmp(name, "F_SKY1", 8) != 0) {
        if (const flat_handle* known = flat_cache.find(name)) {
            h = *known;
        } else {
            char lump[8];
            fill_name_field(lump, name);
            void* data = nullptr;
            uint32_t size = 0;
            load_lump(lump, &data, 0, nullptr, &size);
            char shown[9];
            // The span drawer reads all 4096 texels.
            if (size < FLAT_BYTES) fatal_error("flat '%s' is too short", terminated_name(lump, shown));
            flat_store.push_back((uint8_t*)data);
            flat_table = flat_store.data();
            h = (flat_handle)flat_store.size();
            flat_cache.add(name, h);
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
