// Boom's generalized types: the bit fields against values worked by hand,
// and levels whose generalized lines and sectors move as the classic ones
// they stand for, at the speeds their bits give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/generalized_types.h"
#include "anim/movers.h"
#include "level/records.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"
#include "tools/level_info.h"

namespace {

using gc = generalized_class;

// Each class's fields from specials put together bit by bit.
struct decoding {
    uint16_t special;
    gc kind;
    int trigger, speed, door_kind, delay, target, up, change, crush, monster, lock, skull_is_card, step, ignore, silent;
    int quarters, wait;
    const char* words;
};
const decoding DECODINGS[] = {
    // 0x3C00 + PR 7 + monster 0x80 + delay 1 << 8: door 1's own fields.
    {0x3D87, gc::door, 7, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 150,
     "generalized door, slow, open-wait-close, 4 s wait, PR"},
    // freedoom1 E3M7's: WR 1 + fast 2 << 3 + delay 2 << 8.
    {0x3E11, gc::door, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 300,
     "generalized door, fast, open-wait-close, 9 s wait, WR"},
    // S1 2 + turbo 3 << 3 + close-stay 3 << 5 + delay 3 << 8: no wait.
    {0x3F7A, gc::door, 2, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, "generalized door, turbo, close-stay, S1"},
    // PR 7 + fast 0x10 + stay 0x20 + blue skull 5 << 6 + skull=card 0x200.
    {0x3B77, gc::locked_door, 7, 2, 1, 0, 0, 0, 0, 0, 0, 5, 1, 0, 0, 0, 16, 0,
     "generalized locked door, fast, open-stay, blue key, PR"},
    {0x3808, gc::locked_door, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 150,
     "generalized locked door, normal, open-wait-close, any key, 4 s wait, W1"},
    // freedoom2 MAP26's: SR 3 + fast 2 << 3, delay 0, target 0.
    {0x3413, gc::lift, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 35,
     "generalized lift, fast, down to lowest floor, 1 s wait, SR"},
    // WR 1 + normal 1 << 3 + delay 1 << 6: lift 88's fields.
    {0x3449, gc::lift, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 105,
     "generalized lift, normal, down to lowest floor, 3 s wait, WR"},
    {0x37E0, gc::lift, 0, 0, 0, 3, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0,
     "generalized lift, slow, perpetual between lowest and highest floor, W1"},
    // S1 2 + normal 8 + up 0x40 + NnF 2 << 7 + crush 0x1000.
    {0x714A, gc::floor, 2, 1, 0, 0, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 8, 0,
     "generalized floor, normal, up to next neighbour floor, crushes, S1"},
    // Every field at its top: PR, turbo, numeric model, up, by 32, change 3, crush.
    {0x7FFF, gc::floor, 7, 3, 0, 0, 7, 1, 3, 1, 1, 0, 0, 0, 0, 0, 32, 0,
     "generalized floor, turbo, up by 32, crushes, PR"},
    {0x6000, gc::floor, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,
     "generalized floor, slow, down to highest neighbour floor, W1"},
    // WR 1 + turbo 0x18 + down + F 4 << 7 + change 1 << 10.
    {0x4619, gc::ceiling, 1, 3, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 32, 0,
     "generalized ceiling, turbo, down to floor, WR"},
    {0x5FFF, gc::ceiling, 7, 3, 0, 0, 7, 1, 3, 1, 1, 0, 0, 0, 0, 0, 32, 0,
     "generalized ceiling, turbo, up by 32, crushes, PR"},
    // W1 + monster 0x20 + step 16 (2 << 6) + up 0x100 + ignore 0x200.
    {0x33A0, gc::stairs, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 1, 0, 1, 0,
     "generalized stairs, slow, up in steps of 16, over any flat, W1"},
    {0x3019, gc::stairs, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0,
     "generalized stairs, turbo, down in steps of 4, WR"},
    // SR 3 + turbo 0x18 + monster 0x20 + silent 0x40.
    {0x2FFB, gc::crusher, 3, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 32, 0, "generalized crusher, turbo, silent, SR"},
    {0x2F80, gc::crusher, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, "generalized crusher, slow, W1"},
};

TEST(generalized_types, fields_decode_as_worked_by_hand) {
    for (const decoding& r : DECODINGS) {
        const generalized_type g = decode_generalized(r.special);
        SCOPED_TRACE(r.words);
        EXPECT_EQ(g.kind, r.kind);
        EXPECT_EQ(g.trigger, r.trigger);
        EXPECT_EQ(g.speed, r.speed);
        EXPECT_EQ(g.door_kind, r.door_kind);
        EXPECT_EQ(g.delay, r.delay);
        EXPECT_EQ(g.target, r.target);
        EXPECT_EQ(g.up, r.up != 0);
        EXPECT_EQ(g.change, r.change);
        EXPECT_EQ(g.crush, r.crush != 0);
        EXPECT_EQ(g.model_or_monster, r.monster != 0);
        EXPECT_EQ(g.lock, r.lock);
        EXPECT_EQ(g.skull_is_card, r.skull_is_card != 0);
        EXPECT_EQ(g.step, r.step);
        EXPECT_EQ(g.ignore_texture, r.ignore != 0);
        EXPECT_EQ(g.silent, r.silent != 0);
        EXPECT_EQ(generalized_speed(g), r.quarters);
        EXPECT_EQ(generalized_wait_tics(g), r.wait);
        EXPECT_EQ(generalized_words(r.special), r.words);
    }
    // The edges of the range, and the locks' words.
    for (uint16_t outside : {0, 141, 0x2F7F, 0x8000, 0xFFFF}) {
        EXPECT_FALSE(is_generalized(outside)) << outside;
        EXPECT_EQ(decode_generalized(outside).kind, gc::none) << outside;
        EXPECT_EQ(generalized_words(outside), "") << outside;
    }
    EXPECT_EQ(decode_generalized(0x3BFF).kind, gc::locked_door);
    EXPECT_EQ(decode_generalized(0x3C00).kind, gc::door);
    EXPECT_EQ(decode_generalized(0x33FF).kind, gc::stairs);
    EXPECT_EQ(decode_generalized(0x3400).kind, gc::lift);
    EXPECT_EQ(decode_generalized(0x3FFF).kind, gc::door);
    EXPECT_EQ(decode_generalized(0x4000).kind, gc::ceiling);
    EXPECT_EQ(decode_generalized(0x6000).kind, gc::floor);
    EXPECT_EQ(generalized_words(0x3800 | 4 << 6),
              "generalized locked door, slow, open-wait-close, red skull, 4 s wait, W1");
    EXPECT_EQ(generalized_words(0x3800 | 3 << 6),
              "generalized locked door, slow, open-wait-close, yellow card, 4 s wait, W1");
    EXPECT_EQ(generalized_words(0x3800 | 7 << 6),
              "generalized locked door, slow, open-wait-close, all six keys, 4 s wait, W1");
    EXPECT_EQ(generalized_words(0x3A00 | 7 << 6),
              "generalized locked door, slow, open-wait-close, all three keys, 4 s wait, W1");
}

class generalized_level_test : public level_test {
protected:
    // Loads the fixture and makes n frames 28 ms apart, keeping what
    // sample reads of the level after each.
    template <class Sample>
    void run(const level_fixture& f, int n, Sample sample) {
        use(f);
        ASSERT_EQ(load(), 1) << error_log();
        std::vector<uint8_t> target(64 * 40);
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(headless_frame(target.data(), 64, 40), 1);
            sample();
            headless_advance(28);
        }
    }
};

