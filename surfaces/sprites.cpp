// Sprites: the frames and rotations of each thing's pictures, decoded once per name.
#include "surfaces/sprites.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "surfaces/name_cache.h"
#include "surfaces/picture.h"
#include "wad/wad.h"

namespace {
// The sprite lumps between the sprite markers of every file, list order; a
// lump name in two files is the later file's. Made on the set's first
// sprite.
bool sprite_lumps_made;
std::vector<namespace_lump> sprite_lumps;

const std::vector<namespace_lump>& all_sprite_lumps() {
    if (!sprite_lumps_made) {
        static const char* const starts[] = {"S_START", "SS_START", nullptr};
        static const char* const ends[] = {"S_END", "SS_END", nullptr};
        sprite_lumps = namespace_lumps(starts, ends);
        sprite_lumps_made = true;
    }
    return sprite_lumps;
}

// Every distinct sprite name is kept with the first thing that showed it,
// so that each sprite is decoded once; null for a name no file has lumps
// of.
name_cache<tobj*> sprite_models;

// Frame index and rotation character of a name pair, or false when the pair
// has no slot in frames.
bool pair_slot(const char* pair, int& frame, int& rotation) {
    frame = std::toupper((unsigned char)pair[0]) - 'A';
    rotation = pair[1] - '0';
    return frame >= 0 && frame < MAX_FRAMES && rotation >= 0 && rotation <= ROTATIONS;
}

void place_and_reset(tobj* t, fixed x, fixed y, int z, tobj** list) {
    t->x = x;
    t->y = y;
    t->next = *list;
    *list = t;
    t->angle = 0;
    t->light_mask = -1;
    t->z = map_to_fixed(z);
}
}  // namespace

bool create_sprite(tobj* t, const char* name, fixed x, fixed y, int z, tobj** list) {
    if (tobj* const* model = sprite_models.find(name)) {
        if (!*model) return false;
        *t = **model;
        place_and_reset(t, x, y, z, list);
        return true;
    }
    const bool loaded = load_sprite(t, name, x, y, z, list);
    sprite_models.add(name, loaded ? t : nullptr);
    return loaded;
}

bool load_sprite(tobj* t, const char* name, fixed x, fixed y, int z, tobj** list) {
    t->nstates = 0;
    for (const namespace_lump& l : all_sprite_lumps()) {
        const char* lump = lump_entry(l).name;
        if (lump_name_cmp(lump, name, 4) != 0) continue;
        int pairs = lump[6] ? 2 : 1;
        int frame[2], rotation[2];
        // A lump naming a frame or rotation without a slot is skipped whole.
        bool usable = true;
        for (int p = 0; p < pairs; p++) usable = usable && pair_slot(lump + 4 + 2 * p, frame[p], rotation[p]);
        if (!usable) continue;
        void* data = nullptr;
        uint32_t size = 0;
        load_lump_at(l, &data, &size);
        const uint8_t* pic = (const uint8_t*)data;
        picture_header h = check_picture(pic, size, lump, true);
        uint8_t* pixels = nullptr;
        for (int p = 0; p < pairs; p++) {
            Sprite* s = (Sprite*)heap_calloc(sizeof(Sprite));
            if (p == 0) {
                pixels = (uint8_t*)heap_calloc((size_t)h.width * h.height + COLUMN_READ_PADDING);
                for_each_picture_pixel(pic, h.width, [&](int c, int r, uint8_t pixel) {
                    if (r >= 0 && r < h.height) pixels[c * h.height + r] = pixel;
                });
            }
            if (frame[p] + 1 > t->nstates) t->nstates = (uint8_t)(frame[p] + 1);
            if (rotation[p] == 0) {
                for (int r = 0; r < ROTATIONS; r++) t->frames[frame[p]][r] = s;
            } else {
                t->frames[frame[p]][rotation[p] - 1] = s;
            }
            s->height = h.height;
            s->width = h.width;
            s->left_offset = h.left_offset;
            s->top_offset = h.top_offset;
            s->tinx = (uint8_t**)heap_alloc(sizeof(uint8_t*) * (h.width ? h.width : 1));
            for (int i = 0; i < h.width; i++) s->tinx[i] = pixels + (size_t)(p == 0 ? i : h.width - 1 - i) * h.height;
        }
        heap_free(data);
    }
    if (t->nstates == 0) return false;
    place_and_reset(t, x, y, z, list);
    return true;
}

const Sprite* sprite_picture(const tobj* t, unsigned f, unsigned r) {
    if (f < MAX_FRAMES) {
        if (const Sprite* s = t->frames[f][r & 7]) return s;
        for (unsigned k = 1; k < ROTATIONS; k++) {
            if (const Sprite* s = t->frames[f][(r + k) & 7]) return s;
            if (const Sprite* s = t->frames[f][(r - k) & 7]) return s;
        }
    }
    for (unsigned d = 1; d < MAX_FRAMES; d++) {
        for (int sign = -1; sign <= 1; sign += 2) {
            int g = (int)f + sign * (int)d;
            if (g < 0 || g >= MAX_FRAMES) continue;
            if (const Sprite* s = t->frames[g][r & 7]) return s;
            for (unsigned k = 1; k < ROTATIONS; k++)
                if (const Sprite* s = t->frames[g][(r + k) & 7]) return s;
        }
    }
    return nullptr;
}

uint32_t sprite_names_decoded() {
    uint32_t n = 0;
    for (const auto& m : sprite_models.values) n += m.second != nullptr;
    return n;
}

void sprites_reset() {
    sprite_models.clear();
    sprite_lumps.clear();
    sprite_lumps_made = false;
}
