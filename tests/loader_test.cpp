// The level loader on fixture WADs: what it loads, checks and refuses.
#include <gtest/gtest.h>

#include <functional>

#include "anim/movers.h"
#include "level/nodes.h"
#include "level/records.h"
#include "render/bsp.h"
#include "render/events.h"
#include "render/view.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"
#include "wad/wad.h"

namespace {

// Builds small WADs from fixtures, loads them and compares the globals the loader fills, or the
// last error, with what the fixture implies. A test takes room_fixture or two_room_fixture,
// changes a few records, passes the result to use(), which must come before load(); load() gives 1
// on success and 0 on refusal. Results stay in shared globals such as segs, sectors, ss_extra and
// mover_list, so loops that load several levels call headless_reset() after each case. pwad_test
// extends this to lists of files, where the order of the list decides whose level and resources
// count.
class loader_test : public level_test {};

// The first bytes of a PNG file, as a port's PNG picture starts.
bytes png_bytes() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 8}; }

// Follows the next links from the head in ss_extra until null, so a subsector with nothing hung on
// it counts 0.
int things_in(uint32_t subsector) {
    int n = 0;
    for (tobj* t = ss_extra[subsector]; t; t = t->next) n++;
    return n;
}

TEST_F(loader_test, room_loads_with_its_records_in_place) {
    level_fixture f = room_fixture();
    f.vertexes.push_back({0, 0});
    f.vertexes.push_back({3, 4});
    f.vertexes.push_back({1, 1});
    // Each on a line of its own, as the segs of a built tree are.
    f.linedefs.push_back({4, 5, 1, 0, 0, 0, NO_SIDE});
    f.linedefs.push_back({4, 6, 1, 0, 0, 0, NO_SIDE});
    f.segs.push_back({4, 5, 0, 4, 0, 0});
    f.segs.push_back({4, 6, 0, 5, 0, 0});
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(num_vertexes, 7u);
    EXPECT_EQ(num_segs, 6u);
    EXPECT_EQ(segs[0].length, 256);
    // Lengths are worked out from the vertexes in whole units: (0,0) to (3,4) gives exactly 5,
    // while (0,0) to (1,1) is 1.41 and becomes 1.
    EXPECT_EQ(segs[4].length, 5);
    EXPECT_EQ(segs[5].length, 1);
    EXPECT_EQ(get_handle(sidedefs[0].upper_texture), 0u);  // "-"
    texture* wall = texture_of(get_handle(sidedefs[0].middle_texture));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->width, 64);
    EXPECT_EQ(wall->height, 128);
    EXPECT_EQ(get_handle(sidedefs[1].middle_texture), get_handle(sidedefs[0].middle_texture));
    ASSERT_NE(texture_of(sky_texture), nullptr);
    EXPECT_EQ(texture_of(sky_texture)->width, 256);
    EXPECT_NE(flat_of(get_handle(sectors[0].floor_flat)), nullptr);
    EXPECT_EQ(eye_height, 40);
    // Positions are 16.16 fixed point, so map unit 128 is held as 128 * 65536 = 8388608.
    EXPECT_EQ(view_x, 128 << 16);
    EXPECT_EQ(view_y, 128 << 16);
    // Each table is 256 bytes long. With the start on a 256-byte boundary, the low byte of an
    // address inside the tables is the colour index and the bits above it choose the table.
    EXPECT_EQ((uintptr_t)colormaps % 256, 0u);
    EXPECT_EQ(colormaps[5 * 256 + 100], 95);  // table 5 of the fixture darkens by 5
    EXPECT_EQ(things_in(0), 1);               // the player start, flags 7
    // A level this small must leave the three event buffers at their starting sizes; growth here
    // would mean the loader counted more than the room holds.
    EXPECT_EQ(event_room(wall_events), (uint32_t)FIRST_WALL_EVENTS);
    EXPECT_EQ(event_room(floor_events), (uint32_t)FIRST_FLOOR_EVENTS);
    EXPECT_EQ(event_room(tobj_events), (uint32_t)FIRST_TOBJ_EVENTS);
    EXPECT_EQ(mover_list, nullptr);
    EXPECT_EQ(last_error(), "");
}

// The ceiling's name is in lower case on purpose. The sky gets handle 0 and is not counted as a
// loaded flat, which leaves FLOOR1 as the single one.
TEST_F(loader_test, sky_flat_in_any_case_is_handle_zero) {
    level_fixture f = room_fixture();
    f.sectors[0] = sector_of(0, 128, "FLOOR1", "f_sky1");
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(get_handle(sectors[0].ceiling_flat), 0u);
    EXPECT_EQ(flats_loaded(), 1u);
}

