// WAD files and levels built in code for the tests.
#include "tests/wad_builder.h"

#include <algorithm>

#include <zlib.h>

#include "wad/wad.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

// Builds WAD files in memory as plain byte vectors, from single little-endian numbers up to whole
// playable levels. The low-level writers append to a vector. The graphics and texture encoders use
// them to make lump contents, and wad_builder gathers named lumps and lays out header, directory
// and data. A level_fixture keeps the map as editable record lists, which become bytes only when
// wad() is called, so tests must change a fixture before that. The larger fixtures start from
// room_fixture and replace its geometry, while the extended-node builders rewrite the node lumps
// of a finished wad_builder.
void put16(bytes& b, int v) {
    // The casts keep the low 16 bits, so negative values come out in two's complement: -1000 is
    // 0xFC18 and is written as 18 FC.
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

// Takes 64 bits so that both signed values and unsigned ones such as 0xFFFFFFFF pass without a
// cast at the call; just the low four bytes are written.
void put32(bytes& b, int64_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

void put_name(bytes& b, const std::string& name) {
    // A name of eight or more characters fills the field with no NUL after it, and anything past
    // the eighth is dropped.
    for (int i = 0; i < 8; i++) b.push_back(i < (int)name.size() ? (uint8_t)name[i] : 0);
}

// Appends without looking for the name, so duplicates stay and the order of calls is the order in
// the directory. Returning the builder lets calls be chained.
wad_builder& wad_builder::add(const std::string& name, const bytes& data) {
    lumps.push_back({name, data});
    return *this;
}

// The header is 12 bytes and a directory entry 16. One 3-byte lump gives data at 12, the directory
// at 15 and 31 bytes in all; with directory_first the directory is at 12 and the data at 28.
bytes wad_builder::build(bool directory_first) const {
    bytes out = {'P', 'W', 'A', 'D'};
    size_t data_size = 0;
    for (const lump& l : lumps) data_size += l.data.size();
    const size_t directory_size = 16 * lumps.size();
    put32(out, (int64_t)lumps.size());
    put32(out, (int64_t)(directory_first ? 12 : 12 + data_size));
    auto put_lumps = [&] {
        for (const lump& l : lumps) out.insert(out.end(), l.data.begin(), l.data.end());
    };
    if (!directory_first) put_lumps();
    // The offsets are computed rather than measured, so this loop must walk the lumps in the same
    // order as put_lumps. An empty lump gets the current offset and size 0, and does not move the
    // next one.
    size_t at = directory_first ? 12 + directory_size : 12;
    for (const lump& l : lumps) {
        put32(out, (int64_t)at);
        put32(out, (int64_t)l.data.size());
        put_name(out, l.name);
        at += l.data.size();
    }
    if (directory_first) put_lumps();
    return out;
}

void wad_builder::write(const std::string& path) const {
    bytes b = build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Encodes columns of posts behind a table of column offsets. The table is sized by columns.size(),
// not by width, so the two must agree for a well-formed picture.
bytes picture(int width, int height, int left_offset, int top_offset, const std::vector<std::vector<post>>& columns) {
    bytes head;
    put16(head, width);
    put16(head, height);
    put16(head, left_offset);
    put16(head, top_offset);
    bytes body;
    std::vector<uint32_t> offsets;
    size_t table_end = 8 + 4 * columns.size();
    for (const auto& col : columns) {
        // Offsets count from the start of the lump, past the 8-byte header and the table. With 64
        // columns the first is 8 + 256 = 264; if that column is one post of 128 pixels it takes 3
        // + 128 + 1 + 1 = 133 bytes, and the second starts at 397.
        offsets.push_back((uint32_t)(table_end + body.size()));
        for (const post& p : col) {
            body.push_back((uint8_t)p.top);
            // Top and length are one byte each, so a post holds at most 255 pixels; a longer run
            // must be split by the caller.
            body.push_back((uint8_t)p.pixels.size());
            body.push_back(0);
            body.insert(body.end(), p.pixels.begin(), p.pixels.end());
            body.push_back(0);
        }
        // 255 where a post's top would stand ends the column, so no post may start at row 255. A
        // column without posts is this byte alone.
        body.push_back(255);
    }
    for (uint32_t o : offsets) put32(head, o);
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

bytes solid_picture(int width, int height, uint8_t base) {
    std::vector<std::vector<post>> cols(width);
    for (int c = 0; c < width; c++) {
        bytes px;
        // The sum wraps at 256, so large pictures repeat values; the shift by column and row lets
        // a test tell neighbouring pixels apart.
        for (int r = 0; r < height; r++) px.push_back((uint8_t)(base + c + r));
        cols[c].push_back({0, px});
    }
    // The offsets put the origin at the middle of the bottom edge, so a sprite stands on its
    // thing's position.
    return picture(width, height, width / 2, height, cols);
}

// Writes the count, the offset table, then the definitions. A definition takes 22 bytes plus 10
// per patch, so with two single-patch textures the offsets are 4 + 8 = 12 and 12 + 32 = 44.
bytes texture_lump(const std::vector<texdef>& defs) {
    bytes head;
    put32(head, (int64_t)defs.size());
    bytes body;
    size_t table_end = 4 + 4 * defs.size();
    for (const texdef& d : defs) {
        put32(head, (int64_t)(table_end + body.size()));
        put_name(body, d.name);
        put32(body, 0);
        put16(body, d.width);
        put16(body, d.height);
        put32(body, 0);
        put16(body, (int)d.patches.size());
        for (const patch_ref& p : d.patches) {
            put16(body, p.x);
            put16(body, p.y);
            // The index is a position in the PNAMES list, so the order of names given to pnames()
            // must match the patch_refs used here.
            put16(body, p.index);
            put16(body, 1);
            put16(body, 0);
        }
    }
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

bytes pnames(const std::vector<std::string>& names) {
    bytes b;
    put32(b, (int64_t)names.size());
    for (const std::string& n : names) put_name(b, n);
    return b;
}

bytes flat(uint8_t base) {
    bytes b(4096);
    // Row by row, 64 pixels to a row: i = 65 is column 1 of row 1 and gets base + 2.
    for (int i = 0; i < 4096; i++) b[i] = (uint8_t)(base + (i % 64) + (i / 64));
    return b;
}

sidedef side(const std::string& upper, const std::string& lower, const std::string& middle, uint16_t sector,
             int16_t x_offset, int16_t y_offset) {
    sidedef s{};
    s.x_offset = x_offset;
    s.y_offset = y_offset;
    fill_name_field(s.upper_texture, upper.c_str());
    fill_name_field(s.lower_texture, lower.c_str());
    fill_name_field(s.middle_texture, middle.c_str());
    s.sector = sector;
    return s;
}

sector sector_of(int16_t floor, int16_t ceiling, const std::string& floor_flat, const std::string& ceiling_flat,
                 int16_t light, uint16_t special, uint16_t tag) {
    sector s{};
    s.floor_height = floor;
    s.ceiling_height = ceiling;
    fill_name_field(s.floor_flat, floor_flat.c_str());
    fill_name_field(s.ceiling_flat, ceiling_flat.c_str());
    s.light = light;
    s.special = special;
    s.tag = tag;
    return s;
}

// The record structs are copied to bytes as they lie in memory, so their layout has to be the
// file's layout. REJECT and BLOCKMAP are written empty.
void level_fixture::add_level(wad_builder& w) const {
    w.add(marker);
    const std::pair<const char*, bytes> lumps[] = {{"THINGS", records(things)},
                                                   {"LINEDEFS", records(linedefs)},
                                                   {"SIDEDEFS", records(sidedefs)},
                                                   {"VERTEXES", records(vertexes)},
                                                   {"SEGS", records(segs)},
                                                   {"SSECTORS", records(subsectors)},
                                                   {"NODES", records(nodes)},
                                                   {"SECTORS", records(sectors)},
                                                   {"REJECT", {}},
                                                   {"BLOCKMAP", {}}};
    // left_out is checked for these ten lumps alone; the marker and the level_extra lumps are
    // written regardless.
    for (const auto& [name, data] : lumps)
        if (std::find(left_out.begin(), left_out.end(), name) == left_out.end()) w.add(name, data);
    for (const auto& l : level_extra) w.add(l.name, l.data);
}

wad_builder level_fixture::wad() const {
    wad_builder w;
    // An empty resource means the lump is absent altogether, which is how a test drops one.
    if (!playpal.empty()) w.add("PLAYPAL", playpal);
    if (!colormap.empty()) w.add("COLORMAP", colormap);
    if (!texture1.empty()) w.add("TEXTURE1", texture1);
    // A flag decides here instead of emptiness, so a test can also write a TEXTURE2 lump with no
    // bytes.
    if (has_texture2) w.add("TEXTURE2", texture2);
    if (!pnames_data.empty()) w.add("PNAMES", pnames_data);
    for (const auto& p : patches) w.add(p.name, p.data);
    w.add("S_START");
    for (const auto& s : sprites) w.add(s.name, s.data);
    w.add("S_END");
    w.add("F_START");
    for (const auto& f : flats) w.add(f.name, f.data);
    w.add("F_END");
    add_level(w);
    return w;
}

namespace {
bytes default_palette() {
    bytes b(768);
    for (int i = 0; i < 256; i++) {
        b[3 * i] = (uint8_t)i;
        b[3 * i + 1] = (uint8_t)(255 - i);
        // The product wraps at a byte: entry 37 gives 259, stored as 3. Red equals the index, so
        // no two entries are the same colour.
        b[3 * i + 2] = (uint8_t)(i * 7);
    }
    return b;
}
// 34 tables like the real lump; table n darkens by n.
bytes default_colormap() {
    bytes b(34 * 256);
    for (int t = 0; t < 34; t++)
        for (int i = 0; i < 256; i++) b[t * 256 + i] = (uint8_t)(i > t ? i - t : 0);
    return b;
}
}  // namespace

level_fixture room_fixture() {
    level_fixture f;
    f.playpal = default_palette();
    f.colormap = default_colormap();
    // The last number of each patch is its place in PNAMES: WALL uses 0, WALLP, and SKY1 uses 1,
    // SKYP.
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}});
    f.pnames_data = pnames({"WALLP", "SKYP"});
    f.patches = {{"WALLP", solid_picture(64, 128, 1)}, {"SKYP", solid_picture(256, 128, 100)}};
    f.flats = {{"FLOOR1", flat(10)}, {"CEIL1", flat(50)}, {"F_SKY1", flat(0)}};
    f.sprites = {{"PLAYA0", solid_picture(16, 40, 30)}};
    f.vertexes = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    f.sectors = {sector_of(0, 128, "FLOOR1", "CEIL1")};
    for (int i = 0; i < 4; i++) f.sidedefs.push_back(side("-", "-", "WALL", 0));
    // Clockwise around the room, so each wall's right side faces inward.
    for (int i = 0; i < 4; i++)
        f.linedefs.push_back({(uint16_t)i, (uint16_t)((i + 1) % 4), 1, 0, 0, (uint16_t)i, NO_SIDE});
    // One seg covers each whole wall, so seg i, linedef i and sidedef i all belong together; the
    // single subsector takes all four from seg 0.
    for (int i = 0; i < 4; i++) f.segs.push_back({(uint16_t)i, (uint16_t)((i + 1) % 4), 0, (uint16_t)i, 0, 0});
    f.subsectors = {{4, 0}};
    f.things = {{128, 128, 0, 1, 7}};
    return f;
}

level_fixture two_room_fixture() {
    // Resources and the player start are kept from the single room; the start at (128, 128) still
    // lies in the left room.
    level_fixture f = room_fixture();
    // Vertices: left room 0..256, right room 256..512.
    f.vertexes = {{0, 0}, {0, 256}, {256, 256}, {256, 0}, {512, 256}, {512, 0}};
    f.sectors = {sector_of(0, 128, "FLOOR1", "CEIL1"), sector_of(16, 112, "FLOOR1", "CEIL1")};
    // Sides 3 and 4 are the two faces of the opening. They carry upper and lower textures because
    // the right room's floor is 16 higher and its ceiling 16 lower, leaving a strip above and
    // below the gap.
    f.sidedefs = {side("-", "-", "WALL", 0),    side("-", "-", "WALL", 0),    side("-", "-", "WALL", 0),
                  side("WALL", "WALL", "-", 0), side("WALL", "WALL", "-", 1), side("-", "-", "WALL", 1),
                  side("-", "-", "WALL", 1)};
    // The last two lines share sidedef 6, so changing that side alters both the east and the south
    // wall of the right room.
    f.linedefs = {
        {0, 1, 1, 0, 0, 0, NO_SIDE},  // west wall
        {1, 2, 1, 0, 0, 1, NO_SIDE},  // north wall, left room
        {3, 0, 1, 0, 0, 2, NO_SIDE},  // south wall, left room
        {2, 3, 4, 0, 0, 3, 4},        // the opening at x = 256, right side facing west
        {2, 4, 1, 0, 0, 5, NO_SIDE},  // north wall, right room
        {4, 5, 1, 0, 0, 6, NO_SIDE},  // east wall
        {5, 3, 1, 0, 0, 6, NO_SIDE},  // south wall, right room
    };
    // Left room: segs 0..3; right room: segs 4..7.
    f.segs = {{0, 1, 0, 0, 0, 0}, {1, 2, 0, 1, 0, 0}, {2, 3, 0, 3, 0, 0}, {3, 0, 0, 2, 0, 0},
              {3, 2, 0, 3, 1, 0}, {2, 4, 0, 4, 0, 0}, {4, 5, 0, 5, 0, 0}, {5, 3, 0, 6, 0, 0}};
    f.subsectors = {{4, 0}, {4, 4}};
    // Partition along x = 256 pointing north: the right side is east.
    map_node n{};
    n.x = 256;
    n.y = 0;
    n.dx = 0;
    n.dy = 256;
    // Boxes are top, bottom, left, right, so the right one spans y 0..256 and x 256..512.
    int16_t rbox[4] = {256, 0, 256, 512}, lbox[4] = {256, 0, 0, 256};
    std::memcpy(n.right_box, rbox, sizeof rbox);
    std::memcpy(n.left_box, lbox, sizeof lbox);
    // The high bit marks a child as a subsector rather than a node; the remaining bits are its
    // index, here 1 for the east room.
    n.right_child = MAP_SUBSECTOR_BIT | 1;
    n.left_child = MAP_SUBSECTOR_BIT | 0;
    f.nodes = {n};
    return f;
}

level_fixture row_of_rooms(const std::vector<sector>& rooms, const std::vector<room_joint>& joints) {
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"SHORT", 64, 24, {{0, 0, 0}}},
                               {"TALL", 64, 72, {{0, 0, 0}}}});
    f.sectors = rooms;
    f.vertexes.clear();
    f.linedefs.clear();
    f.sidedefs.clear();
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    // There must be at least one room, as the east end wall belongs to room n - 1, and at most
    // 255, since 128 * 256 no longer fits the 16-bit vertex coordinate.
    const int n = (int)rooms.size();
    // Vertex 2c is (128c, 0), 2c + 1 is (128c, 128).
    for (int c = 0; c <= n; c++) {
        f.vertexes.push_back({(int16_t)(128 * c), 0});
        f.vertexes.push_back({(int16_t)(128 * c), 128});
    }
    auto wall = [&](int from, int to, int room) {
        f.sidedefs.push_back(side("-", "-", "WALL", (uint16_t)room));
        f.linedefs.push_back({(uint16_t)from, (uint16_t)to, 1, 0, 0, (uint16_t)(f.sidedefs.size() - 1), NO_SIDE});
    };
    // Clockwise round each room, so a wall's right side faces in.
    wall(0, 1, 0);
    // The walls at the two ends run opposite ways, north in the west and south in the east, to
    // keep their right sides inward.
    wall(2 * n + 1, 2 * n, n - 1);
    for (int i = 0; i < n; i++) {
        wall(2 * i + 1, 2 * i + 3, i);
        wall(2 * i + 2, 2 * i, i);
    }
    for (int i = 0; i + 1 < n; i++) {
        // A joint left off the end of the list becomes a default one: no special, WALL above and
        // below, back side east.
        const room_joint j = i < (int)joints.size() ? joints[(size_t)i] : room_joint{};
        // Southward the right side is the west room; northward the east.
        const int west = i, east = i + 1, front = j.back_east ? west : east, back = j.back_east ? east : west;
        // For i = 0 these are vertices 3 and 2, at (128, 128) and (128, 0), the edge shared by
        // rooms 0 and 1.
        const uint16_t top = (uint16_t)(2 * i + 3), bottom = (uint16_t)(2 * i + 2);
        f.sidedefs.push_back(side(j.upper, j.lower, "-", (uint16_t)front));
        f.sidedefs.push_back(side(j.upper, j.lower, "-", (uint16_t)back));
        // Taken after both sides are pushed, so it is the front one. With two rooms the six walls
        // use sides 0 to 5 and the joint gets 6 and 7.
        const uint16_t right = (uint16_t)(f.sidedefs.size() - 2);
        f.linedefs.push_back({j.back_east ? top : bottom, j.back_east ? bottom : top, LINE_TWO_SIDED, j.special, j.tag,
                              right, (uint16_t)(right + 1)});
    }
    f.things = {{64, 64, 0, 1, 7}};
    return f;
}

