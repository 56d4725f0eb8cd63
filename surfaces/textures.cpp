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

struct texture_lump {
    const uint8_t* data;
    uint32_t size;
    int32_t count;
};
texture_lump texture_lumps[2];
int32_t pnames_count;

// Holds every distinct name of the level: a bounded cache would compose a
// texture again after its definition had been consumed.
name_cache<texture_handle> texture_cache;
uint32_t composed_count;


void check_texture_lump(texture_lump& t, const uint8_t* data, uint32_t size, const char* lump_name) {
    t = {data, size, 0};
    if (!data) return;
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

const uint8_t* definition_at(int index) {
    const texture_lump& t = index < texture_lumps[0].count ? texture_lumps[0] : texture_lumps[1];
    int i = index < texture_lumps[0].count ? index : index - texture_lumps[0].count;
    return t.data + read_s32(t.data + 4 + 4 * i);
}

}  // namespace

void load_texture_lumps() {
    load_lump("TEXTURE1", &texture1_lump, 0, nullptr, &texture1_size);
    load_lump("TEXTURE2", &texture2_lump, 0, nullptr, &texture2_size);
    load_lump("PNAMES", &pnames_lump, 0, nullptr, &pnames_size);
    prepare_texture_lumps();
}

void prepare_texture_lumps() {
    check_texture_lump(texture_lumps[0], (const uint8_t*)texture1_lump, texture1_size, "TEXTURE1");
    check_texture_lump(texture_lumps[1], (const uint8_t*)texture2_lump, texture2_size, "TEXTURE2");
    if (pnames_size < 4) fatal_error("bad PNAMES lump");
    pnames_count = read_s32((const uint8_t*)pnames_lump);
    if (pnames_count < 0 || 4 + 8 * (uint64_t)pnames_count > pnames_size) fatal_error("bad PNAMES lump");
    uint32_t total = (uint32_t)texture_lumps[0].count + (uint32_t)texture_lumps[1].count;
    texture_table = (texture*)heap_calloc(sizeof(texture) * (total ? total : 1));
    if (!texture_table) fatal_error("out of mem");
}

int find_texdef(const char* name) {
    for (int lump = 0; lump < 2; lump++) {
        const texture_lump& t = texture_lumps[lump];
        for (int32_t i = 0; i < t.count; i++) {
            const char* def_name = (const char*)t.data + read_s32(t.data + 4 + 4 * i);
            if (lump_name_cmp(name, def_name, 8) == 0) return lump ? texture_lumps[0].count + i : i;
        }
    }
    char shown[9];
    fatal_error("find_texdef(%s)==NULL", terminated_name(name, shown));
}

texture_handle get_texture(int definition) {
    if (definition < 0) fatal_error("get_texture(NULL)");
    const uint8_t* def = definition_at(definition);
    texture& t = texture_table[definition];
    t.width = read_s16(def + 12);
    t.height = read_s16(def + 14);
    char shown[9];
    if (t.width <= 0 || t.height <= 0) fatal_error("bad size of texture %s", terminated_name((const char*)def, shown));
    // The wall drawer reads every column as 128 rows tall; the padding keeps
    // the rows past the last column's end inside the block.
    t.pixels = (uint8_t*)heap_calloc((size_t)t.width * t.height + COLUMN_READ_PADDING);
    if (!t.pixels) fatal_error("out of mem");
    t.composed = 1;
    composed_count++;
    int16_t patches = read_s16(def + 20);
    for (int p = 0; p < patches; p++) {
        const uint8_t* entry = def + 22 + 10 * p;
        int x0 = read_s16(entry);
        int y0 = read_s16(entry + 2);
        uint16_t index = read_u16(entry + 4);
        if (index >= (uint32_t)pnames_count)
            fatal_error("bad patch index %u in texture %s", index, terminated_name((const char*)def, shown));
        const char* patch_name = (const char*)pnames_lump + 4 + 8 * index;
        void* data = nullptr;
        uint32_t size = 0;
        load_lump(patch_name, &data, 0, nullptr, &size);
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

texture_handle get_texture_cached(const char* name) {
    if (lump_name_cmp(name, "-", 8) == 0) return 0;
    if (const texture_handle* known = texture_cache.find(name)) return *known;
    const texture_handle h = get_texture(find_texdef(name));
    texture_cache.add(name, h);
    return h;
}

uint32_t textures_composed() { return composed_count; }

void textures_reset() {
    texture_table = nullptr;
    texture1_lump = texture2_lump = pnames_lump = nullptr;
    texture1_size = texture2_size = pnames_size = 0;
    texture_lumps[0] = texture_lumps[1] = {};
    pnames_count = 0;
    texture_cache.clear();
    composed_count = 0;
}
