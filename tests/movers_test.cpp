// Movers: which specials make them, their limits and their steps.
#include <gtest/gtest.h>

#include <vector>

#include "anim/movers.h"
#include "level/records.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "tests/wad_builder.h"
#include "tools/headless_run.h"

namespace {

// Movers read only linedefs, sidedefs and sectors, so these tests lay the
// arrays out in memory directly.
class movers_test : public ::testing::Test {
protected:
    void TearDown() override { headless_reset(); }

    // Sectors with one sidedef each; lines join sector pairs (a two-sided
    // line when b is not -1).
    void make(std::vector<sector> secs) {
        sec = std::move(secs);
        sides.clear();
        for (size_t i = 0; i < sec.size(); i++) sides.push_back(side("-", "-", "-", (uint16_t)i));
    }
    void join(int a, int b, uint16_t special = 0, uint16_t tag = 0) {
        lines.push_back({0, 0, (uint16_t)(b >= 0 ? LINE_TWO_SIDED : 1), special, tag, (uint16_t)a,
                         (uint16_t)(b >= 0 ? b : (int)NO_SIDE)});
    }
    void build() {
        sectors = sec.data();
        num_sectors = (uint32_t)sec.size();
        sidedefs = sides.data();
        num_sidedefs = (uint32_t)sides.size();
        linedefs = lines.data();
        num_linedefs = (uint32_t)lines.size();
        init_movers();
    }
    // Values of one sector field over n frames.
    std::vector<int> run(int n, int s, int16_t sector::*field) {
        std::vector<int> v;
        for (int i = 0; i < n; i++) {
            step_movers();
            v.push_back(sec[s].*field);
        }
        return v;
    }
    int count() {
        int n = 0;
        for (mover* m = mover_list; m; m = m->next) n++;
        return n;
    }
    std::vector<sector> sec;
    std::vector<sidedef> sides;
    std::vector<linedef> lines;
};

TEST_F(movers_test, no_specials_no_movers) {
    make({sector_of(0, 128, "F", "C")});
    join(0, -1);
    build();
    EXPECT_EQ(mover_list, nullptr);
    step_movers();
    EXPECT_EQ(sec[0].ceiling_height, 128);
}

TEST_F(movers_test, door_behind_two_lines_moves_two_units_a_frame) {
    make({sector_of(0, 128, "F", "C"), sector_of(0, 0, "F", "C")});
    join(0, 1, 1);
    join(0, 1, 31);
    build();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(mover_list->upper_limit, 124);  // lowest neighbour ceiling - 4
    EXPECT_EQ(mover_list->lower_limit, 0);
    EXPECT_EQ(run(3, 1, &sector::ceiling_height), (std::vector<int>{2, 4, 6}));
}

TEST_F(movers_test, same_tag_is_taken_by_the_first_line_only) {
    make({sector_of(0, 128, "F", "C"), sector_of(64, 128, "F", "C", 160, 0, 5),
          sector_of(32, 128, "F", "C", 160, 0, 5)});
    join(0, 1);
    join(0, 2);
    join(0, -1, 23, 5);  // lower floor to lowest neighbour
    join(0, -1, 19, 5);  // would lower to highest neighbour, finds no tag 5
    build();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(sec[1].tag, 0);
    EXPECT_EQ(sec[2].tag, 0);
    for (mover* m = mover_list; m; m = m->next) {
        EXPECT_EQ(m->kind, MOVES_FLOOR);
        EXPECT_EQ(m->direction, FALLING);
        EXPECT_EQ(m->lower_limit, 0);  // sector 0's floor
    }
}

TEST_F(movers_test, tag_zero_takes_every_untagged_sector_also_cleared_ones) {
    make({sector_of(0, 128, "F", "C", 160, 0, 3), sector_of(-8, 128, "F", "C"), sector_of(16, 96, "F", "C")});
    join(0, 1);
    join(1, 2);
    join(0, -1, 23, 3);  // takes sector 0, clearing its tag: its floor falls to -8
    join(0, -1, 6, 0);   // crusher: every sector with tag 0 now, all three
    build();
    EXPECT_EQ(count(), 4);
    // Every ceiling falls a unit a frame, sector 0's too; sector 0's floor
    // falls with it to its lowest neighbour floor, -8, and rises again.
    std::vector<std::vector<int>> floors(3), ceilings(3);
    for (int i = 0; i < 10; i++) {
        step_movers();
        for (int s = 0; s < 3; s++) {
            floors[s].push_back(sec[s].floor_height);
            ceilings[s].push_back(sec[s].ceiling_height);
        }
    }
    EXPECT_EQ(floors[0], (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -7, -6}));
    EXPECT_EQ(floors[1], std::vector<int>(10, -8));
    EXPECT_EQ(floors[2], std::vector<int>(10, 16));
    EXPECT_EQ(ceilings[0], (std::vector<int>{127, 126, 125, 124, 123, 122, 121, 120, 119, 118}));
    EXPECT_EQ(ceilings[1], (std::vector<int>{127, 126, 125, 124, 123, 122, 121, 120, 119, 118}));
    EXPECT_EQ(ceilings[2], (std::vector<int>{95, 94, 93, 92, 91, 90, 89, 88, 87, 86}));
}

