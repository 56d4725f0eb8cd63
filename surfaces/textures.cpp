// Wall textures composed from their patches on first use, found by name.
#include "surfaces/textures.h"

#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "base/little_endian.h"
#include "surfaces/name_cache.h"
#include "surfaces/picture.h"
#include "wad/wad.h"

texture* texture_table;
void* texture1_lump;
void* texture2_lump;
void* pnames_lump;
uint32_t texture1_size, texture2_size, pnames_size;

namespace {

// One TEXTURE1 or TEXTURE2 of one file, read with that file's PNAMES (or the
// nearest earlier file's). In search order: the last file first, each
// file's TEXTURE1 before its TEXTURE2; definition indices run on across
// them in that order.
struct texture_lump {
    const uint8_t* data;
    uint32_t size;
    int32_t count;
    const uint8_t* pnames;
    int32_t pnames_count;
    int32_t first;  // index of the first definition
    int slot;       // the file's place in the list
};
std::vector<texture_lump> texture_lumps;

// Holds every distinct name of the level: a bounded cache would compose a
// texture again after its definition had been consumed.
name_cache<texture_handle> texture_cache;
uint32_t composed_count;
uint32_t definition_count;

// The names asked for that cannot be made, with the patch that no file
// holds ("" when no file defines the name).
struct unknown_texture {
    std::string name, patch;
};
std::vector<unknown_texture> unknown_textures;

void check_texture_lump(texture_lump& t, const char* lump_name) {
    const uint8_t* data = t.data;
    const uint32_t size = t.size;
    if (size < 4) fatal_error("bad %s lump", lump_name);
    int32_t count = read_s32(data);
    if (count < 0 || 4 + 4 * (uint64_t)count > size) fatal_error("bad %s lump", lump_name);
    for (int32_t i = 0; i < count; i++) {
        int32_t off = read_s32(data + 4 + 4 * i);
        if (off < 0 || (uint64_t)off + 22 > size) fatal_error("bad texture definition %d in %s", i, lump_name);
        int16_t patches = read_s16(data + off + 20);
        if (patches < 0 || (uint64_t)off + 22 + 10 * (uint64_t)patches > size)
            fatal_error("bad texture definition %d in %s", i, lump_name);
    }
    t.count = count;
}

int32_t check_pnames(const uint8_t* data, uint32_t size) {
    if (size < 4) fatal_error("bad PNAMES lump");
    int32_t count = read_s32(data);
    if (count < 0 || 4 + 8 * (uint64_t)count > size) fatal_error("bad PNAMES lump");
    return count;
}

const texture_lump& lump_of(int index) {
    for (const texture_lump& t : texture_lumps)
        if (index >= t.first && index < t.first + t.count) return t;
    fatal_error("get_texture(NULL)");
}

const uint8_t* definition_at(const texture_lump& t, int index) {
    return t.data + read_s32(t.data + 4 + 4 * (index - t.first));
}

}  // namespace

void load_texture_lumps() {
    texture_lumps.clear();
    // Each file's PNAMES; a file without one reads the nearest earlier
    // file's (or, when none comes before, the nearest later one's).
    struct names_lump {
        const uint8_t* data = nullptr;
        int32_t count = 0;
    } own[MAX_WADS], used[MAX_WADS];
    for (int slot = 0; slot < MAX_WADS; slot++) {
        void* data = nullptr;
        uint32_t size = 0;
        if (!load_lump_from(slot, "PNAMES", &data, &size)) continue;
        own[slot] = {(const uint8_t*)data, check_pnames((const uint8_t*)data, size)};
        pnames_lump = data;
        pnames_size = size;
    }
    for (int slot = 0; slot < MAX_WADS; slot++) {
        for (int k = slot; k >= 0 && !used[slot].data; k--) used[slot] = own[k];
        for (int k = slot + 1; k < MAX_WADS && !used[slot].data; k++) used[slot] = own[k];
    }
    // The set needs a TEXTURE1 in some file; TEXTURE2 is optional (many
    // base files and most PWADs have none), so a file without it, or
    // without either, adds nothing and is no error.
    bool any_texture1 = false;
    std::vector<texture_lump> in_list_order;
    for (int slot = 0; slot < MAX_WADS; slot++) {
        const char* names[2] = {"TEXTURE1", "TEXTURE2"};
        for (int k = 0; k < 2; k++) {
            void* data = nullptr;
            uint32_t size = 0;
            if (!load_lump_from(slot, names[k], &data, &size)) continue;
            texture_lump t{(const uint8_t*)data, size, 0, used[slot].data, used[slot].count, 0, slot};
            check_texture_lump(t, names[k]);
            in_list_order.push_back(t);
            (k ? texture2_lump : texture1_lump) = data;
            (k ? texture2_size : texture1_size) = size;
            any_texture1 = any_texture1 || k == 0;
        }
        // The lumps shown for the set are the last file's that has TEXTURE1:
        // its TEXTURE2 is the one beside it, none when it has none.
        if (slot_has_lump(slot, "TEXTURE1") && !slot_has_lump(slot, "TEXTURE2")) {
            texture2_lump = nullptr;
            texture2_size = 0;
        }
    }
    if (!any_texture1) fatal_error("cannot find 'TEXTURE1'");
    if (!pnames_lump) fatal_error("cannot find 'PNAMES'");
    // The last file first; within a file, TEXTURE1 first.
    for (int slot = MAX_WADS - 1; slot >= 0; slot--)
        for (const texture_lump& t : in_list_order)
            if (t.slot == slot) texture_lumps.push_back(t);
    int32_t total = 0;
    for (texture_lump& t : texture_lumps) {
        t.first = total;
        total += t.count;
    }
    definition_count = (uint32_t)total;
    texture_table = (texture*)heap_calloc(sizeof(texture) * (total ? total : 1));
}

