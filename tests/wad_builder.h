// Builds small WAD files inside the tests, so each fault can be shown with
// the least data that shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level/records.h"

typedef std::vector<uint8_t> bytes;

void put16(bytes& b, int v);
void put32(bytes& b, int64_t v);
void put_name(bytes& b, const std::string& name);  // 8 bytes, NUL padded

template <class Record>
bytes records(const std::vector<Record>& r) {
    bytes b(r.size() * sizeof(Record));
    if (!r.empty()) std::memcpy(b.data(), r.data(), b.size());
    return b;
}

struct wad_builder {
    struct lump {
        std::string name;
        bytes data;
    };
    std::vector<lump> lumps;
    wad_builder& add(const std::string& name, const bytes& data = {});
    // The lumps first and the directory at the end, as tools write them;
    // or, with directory_first, the directory right after the header, so
    // that cutting the file short cuts a lump rather than the directory.
    bytes build(bool directory_first = false) const;
    void write(const std::string& path) const;
};

// A post: top row and pixels.
struct post {
    int top;
    bytes pixels;
};
bytes picture(int width, int height, int left_offset, int top_offset, const std::vector<std::vector<post>>& columns);
// A solid picture where pixel (c, r) is fill(c, r).
bytes solid_picture(int width, int height, uint8_t base);

struct patch_ref {
    int x, y, index;
};
struct texdef {
    std::string name;
    int width, height;
    std::vector<patch_ref> patches;
};
bytes texture_lump(const std::vector<texdef>& defs);
bytes pnames(const std::vector<std::string>& names);
bytes flat(uint8_t base);

sidedef side(const std::string& upper, const std::string& lower, const std::string& middle, uint16_t sector,
             int16_t x_offset = 0, int16_t y_offset = 0);
sector sector_of(int16_t floor, int16_t ceiling, const std::string& floor_flat, const std::string& ceiling_flat,
                 int16_t light = 160, uint16_t special = 0, uint16_t tag = 0);

// A whole level with the resources it needs, as plain record lists that a
// test changes before writing.
struct level_fixture {
    std::string marker = "MAP01";
    std::vector<map_vertex> vertexes;
    std::vector<linedef> linedefs;
    std::vector<sidedef> sidedefs;
    std::vector<sector> sectors;
    std::vector<map_seg> segs;
    std::vector<map_subsector> subsectors;
    std::vector<map_node> nodes;
    std::vector<thing> things;
    // Resources; tests replace or drop them.
    bytes playpal, colormap, texture1, pnames_data;
    std::vector<wad_builder::lump> patches, flats, sprites;
    bool has_texture2 = false;
    bytes texture2;
    // Lumps of the level after its usual ones (BEHAVIOR, TEXTMAP...).
    std::vector<wad_builder::lump> level_extra;
    // Usual lumps the level is written without (as a builder of GL nodes
    // alone leaves out SEGS, SSECTORS and NODES).
    std::vector<std::string> left_out;

    // The level lumps in their usual order after the marker.
    void add_level(wad_builder& w) const;
    // Resources, then the level.
    wad_builder wad() const;
};

// The fixture's nodes in an extended format, for its NODES lump ("XNOD",
// "ZNOD") or its SSECTORS lump ("XGLN", "ZGLN", "XGL2", "ZGL2", "XGL3",
// "ZGL3"; each subsector's segs must run round it, as GL segs do). Z forms
// are compressed with zlib.
bytes extended_nodes(const level_fixture& f, const std::string& signature);
// The fixture with its nodes in that format in the lump where it belongs,
// and the other node lumps empty.
wad_builder with_extended_nodes(const level_fixture& f, const std::string& signature);

// A square room 0..256 with one sector, four one-sided walls, one
// subsector and no nodes, a player start at (128, 128) facing east, the
// textures WALL and SKY1, the flats FLOOR1, CEIL1 and F_SKY1, and the
// sprite PLAY with frame A in rotation 0.
level_fixture room_fixture();

// Two rooms side by side joined by a two-sided line at x = 256, split by
// one node: sector 0 is 0..256, sector 1 is 256..512.
level_fixture two_room_fixture();

// The room with a node tree (XNOD) that is one chain depth nodes deep: from
// anywhere in the room each node's near child is the next node down, its far
// child an empty subsector.
wad_builder deep_chain_room(uint32_t depth);

// The two-sided line between room i and room i + 1 of a row, its front
// side in room i + 1 when back_east is false.
struct room_joint {
    uint16_t special = 0, tag = 0;
    bool back_east = true;
    std::string upper = "WALL", lower = "WALL";  // both sides'
};
// Rooms 128 square in a row from x = 0 eastward (room i is sector i) with
// the resources of room_fixture, joined by joints[i] (a missing joint has
// no special), walled round; no nodes, so the loader builds them. The
// player start is in room 0's middle, facing east. Textures SHORT (24
// high) and TALL (72 high) are there for lower and upper parts.
level_fixture row_of_rooms(const std::vector<sector>& rooms, const std::vector<room_joint>& joints);
