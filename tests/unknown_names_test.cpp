// Names no file holds: the level loads, each name is reported once with
// what uses it, the surfaces are holes that the pick names, and the
// things are left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level/records.h"
#include "level/unknown_names.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/pick.h"
#include "shell/pick_answer.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

class unknown_names_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
    // What paints pixel (x, y) from the middle of the room facing east.
    pick_answer pick_at(int x, int y) {
        keep_list_heads = true;
        begin_pick(x, y);
        EXPECT_EQ(frame_at(128, 128, 0), 1);
        return describe_pick(end_pick());
    }
    std::string wad_name() const { return path("main.wad"); }
};

TEST_F(unknown_names_test, each_unknown_name_is_reported_once_with_its_users) {
    struct {
        const char* what;
        void (*spoil)(level_fixture&);
        std::vector<std::string> reports;  // {wad} stands for the file
        unknown_name_counts counts;
    } cases[] = {
        {"undefined texture on three lines, one side twice",
         [](level_fixture& f) {
             f.sidedefs[0] = side("METL2", "-", "METL2", 0);
             f.sidedefs[1] = side("-", "-", "metl2", 0);
             f.sidedefs[3] = side("-", "-", "METL2", 0);
         },
         {"unknown texture METL2 (no file defines it): lines 0-1, 3 of MAP01 in '{wad}'"},
         {1, 0, 0}},
        {"a texture whose patch no file holds",
         [](level_fixture& f) {
             f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                                        {"SKY1", 256, 128, {{0, 0, 1}}},
                                        {"BROKE", 64, 128, {{0, 0, 0}, {8, 0, 2}}}});
             f.pnames_data = pnames({"WALLP", "SKYP", "NOPATCH"});
             f.sidedefs[2] = side("-", "-", "BROKE", 0);
         },
         {"unknown texture BROKE (its patch NOPATCH is in no file): line 2 of MAP01 in '{wad}'"},
         {1, 0, 0}},
        {"an unknown floor and ceiling flat",
         [](level_fixture& f) { f.sectors[0] = sector_of(0, 128, "NOFLAT", "NOCEIL"); },
         {"unknown flat NOFLAT (no file holds it): sector 0 of MAP01 in '{wad}'",
          "unknown flat NOCEIL (no file holds it): sector 0 of MAP01 in '{wad}'"},
         {0, 2, 0}},
        {"monsters whose sprite no file holds",
         [](level_fixture& f) {
             f.things = {{128, 128, 0, 1, 7}, {64, 64, 0, 64, 7}, {192, 64, 0, 64, 7}, {64, 192, 0, 16, 7}};
         },
         {"unknown sprite VILE (no file holds its lumps): type 64 (arch-vile), things 1-2 of MAP01 in '{wad}', not "
          "drawn",
          "unknown sprite CYBR (no file holds its lumps): type 16 (cyberdemon), thing 3 of MAP01 in '{wad}', not "
          "drawn"},
         {0, 0, 2}},
        {"a sky no file defines",
         [](level_fixture& f) {
             f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}});
         },
         {"unknown texture SKY1 (no file defines it): the sky of MAP01 in '{wad}'"},
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        c.spoil(f);
        use(f);
        ASSERT_EQ(load(), 1) << c.what << ": " << error_log();
        std::vector<std::string> expected = c.reports;
        for (std::string& e : expected) e.replace(e.find("{wad}"), 5, wad_name());
        EXPECT_EQ(unknown_name_reports(), expected) << c.what;
        for (const std::string& e : expected) EXPECT_NE(error_log().find(e), std::string::npos) << c.what;
        const unknown_name_counts& n = unknown_names_found();
        EXPECT_EQ(n.textures, c.counts.textures) << c.what;
        EXPECT_EQ(n.flats, c.counts.flats) << c.what;
        EXPECT_EQ(n.sprites, c.counts.sprites) << c.what;
        // The level draws.
        EXPECT_EQ(frame_at(128, 128, 0), 1) << c.what;
        headless_reset();
        std::remove(path("error.log").c_str());
    }
}

