// The level check: a fixture that holds each kind of problem gives that
// finding and no other, with the --goto that shows it; the missing parts
// are followed over the movers; lines that cross are found however they
// meet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/level_check.h"
#include "shell/line_crossings.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"

namespace {

// The two rooms with one more sidedef per new line, and no nodes (QAX
// builds them), so that a case may add lines.
level_fixture clean_rooms() {
    level_fixture f = two_room_fixture();
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    f.things = {{128, 128, 0, 1, 7}};
    return f;
}

// A two-sided line inside the left room, from a to b (new vertexes), the
// room on both sides: an open line, which closes no sector.
void add_open_line(level_fixture& f, int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    f.vertexes.push_back({ax, ay});
    f.vertexes.push_back({bx, by});
    f.sidedefs.push_back(side("-", "-", "-", 0));
    f.sidedefs.push_back(side("-", "-", "-", 0));
    const uint16_t v = (uint16_t)(f.vertexes.size() - 2), s = (uint16_t)(f.sidedefs.size() - 2);
    f.linedefs.push_back({v, (uint16_t)(v + 1), LINE_TWO_SIDED, 0, 0, s, (uint16_t)(s + 1)});
}

class check_test : public level_test {
protected:
    std::vector<check_entry> findings(const level_fixture& f) {
        use(f);
        EXPECT_EQ(load(), 1) << error_log();
        std::vector<check_entry> e = check_level(take_check_input());
        keep_parts_that_show(e);
        return e;
    }
};

std::string said(const check_entry& e) {
    return std::string(check_kind_name(e.kind)) + ": " + e.element + "; --goto " + goto_text(e.target);
}

TEST_F(check_test, each_kind_of_problem_is_named_with_its_goto) {
    EXPECT_TRUE(findings(clean_rooms()).empty()) << "the two rooms are sound";
    struct {
        const char* what;
        std::function<void(level_fixture&)> change;
        std::vector<std::string> found;
        std::string message;  // a part of the first finding's message
    } cases[] = {
        {"an unknown texture",
         [](level_fixture& f) { f.sidedefs[0] = side("-", "-", "METL2", 0); },
         {"unknown texture: line 0:front:middle; --goto line 0:front:middle"},
         "METL2, used by line 0:front:middle"},
        {"an unknown flat",
         [](level_fixture& f) { std::memcpy(f.sectors[1].floor_flat, "NOFLAT\0", 8); },
         {"unknown flat: sector 1; --goto sector 1"},
         "NOFLAT, used by sector 1"},
        {"a missing lower part that shows",
         [](level_fixture& f) { f.sidedefs[3] = side("WALL", "-", "-", 0); },
         {"missing part: line 3 front lower; --goto line 3:front:lower"},
         "sector 1's floor (up to 16)"},
        {"a one-sided wall without its middle",
         [](level_fixture& f) { f.sidedefs[5] = side("-", "-", "-", 1); },
         {"missing part: line 4 front middle; --goto line 4:front:middle"},
         "a one-sided wall"},
        // The back side's lower part faces down into the lower room: it
        // never shows, so it is no finding.
        {"a missing part that cannot show",
         [](level_fixture& f) { f.sidedefs[4] = side("WALL", "-", "-", 1); },
         {},
         ""},
        {"an open sector",
         [](level_fixture& f) { f.linedefs.erase(f.linedefs.begin() + 5); },
         {"unclosed sector: sector 1; --goto sector 1"},
         "its lines end alone at (512,0), (512,256)"},
        {"a line of no length",
         [](level_fixture& f) {
             f.vertexes.push_back({64, 64});
             f.vertexes.push_back({64, 64});
             f.sidedefs.push_back(side("-", "-", "WALL", 0));
             f.linedefs.push_back({6, 7, 1, 0, 0, 7, NO_SIDE});
         },
         {"zero-length line: line 7; --goto line 7"},
         "both ends at (64,64)"},
        {"lines that cross",
         [](level_fixture& f) {
             add_open_line(f, 32, 32, 224, 224);
             add_open_line(f, 32, 224, 224, 32);
         },
         {"crossing lines: line 7; --goto line 7"},
         "crosses line 8 at (128,128)"},
        {"a vertex no line uses",
         [](level_fixture& f) {
             f.vertexes.push_back({100, 100});
         },
         {"unused vertex: vertex 6; --goto vertex 6"},
         "at (100,100), used by no line"},
        {"a tag nothing answers",
         [](level_fixture& f) {
             f.linedefs[0].tag = 7;
             f.sectors[1].tag = 9;
         },
         {"unanswered tag: line 0; --goto line 0", "unanswered tag: sector 1; --goto sector 1"},
         "its tag 7 (special 0) is answered by no sector and no other line"},
        {"a lift without a tag",
         [](level_fixture& f) { f.linedefs[3].special = 62; },
         {"missing tag: line 3; --goto line 3"},
         "special 62 acts on the sectors of its tag"},
        {"a thing outside the level",
         [](level_fixture& f) {
             f.things.push_back({1000, 1000, 0, 3001, 7});
         },
         {"thing outside: thing 1; --goto thing 1"},
         "imp at (1000,1000) stands outside every sector"},
        {"a thing in a wall",
         [](level_fixture& f) {
             f.things.push_back({10, 128, 0, 3001, 7});
         },
         {"thing in a wall: thing 1; --goto thing 1"},
         "20 units each way from its centre, overlaps the wall of line 0"},
        {"a floor above its ceiling",
         [](level_fixture& f) {
             f.sectors[1].floor_height = 120;
             f.sectors[1].ceiling_height = 100;
             f.sidedefs[4] = side("WALL", "WALL", "-", 1);
         },
         {"floor above ceiling: sector 1; --goto sector 1"},
         "its floor (120) stands above its ceiling (100)"},
    };
    for (const auto& c : cases) {
        level_fixture f = clean_rooms();
        c.change(f);
        const std::vector<check_entry> e = findings(f);
        std::vector<std::string> got;
        for (const check_entry& x : e) got.push_back(said(x));
        EXPECT_EQ(got, c.found) << c.what;
        if (!e.empty() && !c.message.empty()) {
            EXPECT_NE(e[0].message.find(c.message), std::string::npos) << c.what << ": " << e[0].message;
        }
        headless_reset();
    }
}

// A lower part that only shows while a lift is up: the movers are
// followed, and the finding gives the first frame where it is tallest.
TEST_F(check_test, a_part_that_shows_only_while_its_lift_is_up_is_found_at_that_frame) {
    const sector room = sector_of(0, 160, "FLOOR1", "CEIL1");
    const sector high = sector_of(64, 160, "FLOOR1", "CEIL1");
    const sector lift = sector_of(0, 160, "FLOOR1", "CEIL1", 160, 0, 1);
    // Line 8 joins room 0 to the lift, its lower parts missing; the lift
    // rests level with room 0 until its line (9, to the high room) makes
    // it go up and down for ever between the floors around it.
    room_joint open_step{0, 0, true, "WALL", "-"}, lift_line{0x3741, 1};
    EXPECT_TRUE(findings(row_of_rooms({room, room, high}, {open_step})).empty()) << "level floors: nothing shows";
    headless_reset();
    const std::vector<check_entry> e = findings(row_of_rooms({room, lift, high}, {open_step, lift_line}));
    ASSERT_EQ(e.size(), 1u) << (e.size() > 1 ? said(e[1]) + ": " + e[1].message : "");
    EXPECT_EQ(said(e[0]), "missing part: line 8 front lower; --goto line 8:front:lower");
    EXPECT_EQ(e[0].tallest, 64);
    EXPECT_GT(e[0].frames, 1u) << "the lift rises first";
}

TEST(line_crossings_test, lines_meet_by_crossing_lying_over_or_ending_inside_but_not_by_sharing_an_end) {
    const std::vector<vertex> v = {
        {0, 0},        {100 << 16, 0}, {50 << 16, -50 * 65536}, {50 << 16, 50 << 16}, {100 << 16, 100 << 16},
        {25 << 16, 0}, {75 << 16, 0},  {50 << 16, 0},           {200 << 16, 0},
    };
    auto line = [](uint16_t a, uint16_t b) { return linedef{a, b, 1, 0, 0, 0, NO_SIDE}; };
    struct {
        const char* what;
        std::vector<linedef> lines;
        size_t meetings;
        bool overlapping;
    } cases[] = {
        {"crossing", {line(0, 1), line(2, 3)}, 1, false},
        {"sharing an end", {line(0, 1), line(1, 4)}, 0, false},
        {"one's end inside the other", {line(0, 1), line(7, 3)}, 1, false},
        {"lying over each other", {line(0, 1), line(5, 6)}, 1, true},
        {"the same line twice", {line(0, 1), line(1, 0)}, 1, true},
        {"end to end along one line", {line(0, 1), line(1, 8)}, 0, false},
        {"apart", {line(0, 5), line(6, 1)}, 0, false},
    };
    for (const auto& c : cases) {
        const std::vector<line_crossing> m = find_line_crossings(v, c.lines);
        ASSERT_EQ(m.size(), c.meetings) << c.what;
        if (!m.empty()) {
            EXPECT_EQ(m[0].overlapping, c.overlapping) << c.what;
        }
    }
    const std::vector<line_crossing> m = find_line_crossings(v, {line(0, 1), line(2, 3)});
    EXPECT_DOUBLE_EQ(m[0].x, 50);
    EXPECT_DOUBLE_EQ(m[0].y, 0);
}

}  // namespace