TEST_F(movers_test, light_and_floor_movers_on_one_sector) {
    make({sector_of(0, 128, "F", "C", 160, 8, 2), sector_of(-16, 128, "F", "C", 100)});
    join(0, 1);
    join(1, -1, 23, 2);
    build();
    EXPECT_EQ(count(), 2);
    // Both at once: the light falls by 8 a frame to its darker neighbour's
    // 100 (104 cut to 100) and rises back to 160; the floor falls a unit a
    // frame to its lowest neighbour floor, -16, and rises again.
    std::vector<int> lights, floors;
    for (int i = 0; i < 20; i++) {
        step_movers();
        lights.push_back(sec[0].light);
        floors.push_back(sec[0].floor_height);
    }
    EXPECT_EQ(lights, (std::vector<int>{152, 144, 136, 128, 120, 112, 104, 100, 108, 116,
                                        124, 132, 140, 148, 156, 160, 152, 144, 136, 128}));
    EXPECT_EQ(floors, (std::vector<int>{-1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10,
                                        -11, -12, -13, -14, -15, -16, -15, -14, -13, -12}));
    // The neighbour is left as it was.
    EXPECT_EQ(sec[1].light, 100);
    EXPECT_EQ(sec[1].floor_height, -16);
}

TEST_F(movers_test, light_cycles) {
    // No darker neighbour: falls to 0 and back to 160.
    make({sector_of(0, 128, "F", "C", 160, 8)});
    join(0, -1);
    build();
    std::vector<int> v = run(42, 0, &sector::light);
    EXPECT_EQ(v[0], 152);
    EXPECT_EQ(v[19], 0);
    EXPECT_EQ(v[20], 8);
    EXPECT_EQ(v[39], 160);
    EXPECT_EQ(v[40], 152);
    headless_reset();
    lines.clear();
    // Darkest neighbour 100: 104 is cut to 100.
    make({sector_of(0, 128, "F", "C", 200, 1), sector_of(0, 128, "F", "C", 100)});
    join(0, 1);
    build();
    v = run(14, 0, &sector::light);
    EXPECT_EQ(v[11], 104);
    EXPECT_EQ(v[12], 100);
    EXPECT_EQ(v[13], 108);
}

TEST_F(movers_test, floor_without_higher_neighbour_rises_to_10000) {
    make({sector_of(50, 128, "F", "C", 160, 0, 1), sector_of(0, 128, "F", "C")});
    join(0, 1);
    join(1, -1, 18, 1);
    build();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(mover_list->upper_limit, 10000);
    EXPECT_EQ(mover_list->lower_limit, 50);
    std::vector<int> v = run(9951, 0, &sector::floor_height);
    EXPECT_EQ(v[9948], 9999);
    EXPECT_EQ(v[9949], 10000);
    EXPECT_EQ(v[9950], 9999);
}