bytes extended_nodes(const level_fixture& f, const std::string& signature) {
    const bool gl = signature[1] == 'G',
               wide = signature == "XGL2" || signature == "ZGL2" || signature == "XGL3" || signature == "ZGL3";
    const bool fixed_partition = signature[3] == '3';
    bytes b;
    put32(b, (int64_t)f.vertexes.size());
    // No vertices are added by the nodes, so seg vertex numbers refer straight to the VERTEXES
    // lump.
    put32(b, 0);
    put32(b, (int64_t)f.subsectors.size());
    // Only counts are stored, and a reader finds a subsector's first seg by adding up those before
    // it. The fixture's segs must therefore lie in subsector order without gaps.
    for (const map_subsector& s : f.subsectors) put32(b, s.seg_count);
    put32(b, (int64_t)f.segs.size());
    for (const map_seg& g : f.segs) {
        // GL segs store no end vertex: the end is the start of the next seg in the subsector,
        // which is why they must run round it.
        put32(b, g.start_vertex);
        if (gl) {
            put32(b, 0xFFFFFFFF);  // no partner
            if (wide)
                put32(b, g.linedef);
            else
                put16(b, g.linedef);
        } else {
            put32(b, g.end_vertex);
            put16(b, g.linedef);
        }
        b.push_back((uint8_t)g.side);
    }
    put32(b, (int64_t)f.nodes.size());
    auto child = [](uint16_t c) -> int64_t {
        // Moves the subsector mark from bit 15 to bit 31 and keeps the index: 0x8001 becomes
        // 0x80000001. Plain node numbers pass unchanged.
        return (c & MAP_SUBSECTOR_BIT) ? (int64_t)(0x80000000u | (uint32_t)(c & ~MAP_SUBSECTOR_BIT)) : c;
    };
    for (const map_node& n : f.nodes) {
        for (int16_t v : {n.x, n.y, n.dx, n.dy}) {
            if (fixed_partition)
                put32(b, (int64_t)v * 65536);
            else
                put16(b, v);
        }
        for (int16_t v : n.right_box) put16(b, v);
        for (int16_t v : n.left_box) put16(b, v);
        put32(b, child(n.right_child));
        put32(b, child(n.left_child));
    }
    bytes out(signature.begin(), signature.end());
    if (signature[0] == 'Z') {
        // compressBound gives the largest size the result can need; compress2 then replaces size
        // with the real length, and only that many bytes are appended. The signature stays outside
        // the compressed part.
        uLongf size = compressBound((uLong)b.size());
        bytes packed(size);
        compress2(packed.data(), &size, b.data(), (uLong)b.size(), 9);
        out.insert(out.end(), packed.begin(), packed.begin() + (long)size);
    } else {
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

wad_builder with_extended_nodes(const level_fixture& f, const std::string& signature) {
    wad_builder w = f.wad();
    const bool gl = signature[1] == 'G';
    // Works on lumps already in the builder, so one named in the fixture's left_out is not brought
    // back.
    for (auto& l : w.lumps) {
        if (l.name == "SEGS") l.data.clear();
        if (l.name == "NODES") l.data = gl ? bytes{} : extended_nodes(f, signature);
        if (l.name == "SSECTORS") l.data = gl ? extended_nodes(f, signature) : bytes{};
    }
    return w;
}

wad_builder deep_chain_room(uint32_t depth) {
    const level_fixture f = room_fixture();
    bytes b;
    put32(b, (int64_t)f.vertexes.size());
    put32(b, 0);
    // Subsectors 0 .. depth - 1 are the chain's empty far sides (each takes
    // the sector of seg 0); the room is the last.
    put32(b, (int64_t)depth + 1);
    for (uint32_t i = 0; i < depth; i++) put32(b, 0);
    // The first value is the seg count of the last subsector, the room, which owns them all; the
    // second is the total that opens the seg list.
    put32(b, (int64_t)f.segs.size());
    put32(b, (int64_t)f.segs.size());
    for (const map_seg& g : f.segs) {
        put32(b, g.start_vertex);
        put32(b, g.end_vertex);
        put16(b, g.linedef);
        b.push_back((uint8_t)g.side);
    }
    // Every partition runs north along x = -1000: the whole room is on its
    // right, so the right child is always the near one.
    put32(b, depth);
    for (uint32_t i = 0; i < depth; i++) {
        for (int v : {-1000, 0, 0, 256}) put16(b, v);
        for (int v : {256, 0, 0, 256}) put16(b, v);        // right box: the room
        for (int v : {256, 0, -2000, -1500}) put16(b, v);  // left box: far to the west
        // Node 0 leads to the room and node i to node i - 1, so the root is the last node, as the
        // format expects. With depth 3 the walk goes 2, 1, 0 and then subsector 3.
        put32(b, i == 0 ? (int64_t)(SUBSECTOR_BIT | depth) : (int64_t)i - 1);
        put32(b, (int64_t)(SUBSECTOR_BIT | i));
    }
    bytes nodes_lump{'X', 'N', 'O', 'D'};
    nodes_lump.insert(nodes_lump.end(), b.begin(), b.end());
    wad_builder w = f.wad();
    for (auto& l : w.lumps) {
        if (l.name == "SEGS" || l.name == "SSECTORS") l.data.clear();
        if (l.name == "NODES") l.data = nodes_lump;
    }
    return w;
}