int find_texdef(const char* name) {
    for (const texture_lump& t : texture_lumps) {
        for (int32_t i = 0; i < t.count; i++) {
            const char* def_name = (const char*)t.data + read_s32(t.data + 4 + 4 * i);
            if (lump_name_cmp(name, def_name, 8) == 0) return t.first + i;
        }
    }
    return -1;
}

texture_handle get_texture(int definition) {
    if (definition < 0) fatal_error("get_texture(NULL)");
    const texture_lump& from = lump_of(definition);
    const uint8_t* def = definition_at(from, definition);
    texture& t = texture_table[definition];
    t.width = read_s16(def + 12);
    t.height = read_s16(def + 14);
    char shown[9];
    if (t.width <= 0 || t.height <= 0) fatal_error("bad size of texture %s", terminated_name((const char*)def, shown));
    // The drawers repeat a column on its own height: no row past it is read.
    t.pixels = (uint8_t*)heap_calloc((size_t)t.width * t.height);
    t.composed = 1;
    composed_count++;
    int16_t patches = read_s16(def + 20);
    for (int p = 0; p < patches; p++) {
        const uint8_t* entry = def + 22 + 10 * p;
        int x0 = read_s16(entry);
        int y0 = read_s16(entry + 2);
        uint16_t index = read_u16(entry + 4);
        if (index >= (uint32_t)from.pnames_count)
            fatal_error("bad patch index %u in texture %s", index, terminated_name((const char*)def, shown));
        const char* patch_name = (const char*)from.pnames + 4 + 8 * index;
        void* data = nullptr;
        uint32_t size = 0;
        load_lump_bytes(patch_name, &data, &size);
        const uint8_t* pic = (const uint8_t*)data;
        picture_header h = check_picture(pic, size, patch_name, false);
        for_each_picture_pixel(pic, h.width, [&](int c, int r, uint8_t pixel) {
            int x = x0 + c, y = y0 + r;
            if (x >= 0 && x < t.width && y >= 0 && y < t.height) t.pixels[x * t.height + y] = pixel;
        });
        heap_free(data);
    }
    return (texture_handle)definition + 1;
}

namespace {

// The first patch of a definition that no file holds; "" when every file
// it needs is there. A patch index past PNAMES is bad data, left to
// get_texture to refuse.
std::string patch_missing(int definition) {
    const texture_lump& from = lump_of(definition);
    const uint8_t* def = definition_at(from, definition);
    const int16_t patches = read_s16(def + 20);
    for (int p = 0; p < patches; p++) {
        const uint16_t index = read_u16(def + 22 + 10 * p + 4);
        if (index >= (uint32_t)from.pnames_count) continue;
        const char* patch_name = (const char*)from.pnames + 4 + 8 * index;
        bool held = false;
        for (int slot = 0; slot < MAX_WADS && !held; slot++) held = slot_has_lump(slot, patch_name);
        char shown[9];
        if (!held) return terminated_name(patch_name, shown);
    }
    return "";
}

texture_handle unknown_handle(const char* name, const std::string& patch) {
    char shown[9];
    unknown_textures.push_back({terminated_name(name, shown), patch});
    return UNKNOWN_TEXTURE + (texture_handle)(unknown_textures.size() - 1);
}

}  // namespace

texture_handle get_texture_cached(const char* name) {
    if (lump_name_cmp(name, "-", 8) == 0) return 0;
    if (const texture_handle* known = texture_cache.find(name)) return *known;
    const int definition = find_texdef(name);
    std::string patch;
    texture_handle h;
    if (definition < 0)
        h = unknown_handle(name, "");
    else if (!(patch = patch_missing(definition)).empty())
        h = unknown_handle(name, patch);
    else
        h = get_texture(definition);
    texture_cache.add(name, h);
    return h;
}

uint32_t textures_composed() { return composed_count; }

std::string texture_name(texture_handle h) {
    if (!h) return "";
    if (texture_unknown(h)) return unknown_textures.at(h - UNKNOWN_TEXTURE).name;
    const char* name = (const char*)definition_at(lump_of((int)h - 1), (int)h - 1);
    return std::string(name, strnlen(name, 8));
}

std::string unknown_texture_patch(texture_handle h) {
    return texture_unknown(h) ? unknown_textures.at(h - UNKNOWN_TEXTURE).patch : "";
}

uint32_t texture_definitions() { return definition_count; }

std::vector<std::string> texture_names_between(const char* first, const char* last) {
    // The files in search order: a later file that defines first alone
    // (replacing one picture) leaves the run of an earlier file.
    std::vector<std::string> names;
    for (int from = 0; from < (int)definition_count; from++) {
        const char* start = (const char*)definition_at(lump_of(from), from);
        if (lump_name_cmp(start, first, 8) != 0) continue;
        const int slot = lump_of(from).slot;
        for (int i = from; i < (int)definition_count && lump_of(i).slot == slot; i++) {
            const char* name = (const char*)definition_at(lump_of(i), i);
            names.emplace_back(name, strnlen(name, 8));
            if (lump_name_cmp(name, last, 8) == 0) return names;
        }
        names.clear();
    }
    return names;
}

bool texture_defined(const char* name) { return find_texdef(name) >= 0; }

void textures_reset() {
    texture_table = nullptr;
    texture1_lump = texture2_lump = pnames_lump = nullptr;
    texture1_size = texture2_size = pnames_size = 0;
    texture_lumps.clear();
    texture_cache.clear();
    composed_count = 0;
    definition_count = 0;
    unknown_textures.clear();
}