// A target on the wrong side of the start must not make the value jump
// between the two every frame: the two are taken in order.
TEST_F(movers_test, crossed_limits_move_between_the_two_instead_of_strobing) {
    struct {
        const char* what;
        std::vector<sector> sectors;
        int special;
        int16_t upper, lower;
        std::vector<int> floors, ceilings;
    } cases[] = {
        // No two-sided line: the lowest neighbour floor is 10000.
        {"lower to a missing neighbour",
         {sector_of(0, 128, "F", "C", 160, 0, 1)},
         23,
         10000,
         0,
         {0, 1, 2, 3},
         {128, 128, 128, 128}},
        // A pit lowering to its highest neighbour, which lies above it.
        {"pit lowering to a floor above",
         {sector_of(-512, 128, "F", "C", 160, 0, 1), sector_of(0, 128, "F", "C")},
         19,
         0,
         -512,
         {-512, -511, -510, -509},
         {128, 128, 128, 128}},
        // A tagged door whose neighbours' lowest ceiling - 4 lies below its floor.
        {"door under a low neighbour",
         {sector_of(64, 128, "F", "C", 160, 0, 1), sector_of(0, 40, "F", "C")},
         2,
         64,
         36,
         {64, 64, 64, 64},
         {64, 63, 62, 61}},
    };
    for (const auto& c : cases) {
        headless_reset();
        lines.clear();
        make(c.sectors);
        join(0, c.sectors.size() > 1 ? 1 : -1);
        join(0, -1, c.special, 1);
        build();
        ASSERT_EQ(count(), 1) << c.what;
        EXPECT_EQ(mover_list->upper_limit, c.upper) << c.what;
        EXPECT_EQ(mover_list->lower_limit, c.lower) << c.what;
        std::vector<int> floors, ceilings;
        for (int i = 0; i < 4; i++) {
            step_movers();
            floors.push_back(sec[0].floor_height);
            ceilings.push_back(sec[0].ceiling_height);
        }
        EXPECT_EQ(floors, c.floors) << c.what;
        EXPECT_EQ(ceilings, c.ceilings) << c.what;
    }
}

TEST_F(movers_test, neighbour_searches) {
    make({sector_of(10, 100, "F", "C", 150), sector_of(20, 90, "F", "C", 120), sector_of(-5, 200, "F", "C", 200),
          sector_of(0, 0, "F", "C", 100)});
    join(0, 1);
    join(2, 0);
    join(1, 1);  // both sides the same sector: no neighbour
    build();
    EXPECT_EQ(lowest_neighbour_ceiling(0), 90);
    EXPECT_EQ(lowest_floor_with_neighbours(0), -5);
    EXPECT_EQ(lowest_ceiling_with_neighbours(0), 90);
    EXPECT_EQ(lowest_neighbour_floor(0), -5);
    EXPECT_EQ(next_higher_neighbour_floor(0), 20);
    EXPECT_EQ(highest_neighbour_floor(0), 20);
    EXPECT_EQ(darker_neighbour_light(0), 120);
    EXPECT_EQ(darker_neighbour_light(1), 0);  // its only neighbour is brighter
    // Sector 3 has no lines at all.
    EXPECT_EQ(lowest_neighbour_ceiling(3), 10000);
    EXPECT_EQ(lowest_neighbour_floor(3), 10000);
    EXPECT_EQ(highest_neighbour_floor(3), -10000);
    EXPECT_EQ(darker_neighbour_light(3), 0);
}