// The facing in degrees is divided by 45 with the remainder dropped, then multiplied by 8192, an
// eighth of the 65536 steps of a full turn. So 44 gives 0, 100 gives 2 * 8192 = 16384 and 359
// gives 7 * 8192 = 57344. The view and the imp must agree, as both take their angle from the same
// rule.
TEST_F(loader_test, facing_becomes_an_eighth_turn_angle) {
    struct {
        uint16_t facing;
        angle_t angle;
    } cases[] = {{0, 0}, {44, 0}, {45, 8192}, {90, 16384}, {100, 16384}, {359, 7 * 8192}};
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        f.things = {{100, 50, c.facing, 1, 7}, {10, 10, c.facing, 3001, 7}};
        f.sprites.push_back({"TROOA1", solid_picture(8, 8, 3)});
        use(f);
        ASSERT_EQ(load(), 1) << error_log();
        EXPECT_EQ(view_angle, c.angle) << c.facing;
        ASSERT_NE(ss_extra[0], nullptr);
        EXPECT_EQ(ss_extra[0]->angle, c.angle) << c.facing;  // the newest is the imp
        headless_reset();
    }
}

// A type 1 thing sets the view whatever its skill bits, but gets an object only if its flags let
// it be shown. Flags 7 have bit 4, the hardest skills; flags 3 lack it; 23 is 7 plus 16, the
// multi-player bit. Of the eight things that leaves one object, the imp at 50, 50.
TEST_F(loader_test, last_player_start_wins_and_flags_decide_what_is_shown) {
    level_fixture f = room_fixture();
    f.sprites.push_back({"TROOA1", solid_picture(8, 8, 3)});
    f.things = {
        {10, 20, 0, 1, 3},      // start, not on the hardest skills: places only
        {30, 40, 90, 1, 3},     // second start wins
        {50, 50, 0, 3001, 7},   // shown
        {60, 60, 0, 3001, 3},   // not on the hardest skills
        {70, 70, 0, 3001, 23},  // multi-player only
        {80, 80, 0, 2, 7},      // other starts have no sprite
        {90, 90, 0, 45, 7},     // no sprite name
        {95, 95, 0, 65535, 7},  // unknown type
    };
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(view_x, 30 << 16);
    EXPECT_EQ(view_y, 40 << 16);
    // The second start faces 90 degrees: 90 / 45 = 2, and 2 * 8192 = 16384.
    EXPECT_EQ(view_angle, 16384);
    EXPECT_EQ(tobjs_made, 1u);
    EXPECT_EQ(ss_extra[0]->x, 50 << 16);
}

// The rooms meet at x = 256, so x = 100 falls in subsector 0 and x = 300, 400 and 256 in subsector
// 1. The list replaces the fixture's things and has no type 1 thing, which does not stop the load.
TEST_F(loader_test, things_are_hung_on_the_subsector_that_contains_them) {
    level_fixture f = two_room_fixture();
    f.sprites.push_back({"TROOA1", solid_picture(8, 8, 3)});
    f.things = {{100, 100, 0, 3001, 7}, {300, 100, 0, 3001, 7}, {400, 100, 0, 3001, 7}, {256, 50, 0, 3001, 7}};
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(things_in(0), 1);
    EXPECT_EQ(things_in(1), 3);  // on the partition line counts as its right side
    // Things of one name share the first one's pictures.
    ASSERT_NE(ss_extra[0]->frames[0][0], nullptr);
    EXPECT_EQ(ss_extra[0]->frames[0][0], ss_extra[1]->frames[0][0]);
    // Two subsectors and four things, yet the name is decoded once; decoding per thing would give
    // 4.
    EXPECT_EQ(sprite_names_decoded(), 1u);
}

