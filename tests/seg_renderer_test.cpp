// The seg renderer on fixture rooms: walls, parts, masked middles, sky, light and the wall pool.
#include <gtest/gtest.h>

#include "base/heap.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/seg_renderer.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

#include <vector>

namespace {

class seg_test : public kept_lists_test {
protected:
    // Without things: drawing one would consume the wall lists of its columns.
    void load_fixture(level_fixture f) {
        for (thing& t : f.things) t.flags = 3;
        frame_test::load_fixture(f);
    }
    // The wall strips of one screen column, farthest first.
    std::vector<const wall_event*> strips(int column) const {
        std::vector<const wall_event*> v;
        for (const wall_event* w = column_walls[column]; w; w = w->next) v.push_back(w);
        return v;
    }
};

// A node builder may put segs of two sectors in one subsector: here the
// room's east wall lies on a side of a bright sector (light 255) while the
// subsector is the room's (light 160, the sector of its first seg). The
// wall shows its own sector's light, the floor the subsector's.
// The same goes for the sky's rule (every wall of a sector with a sky
// ceiling is unshaded): the wall's own sector decides it, and the floor's
// spans follow the subsector's.
// A light table is 31 - light / 8 plus one per 64 units of depth: the wall,
// 128 away in light 255, is table 0 + 2; the floor's bottom row, 40 below
// the eye over 99 rows of 327 / 65536 (80.98 away), in light 160 is
// table 11 + 1.
TEST_F(seg_test, a_wall_takes_the_light_of_its_own_sides_sector) {
    struct {
        const char *room_ceiling, *wall_ceiling;
        bool wall_unshaded, floor_unshaded;
    } cases[] = {
        {"CEIL1", "CEIL1", false, false},
        {"CEIL1", "F_SKY1", true, false},
        {"F_SKY1", "CEIL1", false, true},
        {"F_SKY1", "F_SKY1", true, true},
    };
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        f.sectors[0] = sector_of(0, 128, "FLOOR1", c.room_ceiling);
        f.sectors.push_back(sector_of(0, 128, "FLOOR1", c.wall_ceiling, 255));
        f.sidedefs[2].sector = 1;  // the east wall, x = 256
        load_fixture(f);
        ASSERT_EQ(frame_at(128, 128, 0), 1) << error_log();
        const wall_event* wall = nullptr;
        for (const wall_event* w : strips(160))
            if (w->depth != SKY_DEPTH) wall = w;
        ASSERT_NE(wall, nullptr) << c.room_ceiling << " " << c.wall_ceiling;
        EXPECT_EQ(wall->depth, 128u << 16);
        EXPECT_EQ(wall->light, c.wall_unshaded ? 0 : 2) << c.room_ceiling << " " << c.wall_ceiling;
        ASSERT_NE(row_floors[199], nullptr);
        EXPECT_EQ(row_floors[199]->depth >> 16, 80u);
        EXPECT_EQ(row_floors[199]->light, c.floor_unshaded ? 0 : 12) << c.room_ceiling << " " << c.wall_ceiling;
        headless_reset();
        keep_list_heads = true;
    }
}

TEST_F(seg_test, closed_room_is_painted_without_holes) {
    load_fixture(room_fixture());
    for (double deg : {0.0, 30.0, 90.0, 135.0, 200.0, 359.0}) {
        ASSERT_EQ(frame_at(128, 128, deg), 1) << error_log();
        EXPECT_EQ(frame_holes(), 0u) << deg;
        EXPECT_GT(wall_count(), 0);
        EXPECT_GT(floor_count(), 0);
        EXPECT_EQ(open_columns, 0);
    }
    // Facing east from the centre, column 160 sees the east wall 128 away:
    // one strip of WALL, ceiling rows above and floor rows below it.
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    auto s = strips(160);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->depth, 128u << 16);
    const texture* wall = texture_of(get_handle(sidedefs[0].middle_texture));
    EXPECT_GE(s[0]->column, wall->pixels);
    EXPECT_LT(s[0]->column, wall->pixels + 64 * 128);
    // The wall reaches above the view; below the horizon it ends where the
    // floor, 40 below the eye, meets it.
    const fixed row_step = fixed_mul(128 << 16, proj_y);
    EXPECT_EQ(s[0]->top & WALL_TOP_ROW, 0u);
    EXPECT_EQ(strip_rows(s[0]->top), 128u);  // WALL's rows, on which it repeats
    EXPECT_EQ(s[0]->count, 101 + (40 << 16) / row_step);
}

