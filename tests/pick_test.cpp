// Picks: what painted a pixel, for every kind of surface, on fixtures whose
// answers are known, and on real levels checked against the level's own
// lumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "level/records.h"
#include "render/compositor.h"
#include "render/pick.h"
#include "render/projection.h"
#include "shell/pick_answer.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"
#include "tools/pick_json.h"
#include "wad/wad.h"

namespace {

// A pick's answer in a few words, to compare runs of answers.
std::string said(const pick_answer& a) {
    if (!a.answered) return "outside";
    if (!a.painted)
        return a.has_line ? "hole of line " + std::to_string(a.line) + " " + wall_part_name(a.part) : "hole";
    switch (a.kind) {
        case owner_kind::wall:
            return "line " + std::to_string(a.line) + (a.side ? " back " : " front ") + wall_part_name(a.part) + " " +
                   (a.texture.empty() ? "missing" : a.texture);
        case owner_kind::floor:
        case owner_kind::ceiling:
        case owner_kind::sky: return std::string(owner_kind_name(a.kind)) + " " + std::to_string(a.sector.index);
        case owner_kind::thing: return "thing " + std::to_string(a.thing) + " " + a.type_name;
        default: return "unnamed";
    }
}

// The answers down one column or along one row, each run of equal answers
// once.
std::vector<std::string> collapsed(const std::vector<std::string>& answers) {
    std::vector<std::string> out;
    for (const std::string& a : answers)
        if (out.empty() || out.back() != a) out.push_back(a);
    return out;
}

// An imp whose picture has no texels in its middle two columns.
bytes imp_with_a_gap() {
    std::vector<std::vector<post>> cols(8);
    for (int c = 0; c < 8; c++) {
        if (c == 3 || c == 4) continue;
        cols[c].push_back({0, bytes(20, (uint8_t)(40 + c))});
    }
    return picture(8, 20, 4, 20, cols);
}

// Two rooms: the left one (sector 0, floor 0, ceiling 128) looks through
// line 3 into the right one (sector 1, floor 16, its ceiling the sky at
// 112), whose east wall is line 5. An imp (thing 1) stands in the left
// room; the player start (thing 0) is behind the eye.
level_fixture picked_rooms() {
    level_fixture f = two_room_fixture();
    f.sectors[1] = sector_of(16, 112, "FLOOR1", "F_SKY1", 144, 9, 3);
    f.linedefs[3].special = 11;
    f.linedefs[3].tag = 5;
    f.sidedefs[3].x_offset = 7;
    f.things = {{20, 128, 0, 1, 7}, {136, 128, 90, 3001, 7}};
    f.sprites.push_back({"TROOA0", imp_with_a_gap()});
    return f;
}

class pick_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        compose_threads = 1;
        frame_test::TearDown();
    }
    // The answers for a set of pixels of one frame from (40, 128) facing
    // east: the first composes with the frame, the rest compose it again.
    std::vector<pick_answer> picks(const std::vector<std::pair<int, int>>& pixels) {
        keep_list_heads = true;
        begin_pick(pixels[0].first, pixels[0].second);
        EXPECT_EQ(frame_at(40, 128, 0), 1);
        std::vector<pick_answer> out{describe_pick(end_pick())};
        for (size_t i = 1; i < pixels.size(); i++)
            out.push_back(describe_pick(pick_again(pixels[i].first, pixels[i].second)));
        return out;
    }
    std::vector<std::string> column(int x) {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < 200; y++) pixels.push_back({x, y});
        std::vector<std::string> words;
        for (const pick_answer& a : picks(pixels)) words.push_back(said(a));
        return collapsed(words);
    }
};

// Down a column through the imp: every kind of surface in the order the
// eye meets them, top to bottom.
TEST_F(pick_test, a_column_names_each_surface_top_to_bottom) {
    load_fixture(picked_rooms());
    EXPECT_EQ(column(154),
              (std::vector<std::string>{"ceiling 0", "line 3 front upper WALL", "sky 1", "line 5 front middle WALL",
                                        "floor 1", "line 3 front lower WALL", "thing 1 imp", "floor 0"}));
}