TEST_F(loader_test, point_in_subsector_and_the_side_test) {
    level_fixture f = two_room_fixture();
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(point_in_subsector(100, 100), 0u);
    EXPECT_EQ(point_in_subsector(257, 100), 1u);
    EXPECT_EQ(point_in_subsector(256, 100), 1u);  // on the line: right side
    // point_in_subsector takes whole map units and leaves its point in frame_view_x and
    // frame_view_y as fixed point, because the side test reads the point from there. A caller that
    // needs the old view position has to keep it itself.
    EXPECT_EQ(frame_view_x, 256 << 16);
    EXPECT_EQ(frame_view_y, 100 << 16);
    // The side test works at full fixed-point precision: 16777215, a 65536th of a unit left of the
    // line, is side 0, and 16777216, exactly on it, is side 1.
    frame_view_x = (256 << 16) - 1;
    EXPECT_EQ(node_front_side(0), 0);
    frame_view_x = 256 << 16;
    EXPECT_EQ(node_front_side(0), 1);
}

// Flags 5 are 1 plus 4, the two-sided bit. The loader clears that bit when there is no left side,
// so later code can take the bit as proof that a back sector exists. The door special needs the
// same back sector to move, so here it makes no mover.
TEST_F(loader_test, two_sided_line_without_left_side_is_one_sided_and_moves_nothing) {
    level_fixture f = room_fixture();
    f.linedefs[0].flags = 5;    // two-sided flag, no left side
    f.linedefs[1].special = 1;  // a door line without a back side
    f.linedefs[1].left_side = NO_SIDE;
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(linedefs[0].flags & LINE_TWO_SIDED, 0);
    EXPECT_EQ(mover_list, nullptr);
}

TEST_F(loader_test, door_lines_with_a_back_side_make_movers) {
    level_fixture f = two_room_fixture();
    f.linedefs[3].special = 1;
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    ASSERT_NE(mover_list, nullptr);
    EXPECT_EQ(mover_list->sector, &sectors[1]);
    EXPECT_EQ(movers_made(), 1u);
}

// What a failed load of the level in a file says: which level of which
// file, then the message itself (unless it names them already).
std::string in_level(const std::string& message, const std::string& file, const std::string& level = "MAP01") {
    const std::string where = "level " + level + " in '" + file + "'";
    // rfind with position 0 matches only at the start of the text. A message such as "level MAP01
    // in 'x.wad' is a UDMF level" therefore stays as it is, while "bad PNAMES lump" becomes "level
    // MAP01 in 'x.wad': bad PNAMES lump".
    return message.rfind(where, 0) == 0 ? message : where + ": " + message;
}

// A spoiled room and the message its load must end with ({wad}: the file),
// after the level and its file.
struct spoiled_level {
    const char* what;
    // Changes a fresh fixture before it is written to a file, so a row can damage either a record
    // or the raw bytes of a lump.
    std::function<void(level_fixture&)> spoil;
    std::string message;
};