// Facing east, the west wall (line 0) lies behind the eye, then under it
// (both ends at depth 1.0 or less): it makes no strip.
TEST_F(seg_test, segs_behind_the_near_plane_make_nothing) {
    load_fixture(room_fixture());
    for (double x : {128.0, 0.5}) {
        ASSERT_EQ(frame_at(x, 128, 0), 1);
        int walls = 0;
        for (int c = 0; c < 320; c++)
            for (const wall_event* w : strips(c)) {
                walls++;
                EXPECT_NE(unpack_owner(w->owner).index, 0u) << x << ": column " << c;
            }
        EXPECT_GT(walls, 0) << x;
    }
}

TEST_F(seg_test, one_sided_wall_without_texture_closes_its_columns_undrawn) {
    level_fixture f = room_fixture();
    f.sidedefs[2] = side("-", "-", "-", 0);  // east wall
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    EXPECT_EQ(strips(160).size(), 0u);
    EXPECT_EQ(open_columns, 0);
    EXPECT_GT(frame_holes(), 0u);
}

TEST_F(seg_test, missing_upper_texture_takes_the_middle_one) {
    level_fixture f = two_room_fixture();
    f.sidedefs[3] = side("-", "WALL", "WALL", 0);  // left room's side of the opening
    load_fixture(f);
    uint32_t middle = get_handle(sidedefs[3].middle_texture);
    ASSERT_EQ(get_handle(sidedefs[3].upper_texture), 0u);
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    EXPECT_EQ(get_handle(sidedefs[3].upper_texture), middle);
    // The next frame draws the upper wall (ceiling 128 over 112) with it.
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    bool upper = false;
    for (const wall_event* w : strips(160)) upper = upper || (w->depth == 240u << 16 && !(w->top & WALL_MASKED));
    EXPECT_TRUE(upper);
}

TEST_F(seg_test, masked_middle_covers_only_its_texture_rows) {
    level_fixture f = two_room_fixture();
    f.texture1 =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 16, {{0, 0, 0}}}});
    f.sidedefs[3] = side("WALL", "WALL", "BARS", 0);
    load_fixture(f);
    ASSERT_EQ(frame_at(16, 64, 0), 1);
    const wall_event* bars = nullptr;
    for (const wall_event* w : strips(160))
        if (w->top & WALL_MASKED) bars = w;
    ASSERT_NE(bars, nullptr);
    // Hung from the lower ceiling (112, 72 above the eye) at depth 240: the
    // 16 rows of BARS cover about 13 screen rows from about row 40 down.
    const double units_per_row = fixed_mul(240 << 16, proj_y) / 65536.0;
    EXPECT_NEAR(bars->count, 16 / units_per_row, 2);
    EXPECT_NEAR((int)(bars->top & 0x7FFF), 100 - 72 / units_per_row, 1.5);
    // Every row whose texel lies in the texture is kept, and no other.
    EXPECT_GE(bars->v, 0);
    const fixed last = bars->v + (bars->count - 1) * bars->v_step;
    EXPECT_LT(last, 16 << 16);
    EXPECT_GE(last + bars->v_step, 16 << 16);
}

// A masked texture as tall as its opening covers it down to the floor: the
// row whose texel is the texture's last one is drawn too, so nothing behind
// shows through a seam at the floor.
TEST_F(seg_test, masked_middle_as_tall_as_its_opening_leaves_no_seam) {
    level_fixture f = two_room_fixture();
    f.texture1 =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 128, {{0, 0, 0}}}});
    // Behind the bars nothing is drawn below the ceiling: a sky floor and
    // walls without texture, so a seam shows as holes.
    f.sectors[1] = sector_of(0, 128, "F_SKY1", "CEIL1");
    f.sidedefs[3] = side("-", "-", "BARS", 0);
    f.sidedefs[4] = side("-", "-", "BARS", 1);
    for (int s : {5, 6}) f.sidedefs[s] = side("-", "-", "-", 1);
    load_fixture(f);
    for (double x : {16.0, 100.0, 170.0, 231.0})
        for (double deg : {-30.0, 0.0, 20.0}) {
            ASSERT_EQ(frame_at(x, 128, deg), 1);
            EXPECT_EQ(frame_holes(), 0u) << x << " " << deg;
        }
}