// A door of the generalized class with door 1's fields moves exactly as
// door 1; at normal, fast and turbo speed it is door 1 seen at 2, 4 and
// 8 times the frames.
TEST_F(generalized_level_test, doors_move_as_door_1_at_their_speed) {
    // Door sectors 0, 2, 4, 6 and 8, closed, between halls whose ceilings
    // are 132: each opens to 128.
    const sector door = sector_of(0, 0, "FLOOR1", "CEIL1"), hall = sector_of(0, 132, "FLOOR1", "CEIL1");
    const uint16_t door_1_fields = 0x3D87;
    std::vector<room_joint> joints = {{1, 0, false}};
    for (uint16_t speed = 0; speed < 4; speed++) {
        joints.push_back({(uint16_t)(door_1_fields | speed << 3), 0, true});
        joints.push_back({});
    }
    std::vector<std::vector<int>> ceilings(5);
    const int frames = 8 * 130;
    run(row_of_rooms({door, hall, door, hall, door, hall, door, hall, door}, joints), frames, [&] {
        for (int d = 0; d < 5; d++) ceilings[(size_t)d].push_back(sectors[2 * d].ceiling_height);
    });
    const std::vector<int>& door_1 = ceilings[0];
    EXPECT_EQ(door_1[0], 1);
    EXPECT_EQ(door_1[127], 128);
    EXPECT_EQ(door_1[255], 0);
    EXPECT_EQ(ceilings[1], door_1);
    for (int speed = 1; speed < 4; speed++) {
        const int ratio = 1 << speed;
        for (int i = 0; i < 130; i++)
            ASSERT_EQ(ceilings[(size_t)speed + 1][(size_t)i], door_1[(size_t)(ratio * (i + 1) - 1)])
                << "speed " << speed << " frame " << i;
    }
}