// Each row damages one thing in an otherwise good room, so the message can have a single cause.
// Many of the wrong indexes are the first one past the end, such as sector 1 in a room with one
// sector, which catches a check that allows index == count.
const spoiled_level malformed_levels[] = {
    // With classic nodes too: the map draws every line from its vertexes.
    {"line vertex", [](level_fixture& f) { f.linedefs[2].end_vertex = 9; }, "bad vertex index in linedef 2"},
    {"line vertex of a line no seg lies on",
     [](level_fixture& f) {
         // The room's vertexes are 0 to 3, so 4 is one past the end. No seg refers to this line,
         // so a check made only while walking the segs would miss it.
         f.linedefs.push_back({0, 4, 1, 0, 0, 0, NO_SIDE});
     },
     "bad vertex index in linedef 4"},
    {"right side", [](level_fixture& f) { f.linedefs[2].right_side = 4; }, "bad right side in linedef 2"},
    {"left side", [](level_fixture& f) { f.linedefs[2].left_side = 7; }, "bad left side in linedef 2"},
    {"sector", [](level_fixture& f) { f.sidedefs[1].sector = 1; }, "bad sector index in sidedef 1"},
    {"subsector range",
     [](level_fixture& f) {
         // The count comes first, then the first seg: five segs from seg 0, where the room has
         // four.
         f.subsectors[0] = {5, 0};
     },
     "bad seg range in subsector 0"},
    {"subsector start",
     [](level_fixture& f) {
         // No segs, starting at seg 4. Start plus count is 4 and does not pass the end, so a check
         // of the sum alone would accept it.
         f.subsectors[0] = {0, 4};
     },
     "bad seg range in subsector 0"},
    {"hexen format",
     [](level_fixture& f) {
         f.level_extra.push_back({"BEHAVIOR", bytes(16, 0)});
     },
     "level MAP01 in '{wad}' is a Hexen-format level (BEHAVIOR), which QAX does not read"},
    {"udmf",
     [](level_fixture& f) {
         f.level_extra.push_back({"TEXTMAP", bytes(16, 'x')});
     },
     "level MAP01 in '{wad}' is a UDMF level (TEXTMAP), which QAX does not read"},
    {"png patch", [](level_fixture& f) { f.patches[0].data = png_bytes(); },
     "picture 'WALLP' is a PNG image, which QAX does not read (only the WAD picture format)"},
    {"png sprite", [](level_fixture& f) { f.sprites[0].data = png_bytes(); },
     "picture 'PLAYA0' is a PNG image, which QAX does not read (only the WAD picture format)"},
    {"png flat",
     [](level_fixture& f) {
         f.flats[0].data = png_bytes();
         // Filled up to the full 64 * 64 = 4096 bytes, so the length check cannot be what refuses
         // it; the PNG signature has to be recognised.
         f.flats[0].data.resize(4096);
     },
     "flat 'FLOOR1' is a PNG image, which QAX does not read (only raw 64x64 flats)"},
    {"patch index",
     [](level_fixture& f) {
         // The third number is the index into PNAMES. The fixture names two patches, 0 and 1, so 2
         // is the first bad one.
         f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 2}}}});
     },
     "bad patch index 2 in texture WALL"},
    {"texture width",
     [](level_fixture& f) {
         f.texture1 = texture_lump({{"WALL", 0, 128, {}}});
     },
     "bad size of texture WALL"},
    {"texture height",
     [](level_fixture& f) {
         f.texture1 = texture_lump({{"WALL", 64, -1, {}}});
     },
     "bad size of texture WALL"},
    {"texture directory",
     [](level_fixture& f) {
         // A little-endian count of 5 with nothing after it: the five 4-byte offsets it promises
         // are missing.
         f.texture1 = {5, 0, 0, 0};
     },
     "bad TEXTURE1 lump"},
    {"texture definition",
     [](level_fixture& f) {
         f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}});
         // One byte less cuts into the last patch record. The directory is still whole, so the
         // error must name the definition, not the lump.
         f.texture1.resize(f.texture1.size() - 1);
     },
     "bad texture definition 0 in TEXTURE1"},
    {"pnames",
     [](level_fixture& f) {
         // The count says nine names, which at 8 bytes each would need 72 more bytes.
         f.pnames_data = {9, 0, 0, 0};
     },
     "bad PNAMES lump"},
    {"short flat", [](level_fixture& f) { f.flats[0].data.resize(4095); }, "flat 'FLOOR1' is too short"},
    {"short colormap", [](level_fixture& f) { f.colormap.resize(31 * 256); }, "colormap has fewer than 32 tables"},
    {"missing colormap", [](level_fixture& f) { f.colormap.clear(); }, "cannot find 'COLORMAP'"},
    {"column offset",
     [](level_fixture& f) {
         bytes& p = f.patches[0].data;
         // A picture has an 8-byte header followed by 4-byte column offsets, so bytes 8 and 9 are
         // the low half of column 0's offset. They become 0xFFF0, which sends the column to 65520,
         // past the end of the lump.
         p[8] = 0xF0;
         p[9] = 0xFF;
     },
     "bad picture 'WALLP'"},
    {"post length",
     [](level_fixture& f) {
         bytes& p = f.patches[0].data;
         // Takes the end off the last column while the header and offsets stay good, so the fault
         // shows only when the post's length is held against the lump's size. The condition keeps
         // the unsigned subtraction from wrapping on a short lump.
         p.resize(p.size() > 20 ? p.size() - 20 : 0);
     },
     "bad picture 'WALLP'"},
    {"sprite picture", [](level_fixture& f) { f.sprites[0].data.resize(30); }, "bad picture 'PLAYA0'"},
};

TEST_F(loader_test, malformed_levels_give_clear_errors) {
    for (const auto& c : malformed_levels) {
        level_fixture f = room_fixture();
        c.spoil(f);
        use(f);
        EXPECT_EQ(load(), 0) << c.what;
        std::string expected = c.message;
        // The real path has to go in before in_level is called, since that compares the start of
        // the message with the real path. With {wad} still in place the Hexen and UDMF rows would
        // get the level named twice. The 5 is the length of "{wad}".
        if (size_t at = expected.find("{wad}"); at != std::string::npos) expected.replace(at, 5, path("main.wad"));
        EXPECT_EQ(last_error(), in_level(expected, path("main.wad"))) << c.what;
        headless_reset();
    }
}

