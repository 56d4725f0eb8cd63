// UMAPINFO, the map information lump of today's mapsets: blocks of
// `MAP name { key = value, ... }` read into the few keys QAX uses.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One MAP block: the keys QAX reads, empty when the block leaves them out.
struct umapinfo_map {
    std::string map;          // the block's map name, in upper case (MAP01, E1M1)
    std::string level_name;   // levelname: the map's readable name
    std::string sky_texture;  // skytexture: the map's sky, a texture name
};

struct umapinfo {
    std::vector<umapinfo_map> maps;  // in lump order
    // What the reading met that it could not read, one message each with
    // its line ("line 4: expected '=' after 'levelname'"). The block it
    // met it in is skipped to its closing brace; the blocks around it count.
    std::vector<std::string> problems;
};

// Reads a lump's text. Keys and identifiers compare without regard to case;
// values are quoted strings, numbers or identifiers, several separated by
// commas; `//` and `/* */` are comments. Keys QAX does not use are skipped.
umapinfo parse_umapinfo(const char* text, size_t size);
