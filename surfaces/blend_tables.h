// Translucency tables: 256x256 palette indexes, where entry
// background * 256 + foreground is the colour a translucent foreground
// colour shows over a background colour. A set may hold them as lumps of
// 65536 bytes (TRANMAP, or any name a line gives); without TRANMAP the
// table is made from the palette.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t BLEND_TABLE_BYTES = 65536;

// The table made from a palette (256 RGB triples): each pair of colours
// mixed two thirds foreground and one third background, matched to the
// nearest palette colour (least squared distance, the first of equals).
void make_blend_table(const uint8_t* rgb, uint8_t* table);

// The table of translucent lines that name none: the set's TRANMAP when it
// is one, else the one made from PLAYPAL, which is kept across loads and
// made again only for another palette. Looked up once a load.
const uint8_t* default_blend_table();
// Its name: "TRANMAP", or "" for the table made from the palette.
const std::string& default_blend_table_name();
// The table the lump of that name (the last file's) holds; null when no
// file holds one, or it is not of a table's size. Read once a load.
const uint8_t* named_blend_table(const char* name);

// How many times a table was made from a palette, and the time the last
// one took (ms), since the program started.
uint32_t blend_tables_made();
double last_blend_table_ms();

// Forgets the load's tables; the one made from the palette is kept.
void blend_tables_reset();