TEST_F(seg_test, sky_ceiling_gives_sky_strips_and_full_light) {
    level_fixture f = room_fixture();
    f.sectors[0] = sector_of(0, 64, "FLOOR1", "F_SKY1", 40);
    load_fixture(f);
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    const texture* sky = texture_of(sky_texture);
    auto col0 = strips(0);
    ASSERT_FALSE(col0.empty());
    EXPECT_EQ(col0[0]->depth, SKY_DEPTH);
    EXPECT_EQ(col0[0]->column, sky->pixels);  // sky column 0 at angle 0
    EXPECT_EQ(col0[0]->light, 0);
    for (const wall_event* w : col0) EXPECT_EQ(w->light, 0);
    for (int r = 101; r < 200; r++)
        for (const floor_event* e = row_floors[r]; e; e = e->next) ASSERT_EQ(e->light, 0) << r;
    // 64 units of angle further counter-clockwise: one sky column less.
    view_angle = 64;
    target.assign(320 * 200, 0);
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    EXPECT_EQ(strips(0)[0]->column, sky->pixels + 255 * sky->height);
}

TEST_F(seg_test, light_darkens_with_distance) {
    level_fixture f = room_fixture();
    f.vertexes = {{0, 0}, {0, 256}, {2048, 256}, {2048, 0}};
    f.sectors[0] = sector_of(0, 128, "FLOOR1", "CEIL1", 255);
    load_fixture(f);
    ASSERT_EQ(frame_at(16, 128, 0), 1);
    auto s = strips(160);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->light, (2032u << 16 >> 22) + 0);  // one step per 64 units
    // Spans nearer the horizon lie farther and are darker.
    const floor_event* near_row = row_floors[199];
    const floor_event* far_row = row_floors[106];  // just below the far wall
    ASSERT_NE(near_row, nullptr);
    ASSERT_NE(far_row, nullptr);
    EXPECT_LT(near_row->light, far_row->light);
}

TEST_F(seg_test, every_size_renders_inside_the_buffer) {
    load_fixture(two_room_fixture());
    for (auto wh : std::vector<std::pair<int, int>>{{16, 8}, {17, 9}, {320, 200}, {640, 480}, {800, 600}, {799, 599}}) {
        for (double deg = 0; deg < 360; deg += 45) {
            ASSERT_EQ(frame_at(200, 100, deg, wh.first, wh.second), 1) << wh.first << "x" << wh.second;
            EXPECT_EQ(frame_holes(), 0u) << wh.first << "x" << wh.second << " " << deg;
        }
    }
}

// The set of open columns agrees with the clips after every frame, across
// word boundaries of the set and at odd widths.
TEST_F(seg_test, open_column_set_follows_the_clips) {
    load_fixture(two_room_fixture());
    for (auto wh : std::vector<std::pair<int, int>>{{16, 8}, {65, 40}, {320, 200}, {799, 599}, {800, 600}}) {
        for (double deg = 0; deg < 360; deg += 45) {
            ASSERT_EQ(frame_at(200, 100, deg, wh.first, wh.second), 1);
            int32_t open = 0;
            for (int32_t c = 0; c < wh.first; c++) {
                const bool clip_open = column_clip[c].clip_top < column_clip[c].clip_bottom;
                open += clip_open;
                ASSERT_EQ(next_open_column(c) == c, clip_open)
                    << wh.first << "x" << wh.second << " " << deg << " column " << c;
            }
            EXPECT_EQ(open, open_columns);
            EXPECT_GE(next_open_column(wh.first), MAX_VIEW_COLUMNS) << "no column past the view is open";
        }
    }
}

TEST(open_columns, next_open_column_finds_the_first_set_bit_from_c_on) {
    struct {
        std::vector<int> open;
        int from, expect;
    } cases[] = {
        {{0}, 0, 0},
        {{5}, 0, 5},
        {{5}, 6, MAX_VIEW_COLUMNS},
        {{63, 64}, 0, 63},
        {{64}, 1, 64},
        {{64}, 64, 64},
        {{130}, 65, 130},
        {{MAX_VIEW_COLUMNS - 1}, 0, MAX_VIEW_COLUMNS - 1},
        {{}, 0, MAX_VIEW_COLUMNS},
        {{3, 700}, 4, 700},
    };
    for (const auto& k : cases) {
        for (uint64_t& word : open_column_bits) word = 0;
        for (int c : k.open) open_column_bits[c >> 6] |= 1ull << (c & 63);
        const int32_t got = next_open_column(k.from);
        if (k.expect == MAX_VIEW_COLUMNS)
            EXPECT_GE(got, MAX_VIEW_COLUMNS) << "from " << k.from;
        else
            EXPECT_EQ(got, k.expect) << "from " << k.from;
    }
    for (uint64_t& word : open_column_bits) word = 0;
    close_column(0);
    open_column_bits[1] = ~0ull;
    close_column(70);
    EXPECT_EQ(next_open_column(64), 64);
    EXPECT_EQ(next_open_column(70), 71);
}

