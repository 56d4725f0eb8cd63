// Boom's transfer lines: 213 and 261 light a tagged sector's floor or
// ceiling with the light of the line's front sector, as that light
// changes; 271 and 272 give a tagged sector's sky the line's front upper
// texture at that side's offsets, 272 mirrored. Shown by pixels of fixture
// rooms, the pick's words and --info's counts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "level/records.h"
#include "render/compositor.h"
#include "render/pick.h"
#include "shell/pick_answer.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"
#include "tools/level_info.h"

namespace {

// Uniform pictures, so that a pixel's value says what it shows: the
// fixture's COLORMAP row t takes colour i to i - t, so the floor's pixels
// lie in 219..250, the walls' in 119..150 and the ceiling's in 59..90.
constexpr uint8_t FLOOR_COLOUR = 250, WALL_COLOUR = 150, CEILING_COLOUR = 90;
enum class surface { floor, wall, ceiling, other };

surface surface_of(uint8_t pixel) {
    if (pixel > FLOOR_COLOUR - 32 && pixel <= FLOOR_COLOUR) return surface::floor;
    if (pixel > WALL_COLOUR - 32 && pixel <= WALL_COLOUR) return surface::wall;
    if (pixel > CEILING_COLOUR - 32 && pixel <= CEILING_COLOUR) return surface::ceiling;
    return surface::other;
}

bytes uniform_picture(int width, int height, uint8_t colour) {
    std::vector<std::vector<post>> columns((size_t)width, {{0, bytes((size_t)height, colour)}});
    return picture(width, height, 0, 0, columns);
}

// Room 0 (the control sector, light `control`) and room 1 (tag 5, light
// `own`, the eye's room), joined by a line of `special` and tag 5 whose
// front side is in room 0; room 0's special `control_special`.
level_fixture transfer_rooms(uint16_t special, int16_t control, int16_t own, uint16_t control_special = 0) {
    level_fixture f = row_of_rooms(
        {sector_of(0, 64, "FLOOR1", "CEIL1", control, control_special), sector_of(0, 64, "FLOOR1", "CEIL1", own, 0, 5)},
        {{special, 5, true}});
    f.patches[0] = {"WALLP", uniform_picture(64, 128, WALL_COLOUR)};
    f.flats = {{"FLOOR1", bytes(4096, FLOOR_COLOUR)}, {"CEIL1", bytes(4096, CEILING_COLOUR)}, {"F_SKY1", flat(0)}};
    return f;
}

class boom_transfers_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
    // Room 1 from its west side, looking east at its far wall: its floor,
    // walls and ceiling fill the frame, room 0 lies behind the eye.
    std::vector<uint8_t> room_frame(const level_fixture& f) {
        load_fixture(f);
        EXPECT_EQ(frame_at(140, 64, 0), 1);
        std::vector<uint8_t> frame = target;
        headless_reset();
        return frame;
    }
    // What a pick on pixel (x, y) of room 1's frame says.
    pick_answer pick_at(const level_fixture& f, int x, int y) {
        load_fixture(f);
        keep_list_heads = true;
        begin_pick(x, y);
        EXPECT_EQ(frame_at(140, 64, 0), 1);
        const pick_answer a = describe_pick(end_pick());
        keep_list_heads = false;
        headless_reset();
        return a;
    }
};

// The lit plane's pixels are those of the room given the control sector's
// light, the other plane's and the walls' those of the room as it is; and
// the two lights do differ on every surface, so each comparison can fail.
TEST_F(boom_transfers_test, the_tagged_plane_takes_the_control_sectors_light_and_the_rest_keeps_its_own) {
    const int16_t control = 64, own = 176;
    struct {
        uint16_t special;
        surface lit;
    } cases[] = {{213, surface::floor}, {261, surface::ceiling}};
    const std::vector<uint8_t> as_is = room_frame(transfer_rooms(0, control, own));
    const std::vector<uint8_t> control_lit = room_frame(transfer_rooms(0, control, control));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.special);
        const std::vector<uint8_t> got = room_frame(transfer_rooms(c.special, control, own));
        std::map<surface, int> seen, differing;
        for (size_t i = 0; i < got.size(); i++) {
            const surface s = surface_of(as_is[i]);
            ASSERT_EQ(surface_of(got[i]), s) << i;
            seen[s]++;
            if (as_is[i] != control_lit[i]) differing[s]++;
            const std::vector<uint8_t>& expected = s == c.lit ? control_lit : as_is;
            ASSERT_EQ(got[i], expected[i]) << "pixel " << i % 320 << "," << i / 320;
        }
        for (surface s : {surface::floor, surface::wall, surface::ceiling}) {
            EXPECT_GT(seen[s], 3000) << (int)s;
            EXPECT_GT(differing[s], seen[s] / 2) << (int)s;
        }
    }
}