// The two-room tree is node 0 with subsectors 0 and 1 as its children, so subsector 2 and node 1
// are each one past the end. The root is the last node, which is why the cases that need a new
// root append it. A tree that loops would never let a walk from the root finish, so it must be
// refused at load.
TEST_F(loader_test, malformed_node_trees_give_clear_errors) {
    struct {
        const char* what;
        std::function<void(level_fixture&)> spoil;
        std::string message;
    } cases[] = {
        {"subsector child", [](level_fixture& f) { f.nodes[0].right_child = MAP_SUBSECTOR_BIT | 2; },
         "bad child index in node 0"},
        {"node child", [](level_fixture& f) { f.nodes[0].left_child = 1; }, "bad child index in node 0"},
        {"loop", [](level_fixture& f) { f.nodes[0].left_child = 0; }, "node tree loops at node 0"},
        {"longer loop",
         [](level_fixture& f) {
             // Node 1, the root, leads to node 0, which leads back to it.
             map_node n = f.nodes[0];
             // The copy was taken before node 0 changes, so it keeps its subsector on the right
             // and only its left side leads to node 0. Both indexes are in range; following the
             // links is the one way to find this loop.
             n.left_child = 0;
             f.nodes[0].left_child = 1;
             f.nodes.push_back(n);
         },
         "node tree loops at node 0"},
        {"shared child",
         [](level_fixture& f) {
             // Root 2 leads to node 0 on both sides.
             map_node n = f.nodes[0];
             n.right_child = 0;
             n.left_child = 0;
             // This copy becomes node 1, which nothing leads to; it makes the root's index 2.
             // There is no loop here, only a node reached twice, and that has an error of its own.
             f.nodes.push_back(f.nodes[0]);
             f.nodes.push_back(n);
         },
         "node 0 is the child of two nodes"},
    };
    for (const auto& c : cases) {
        level_fixture f = two_room_fixture();
        c.spoil(f);
        use(f);
        EXPECT_EQ(load(), 0) << c.what;
        EXPECT_EQ(last_error(), in_level(c.message, path("main.wad"))) << c.what;
        headless_reset();
    }
}

// With no nodes there is no partition to test against, so a point anywhere lands in subsector 0.
// The two things are the room's player start and the added imp.
TEST_F(loader_test, level_without_nodes_is_one_room) {
    level_fixture f = room_fixture();
    f.sprites.push_back({"TROOA1", solid_picture(8, 8, 3)});
    f.things.push_back({1000, -1000, 0, 3001, 7});  // even outside the room
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(num_nodes, 0u);
    EXPECT_EQ(things_in(0), 2);
}

TEST_F(loader_test, missing_level_lump_is_named) {
    level_fixture f = room_fixture();
    wad_builder w;
    w.add("PLAYPAL", f.playpal).add("COLORMAP", f.colormap).add("TEXTURE1", f.texture1).add("PNAMES", f.pnames_data);
    // The lumps named here are present but empty, and the level stops after SIDEDEFS. The error
    // names the first lump that is missing, so presence is checked before the contents of the
    // empty ones can matter.
    w.add("MAP01").add("THINGS").add("LINEDEFS").add("SIDEDEFS");
    use(w);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(last_error(), "level MAP01 in '" + path("main.wad") + "' has no VERTEXES");
}

// The room's nodes as extended nodes: no added vertexes, one subsector of
// its four segs, no nodes.
bytes room_xnod(uint32_t original_vertexes = 4, uint32_t seg_count = 4, uint32_t first_vertex = 0,
                uint32_t subsector_segs = 4) {
    // Lays out the uncompressed form: the tag, the original and added vertex counts, the subsector
    // count with its seg count, the segs at 11 bytes each (two vertexes, a line, a side), and the
    // node count. With the defaults that is 24 + 44 + 4 = 72 bytes. The arguments let a header
    // disagree with the data behind it.
    bytes b = {'X', 'N', 'O', 'D'};
    put32(b, original_vertexes);
    put32(b, 0);
    put32(b, 1);
    put32(b, subsector_segs);
    put32(b, seg_count);
    // At most four segs are written whatever seg_count claims, so 100000 gives a small lump with a
    // false count.
    for (uint32_t i = 0; i < seg_count && i < 4; i++) {
        put32(b, i == 0 ? first_vertex : i);
        // The remainder closes the room: seg 3 runs from vertex 3 back to vertex 0.
        put32(b, (i + 1) % 4);
        put16(b, (int)i);
        b.push_back(0);
    }
    put32(b, 0);
    return b;
}

