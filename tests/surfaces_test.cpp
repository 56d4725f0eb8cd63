// Textures, flats, pictures and sprites from fixture lumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "level/records.h"
#include "level/thing_types.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/picture.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"

namespace {

// Loads small levels built from fixture lumps and checks the textures, flats, pictures and sprites
// that come out. A test starts from a fixture room, changes its lumps, hands it to use() and calls
// load(); the checks come after that because they read the global records the load fills. A wall
// texture under test usually hangs on sidedef 3 and is reached through middle_of(). Most sprite
// tests go through load_troo() and follow the thing in ss_extra[0] to its frames. The thing type
// tables are plain lookups, checked without a level.
class surfaces_test : public level_test {};

// Follows the loaded record's handle to the composed texture, so it is meaningful after a
// successful load and for a sidedef the fixture defines.
texture* middle_of(int sidedef) { return texture_of(get_handle(sidedefs[sidedef].middle_texture)); }

TEST_F(surfaces_test, patches_compose_clipped_with_holes_and_later_patches_on_top) {
    level_fixture f = room_fixture();
    // A 4x4 texture from patch A (3x3) at (-1, -1), so that only its lower
    // right 2x2 lands inside, then patch B (one column, rows 1..2) at (2, 0)
    // and again at (0, -1), over part of A.
    bytes a = picture(3, 3, 0, 0, {{{0, {0, 5, 5}}}, {{0, {5, 5, 5}}}, {{0, {7, 7, 7}}}});
    // The post starts at row 1 and holds two pixels, so rows 0 and 3 of this 4-row patch are holes
    // that must let what lies beneath show through.
    bytes b = picture(1, 4, 0, 0, {{{1, {9, 9}}}});
    f.patches.push_back({"PA", a});
    f.patches.push_back({"PB", b});
    // The patch numbers in the texture definitions index this list, so 2 is PA and 3 is "pb". The
    // lower case is deliberate: the name must still find the lump PB.
    f.pnames_data = pnames({"WALLP", "SKYP", "PA", "pb"});
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"MIX", 4, 4, {{-1, -1, 2}, {2, 0, 3}, {0, -1, 3}}}});
    f.sidedefs[3] = side("-", "-", "mix", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    texture* t = middle_of(3);
    ASSERT_NE(t, nullptr);
    // Column 0 first gets 5, 5 from A's middle column, then B at (0, -1) moves its rows 1 and 2 up
    // to 0 and 1 and overwrites them with 9. Column 1 keeps A's last column, column 2 has B at its
    // own rows, and no patch reaches column 3.
    const uint8_t expect[4][4] = {// [column][row]
                                  {9, 9, 0, 0},
                                  {7, 7, 0, 0},
                                  {0, 9, 9, 0},
                                  {0, 0, 0, 0}};
    // Pixels are stored column by column, so a pixel's index is column times height plus row.
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) EXPECT_EQ(t->pixels[c * 4 + r], expect[c][r]) << c << "," << r;
}

// A tall patch: a post whose top byte is no greater than the previous
// post's top row starts that many rows below it.
TEST_F(surfaces_test, tall_patch_posts_chain_from_the_previous_post) {
    level_fixture f = room_fixture();
    // A relative top byte adds to the row reached so far, not to the byte before it: the last post
    // lands at 350 + 10 = 360, where adding to the byte 100 would give 110.
    f.patches.push_back({"PT", picture(1, 400, 0, 0, {{{0, {1, 2}}, {250, {3}}, {100, {4}}, {10, {5, 6}}}})});
    f.pnames_data = pnames({"WALLP", "SKYP", "PT"});
    f.texture1 =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"T", 1, 400, {{0, 0, 2}}}});
    f.sidedefs[3] = side("-", "-", "T", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    texture* t = middle_of(3);
    ASSERT_EQ(t->height, 400);
    std::vector<uint8_t> expect(400, 0);
    expect[0] = 1;
    expect[1] = 2;
    expect[250] = 3;
    expect[350] = 4;  // 250 + 100
    expect[360] = 5;  // 350 + 10
    expect[361] = 6;
    // Comparing the whole column also shows that the gaps between the posts stay 0.
    EXPECT_EQ(std::vector<uint8_t>(t->pixels, t->pixels + 400), expect);
}

