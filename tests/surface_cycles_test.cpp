// Animated flats and walls: the cycles from their first name to their last
// in file order, one picture every 8 tics of the level's time (or as an
// ANIMATED lump says), standing still with the level's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "anim/surface_cycles.h"
#include "base/keys.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/pick.h"
#include "shell/pick_answer.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

// A record of the ANIMATED lump.
void put_animated(bytes& b, int type, const std::string& last, const std::string& first, int32_t speed) {
    b.push_back((uint8_t)type);
    for (const std::string& name : {last, first})
        for (int i = 0; i < 9; i++) b.push_back(i < (int)name.size() ? (uint8_t)name[i] : 0);
    put32(b, speed);
}

// The room with a floor of NUKAGE1, its east wall (ahead of the eye)
// FIREWALA, and the lumps of both classic cycles: NUKAGE1 to NUKAGE3, and
// FIREWALA, OTHER, FIREWALL in TEXTURE1's order.
level_fixture animated_room() {
    level_fixture f = room_fixture();
    for (const char* name : {"NUKAGE1", "NUKAGE2", "NUKAGE3", "FWATER1", "FWATER2"})
        f.flats.push_back({name, flat((uint8_t)(f.flats.size() * 20))});
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"FIREWALA", 64, 128, {{0, 0, 0}}},
                               {"OTHER", 64, 128, {{0, 0, 0}}},
                               {"FIREWALL", 64, 128, {{0, 0, 0}}}});
    f.sectors[0] = sector_of(0, 128, "NUKAGE1", "CEIL1");
    f.sidedefs[2] = side("-", "-", "FIREWALA", 0);
    return f;
}

class surface_cycles_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
    // The floor's and the wall's names in the frame at ms of the level's
    // clock, from the middle of the room facing east.
    std::pair<std::string, std::string> shown_at(uint32_t ms) {
        frame_clock = ms;
        keep_list_heads = true;
        begin_pick(160, 190);
        EXPECT_EQ(frame_at(128, 128, 0), 1);
        const pick_answer floor = describe_pick(end_pick());
        const pick_answer wall = describe_pick(pick_again(160, 100));
        return {floor.sector.floor_flat, wall.texture};
    }
};

// Tic 8 begins at 228.57 ms, tic 16 at 457.14, tic 24 at 685.71.
TEST_F(surface_cycles_test, a_picture_every_8_tics_in_file_order) {
    load_fixture(animated_room());
    const struct {
        uint32_t ms;
        const char *flat, *wall;
    } moments[] = {{0, "NUKAGE1", "FIREWALA"},   {228, "NUKAGE1", "FIREWALA"}, {229, "NUKAGE2", "OTHER"},
                   {457, "NUKAGE2", "OTHER"},    {458, "NUKAGE3", "FIREWALL"}, {685, "NUKAGE3", "FIREWALL"},
                   {686, "NUKAGE1", "FIREWALA"}, {915, "NUKAGE2", "OTHER"}};
    for (const auto& m : moments) {
        const auto [flat, wall] = shown_at(m.ms);
        EXPECT_EQ(flat, m.flat) << m.ms << " ms";
        EXPECT_EQ(wall, m.wall) << m.ms << " ms";
    }
}

// What is drawn is the picture the pick names: the floor's spans read the
// flat shown now, and a floor of another picture of the cycle is a step
// ahead.
TEST_F(surface_cycles_test, every_picture_of_a_cycle_moves_in_step) {
    level_fixture f = animated_room();
    f.sectors[0] = sector_of(0, 128, "NUKAGE3", "CEIL1");
    load_fixture(f);
    EXPECT_EQ(shown_at(229).first, "NUKAGE1");
    const flat_handle nukage1 = flat_now(get_handle(sectors[0].floor_flat));
    EXPECT_EQ(flat_name(nukage1), "NUKAGE1");
    bool spans = false;
    for (const floor_event* e = row_floors[190]; e; e = e->next) {
        spans = true;
        EXPECT_EQ(e->flat, flat_of(nukage1));
    }
    EXPECT_TRUE(spans);
}

// T stops the pictures with the rest of the level's time; going on, they
// take up where they stood.
TEST_F(surface_cycles_test, stopped_time_stops_the_pictures) {
    load_fixture(animated_room());
    EXPECT_EQ(shown_at(300).first, "NUKAGE2");
    level_frozen = true;
    for (uint32_t ms : {400u, 700u, 5000u}) EXPECT_EQ(shown_at(ms).first, "NUKAGE2") << ms;
    level_frozen = false;
    // 4700 ms stood still: the level is at 300 ms again, then goes on.
    EXPECT_EQ(shown_at(5000).first, "NUKAGE2");
    EXPECT_EQ(shown_at(4700 + 458).first, "NUKAGE3");
}