bytes without_last(bytes b, size_t n) {
    // n must not be larger than b, or the unsigned size wraps and resize asks for a huge buffer.
    b.resize(b.size() - n);
    return b;
}

TEST_F(loader_test, extended_nodes_load_as_the_classic_ones_and_hostile_ones_are_refused) {
    struct {
        const char* what;
        bytes nodes;
        std::string message;  // "" when it loads
    } cases[] = {
        {"xnod", room_xnod(), ""},
        {"truncated", without_last(room_xnod(), 2), "bad XNOD nodes: data ends early"},
        {"too many segs", room_xnod(4, 100000), "bad XNOD nodes: 100000 segs do not fit"},
        {"damaged compression", bytes{'Z', 'N', 'O', 'D', 1, 2, 3, 4, 5},
         "bad ZNOD nodes: the compressed data is damaged"},
    };
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        // The classic records are emptied before the WAD is built, so whatever segs and subsectors
        // a good case loads can only have come from the extended data put into NODES.
        f.segs.clear();
        f.subsectors.clear();
        f.nodes.clear();
        wad_builder w = f.wad();
        for (auto& l : w.lumps)
            if (l.name == "NODES") l.data = c.nodes;
        use(w);
        if (c.message.empty()) {
            ASSERT_EQ(load(), 1) << c.what << ": " << error_log();
            EXPECT_STREQ(node_format(), "XNOD");
            ASSERT_EQ(num_segs, 4u);
            // The extended segs carry neither length nor offset, so the loader has to work both
            // out from the vertexes and the line.
            EXPECT_EQ(segs[1].length, 256);
            EXPECT_EQ(segs[1].offset, 0);
            EXPECT_EQ(subsectors[0].sector, 0u);
        } else {
            EXPECT_EQ(load(), 0) << c.what;
            EXPECT_EQ(last_error(), in_level(c.message, path("main.wad"))) << c.what;
        }
        headless_reset();
    }
}

// A PWAD over a base: the base is room_fixture's file; the PWAD's MAP01 is
// a copy of the room, changed by each case.
class pwad_test : public loader_test {
protected:
    // The base holds a MAP01 too, so both files offer the level and the later one in the list
    // supplies it. With pwad_first set, that is the base's.
    void use_pair(const wad_builder& pwad, bool pwad_first = false) {
        room_fixture().wad().write(path("base.wad"));
        pwad.write(path("pwad.wad"));
        const std::string list =
            pwad_first ? path("pwad.wad") + ";" + path("base.wad") : path("base.wad") + ";" + path("pwad.wad");
        choose(list, "MAP01");
    }
    // The room's level lumps, less those named.
    static wad_builder room_level_without(std::initializer_list<const char*> left_out) {
        // Builds the whole level first and copies what is kept in its original order, marker
        // included; an empty list gives the complete level.
        wad_builder all;
        room_fixture().add_level(all);
        wad_builder w;
        for (const auto& l : all.lumps) {
            bool out = false;
            for (const char* n : left_out) out = out || l.name == n;
            if (!out) w.add(l.name, l.data);
        }
        return w;
    }
};

// The base's MAP01 has the lumps that are left out here, yet they must not be borrowed: a level is
// read from one file. REJECT and BLOCKMAP may be missing.
TEST_F(pwad_test, a_level_without_its_own_lumps_is_refused_by_name) {
    struct {
        std::initializer_list<const char*> left_out;
        std::string message;
    } cases[] = {
        {{"THINGS"}, "has no THINGS"},
        {{"SECTORS"}, "has no SECTORS"},
        {{"REJECT", "BLOCKMAP"}, ""},
    };
    for (const auto& c : cases) {
        use_pair(room_level_without(c.left_out));
        if (c.message.empty()) {
            EXPECT_EQ(load(), 1) << error_log();
        } else {
            EXPECT_EQ(load(), 0);
            EXPECT_EQ(last_error(), "level MAP01 in '" + path("pwad.wad") + "' " + c.message);
        }
        headless_reset();
    }
}

