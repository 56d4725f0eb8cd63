// Which lines' middle textures are translucent, and through which table.
#include "level/translucent_lines.h"

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "level/records.h"
#include "surfaces/blend_tables.h"
#include "wad/wad.h"

translucent_line* translucent_lines;

namespace {
uint32_t made;
}  // namespace

void find_translucent_lines() {
    made = 0;
    bool any = false;
    for (uint32_t i = 0; i < num_linedefs && !any; i++) any = linedefs[i].special == TRANSLUCENT_LINE;
    if (!any) return;
    // Each 260 line's table, and per tag the last 260 line of that tag: a
    // later 260 line's word over a line holds, as if each were applied in
    // line order.
    struct control {
        const uint8_t* table;
        char name[9];
    };
    std::vector<control> as_control(num_linedefs, control{});
    std::vector<uint32_t> by_tag(65536, NO_LINE);
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (l.special != TRANSLUCENT_LINE) continue;
        control& c = as_control[i];
        if (l.right_side != NO_SIDE) {
            char* field = sidedefs[l.right_side].middle_texture;
            c.table = named_blend_table(field);
            if (c.table) {
                std::memcpy(c.name, field, 8);
                fill_name_field(field, "-");
            }
        }
        if (!c.table) {
            c.table = default_blend_table();
            std::strncpy(c.name, default_blend_table_name().c_str(), 8);
        }
        if (l.tag != 0) by_tag[l.tag] = i;
    }
    translucent_lines = (translucent_line*)heap_calloc(sizeof(translucent_line) * num_linedefs);
    for (uint32_t j = 0; j < num_linedefs; j++) {
        const linedef& l = linedefs[j];
        const uint32_t by = l.tag ? by_tag[l.tag] : l.special == TRANSLUCENT_LINE ? j : NO_LINE;
        if (by == NO_LINE) continue;
        translucent_line& t = translucent_lines[j];
        t.table = as_control[by].table;
        t.by = by;
        std::memcpy(t.table_name, as_control[by].name, sizeof t.table_name);
        made++;
    }
}

uint32_t translucent_lines_made() { return made; }

void translucent_lines_reset() {
    // The entries go with the level's heap.
    translucent_lines = nullptr;
    made = 0;
    blend_tables_reset();
}