// In a composed texture 0 means a hole, so a patch pixel of colour 0 has to be stored as another
// value to stay visible.
TEST_F(surfaces_test, zero_pixels_become_opaque_zero) {
    level_fixture f = room_fixture();
    f.patches.push_back({"PZ", picture(1, 2, 0, 0, {{{0, {0, 0}}}})});
    f.pnames_data = pnames({"WALLP", "SKYP", "PZ"});
    f.texture1 =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"Z", 1, 3, {{0, 0, 2}}}});
    f.sidedefs[3] = side("-", "-", "Z", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    texture* t = middle_of(3);
    EXPECT_EQ(t->pixels[0], OPAQUE_ZERO);
    EXPECT_EQ(t->pixels[1], OPAQUE_ZERO);
    // The texture is 3 rows high and the patch 2, so no post covers this row and it stays a hole.
    EXPECT_EQ(t->pixels[2], 0);
}

TEST_F(surfaces_test, texture1_wins_over_texture2_and_texture2_is_searched) {
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}});
    f.has_texture2 = true;
    // WALL has another size here than in TEXTURE1, so its width tells which definition was taken:
    // 64 from TEXTURE1, 32 from this lump.
    f.texture2 = texture_lump({{"WALL", 32, 16, {{0, 0, 0}}}, {"ONLY2", 16, 16, {{0, 0, 0}}}});
    f.sidedefs[3] = side("-", "-", "ONLY2", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(middle_of(0)->width, 64);
    EXPECT_EQ(middle_of(3)->width, 16);
}