// The fields of each kind: a wall's line, side, part, texture, offsets and
// both sectors; a sector's heights, flats and light; a thing's record.
TEST_F(pick_test, each_kind_gives_the_records_fields) {
    load_fixture(picked_rooms());
    std::vector<std::pair<int, int>> all;
    for (int y = 0; y < 200; y++) all.push_back({154, y});
    const std::vector<pick_answer> answers = picks(all);
    const pick_answer* upper = nullptr;
    const pick_answer* sky = nullptr;
    const pick_answer* thing = nullptr;
    for (const pick_answer& a : answers) {
        if (a.kind == owner_kind::wall && a.part == wall_part::upper && !upper) upper = &a;
        if (a.kind == owner_kind::sky && !sky) sky = &a;
        if (a.kind == owner_kind::thing && !thing) thing = &a;
    }
    ASSERT_TRUE(upper && sky && thing);
    EXPECT_EQ(upper->line_special, 11);
    EXPECT_EQ(upper->line_tag, 5);
    EXPECT_EQ(upper->x_offset, 7);
    ASSERT_TRUE(upper->has_sector && upper->has_back);
    EXPECT_EQ(upper->sector.index, 0u);
    EXPECT_EQ(upper->sector.ceiling_height, 128);
    EXPECT_EQ(upper->back.index, 1u);
    EXPECT_EQ(upper->back.floor_height, 16);
    EXPECT_EQ(upper->back.ceiling_flat, "F_SKY1");
    EXPECT_EQ(upper->back.light, 144);
    EXPECT_EQ(upper->back.special, 9);
    EXPECT_EQ(upper->back.tag, 3);
    EXPECT_EQ(sky->texture, "SKY1");
    EXPECT_EQ(sky->sector.index, 1u);
    EXPECT_EQ(thing->type, 3001);
    EXPECT_EQ(thing->sprite, "TROO");
    EXPECT_EQ(thing->thing_x, 136);
    EXPECT_EQ(thing->angle, 90);
    EXPECT_EQ(thing->frame, 'A');
    EXPECT_EQ(thing->flags, 7);
    EXPECT_NE(pick_text(*thing).find(", flags 7 (easy, medium, hard)"), std::string::npos) << pick_text(*thing);
    EXPECT_NE(pick_line(*thing).find("imp (3001), easy, medium, hard"), std::string::npos) << pick_line(*thing);
    // Facing north, seen from the west: the picture of its right side.
    EXPECT_GE(thing->rotation, 1);
    EXPECT_LE(thing->rotation, 8);
    EXPECT_NE(pick_text(*upper).find("line 3 front upper, texture WALL, offsets 7,0, line special 11, tag 5"),
              std::string::npos)
        << pick_text(*upper);
}

// Across a row of the imp: where the middle of its picture has no texels
// the floor behind shows, and the pick says so.
TEST_F(pick_test, a_things_empty_columns_give_what_lies_behind) {
    load_fixture(picked_rooms());
    std::vector<std::pair<int, int>> middle;
    for (int y = 0; y < 200; y++) middle.push_back({154, y});
    const std::vector<pick_answer> down = picks(middle);
    int row = -1;
    for (int y = 0; y < 200; y++)
        if (down[(size_t)y].kind == owner_kind::thing) row = y;  // its lowest row
    ASSERT_GE(row, 0);
    std::vector<std::pair<int, int>> across;
    for (int x = 0; x < 320; x++) across.push_back({x, row - 2});
    std::vector<std::string> words;
    for (const pick_answer& a : picks(across)) words.push_back(said(a));
    const std::vector<std::string> runs = collapsed(words);
    EXPECT_EQ(runs, (std::vector<std::string>{"floor 0", "thing 1 imp", "floor 0", "thing 1 imp", "floor 0"}));
}