// The things of an unknown sprite are not drawn; the others are.
TEST_F(unknown_names_test, things_of_an_unknown_sprite_are_left_out) {
    level_fixture f = room_fixture();
    f.things = {{128, 128, 0, 1, 7}, {192, 128, 0, 64, 7}, {200, 100, 0, 3001, 7}};
    f.sprites.push_back({"TROOA0", solid_picture(8, 20, 30)});
    load_fixture(f);
    EXPECT_EQ(tobjs_made, 2u);
    std::vector<uint32_t> shown;
    for (const tobj* t = ss_extra[0]; t; t = t->next) shown.push_back(t->thing);
    EXPECT_EQ(shown, (std::vector<uint32_t>{2, 0}));
}

// An unknown wall and an unknown floor leave holes; the pick gives each
// to its surface by name.
TEST_F(unknown_names_test, unknown_surfaces_are_holes_the_pick_names) {
    level_fixture f = room_fixture();
    f.sidedefs[2] = side("-", "-", "METL2", 0);  // the east wall, ahead
    f.sectors[0] = sector_of(0, 128, "NOFLAT", "CEIL1");
    load_fixture(f);
    keep_list_heads = true;
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    std::vector<uint8_t> mask;
    EXPECT_GT(frame_holes(&mask), 0u);
    EXPECT_EQ(mask[100 * 320 + 160], 1) << "the wall ahead";
    EXPECT_EQ(mask[190 * 320 + 160], 1) << "the floor";
    const pick_answer wall = pick_at(160, 100);
    EXPECT_FALSE(wall.painted);
    EXPECT_EQ(pick_text(wall),
              "pick 160,100: nothing (a hole), seen through line 2 front middle, unknown texture METL2, offsets 0,0, "
              "line special 0, tag 0\n  this side's sector 0: floor 0 unknown flat NOFLAT, ceiling 128 CEIL1, light "
              "160, special 0, tag 0");
    EXPECT_EQ(pick_line(wall), "hole: line 2 front middle unknown texture METL2");
    const pick_answer floor = pick_at(160, 190);
    EXPECT_FALSE(floor.painted);
    EXPECT_EQ(pick_text(floor),
              "pick 160,190: nothing (a hole), seen through the floor of sector 0: floor 0 unknown flat NOFLAT, "
              "ceiling 128 CEIL1, light 160, special 0, tag 0");
    EXPECT_EQ(pick_line(floor), "hole: sector 0 floor unknown flat NOFLAT");
}

// An unknown upper texture is a hole in every frame: it does not borrow the
// middle texture as a missing one does.
TEST_F(unknown_names_test, an_unknown_upper_borrows_nothing) {
    level_fixture f = two_room_fixture();
    f.sidedefs[3] = side("NOPE", "WALL", "WALL", 0);  // the left room's side of the opening
    load_fixture(f);
    keep_list_heads = true;
    for (int frame = 0; frame < 2; frame++) {
        ASSERT_EQ(frame_at(16, 128, 0), 1);
        std::vector<uint8_t> mask;
        frame_holes(&mask);
        EXPECT_EQ(mask[34 * 320 + 160], 1) << "frame " << frame << ": above the opening";
    }
    EXPECT_TRUE(texture_unknown(get_handle(sidedefs[3].upper_texture)));
    EXPECT_EQ(side_borrowed[3], 0);
}

// The names a 242 line's first side gives (colormaps) and a 260 line's
// first middle (a translucency table) are no textures: not reported, and
// drawn as no texture; the other fields of those sides are textures.
TEST_F(unknown_names_test, colormap_and_translucency_names_are_no_textures) {
    level_fixture f = two_room_fixture();
    f.linedefs[3].special = 242;
    f.sidedefs[3] = side("WATERMAP", "FOGMAP", "DARKMAP", 0);
    f.sidedefs[4] = side("WALL", "NOTEX", "-", 1);  // the 242 line's second side
    f.linedefs[5].special = 260;
    f.sidedefs[6] = side("BADUP", "-", "TRANMAP", 1);
    load_fixture(f);
    EXPECT_EQ(unknown_name_reports(),
              (std::vector<std::string>{
                  "unknown texture NOTEX (no file defines it): line 3 of MAP01 in '" + wad_name() + "'",
                  "unknown texture BADUP (no file defines it): lines 5-6 of MAP01 in '" + wad_name() + "'"}));
    for (const char* field :
         {sidedefs[3].upper_texture, sidedefs[3].lower_texture, sidedefs[3].middle_texture, sidedefs[6].middle_texture})
        EXPECT_EQ(get_handle(field), 0u);
}

}  // namespace
