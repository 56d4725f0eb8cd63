// Translucent middle textures (special 260): a 260 line with tag 0 makes
// its own middle texture translucent, one with a tag every line of that
// tag. The mix is a translucency table (surfaces/blend_tables.h): the one
// the 260 line's first side names in its middle field, when that names a
// table lump (then it is no texture), else the set's default.
#pragma once
#include <cstdint>
#include <string>

constexpr uint16_t TRANSLUCENT_LINE = 260;
constexpr uint32_t NO_LINE = 0xFFFFFFFF;

struct translucent_line {
    const uint8_t* table;  // null: drawn as it is
    uint32_t by;           // the 260 line that made it so
    char table_name[9];    // the lump, "" for the table made from the palette
};
// One entry per line; null when no line of the level is translucent.
extern translucent_line* translucent_lines;

// The table a line's middle is mixed through, null for none.
inline const uint8_t* line_blend_table(uint32_t line) {
    return translucent_lines ? translucent_lines[line].table : nullptr;
}

// After the lines and sides are read and checked, before the sides' names
// become handles: finds the translucent lines, and leaves no texture in a
// middle field that names a table.
void find_translucent_lines();
// Lines a 260 line made translucent, for --info and the tests.
uint32_t translucent_lines_made();
void translucent_lines_reset();