TEST_F(movers_test, every_linedef_special_row_starts_as_its_table_says) {
    struct {
        uint16_t special;
        uint16_t kind, direction;
        int upper, lower;
    } rows[] = {
        {2, MOVES_CEILING, RISING, 196, 16},
        {133, MOVES_CEILING, RISING, 196, 16},
        {18, MOVES_FLOOR, RISING, 24, 16},
        {130, MOVES_FLOOR, RISING, 24, 16},
        {5, MOVES_FLOOR, RISING, 100, 16},
        {94, MOVES_FLOOR, RISING, 92, 16},
        {38, MOVES_FLOOR, FALLING, 16, 8},
        {141, MOVES_CEILING, FALLING, 100, 24},
        // Lowering to a neighbour above (24, 24 + 8): the limits in order.
        {102, MOVES_FLOOR, FALLING, 24, 16},
        {98, MOVES_FLOOR, FALLING, 32, 16},
        {121, MOVES_FLOOR, FALLING, 16, 8},
    };
    for (const auto& r : rows) {
        // Sector 0 is moved; its neighbours have floors 8 and 24 and
        // ceilings 200 and 300.
        make({sector_of(16, 100, "F", "C", 160, 0, 1), sector_of(8, 200, "F", "C"), sector_of(24, 300, "F", "C")});
        lines.clear();
        join(0, 1);
        join(0, 2);
        join(0, -1, r.special, 1);
        build();
        ASSERT_EQ(count(), 1) << r.special;
        EXPECT_EQ(mover_list->sector, &sec[0]) << r.special;
        EXPECT_EQ(mover_list->kind, r.kind) << r.special;
        EXPECT_EQ(mover_list->direction, r.direction) << r.special;
        EXPECT_EQ(mover_list->upper_limit, r.upper) << r.special;
        EXPECT_EQ(mover_list->lower_limit, r.lower) << r.special;
        headless_reset();
    }
    for (uint16_t none : {7, 48, 100, 140, 142, 0}) {
        make({sector_of(16, 100, "F", "C", 160, 0, 1)});
        lines.clear();
        join(0, -1, none, 1);
        build();
        EXPECT_EQ(count(), 0) << none;
        headless_reset();
    }
}

TEST_F(movers_test, sector_door_specials_fall_from_the_start) {
    make({sector_of(0, 64, "F", "C", 160, 10), sector_of(0, 128, "F", "C")});
    join(0, 1);
    build();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(mover_list->kind, MOVES_CEILING);
    EXPECT_EQ(mover_list->direction, FALLING);
    EXPECT_EQ(mover_list->upper_limit, 124);
    EXPECT_EQ(mover_list->lower_limit, 0);
    EXPECT_EQ(sec[0].tag, 0);
}

// Generalized floors, ceilings, lifts and crushers by their heights over
// the first steps: the target their bits name, the direction, and the
// speed as a part or a multiple of the classic line's one unit a step.
TEST_F(movers_test, generalized_types_move_to_their_targets_at_their_speeds) {
    struct {
        const char* what;
        uint16_t special;
        int16_t sector::*field;
        int upper, lower;
        std::vector<int> heights;
    } cases[] = {
        // Sector 0: floor 16, ceiling 100; its neighbours' floors 8 and 24,
        // ceilings 200 and 300.
        {"floor up to next neighbour floor, normal", 0x614A, &sector::floor_height, 24, 16, {18, 20, 22, 24, 22, 20}},
        {"floor down by 24, turbo", 0x6318, &sector::floor_height, 16, -8, {8, 0, -8, 0, 8, 16, 8}},
        {"floor up to lowest ceiling, slow", 0x61C0, &sector::floor_height, 100, 16, {17, 18, 19, 20}},
        {"floor down to lowest neighbour floor, fast", 0x6090, &sector::floor_height, 16, 8, {12, 8, 12, 16, 12}},
        {"ceiling down to floor, fast", 0x4211, &sector::ceiling_height, 100, 16, {96, 92, 88, 84}},
        {"ceiling up to highest neighbour ceiling, normal", 0x4048, &sector::ceiling_height, 300, 100, {102, 104}},
        {"ceiling up to next neighbour ceiling, turbo", 0x4158, &sector::ceiling_height, 200, 100, {108, 116}},
        // Lift 88's fields: one unit a step, as lift 88.
        {"lift down to lowest floor, normal", 0x3449, &sector::floor_height, 16, 8, {15, 14, 13, 12, 11, 10, 9, 8, 9}},
        // Slow: half a unit a step, the half carried to the next.
        {"lift down to lowest floor, slow", 0x3441, &sector::floor_height, 16, 8, {16, 15, 15, 14, 14, 13}},
        {"lift down to next floor, fast", 0x3513, &sector::floor_height, 16, 8, {14, 12, 10, 8, 10}},
        {"lift between lowest and highest floor, turbo",
         0x3718,
         &sector::floor_height,
         24,
         8,
         {12, 8, 12, 16, 20, 24, 20}},
        {"crusher, normal", 0x2F88, &sector::ceiling_height, 100, 24, {98, 96, 94}},
        {"crusher, turbo", 0x2F98, &sector::ceiling_height, 100, 24, {92, 84, 76}},
    };
    for (const auto& c : cases) {
        make({sector_of(16, 100, "F", "C", 160, 0, 1), sector_of(8, 200, "F", "C"), sector_of(24, 300, "F", "C")});
        lines.clear();
        join(0, 1);
        join(0, 2);
        join(0, -1, c.special, 1);
        build();
        ASSERT_EQ(count(), 1) << c.what;
        EXPECT_EQ(mover_list->upper_limit, c.upper) << c.what;
        EXPECT_EQ(mover_list->lower_limit, c.lower) << c.what;
        EXPECT_EQ(sec[0].tag, 0) << c.what;
        EXPECT_EQ(run((int)c.heights.size(), 0, c.field), c.heights) << c.what;
        headless_reset();
    }
}