// A blinking control sector makes the lit floor blink with it: frame by
// frame the floor is the floor of the room given the control's light of
// that frame, while the walls stay as they are.
TEST_F(boom_transfers_test, the_lit_floor_follows_the_control_sectors_changing_light) {
    const int16_t control = 224, own = 96;
    // Special 2 blinks between the sector's light and its darkest
    // neighbour's, room 1's.
    load_fixture(transfer_rooms(213, control, own, 2));
    const size_t floor_pixel = 190 * 320 + 160, wall_pixel = 100 * 320 + 160;
    std::map<int, uint8_t> floor_at_light;
    std::vector<uint8_t> walls;
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(frame_at(140, 64, 0), 1);
        const int light = sectors[0].light;
        auto [at, fresh] = floor_at_light.insert({light, target[floor_pixel]});
        EXPECT_EQ(at->second, target[floor_pixel]) << "frame " << i << ", light " << light;
        walls.push_back(target[wall_pixel]);
        headless_advance(28);
    }
    ASSERT_GE(floor_at_light.size(), 2u);
    EXPECT_EQ(floor_at_light.begin()->first, own);
    EXPECT_EQ(floor_at_light.rbegin()->first, control);
    headless_reset();
    for (const auto& [light, pixel] : floor_at_light) {
        SCOPED_TRACE(light);
        EXPECT_EQ(pixel, room_frame(transfer_rooms(0, control, (int16_t)light))[floor_pixel]);
    }
    EXPECT_NE(floor_at_light.begin()->second, floor_at_light.rbegin()->second);
    EXPECT_EQ(surface_of(walls[0]), surface::wall);
    EXPECT_EQ(walls, std::vector<uint8_t>(walls.size(), walls[0]));
}

TEST_F(boom_transfers_test, a_pick_on_a_lit_plane_names_the_line) {
    const pick_answer floor = pick_at(transfer_rooms(213, 64, 176), 160, 190);
    EXPECT_EQ(floor.kind, owner_kind::floor);
    EXPECT_EQ(floor.changed_by, "lit by line 6 (213) with the light of sector 0, 64");
    EXPECT_NE(pick_text(floor).find("floor of sector 1: floor 0 FLOOR1, ceiling 64 CEIL1, light 176, special 0, tag "
                                    "5, lit by line 6 (213) with the light of sector 0, 64"),
              std::string::npos)
        << pick_text(floor);
    // The other plane and the plane of an untagged level say nothing more.
    EXPECT_EQ(pick_at(transfer_rooms(213, 64, 176), 160, 5).changed_by, "");
    EXPECT_EQ(pick_at(transfer_rooms(0, 64, 176), 160, 190).changed_by, "");
    const pick_answer ceiling = pick_at(transfer_rooms(261, 64, 176), 160, 5);
    EXPECT_EQ(ceiling.kind, owner_kind::ceiling);
    EXPECT_EQ(ceiling.changed_by, "lit by line 6 (261) with the light of sector 0, 64");
}

// A room under the sky whose line 0 is a sky transfer of the room's tag,
// its front side's upper texture `sky` at offsets x, y. XSKY is 128
// columns each of its own colour (100 + column), YSKY 128 rows each of its
// own (40 + row).
level_fixture sky_transfer_room(uint16_t special, const std::string& sky, int16_t x, int16_t y) {
    level_fixture f = room_fixture();
    f.sectors[0] = sector_of(0, 48, "FLOOR1", "F_SKY1", 160, 0, 3);
    f.linedefs[0].special = special;
    f.linedefs[0].tag = 3;
    f.sidedefs[0] = side(sky, "-", "WALL", 0, x, y);
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"XSKY", 128, 128, {{0, 0, 2}}},
                               {"YSKY", 128, 128, {{0, 0, 3}}}});
    f.pnames_data = pnames({"WALLP", "SKYP", "XSKYP", "YSKYP"});
    std::vector<std::vector<post>> by_column, by_row;
    bytes rows;
    for (int r = 0; r < 128; r++) rows.push_back((uint8_t)(40 + r));
    for (int c = 0; c < 128; c++) {
        by_column.push_back({{0, bytes(128, (uint8_t)(100 + c))}});
        by_row.push_back({{0, rows}});
    }
    f.patches.push_back({"XSKYP", picture(128, 128, 0, 0, by_column)});
    f.patches.push_back({"YSKYP", picture(128, 128, 0, 0, by_row)});
    return f;
}

