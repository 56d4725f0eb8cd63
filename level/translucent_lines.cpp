// Which lines' middle textures are translucent, and through which table.
#include "level/translucent_lines.h"

#include <cstring>

#include "base/error.h"
#include "base/heap.h"
#include "level/records.h"
#include "surfaces/blend_tables.h"
#include "wad/wad.h"

translucent_line* translucent_lines;

namespace {
uint32_t made;
}  // namespace

void find_translucent_lines() {
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& control = linedefs[i];
        if (control.special != TRANSLUCENT_LINE) continue;
        if (!translucent_lines) {
            translucent_lines = (translucent_line*)heap_calloc(sizeof(translucent_line) * num_linedefs);
            if (!translucent_lines) fatal_error("cannot alloc translucent_lines");
        }
        const uint8_t* table = nullptr;
        char name[9] = {};
        if (control.right_side != NO_SIDE) {
            char* field = sidedefs[control.right_side].middle_texture;
            std::memcpy(name, field, 8);
            table = named_blend_table(name);
            if (table) fill_name_field(field, "-");
        }
        if (!table) {
            table = default_blend_table();
            std::strncpy(name, default_blend_table_name().c_str(), 8);
            name[8] = 0;
        }
        for (uint32_t j = 0; j < num_linedefs; j++) {
            if (control.tag == 0 ? j != i : linedefs[j].tag != control.tag) continue;
            translucent_lines[j].table = table;
            translucent_lines[j].by = i;
            std::memcpy(translucent_lines[j].table_name, name, sizeof name);
        }
    }
    made = 0;
    if (translucent_lines)
        for (uint32_t j = 0; j < num_linedefs; j++) made += translucent_lines[j].table != nullptr;
}

uint32_t translucent_lines_made() { return made; }

void translucent_lines_reset() {
    // The entries go with the level's heap.
    translucent_lines = nullptr;
    made = 0;
    blend_tables_reset();
}