// A long room with `lines` two-sided lines across it, each with a masked
// middle texture: every column gets one strip per line.
level_fixture barred_hall(int lines) {
    level_fixture f = room_fixture();
    f.texture1 =
        texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BARS", 64, 16, {{0, 0, 0}}}});
    // Wide enough that every line crosses the whole view.
    f.vertexes = {{0, -1024}, {0, 1024}, {2048, 1024}, {2048, -1024}};
    f.things[0].flags = 3;
    std::vector<map_seg> cross;
    for (int i = 0; i < lines; i++) {
        int16_t x = (int16_t)(300 + 10 * i);
        uint16_t v = (uint16_t)f.vertexes.size();
        f.vertexes.push_back({x, 1024});
        f.vertexes.push_back({x, -1024});
        uint16_t s = (uint16_t)f.sidedefs.size();
        f.sidedefs.push_back(side("-", "-", "BARS", 0));
        f.sidedefs.push_back(side("-", "-", "BARS", 0));
        uint16_t l = (uint16_t)f.linedefs.size();
        f.linedefs.push_back({v, (uint16_t)(v + 1), LINE_TWO_SIDED, 0, 0, s, (uint16_t)(s + 1)});
        cross.push_back({v, (uint16_t)(v + 1), 0, l, 0, 0});
    }
    // The crossing segs first, so the far wall does not close their columns.
    f.segs.insert(f.segs.begin(), cross.begin(), cross.end());
    f.subsectors = {{(uint16_t)f.segs.size(), 0}};
    return f;
}

TEST_F(seg_test, a_frame_of_more_than_100000_strips_grows_the_wall_pool_once) {
    load_fixture(barred_hall(130));
    ASSERT_EQ(frame_at(4, 128, 0, 800, 600), 1) << error_log();
    EXPECT_GT(wall_count(), 100000);
    const std::vector<uint8_t> first = target;
    const uint32_t room = event_room(wall_events);
    EXPECT_GE(room, (uint32_t)wall_count());
    RecordProperty("wall_events", wall_count());
    RecordProperty("wall_room", (int)room);
    RecordProperty("heap_kib", (int)(heap_bytes_held() / 1024));
    const size_t held = heap_bytes_held();
    // Again: the same pixels from the grown pool, and nothing allocated.
    ASSERT_EQ(frame_at(4, 128, 0, 800, 600), 1) << error_log();
    EXPECT_EQ(event_room(wall_events), room);
    EXPECT_EQ(heap_bytes_held(), held);
    EXPECT_TRUE(target == first);
    EXPECT_EQ(frame_holes(), 0u);
    EXPECT_EQ(last_error(), "");
}

TEST_F(seg_test, masked_walls_show_what_lies_behind_through_their_holes) {
    level_fixture f = barred_hall(1);
    // BARS with holes: only every other texture column is covered.
    f.patches.push_back({"BARP", picture(2, 16, 0, 0, {{{0, bytes(16, 200)}}, {}})});
    f.pnames_data = pnames({"WALLP", "SKYP", "BARP"});
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"BARS", 64, 16, {{0, 0, 2}, {2, 0, 2}, {4, 0, 2}, {6, 0, 2}}}});
    load_fixture(f);
    ASSERT_EQ(frame_at(4, 128, 0), 1);
    EXPECT_EQ(frame_holes(), 0u);
    // In a row of the bars (16 units below the ceiling, 88 above the eye, at
    // depth 296) some pixels show the bars (texel 200, darkened by about 15
    // tables) and some the far wall through their holes.
    int bars = 0, through = 0;
    for (int c = 0; c < 320; c++) {
        uint8_t p = target[(size_t)45 * 320 + c];
        (p >= 180 && p <= 200 ? bars : through)++;
    }
    EXPECT_GT(bars, 0);
    EXPECT_GT(through, 0);
}

}  // namespace