TEST_F(pwad_test, textures_flats_and_sprites_come_from_every_file) {
    wad_builder w;
    // Only its own new texture, with its own PNAMES of one patch.
    w.add("TEXTURE1", texture_lump({{"NEWWALL", 64, 128, {{0, 0, 0}}}}));
    w.add("PNAMES", pnames({"NEWP"}));
    w.add("NEWP", solid_picture(64, 128, 77));
    w.add("FF_START").add("FLOOR1", flat(99)).add("FF_END");
    w.add("SS_START").add("PLAYA0", solid_picture(8, 20, 200)).add("PLAYB0", solid_picture(8, 20, 201));
    w.add("SS_END");
    level_fixture f = room_fixture();
    // Side 0 asks for the PWAD's texture while side 1 keeps the base's WALL. Both textures use
    // patch index 0, so the texels 77 and 1 show that each file's index went through its own
    // PNAMES.
    f.sidedefs[0] = side("-", "-", "NEWWALL", 0);
    f.add_level(w);
    use_pair(w);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(texture_of(get_handle(sidedefs[0].middle_texture))->pixels[0], 77);
    EXPECT_EQ(texture_of(get_handle(sidedefs[1].middle_texture))->pixels[0], 1);  // the base's WALL
    EXPECT_EQ(flat_of(get_handle(sectors[0].floor_flat))[0], 99);
    EXPECT_EQ(flat_of(get_handle(sectors[0].ceiling_flat))[0], 50);  // the base's CEIL1
    const tobj* t = ss_extra[0];
    ASSERT_NE(t, nullptr);
    // The PWAD brings frames A and B, giving two states; the width of 8 shows that its PLAYA0
    // replaced the base's.
    EXPECT_EQ(t->nstates, 2);
    EXPECT_EQ(t->frames[0][0]->width, 8);
}