// A generalized line with the fields of a classic line moves its sector
// exactly as the classic line does.
TEST_F(movers_test, generalized_types_with_a_classic_lines_fields_move_as_it_does) {
    struct {
        uint16_t classic, generalized;
    } pairs[] = {
        {88, 0x3449},  // WR lift, normal, 3 s, lowest floor
        {62, 0x344B},  // SR lift
        {23, 0x6080},  // W1 floor down to lowest neighbour floor, slow
        {19, 0x6000},  // W1 floor down to highest neighbour floor
        {18, 0x6140},  // W1 floor up to next neighbour floor
        {5, 0x61C0},   // W1 floor up to lowest ceiling
        {25, 0x2F80},  // W1 crusher, slow
    };
    for (const auto& p : pairs) {
        std::vector<std::vector<int>> runs;
        for (uint16_t special : {p.classic, p.generalized}) {
            make({sector_of(16, 100, "F", "C", 160, 0, 1), sector_of(8, 200, "F", "C"), sector_of(24, 300, "F", "C")});
            lines.clear();
            join(0, 1);
            join(0, 2);
            join(0, -1, special, 1);
            build();
            std::vector<int> heights = run(300, 0, &sector::floor_height);
            for (int c : run(300, 0, &sector::ceiling_height)) heights.push_back(c);
            runs.push_back(heights);
            headless_reset();
        }
        EXPECT_EQ(runs[1], runs[0]) << p.classic;
        EXPECT_NE(runs[0], std::vector<int>(runs[0].size(), runs[0][0])) << p.classic;  // it does move
    }
}