// The set needs TEXTURE1 in some file; TEXTURE2 may be missing from any,
// and a file with TEXTURE2 alone adds its definitions.
TEST_F(surfaces_test, texture2_may_be_missing_texture1_may_not) {
    level_fixture only2 = room_fixture();
    only2.has_texture2 = true;
    // The definitions move over unchanged, so the names can still be found and the load fails for
    // want of the TEXTURE1 lump itself.
    only2.texture2 = only2.texture1;
    only2.texture1.clear();
    use(only2);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(last_error(), "level MAP01 in '" + path("main.wad") + "': cannot find 'TEXTURE1'");
    // The test loads a second time, so what the failed load left behind is cleared first.
    headless_reset();

    level_fixture base = room_fixture();
    base.sidedefs[3] = side("-", "-", "ONLY2", 0);
    use(base);
    wad_builder().add("TEXTURE2", texture_lump({{"ONLY2", 16, 8, {{0, 0, 0}}}})).write(path("extra.wad"));
    choose(path("main.wad") + ";" + path("extra.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(middle_of(0)->width, 64);
    ASSERT_NE(middle_of(3), nullptr);
    EXPECT_EQ(middle_of(3)->width, 16);
    EXPECT_EQ(middle_of(3)->pixels[0], 1);  // WALLP, from the base's PNAMES
}

TEST_F(surfaces_test, same_name_gives_same_handle_composed_once) {
    level_fixture f = room_fixture();
    // The three spellings differ in case alone, so equal handles show that the lookup ignores
    // case.
    f.sidedefs[2] = side("wall", "Wall", "WALL", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(get_handle(sidedefs[2].upper_texture), get_handle(sidedefs[0].middle_texture));
    EXPECT_EQ(get_handle(sidedefs[2].lower_texture), get_handle(sidedefs[0].middle_texture));
    EXPECT_EQ(textures_composed(), 2u);  // WALL and SKY1
}

TEST_F(surfaces_test, dash_is_no_texture_but_dash_with_more_is_a_name) {
    level_fixture f = room_fixture();
    f.sidedefs[3] = side("-", "-", "-X", 0);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    // Handle 0 stands for no texture.
    EXPECT_EQ(get_handle(sidedefs[3].upper_texture), 0u);
    // No lump defines this name. The load succeeds all the same, and the handle is marked unknown
    // but keeps the name.
    const texture_handle named = get_handle(sidedefs[3].middle_texture);
    EXPECT_TRUE(texture_unknown(named));
    EXPECT_EQ(texture_name(named), "-X");
}

// More than 200 distinct names, each named by two sidedefs: every one is
// composed once and found again.
TEST_F(surfaces_test, many_textures_and_flats_stay_cached) {
    level_fixture f = room_fixture();
    std::vector<texdef> defs = {{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}};
    // The room's own records go, so that sidedef i and sector i belong to name i.
    f.sidedefs.clear();
    f.sectors.clear();
    for (int i = 0; i < 230; i++) {
        char name[9];
        std::snprintf(name, sizeof name, "T%03d", i);
        defs.push_back({name, 8, 8, {{0, 0, 0}}});
        f.sidedefs.push_back(side(name, "-", name, 0));
        char fname[9];
        std::snprintf(fname, sizeof fname, "FL%03d", i);
        // Each flat is filled with its own number, so its first byte identifies it below. 230
        // numbers fit in a byte without repeating.
        f.flats.push_back({fname, flat((uint8_t)i)});
        f.sectors.push_back(sector_of(0, 128, fname, fname));
    }
    f.texture1 = texture_lump(defs);
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    for (int i = 0; i < 230; i++) {
        EXPECT_EQ(get_handle(sidedefs[i].upper_texture), get_handle(sidedefs[i].middle_texture));
        EXPECT_EQ(flat_of(get_handle(sectors[i].floor_flat)), flat_of(get_handle(sectors[i].ceiling_flat)));
        EXPECT_EQ(flat_of(get_handle(sectors[i].floor_flat))[0], (uint8_t)i);
    }
    EXPECT_EQ(textures_composed(), 231u);  // with SKY1; WALL is never asked for
    EXPECT_EQ(flats_loaded(), 230u);
}

TEST_F(surfaces_test, two_sectors_share_one_flat) {
    level_fixture f = two_room_fixture();
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(get_handle(sectors[0].floor_flat), get_handle(sectors[1].floor_flat));
    EXPECT_EQ(flats_loaded(), 2u);  // FLOOR1 and CEIL1
}

// The head of the list of things in ss_extra[0], or null when the load left the thing out.
const tobj* only_thing() { return ss_extra[0]; }

class sprite_test : public level_test {
protected:
    // The room with one thing of type 3001 (TROO) and the given lumps.
    void load_troo(const std::vector<wad_builder::lump>& lumps) {
        level_fixture f = room_fixture();
        f.things = {{100, 100, 0, 3001, 7}};
        f.sprites = lumps;
        use(f);
        // The result is kept for the test to assert on: an ASSERT in this helper would return from
        // the helper alone and let the test run on.
        ok = load();
    }
    int ok = 0;
};

TEST_F(sprite_test, rotation_zero_fills_all_eight) {
    load_troo({{"TROOA0", solid_picture(4, 4, 1)}});
    ASSERT_EQ(ok, 1) << error_log();
    const tobj* t = only_thing();
    EXPECT_EQ(t->nstates, 1);
    for (int r = 0; r < 8; r++) EXPECT_EQ(t->frames[0][r], t->frames[0][0]);
    EXPECT_NE(t->frames[0][0], nullptr);
    EXPECT_EQ(t->light_mask, -1);
}

// The lump name carries two frame and rotation pairs: A2 goes to frames[0][1] and A8 to
// frames[0][7]. They are two Sprite records over the same columns, with the second in reverse
// order, so column 0 of A8 is column 2 of A2. The mirrored one keeps the left offset as the lump
// gives it.
TEST_F(sprite_test, two_pairs_share_one_map_mirrored) {
    bytes pic = picture(3, 2, 7, 9, {{{0, {1, 2}}}, {{0, {3, 4}}}, {{1, {5}}}});
    load_troo({{"TROOA2A8", pic}});
    ASSERT_EQ(ok, 1) << error_log();
    const Sprite* a2 = only_thing()->frames[0][1];
    const Sprite* a8 = only_thing()->frames[0][7];
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(a8, nullptr);
    EXPECT_NE(a2, a8);
    EXPECT_EQ(a8->left_offset, 7);
    EXPECT_EQ(a2->top_offset, 9);
    for (int i = 0; i < 3; i++) EXPECT_EQ(a8->tinx[i], a2->tinx[2 - i]);
    EXPECT_EQ(a2->tinx[0][0], 1);
    EXPECT_EQ(a2->tinx[0][1], 2);
    EXPECT_EQ(a2->tinx[2][0], 0);  // hole
    EXPECT_EQ(a2->tinx[2][1], 5);
}

TEST_F(sprite_test, frames_follow_the_highest_letter_in_any_case) {
    load_troo({{"TROOa1", solid_picture(2, 2, 1)}, {"TROOC1", solid_picture(2, 2, 1)}});
    ASSERT_EQ(ok, 1) << error_log();
    const tobj* t = only_thing();
    // The count is the highest frame index plus one: C is index 2, so there are 3 frames, and B
    // between them stays an empty slot.
    EXPECT_EQ(t->nstates, 3);
    EXPECT_NE(t->frames[0][0], nullptr);
    EXPECT_EQ(t->frames[1][0], nullptr);
    EXPECT_NE(t->frames[2][0], nullptr);
}

TEST_F(sprite_test, pictures_fall_back_to_another_rotation_then_the_nearest_frame) {
    load_troo(
        {{"TROOA3", solid_picture(2, 2, 1)}, {"TROOC1", solid_picture(3, 3, 1)}, {"TROOD1", solid_picture(4, 4, 1)}});
    ASSERT_EQ(ok, 1) << error_log();
    const tobj* t = only_thing();
    ASSERT_EQ(t->nstates, 4);
    EXPECT_EQ(sprite_picture(t, 0, 2), t->frames[0][2]);
    EXPECT_EQ(sprite_picture(t, 0, 5), t->frames[0][2]);  // the frame's one rotation
    EXPECT_EQ(sprite_picture(t, 2, 0), t->frames[2][0]);
    EXPECT_EQ(sprite_picture(t, 3, 6), t->frames[3][0]);
    const Sprite* b = sprite_picture(t, 1, 0);  // frame B has no lump
    // B is one step from both A and C, so either neighbour is a right answer.
    EXPECT_TRUE(b == t->frames[0][2] || b == t->frames[2][0]);
    for (unsigned fr = 0; fr < 4; fr++)
        for (unsigned r = 0; r < 8; r++) EXPECT_NE(sprite_picture(t, fr, r), nullptr);
}

TEST_F(sprite_test, lumps_without_a_slot_are_skipped) {
    load_troo({{"TROO_1", solid_picture(2, 2, 1)},   // frame letter '_' is index 30
               {"TROOA9", solid_picture(2, 2, 1)},   // no rotation 9
               {"TROOB1C", solid_picture(2, 2, 1)},  // second pair without rotation
               {"TROOA1", solid_picture(2, 2, 1)}});
    ASSERT_EQ(ok, 1) << error_log();
    // A skipped lump must not raise the frame count. '_' would have made it 31, and TROOB1C would
    // have made it 2 had its valid first pair B1 been used.
    EXPECT_EQ(only_thing()->nstates, 1);
}

// A sprite whose lumps all lack a slot is no sprite: its thing is left out.
TEST_F(sprite_test, no_usable_lump_leaves_the_thing_out) {
    load_troo({{"TROOZ9", solid_picture(2, 2, 1)}});
    // A thing without a sprite does not fail the load; it is reported in the error log.
    ASSERT_EQ(ok, 1) << error_log();
    EXPECT_EQ(only_thing(), nullptr);
    EXPECT_NE(last_error().find("unknown sprite TROO"), std::string::npos) << error_log();
}

// The post covers rows 1 to 3 of a picture 2 rows high: 4 lands in row 1, while 5 and 6 fall
// outside. Row 0 lies above the post and stays a hole.
TEST_F(sprite_test, post_rows_outside_the_picture_are_dropped) {
    load_troo({{"TROOA0", picture(1, 2, 0, 0, {{{1, {4, 5, 6}}}})}});
    ASSERT_EQ(ok, 1) << error_log();
    const Sprite* s = only_thing()->frames[0][0];
    EXPECT_EQ(s->tinx[0][0], 0);
    EXPECT_EQ(s->tinx[0][1], 4);
}

TEST(thing_types, tables) {
    EXPECT_STREQ(thing_sprite_name(1), "PLAY");
    EXPECT_STREQ(thing_sprite_name(63), "GOR1");
    EXPECT_STREQ(thing_sprite_name(49), "GOR1");
    EXPECT_STREQ(thing_sprite_name(3006), "SKUL");
    for (uint16_t t : {2, 3, 4, 23, 45, 58, 87, 89, 65535}) EXPECT_EQ(thing_sprite_name(t), nullptr) << t;
    // Corpses placed as decoration show one frame of a monster's sprite.
    EXPECT_STREQ(thing_sprite_name(20), "TROO");
    EXPECT_STREQ(thing_sprite_name(10), "PLAY");
    EXPECT_STREQ(thing_sprite_name(24), "POL5");
    EXPECT_TRUE(is_hanging_type(63));
    EXPECT_TRUE(is_hanging_type(49));
    EXPECT_TRUE(is_hanging_type(78));
    EXPECT_FALSE(is_hanging_type(54));
    EXPECT_FALSE(is_hanging_type(79));
    EXPECT_TRUE(is_fullbright_type(2045));
    // 45 has no sprite name above, so being full bright does not imply that a type is shown.
    EXPECT_TRUE(is_fullbright_type(45));
    EXPECT_FALSE(is_fullbright_type(3001));
    // Every hanging type is a type that is shown (the table sizes are
    // checked where the tables are written).
    int hanging = 0;
    // The counter is wider than a type number: a uint16_t would wrap from 65535 to 0 and the loop
    // would never end.
    for (int t = 0; t < 65536; t++)
        if (is_hanging_type((uint16_t)t)) {
            hanging++;
            EXPECT_NE(thing_sprite_name((uint16_t)t), nullptr) << t;
        }
    // Adding or removing a hanging type means changing this count too.
    EXPECT_EQ(hanging, 16);
}

TEST_F(sprite_test, full_bright_and_hanging_types_are_marked) {
    level_fixture f = room_fixture();
    f.sprites.push_back({"CEYEA0", solid_picture(2, 2, 1)});  // 41, full bright
    f.sprites.push_back({"GOR1A0", solid_picture(2, 2, 1)});  // 49 and 63, hanging
    f.things = {{10, 10, 0, 41, 7}, {20, 20, 0, 49, 7}, {30, 30, 0, 63, 7}};
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    // Things are put at the front of the list, so they come out in reverse of the fixture's order:
    // 63, 49, 41.
    const tobj* gor63 = ss_extra[0];
    const tobj* gor49 = gor63->next;
    const tobj* eye = gor49->next;
    EXPECT_EQ(eye->light_mask, 0);
    EXPECT_EQ(eye->hanging, 0);
    EXPECT_EQ(gor49->hanging, 1);
    EXPECT_EQ(gor63->hanging, 1);
    EXPECT_EQ(gor63->light_mask, -1);
    // Both types use GOR1 and must point at the same picture, not at two copies.
    EXPECT_EQ(gor63->frames[0][0], gor49->frames[0][0]);
}

}  // namespace