// Generalized sector specials keep the classic light effect in their low
// five bits: 33 (blink and damage) and 129 (blink and secret) light as 1.
TEST_F(generalized_level_test, a_light_in_the_low_bits_moves_as_its_classic_special) {
    const sector hall = sector_of(0, 128, "FLOOR1", "CEIL1", 100);
    auto lit = [](uint16_t special) { return sector_of(0, 128, "FLOOR1", "CEIL1", 200, special); };
    std::vector<std::vector<int>> lights(6);
    run(row_of_rooms({lit(1), hall, lit(33), hall, lit(129), hall, lit(8 | 0x60), hall, lit(8), hall, lit(0x20)}, {}),
        60, [&] {
            for (int k = 0; k < 6; k++) lights[(size_t)k].push_back(sectors[2 * k].light);
        });
    EXPECT_EQ(lights[0][0], 192);
    EXPECT_EQ(lights[0][12], 100);  // 104 is cut to the dark neighbour's 100
    EXPECT_EQ(lights[0][13], 108);
    EXPECT_EQ(lights[1], lights[0]);
    EXPECT_EQ(lights[2], lights[0]);
    EXPECT_EQ(lights[3], lights[4]);
    // Damage alone moves nothing.
    EXPECT_EQ(lights[5], std::vector<int>(60, 200));
}

// Floors and ceilings moved by the shortest lower or upper texture around
// them: the sides without one are passed over.
TEST_F(generalized_level_test, a_plane_moves_by_the_shortest_texture_around_it) {
    const sector room = sector_of(0, 128, "FLOOR1", "CEIL1");
    sector floor = room, ceiling = room;
    floor.tag = 7;
    ceiling.tag = 8;
    // W1 slow up by sT (5 << 7) for the floor; down by sT for the ceiling.
    std::vector<room_joint> joints = {{0x62C0, 7, true, "WALL", "SHORT"},
                                      {0, 0, true, "WALL", "TALL"},
                                      {0x4280, 8, true, "TALL", "-"},
                                      {0, 0, true, "-", "WALL"}};
    std::vector<int> floors, ceilings;
    run(row_of_rooms({room, floor, room, ceiling, room}, joints), 80, [&] {
        floors.push_back(sectors[1].floor_height);
        ceilings.push_back(sectors[3].ceiling_height);
    });
    EXPECT_EQ(floors[23], 24);  // SHORT, not TALL
    EXPECT_EQ(floors[24], 23);
    EXPECT_EQ(ceilings[71], 128 - 72);  // TALL: the other upper is missing
    EXPECT_EQ(ceilings[72], 128 - 71);
}

TEST_F(generalized_level_test, info_counts_each_generalized_type) {
    const sector room = sector_of(0, 128, "FLOOR1", "CEIL1");
    std::vector<room_joint> joints = {{0x3E11}, {0x3E11}, {0x3413}};
    use(row_of_rooms({room, room, sector_of(0, 128, "FLOOR1", "CEIL1", 160, 77), room}, joints));
    ASSERT_EQ(load(), 1) << error_log();
    const std::string info = level_info_json("MAP01");
    EXPECT_NE(info.find("\"generalized_lines\":[{\"special\":13331,\"is\":\"generalized lift, fast, down to lowest "
                        "floor, 1 s wait, SR\",\"lines\":1},{\"special\":15889,\"is\":\"generalized door, fast, "
                        "open-wait-close, 9 s wait, WR\",\"lines\":2}]"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("\"generalized_sectors\":[{\"special\":77,\"classic_effect\":13,\"sectors\":1}]"),
              std::string::npos)
        << info;
}

}  // namespace