// Which sectors a generalized line moves: a pushed line the one behind it,
// the others the sectors of its tag, each taken once as by classic lines;
// and targets that do not exist move nothing.
TEST_F(movers_test, generalized_lines_choose_their_sectors_as_classic_lines_do) {
    struct {
        const char* what;
        std::vector<uint16_t> specials;  // on lines from sector 1 to sector 0, tag 1
        bool back_side;
        std::vector<int> moved;  // sectors given a mover, newest first
    } cases[] = {
        {"pushed door: the back sector, whatever the tag", {0x3D87}, true, {0}},
        {"pushed door without a back side", {0x3D87}, false, {}},
        {"switched door: the tagged sectors", {0x3D82}, true, {2}},
        {"a second line of the tag finds it taken", {0x3D82, 0x6002}, true, {2}},
        {"pushed floor, then a tagged one", {0x6006, 0x6002}, true, {2, 0}},
        {"floor up to next floor with none higher", {0x6142}, true, {}},
        {"lift down to next floor with none lower", {0x3512}, true, {}},
    };
    for (const auto& c : cases) {
        // Sector 2 (tag 1) is highest and lowest of its own: its only
        // neighbour is level with it.
        make({sector_of(0, 0, "F", "C"), sector_of(0, 128, "F", "C"), sector_of(0, 128, "F", "C", 160, 0, 1)});
        lines.clear();
        join(1, c.back_side ? 0 : -1);
        join(1, 2);
        for (uint16_t special : c.specials)
            lines.push_back({0, 0, (uint16_t)(c.back_side ? LINE_TWO_SIDED : 1), special, 1, 1,
                             c.back_side ? (uint16_t)0 : (uint16_t)NO_SIDE});
        build();
        std::vector<int> moved;
        for (mover* m = mover_list; m; m = m->next) moved.push_back((int)(m->sector - sec.data()));
        EXPECT_EQ(moved, c.moved) << c.what;
        headless_reset();
    }
}

// Stairs: from the tagged sector on through the sector behind the first
// line each step is the front of, while the flat stays the same; each step
// moves between its floor and the stair's height there.
TEST_F(movers_test, generalized_stairs_climb_from_step_to_step) {
    struct {
        const char* what;
        uint16_t special;
        std::vector<std::pair<int, int>> limits;  // per step from the first: upper, lower
    } cases[] = {
        {"up by 8, stopping at another flat", 0x3140, {{8, 0}, {16, 0}, {24, 0}}},
        {"up by 8 over any flat", 0x3340, {{8, 0}, {16, 0}, {24, 0}, {32, 0}}},
        {"down by 24", 0x30C0, {{0, -24}, {0, -48}, {0, -72}}},
    };
    for (const auto& c : cases) {
        // Steps 0 to 2 on flat A, step 3 on flat B, then back to step 0.
        make({sector_of(0, 128, "A", "C", 160, 0, 1), sector_of(0, 128, "A", "C"), sector_of(0, 128, "A", "C"),
              sector_of(0, 128, "B", "C")});
        lines.clear();
        join(0, 1);
        join(1, 2);
        join(2, 3);
        join(3, 0);
        join(0, -1, c.special, 1);
        build();
        std::vector<std::pair<int, int>> limits;
        for (mover* m = mover_list; m; m = m->next) limits.insert(limits.begin(), {m->upper_limit, m->lower_limit});
        EXPECT_EQ(limits, c.limits) << c.what;
        headless_reset();
    }
    // Slow stairs move a quarter of a unit a step.
    make({sector_of(0, 128, "A", "C", 160, 0, 1)});
    lines.clear();
    join(0, -1, 0x3100, 1);
    build();
    EXPECT_EQ(run(9, 0, &sector::floor_height), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2}));
}

// A generalized sector special keeps the classic effect in its low five
// bits: the door-like 10 and 14 move as the classic ones beside damage or
// secret bits; the other bits alone move nothing.
TEST_F(movers_test, sector_specials_act_by_their_low_five_bits) {
    struct {
        uint16_t special;
        int movers;
        uint16_t kind;
    } rows[] = {{10 | 0x20, 1, MOVES_CEILING},
                {14 | 0x80, 1, MOVES_CEILING},
                {1 | 0x3E0, 1, MOVES_LIGHT},
                {17 | 0x1000, 1, MOVES_LIGHT},
                {9 | 0x80, 0, 0},
                {0x60, 0, 0},
                {5 | 0x300, 0, 0}};
    for (const auto& r : rows) {
        make({sector_of(0, 64, "F", "C", 160, r.special), sector_of(0, 128, "F", "C", 100)});
        lines.clear();
        join(0, 1);
        build();
        ASSERT_EQ(count(), r.movers) << r.special;
        if (r.movers) {
            EXPECT_EQ(mover_list->kind, r.kind) << r.special;
            EXPECT_EQ(mover_list->direction, FALLING) << r.special;
        }
        headless_reset();
    }
}

}  // namespace