// A mapset as it is played: the base, five resource WADs and the map. Each
// resource file brings a flat of its own and replaces the one before's
// FLOOR1; the map's file comes last.
TEST_F(pwad_test, seven_files_load_each_with_its_own_resources) {
    room_fixture().wad().write(path("base.wad"));
    std::string list = path("base.wad");
    for (int i = 1; i <= 5; i++) {
        wad_builder r;
        // FLOOR1 is filled with 101 to 105 in turn and OWN1 to OWN5 with 1 to 5, so one texel
        // tells which file a flat came from.
        r.add("F_START").add("FLOOR1", flat((uint8_t)(100 + i))).add("OWN" + std::to_string(i), flat((uint8_t)i));
        r.add("F_END");
        const std::string name = path("res" + std::to_string(i) + ".wad");
        r.write(name);
        list += ";" + name;
    }
    level_fixture f = room_fixture();
    f.sectors.push_back(sector_of(0, 128, "OWN2", "OWN4"));
    f.sidedefs[1].sector = 1;
    wad_builder map;
    f.add_level(map);
    map.write(path("map.wad"));
    choose(list + ";" + path("map.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(flat_of(get_handle(sectors[0].floor_flat))[0], 105);  // the last resource file's FLOOR1
    EXPECT_EQ(flat_of(get_handle(sectors[1].floor_flat))[0], 2);
    EXPECT_EQ(flat_of(get_handle(sectors[1].ceiling_flat))[0], 4);
    EXPECT_EQ(wad_file_name(level_slot), path("map.wad"));
}

// Which file's FLOOR1 the room's floor shows, over the base's marked one
// (texel 10): a later file's wins, marked or not; within one file the
// marked one wins.
TEST_F(pwad_test, a_later_files_flat_replaces_the_earlier_one_with_or_without_markers) {
    enum class how { none, marked, unmarked, both };
    auto add_floor = [](wad_builder& w, how h, uint8_t texel) {
        // The unmarked flat gets texel + 1 and the marked one texel, so the result names both file
        // and kind: 71 is the middle file's unmarked flat, 90 the last file's marked one.
        if (h == how::unmarked || h == how::both) w.add("FLOOR1", flat((uint8_t)(texel + 1)));
        if (h == how::marked || h == how::both) w.add("F_START").add("FLOOR1", flat(texel)).add("F_END");
    };
    struct {
        how middle, last;
        uint8_t texel;
    } cases[] = {
        {how::none, how::unmarked, 91},   {how::none, how::marked, 90},   {how::marked, how::unmarked, 91},
        {how::unmarked, how::marked, 90}, {how::unmarked, how::none, 71}, {how::marked, how::none, 70},
        {how::none, how::both, 90},       {how::unmarked, how::both, 90}, {how::none, how::none, 10},
    };
    for (const auto& c : cases) {
        room_fixture().wad().write(path("base.wad"));
        wad_builder middle;
        // Gives the middle file a lump even when the case adds no floor to it.
        middle.add("OTHER", {1});
        add_floor(middle, c.middle, 70);
        middle.write(path("middle.wad"));
        wad_builder last;
        add_floor(last, c.last, 90);
        room_fixture().add_level(last);
        last.write(path("pwad.wad"));
        choose(path("base.wad") + ";" + path("middle.wad") + ";" + path("pwad.wad"), "MAP01");
        ASSERT_EQ(load(), 1) << error_log();
        EXPECT_EQ(flat_of(get_handle(sectors[0].floor_flat))[0], c.texel) << (int)c.middle << " " << (int)c.last;
        headless_reset();
    }
}

TEST_F(pwad_test, a_base_texture2_reads_the_base_pnames) {
    // The base's TEXTURE2 names patch 1 of its PNAMES (SKYP); the PWAD's
    // PNAMES has one patch only.
    level_fixture base = room_fixture();
    base.has_texture2 = true;
    base.texture2 = texture_lump({{"WALL2", 64, 128, {{0, 0, 1}}}});
    base.wad().write(path("base.wad"));
    wad_builder w;
    w.add("TEXTURE1", texture_lump({{"NEWWALL", 64, 128, {{0, 0, 0}}}})).add("PNAMES", pnames({"NEWP"}));
    w.add("NEWP", solid_picture(64, 128, 77));
    level_fixture f = room_fixture();
    // WALL2's patch index 1 is valid only in the base's PNAMES. Looked up in the PWAD's, which has
    // just index 0, it would be out of range and the load would fail.
    f.sidedefs[0] = side("-", "-", "WALL2", 0);
    f.add_level(w);
    w.write(path("pwad.wad"));
    choose(path("base.wad") + ";" + path("pwad.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(texture_of(get_handle(sidedefs[0].middle_texture))->pixels[0], 100);  // SKYP's first texel
}

TEST_F(pwad_test, a_list_that_puts_the_pwad_first_says_the_base_must_come_first) {
    // The level named in the error is the base's, because the base is last in this list and its
    // MAP01 is the one chosen.
    use_pair(room_level_without({}), true);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(last_error(), in_level("the first file must be the base WAD (with PLAYPAL, the palette): '" +
                                         path("base.wad") + "' has it, '" + path("pwad.wad") + "' comes first",
                                     path("base.wad")));
}

// DOOMWAD and WADLEVEL are read into the choice as they stand: unset, the
// list is doom1.wad and the level is unset (the first level); set, even
// empty, they are taken as they are.
TEST_F(loader_test, the_environment_gives_the_choice) {
    // The last row separates empty from unset: an empty DOOMWAD gives an empty list, not
    // doom1.wad, and an empty WADLEVEL still counts as set.
    const struct {
        const char* doomwad;  // nullptr: unset
        const char* wadlevel;
        const char* list;
        bool level_set;
        const char* level;
    } cases[] = {
        {nullptr, nullptr, "doom1.wad", false, ""},
        {"a.wad;b.wad", nullptr, "a.wad;b.wad", false, ""},
        {nullptr, "E1M2", "doom1.wad", true, "E1M2"},
        {"", "", "", true, ""},
    };
    for (const auto& c : cases) {
        if (c.doomwad)
            setenv("DOOMWAD", c.doomwad, 1);
        else
            unsetenv("DOOMWAD");
        if (c.wadlevel)
            setenv("WADLEVEL", c.wadlevel, 1);
        else
            unsetenv("WADLEVEL");
        const wad_choice got = wad_choice_from_environment();
        EXPECT_EQ(got.list, c.list);
        EXPECT_EQ(got.level_set, c.level_set);
        EXPECT_EQ(got.level, c.level);
    }
    // The environment belongs to the whole process, so values left by the last row would reach the
    // load below and any later test.
    unsetenv("DOOMWAD");
    unsetenv("WADLEVEL");
    // With nothing set: doom1.wad here, and its first level.
    level_fixture f = room_fixture();
    f.wad().write(path("doom1.wad"));
    wads = wad_choice_from_environment();
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(num_segs, 4u);
}

TEST_F(loader_test, unknown_level_name_loads_the_first_level_silently) {
    level_fixture f = room_fixture();
    use(f);
    // Set after use(f), which makes the choice; only the level's name is replaced and the list of
    // files stays.
    wads.level = "E9M9";
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(num_segs, 4u);
    EXPECT_EQ(error_log(), "");
}

}  // namespace
