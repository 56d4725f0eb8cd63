// Writes the seed corpora of the fuzz targets: the test fixtures, and a few
// small Freedoom levels and pictures when the Freedoom WADs are installed.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "level/records.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "tests/fuzz/harness.h"
#include "tests/wad_builder.h"
#include "tools/headless_run.h"
#include "wad/wad.h"

namespace {

// Builds seed inputs in memory and writes them as files, with one subdirectory of the output
// directory for the inputs of each fuzz target. main runs straight through: fixture rooms first,
// then extended and GL node variants, node builder lines, Freedoom levels, walk texts and
// pictures. Most seeds are lists of lumps joined by pack_lumps, where position alone tells the
// target which lump is which, so the order of every list matters. Freedoom lumps come through the
// engine's own WAD loader, which is reset after each use; if they can't be read, their seeds are
// left out.
const char* const level_lumps[8] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                    "SEGS",   "SSECTORS", "NODES",    "SECTORS"};

// Makes only the last directory of the path, so main must create the output root first. A
// directory that already exists is fine, because mkdir's result is ignored, and a file of the same
// name is overwritten.
void save(const std::string& dir, const std::string& name, const bytes& b) {
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// The order must match level_lumps, since packed lumps carry no names.
bytes fixture_level(const level_fixture& f) {
    return pack_lumps({records(f.things), records(f.linedefs), records(f.sidedefs), records(f.vertexes),
                       records(f.segs), records(f.subsectors), records(f.nodes), records(f.sectors)});
}

// The named lumps of one Freedoom level (or of the whole file), or nothing.
std::vector<bytes> freedoom_lumps(const std::string& wad, const char* level, const std::vector<std::string>& names) {
    // All or nothing: one lump that fails to load empties the result, so callers can index it
    // without checking single entries.
    std::vector<bytes> out;
    try {
        std::string list = wad;
        open_wad_list(list.data(), level, false);
        for (const std::string& n : names) {
            void* data = nullptr;
            uint32_t size = 0;
            // A name that is not among the level's lumps is looked up in the whole file, which is
            // how the sprites below are found although a level is given.
            if (!level || !load_level_lump(n.c_str(), &data, &size)) load_lump_bytes(n.c_str(), &data, &size);
            // Copied while the WAD is still open, so the result does not depend on the loader's
            // memory after the reset.
            out.push_back(bytes((uint8_t*)data, (uint8_t*)data + size));
        }
    } catch (const recovery_jump&) {
        out.clear();
    }
    headless_reset();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qax_fuzz_seeds DIR [FREEDOOM_DIR]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string doom = argc > 2 ? argv[2] : QAX_DOOM_DIR;
    mkdir(out.c_str(), 0755);
    level_fixture room = room_fixture(), two = two_room_fixture();

    save(out + "/wad", "room.wad", room.wad().build());
    save(out + "/wad", "two-rooms.wad", two.wad().build());
    for (const auto& [name, f] : {std::pair{"room", room}, std::pair{"two-rooms", two}}) {
        save(out + "/level", name, fixture_level(f));
        save(out + "/render", name, fixture_level(f));
    }
    // The rooms with their nodes in the extended and GL formats.
    for (const char* signature : {"XNOD", "ZNOD", "XGLN", "ZGLN", "XGL2", "XGL3", "ZGL3"}) {
        const bytes nodes = extended_nodes(two, signature);
        // GL nodes go in the SSECTORS place and the others in NODES, with SEGS empty for both:
        // XGLN has G as its second letter and fills the sixth lump, XNOD has N and fills the
        // seventh.
        const bool gl = signature[1] == 'G';
        bytes level = pack_lumps({records(two.things),
                                  records(two.linedefs),
                                  records(two.sidedefs),
                                  records(two.vertexes),
                                  {},
                                  gl ? nodes : bytes{},
                                  gl ? bytes{} : nodes,
                                  records(two.sectors)});
        save(out + "/level", std::string("two-rooms-") + signature, level);
        save(out + "/render", std::string("two-rooms-") + signature, level);
    }
    // The node builder's lines: the rooms, and lines that cross, have no
    // length, lie over each other or run too long for a partition.
    for (const auto& [name, f] : {std::pair{"room", room}, std::pair{"two-rooms", two}})
        save(out + "/nodes", name, pack_lumps({records(f.vertexes), records(f.linedefs)}));
    {
        // Vertexes 0 to 3 are the corners of a square, 4 to 7 the ends of its two inner diagonals,
        // 8 repeats the position of 0, and 9 and 10 lie at the far ends of the 16-bit range.
        const std::vector<map_vertex> v = {{0, 0},   {0, 256},         {256, 256},    {256, 0},
                                           {32, 32}, {224, 224},       {32, 224},     {224, 32},
                                           {0, 0},   {-32768, -32767}, {32767, 32767}};
        std::vector<linedef> l;
        auto line = [&l](uint16_t a, uint16_t b, bool two_sided) {
            const uint16_t flags = two_sided ? LINE_TWO_SIDED : 1, left = two_sided ? 1 : NO_SIDE;
            l.push_back({a, b, flags, 0, 0, 0, left});
        };
        for (uint16_t i = 0; i < 4; i++) line(i, (uint16_t)((i + 1) % 4), false);
        // This diagonal and the next cross at (128, 128), where there is no vertex.
        line(4, 5, true);
        line(6, 7, true);
        // No length although the two indexes differ; the next line has no length because it uses
        // one vertex twice.
        line(0, 8, false);
        line(1, 1, false);
        // Lies over the first wall in the same direction; the next lies over the second wall,
        // reversed and two-sided.
        line(0, 1, false);
        line(2, 1, true);
        save(out + "/nodes", "hostile", pack_lumps({records(v), records(l)}));
        // Added only after the first save, so that "hostile" stays without it. It spans 65535 by
        // 65534 units, more than a signed 16-bit difference can hold.
        line(9, 10, false);
        save(out + "/nodes", "hostile-long-line", pack_lumps({records(v), records(l)}));
    }
    // Small levels of each Freedoom file.
    const std::vector<std::string> names(level_lumps, level_lumps + 8);
    for (const auto& [wad, level] :
         {std::pair{"freedoom1", "E1M8"}, std::pair{"freedoom2", "MAP01"}, std::pair{"freedm", "MAP02"}}) {
        std::vector<bytes> lumps = freedoom_lumps(doom + "/" + wad + ".wad", level, names);
        if (lumps.empty()) continue;
        std::string name = std::string(wad) + "-" + level;
        save(out + "/level", name, pack_lumps(lumps));
        save(out + "/render", name, pack_lumps(lumps));
        // VERTEXES, then LINEDEFS, by their places in level_lumps.
        save(out + "/nodes", name, pack_lumps({lumps[3], lumps[1]}));
        wad_builder w;
        // The level's name goes in first as the marker, and its eight lumps must follow it.
        w.add(level);
        for (int i = 0; i < 8; i++) w.add(level_lumps[i], lumps[i]);
        save(out + "/wad", name + ".wad", w.build());
    }

    // A walk with each kind of line and event, and a flight path (the
    // standard walks and the README's path join them in scripts/fuzz.sh).
    const std::string walk_text =
        "qax walk 1\nwad in%20the.wad 100 00000000000000aa\nlevel MAP01\nsize 64x40\nview 10,20,90,40,20,60,45\n"
        "ticks 5\nlevel-time 3 1 goes-on\ncounter on 12 3 1 2\nsector 0 0 64 160\nside 1 3 0\nborrowed 2 1\n"
        "mover 0 1\nframes\n5 Up,Shift 1,-1\n33 Left,Tab 0,0 size=32x20 counter=off\n# screenshot x.png\n"
        "61 PgUp,X,R 0,3 time=stopped reload\n89 - -2,0 level=MAP01 time=goes-on\nend 4\n";
    // The second and third keys differ only in their first number, so the path includes a stretch
    // between equal views.
    const std::string path_text =
        "qax path 1\nlevel MAP01\nsize 320x200\nkey 0 10 20 40 350 100\nkey 500 100 20 50 10 90\n"
        "key 900 100 20 50 10 90\nkey 2000 -40 60 30 180 120\n";
    save(out + "/walk", "walk", bytes(walk_text.begin(), walk_text.end()));
    save(out + "/walk", "path", bytes(path_text.begin(), path_text.end()));

    // Pictures: a definition of WALL and SKY1 over two patches, and sprites.
    bytes tex =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}, {32, 64, 1}}}, {"SKY1", 256, 128, {{0, 0, 1}, {-8, 100, 0}}}});
    bytes pn = pnames({"PATCH0", "PATCH1"});
    // Three columns, five rows high: the first has posts at rows 0 to 2 and at row 4 with a gap at
    // row 3, the second is empty, and the third fills rows 1 and 2.
    bytes p0 = picture(3, 5, 1, 2, {{{0, {1, 2, 3}}, {4, {5}}}, {}, {{1, {0, 9}}}});
    bytes p1 = solid_picture(16, 16, 7);
    save(out + "/pictures", "fixture", pack_lumps({tex, pn, p0, p1, solid_picture(8, 20, 3), p0}));
    std::vector<bytes> real = freedoom_lumps(doom + "/freedoom2.wad", "MAP01", {"PLAYA1", "PLAYB2B8", "TROOA1"});
    // The size is 3 or 0, as a failed load clears the list. The sprites then stand where the
    // fixture's patches and pictures did, under the same texture definitions.
    if (real.size() == 3)
        save(out + "/pictures", "freedoom-sprites", pack_lumps({tex, pn, real[2], real[0], real[0], real[1]}));
    return 0;
}