// Looking east from the room's middle at 37 degrees: each view column c
// shows sky column k(c) + x of the line's texture, 272 the mirror image of
// that (127 - it); a y offset shows rows that many lower. (Row 30, below
// the frame counter.)
TEST_F(boom_transfers_test, the_tagged_sky_is_the_lines_upper_texture_at_its_offsets_272_mirrored) {
    const double deg = 37;
    const int a = (int)std::lround(deg * 65536 / 360);
    struct {
        uint16_t special;
        int16_t x;
    } cases[] = {{271, 0}, {271, 37}, {271, -200}, {272, 0}, {272, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.special) + " at " + std::to_string(c.x));
        load_fixture(sky_transfer_room(c.special, "XSKY", c.x, 0));
        ASSERT_EQ(frame_at(128, 128, deg), 1);
        for (int col = 0; col < 320; col++) {
            const int k = (((col + 1024 - a / 64) % 1024 + c.x) % 128 + 128) % 128;
            const int shown = c.special == 272 ? 127 - k : k;
            ASSERT_EQ(target[(size_t)30 * 320 + col], 100 + shown) << col;
        }
        headless_reset();
    }
    for (const int16_t y : {0, 16, -8}) {
        SCOPED_TRACE(y);
        load_fixture(sky_transfer_room(271, "YSKY", 0, y));
        ASSERT_EQ(frame_at(128, 128, deg), 1);
        // 200 sky rows over the view's 200, from row 0 of the texture.
        for (int r = 0; r < 40; r++) ASSERT_EQ(target[(size_t)r * 320 + 160], 40 + ((r + y) % 128 + 128) % 128) << r;
        headless_reset();
    }
}

// A sector of another tag keeps the level's sky, and so does a line whose
// side has no upper texture; the pick names the sky and the line.
TEST_F(boom_transfers_test, only_the_tagged_sectors_take_the_sky_and_the_pick_names_the_line) {
    for (const std::string& sky : {std::string("XSKY"), std::string("-")}) {
        for (const uint16_t tag : {3, 4}) {
            SCOPED_TRACE(sky + " tag " + std::to_string(tag));
            level_fixture f = sky_transfer_room(272, sky, 5, 0);
            f.linedefs[0].tag = tag;
            load_fixture(f);
            keep_list_heads = true;
            begin_pick(160, 5);
            ASSERT_EQ(frame_at(128, 128, 0), 1);
            const pick_answer a = describe_pick(end_pick());
            keep_list_heads = false;
            const bool transferred = sky == "XSKY" && tag == 3;
            EXPECT_EQ(a.kind, owner_kind::sky);
            EXPECT_EQ(a.texture, transferred ? "XSKY" : "SKY1");
            EXPECT_EQ(a.changed_by, transferred ? "sky from line 0 (272, mirrored), offsets 5,0" : "");
            // SKY1 is 100 + column + row; XSKY's colours are 100 + column.
            const uint8_t pixel = target[(size_t)5 * 320 + 160];
            if (transferred)
                EXPECT_EQ(pixel, 100 + 127 - ((160 + 1024) % 1024 + 5) % 128);
            else
                EXPECT_EQ(pixel, (uint8_t)(100 + 160 + 5));
            headless_reset();
        }
    }
}

TEST_F(boom_transfers_test, info_counts_each_boom_special_and_says_what_is_not_drawn) {
    level_fixture f = transfer_rooms(213, 64, 176);
    f.linedefs[0].special = 261;
    f.linedefs[1].special = 85;
    f.linedefs[2].special = 85;
    f.linedefs[3].special = 242;
    f.linedefs[4].special = 141;  // classic
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    const std::string info = level_info_json("MAP01");
    EXPECT_NE(info.find("\"boom_lines\":[{\"special\":85,\"is\":\"wall scrolls "
                        "right\",\"lines\":2,\"drawn\":\"drawn\"},{\"special\":213,\"is\":\"floor lit by the front "
                        "sector of the line\",\"lines\":1,"
                        "\"drawn\":\"drawn\"},{\"special\":242,\"is\":\"deep water and fake floors and ceilings\","
                        "\"lines\":1,\"drawn\":\"not drawn yet\"},{\"special\":261,\"is\":\"ceiling lit by the front "
                        "sector of the line\",\"lines\":1,\"drawn\":\"drawn\"}]"),
              std::string::npos)
        << info;
    headless_reset();
    use(room_fixture());
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_NE(level_info_json("MAP01").find("\"boom_lines\":[]"), std::string::npos);
}

}  // namespace
