// Translucency tables: read from the set's lumps, or made from the palette.
#include "surfaces/blend_tables.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>

#include "base/error.h"
#include "base/heap.h"
#include "wad/wad.h"

namespace {

// The table made last and the palette it was made from: a reload of the
// same set (or another level of it) takes it as it is.
struct made_table {
    bool made;
    uint8_t rgb[768];
    uint8_t table[BLEND_TABLE_BYTES];
};
made_table kept;
uint32_t made_count;
double made_ms;

// This load's: the default once looked up, and the named ones read.
bool default_found;
const uint8_t* default_table;
std::string default_name;
// By name key; null: that name holds no table.
std::unordered_map<uint64_t, const uint8_t*> named;

// The last file's lump of the name, when one holds it: its bytes in a
// fresh heap block and its size.
bool last_lump(const char* name, void** data, uint32_t* size) {
    for (int s = MAX_WADS - 1; s >= 0; s--)
        if (slot_has_lump(s, name)) return load_lump_from(s, name, data, size);
    return false;
}

const uint8_t* table_lump(const char* name, bool say_when_not) {
    void* data = nullptr;
    uint32_t size = 0;
    if (!last_lump(name, &data, &size)) return nullptr;
    if (size == BLEND_TABLE_BYTES) return (const uint8_t*)data;
    if (say_when_not) {
        char shown[9] = {};
        std::strncpy(shown, name, 8);
        report_problem(std::string(shown) + " is " + std::to_string(size) + " bytes, not a translucency table (" +
                       std::to_string(BLEND_TABLE_BYTES) + "); translucent lines use the table made from the palette");
    }
    heap_free(data);
    return nullptr;
}

// The palette sorted by red, so that the search for the nearest colour can
// stop once red alone is farther than the best found.
struct sorted_palette {
    int32_t r[256], g[256], b[256];
    uint8_t index[256];
};

sorted_palette sort_palette(const uint8_t* rgb) {
    uint8_t order[256];
    for (int i = 0; i < 256; i++) order[i] = (uint8_t)i;
    std::stable_sort(order, order + 256, [rgb](uint8_t a, uint8_t b) { return rgb[3 * a] < rgb[3 * b]; });
    sorted_palette p;
    for (int i = 0; i < 256; i++) {
        const uint8_t k = order[i];
        // Three times the colour: the mix is compared in thirds, exactly.
        p.r[i] = 3 * rgb[3 * k];
        p.g[i] = 3 * rgb[3 * k + 1];
        p.b[i] = 3 * rgb[3 * k + 2];
        p.index[i] = k;
    }
    return p;
}

// The nearest entry to (r, g, b), given three times over; start: the first
// sorted entry whose red is not below r.
uint8_t nearest(const sorted_palette& p, int32_t r, int32_t g, int32_t b, int start) {
    int64_t best = INT64_MAX;
    int best_index = 256;
    auto consider = [&](int i) {
        const int64_t dr = r - p.r[i], dg = g - p.g[i], db = b - p.b[i];
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < best || (d == best && p.index[i] < best_index)) {
            best = d;
            best_index = p.index[i];
        }
    };
    // Outward from the start on both sides, each side until its red alone
    // is farther than the best (equal still counts: the first of equals).
    for (int i = start; i < 256; i++) {
        const int64_t dr = p.r[i] - r;
        if (dr * dr > best) break;
        consider(i);
    }
    for (int i = start - 1; i >= 0; i--) {
        const int64_t dr = r - p.r[i];
        if (dr * dr > best) break;
        consider(i);
    }
    return (uint8_t)best_index;
}

}  // namespace

void make_blend_table(const uint8_t* rgb, uint8_t* table) {
    const sorted_palette p = sort_palette(rgb);
    for (int fg = 0; fg < 256; fg++) {
        const int32_t fr = 2 * rgb[3 * fg], fgr = 2 * rgb[3 * fg + 1], fb = 2 * rgb[3 * fg + 2];
        for (int bg = 0; bg < 256; bg++) {
            const int32_t r = fr + rgb[3 * bg], g = fgr + rgb[3 * bg + 1], b = fb + rgb[3 * bg + 2];
            const int start = (int)(std::lower_bound(p.r, p.r + 256, r) - p.r);
            table[bg * 256 + fg] = nearest(p, r, g, b, start);
        }
    }
}

const uint8_t* default_blend_table() {
    if (default_found) return default_table;
    default_found = true;
    default_table = table_lump("TRANMAP", true);
    if (default_table) {
        default_name = "TRANMAP";
        return default_table;
    }
    default_name.clear();
    void* data = nullptr;
    uint32_t size = 0;
    load_lump_bytes("PLAYPAL", &data, &size);
    if (size < sizeof kept.rgb) fatal_error("playpal has fewer than 256 colours");
    if (!kept.made || std::memcmp(kept.rgb, data, sizeof kept.rgb) != 0) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(kept.rgb, data, sizeof kept.rgb);
        make_blend_table(kept.rgb, kept.table);
        kept.made = true;
        made_count++;
        made_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    heap_free(data);
    default_table = kept.table;
    return default_table;
}

const std::string& default_blend_table_name() {
    default_blend_table();
    return default_name;
}

const uint8_t* named_blend_table(const char* name) {
    const uint64_t key = lump_name_key(name);
    const auto found = named.find(key);
    if (found != named.end()) return found->second;
    const uint8_t* table = table_lump(name, false);
    named.emplace(key, table);
    return table;
}

uint32_t blend_tables_made() { return made_count; }
double last_blend_table_ms() { return made_ms; }

void blend_tables_reset() {
    // The lumps' blocks go with the level's heap.
    default_found = false;
    default_table = nullptr;
    default_name.clear();
    named.clear();
}