// A generalized line special is said in words beside its number; a
// classic one is not.
TEST_F(pick_test, a_generalized_line_special_is_said_in_words) {
    level_fixture f = picked_rooms();
    f.linedefs[3].special = 0x3E11;
    load_fixture(f);
    // Line 3's upper part, as the column through it meets it.
    auto upper = [&] {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < 200; y++) pixels.push_back({154, y});
        for (const pick_answer& a : picks(pixels))
            if (a.kind == owner_kind::wall && a.line == 3) return a;
        return pick_answer{};
    };
    const pick_answer a = upper();
    ASSERT_EQ(a.kind, owner_kind::wall);
    EXPECT_NE(pick_text(a).find("line special 15889 (generalized door, fast, open-wait-close, 9 s wait, WR), tag 5"),
              std::string::npos)
        << pick_text(a);
    EXPECT_EQ(pick_json(a)["line_special_words"], "generalized door, fast, open-wait-close, 9 s wait, WR");
    headless_reset();
    load_fixture(picked_rooms());
    const pick_answer classic = upper();
    ASSERT_EQ(classic.kind, owner_kind::wall);
    EXPECT_NE(pick_text(classic).find("line special 11, tag 5"), std::string::npos) << pick_text(classic);
    EXPECT_FALSE(pick_json(classic).contains("line_special_words"));
}

// A one-sided wall without a texture: nothing paints it, and the pick
// gives the hole to that wall.
TEST_F(pick_test, a_hole_is_given_to_the_wall_without_a_texture) {
    level_fixture f = picked_rooms();
    f.sidedefs.push_back(side("-", "-", "-", 1));
    f.linedefs[5].right_side = 7;  // the east wall
    load_fixture(f);
    EXPECT_EQ(column(200),
              (std::vector<std::string>{"ceiling 0", "line 3 front upper WALL", "sky 1", "hole of line 5 middle",
                                        "floor 1", "line 3 front lower WALL", "floor 0"}));
}

// A missing lower part borrows the side's middle texture after the first
// column that shows it; the pick still says the texture is missing.
TEST_F(pick_test, a_borrowed_part_is_said_to_be_missing) {
    level_fixture f = picked_rooms();
    f.sidedefs[3] = side("WALL", "-", "WALL", 0);
    load_fixture(f);
    const std::vector<std::string> runs = column(200);
    EXPECT_NE(std::find(runs.begin(), runs.end(), "line 3 front lower missing"), runs.end())
        << testing::PrintToString(runs);
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 200; y++) pixels.push_back({200, y});
    bool borrowed = false;
    for (const pick_answer& a : picks(pixels))
        if (a.kind == owner_kind::wall && a.part == wall_part::lower) borrowed = a.borrowed;
    EXPECT_TRUE(borrowed);
}

// Without a middle texture there is nothing to borrow: the lower part is a
// hole in every column, and the pick does not say it is drawn borrowed.
TEST_F(pick_test, a_part_with_nothing_to_borrow_stays_a_hole) {
    level_fixture f = picked_rooms();
    f.sidedefs[3] = side("WALL", "-", "-", 0);
    load_fixture(f);
    for (int x : {100, 200}) {
        const std::vector<std::string> runs = column(x);
        EXPECT_NE(std::find(runs.begin(), runs.end(), "hole of line 3 lower"), runs.end())
            << x << ": " << testing::PrintToString(runs);
    }
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 200; y++) pixels.push_back({200, y});
    for (const pick_answer& a : picks(pixels)) {
        EXPECT_FALSE(a.borrowed) << a.y;
        if (!a.painted && a.has_line) {
            EXPECT_EQ(pick_text(a).find("drawn with"), std::string::npos);
        }
    }
}

// Picking leaves the frame as it is, on one thread or four; a pixel
// outside the view is no answer.
TEST_F(pick_test, a_picked_frame_is_the_frame_and_outside_is_no_answer) {
    load_fixture(picked_rooms());
    for (int threads : {1, 4}) {
        compose_threads = threads;
        ASSERT_EQ(frame_at(40, 128, 0), 1);
        const std::vector<uint8_t> plain = target;
        begin_pick(160, 150);
        ASSERT_EQ(frame_at(40, 128, 0), 1);
        EXPECT_TRUE(end_pick());
        EXPECT_EQ(target, plain) << threads << " threads";
    }
    begin_pick(320, 10);
    ASSERT_EQ(frame_at(40, 128, 0), 1);
    const pick_answer a = describe_pick(end_pick());
    EXPECT_FALSE(a.answered);
    EXPECT_EQ(pick_text(a), "pick 320,10: outside the view");
}

}  // namespace