// A later file that defines one picture of a wall cycle (its first) again
// leaves the cycle of the earlier file running, with its own picture.
TEST_F(surface_cycles_test, a_pwad_replacing_one_picture_keeps_the_cycle) {
    const level_fixture f = animated_room();
    f.wad().write(path("base.wad"));
    wad_builder pwad;
    pwad.add("TEXTURE1", texture_lump({{"FIREWALA", 32, 128, {{0, 0, 0}}}}));
    f.add_level(pwad);
    pwad.write(path("pwad.wad"));
    choose(path("base.wad") + ";" + path("pwad.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    const char* const walls[] = {"FIREWALA", "OTHER", "FIREWALL", "FIREWALA"};
    for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(shown_at(k * 229).second, walls[k]) << k;
    shown_at(0);
    EXPECT_EQ(texture_of(texture_now(get_handle(sidedefs[2].middle_texture)))->width, 32);
}

// A cycle without its first or its last name, or whose last name comes
// before its first, is no cycle.
TEST_F(surface_cycles_test, a_cycle_without_both_ends_stands_still) {
    const struct {
        const char* what;
        std::vector<std::string> flats;
    } cases[] = {{"no last", {"NUKAGE1", "NUKAGE2"}},
                 {"no first", {"NUKAGE2", "NUKAGE3"}},
                 {"last first", {"NUKAGE3", "NUKAGE2", "NUKAGE1"}}};
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        for (const std::string& name : c.flats) f.flats.push_back({name, flat(7)});
        f.sectors[0] = sector_of(0, 128, c.flats[0], "CEIL1");
        load_fixture(f);
        for (uint32_t ms : {0u, 229u, 458u}) EXPECT_EQ(shown_at(ms).first, c.flats[0]) << c.what << ", " << ms;
        headless_reset();
    }
}

// An ANIMATED lump replaces the classic cycles (FWATER stands still, the
// walls too): its flat cycle runs at its own speed. Of two files' lumps the
// last file's counts.
TEST_F(surface_cycles_test, the_last_files_animated_lump_replaces_the_table) {
    level_fixture f = animated_room();
    f.sectors[0] = sector_of(0, 128, "NUKAGE1", "FWATER1");
    bytes first_file, last_file;
    put_animated(first_file, 0, "NUKAGE3", "NUKAGE1", 1);
    first_file.push_back(255);
    put_animated(last_file, 0, "NUKAGE2", "NUKAGE1", 4);  // tic 4 begins at 114.29 ms
    put_animated(last_file, 1, "OTHER", "FIREWALA", 0);   // no speed: no cycle
    last_file.push_back(255);
    wad_builder base = f.wad();
    base.add("ANIMATED", first_file);
    base.write(path("base.wad"));
    wad_builder pwad;
    pwad.add("ANIMATED", last_file);
    f.add_level(pwad);
    pwad.write(path("pwad.wad"));
    choose(path("base.wad") + ";" + path("pwad.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(cycle_table().size(), 1u);
    const struct {
        uint32_t ms;
        const char* flat;
    } moments[] = {{114, "NUKAGE1"}, {115, "NUKAGE2"}, {229, "NUKAGE1"}, {458, "NUKAGE1"}};
    for (const auto& m : moments) {
        const auto [flat, wall] = shown_at(m.ms);
        EXPECT_EQ(flat, m.flat) << m.ms;
        EXPECT_EQ(wall, "FIREWALA") << m.ms;
        EXPECT_EQ(flat_name(flat_now(get_handle(sectors[0].ceiling_flat))), "FWATER1") << m.ms;
    }
}

// Records of ANIMATED as it is read: flats and textures (any type but 0 and
// 255), names of 8 characters without their NUL, a record cut short.
TEST_F(surface_cycles_test, the_animated_lump_is_read_record_by_record) {
    level_fixture f = room_fixture();
    bytes lump;
    put_animated(lump, 0, "SLIME08", "SLIME05", 8);
    put_animated(lump, 3, "SLADRIP3", "SLADRIP1", 12);
    lump[23 + 9] = 'X';  // the last name's terminator overwritten
    put_animated(lump, 1, "BFALL4", "BFALL1", 2);
    lump.resize(lump.size() - 1);  // cut short, no end marker
    wad_builder w = f.wad();
    w.add("ANIMATED", lump);
    use(w);
    ASSERT_EQ(load(), 1) << error_log();
    const std::vector<cycle_entry> table = cycle_table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FALSE(table[0].texture);
    EXPECT_EQ(table[0].first, "SLIME05");
    EXPECT_EQ(table[0].last, "SLIME08");
    EXPECT_EQ(table[0].speed, 8u);
    EXPECT_TRUE(table[1].texture);
    EXPECT_EQ(table[1].first, "SLADRIP1");
    EXPECT_EQ(table[1].last, "SLADRIP3");
    EXPECT_EQ(table[1].speed, 12u);
}

}  // namespace
