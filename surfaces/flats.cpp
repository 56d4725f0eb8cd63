// Flats read once per name, and the sky that has no flat.
#include "surfaces/flats.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "surfaces/name_cache.h"
#include "surfaces/picture.h"
#include "wad/wad.h"

uint8_t** flat_table;

namespace {
name_cache<flat_handle> flat_cache;  // so that each flat is read once
std::vector<uint8_t*> flat_store;
std::vector<std::string> flat_names;  // beside flat_store
std::vector<std::string> unknown_flats;

// Whether any file holds a lump of the name, marked as a flat or not.
bool flat_lump_held(const char* lump) {
    for (int slot = 0; slot < MAX_WADS; slot++)
        if (slot_has_lump(slot, lump)) return true;
    return false;
}

// The flats between the flat markers of every file, by name; a name in two
// files is the later file's. Made on the set's first flat.
bool flat_index_made;
std::unordered_map<uint64_t, namespace_lump> flat_index;

// A flat is the last file's that has a lump of its name: between that
// file's flat markers when it has one there, else any lump of the name in
// it (a PWAD that replaces a flat without markers). A set without flat
// markers takes any lump of the name, the last file first.
void read_flat(const char* lump, void** data, uint32_t* size) {
    if (!flat_index_made) {
        static const char* const starts[] = {"F_START", "FF_START", nullptr};
        static const char* const ends[] = {"F_END", "FF_END", nullptr};
        flat_index.clear();
        for (const namespace_lump& l : namespace_lumps(starts, ends)) flat_index[lump_name_key(lump_entry(l).name)] = l;
        flat_index_made = true;
    }
    auto found = flat_index.find(lump_name_key(lump));
    if (found == flat_index.end()) {
        load_lump_bytes(lump, data, size);
        return;
    }
    for (int slot = last_wad_slot(); slot > found->second.slot; slot--)
        if (load_lump_from(slot, lump, data, size)) return;
    load_lump_at(found->second, data, size);
}
}  // namespace

flat_handle get_flat_cached(char* where, const char* name) {
    flat_handle h = 0;
    if (lump_name_cmp(name, "F_SKY1", 8) != 0) {
        if (const flat_handle* known = flat_cache.find(name)) {
            h = *known;
        } else {
            char lump[8];
            fill_name_field(lump, name);
            if (!flat_lump_held(lump)) {
                unknown_flats.emplace_back(lump, strnlen(lump, 8));
                h = UNKNOWN_FLAT + (flat_handle)(unknown_flats.size() - 1);
                flat_cache.add(name, h);
                put_handle(where, h);
                return h;
            }
            void* data = nullptr;
            uint32_t size = 0;
            read_flat(lump, &data, &size);
            char shown[9];
            if (is_png((const uint8_t*)data, size))
                fatal_error("flat '%s' is a PNG image, which QAX does not read (only raw 64x64 flats)",
                            terminated_name(lump, shown));
            // The span drawer reads all 4096 texels.
            if (size < FLAT_BYTES) fatal_error("flat '%s' is too short", terminated_name(lump, shown));
            flat_store.push_back((uint8_t*)data);
            flat_names.emplace_back(lump, strnlen(lump, 8));
            flat_table = flat_store.data();
            h = (flat_handle)flat_store.size();
            flat_cache.add(name, h);
        }
    }
    put_handle(where, h);
    return h;
}

uint32_t flats_loaded() { return (uint32_t)flat_store.size(); }

std::string flat_name(flat_handle h) {
    if (flat_unknown(h)) return h - UNKNOWN_FLAT < unknown_flats.size() ? unknown_flats[h - UNKNOWN_FLAT] : "";
    return h && h <= flat_names.size() ? flat_names[h - 1] : "F_SKY1";
}

void flats_reset() {
    flat_names.clear();
    unknown_flats.clear();
    flat_cache.clear();
    flat_index.clear();
    flat_index_made = false;
    flat_store.clear();
    flat_table = nullptr;
}
