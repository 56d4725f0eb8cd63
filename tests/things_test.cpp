// Things: their sprites, projection, depth order and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "base/keys.h"
#include "level/records.h"
#include "platform/platform_headless.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/frame_target.h"
#include "render/holes.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/subsector.h"
#include "render/thing_projection.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "surfaces/sprites.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

class things_test : public frame_test {
protected:
    // The per-subsector state thing projection reads, for the room's only
    // subsector, seen from (x, y) facing angle.
    void project_from(fixed x, fixed y, angle_t angle, int32_t z) {
        clear_frame_events(view_width, view_height);
        frame_view_x = x;
        frame_view_y = y;
        view_angle = angle;
        frame_sin = sin_table[angle / 64];
        frame_cos = cos_table[angle / 64];
        view_z = z;
        cur_sector = &sectors[0];
        cur_light = 31 - cur_sector->light / 8;
        floor_dz = (view_z - cur_sector->floor_height) << 16;
        ceiling_dz = (cur_sector->ceiling_height - view_z) << 16;
        project_things(0);
    }
    std::vector<const tobj_event*> projected() const {
        std::vector<const tobj_event*> v;
        for (const tobj_event* e = tobj_list; e; e = e->next) v.push_back(e);
        return v;
    }
};

level_fixture troo_room(std::vector<thing> things) {
    level_fixture f = room_fixture();
    f.sprites.push_back({"TROOA1", solid_picture(8, 20, 3)});
    f.sprites.push_back({"TROOA5", solid_picture(8, 20, 60)});
    f.sprites.push_back({"TROOB0", solid_picture(8, 20, 90)});
    f.sprites.push_back({"TROOC0", solid_picture(8, 20, 120)});
    f.sprites.push_back({"TROOD0", solid_picture(8, 20, 150)});
    f.things = std::move(things);
    return f;
}

TEST_F(things_test, depth_one_is_kept_and_just_below_is_dropped) {
    load_fixture(troo_room({{100, 100, 0, 3001, 7}}));
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    setup_projection();
    project_from((99 << 16), 100 << 16, 0, 40);
    ASSERT_EQ(projected().size(), 1u);
    EXPECT_EQ(projected()[0]->depth, 1 << 16);
    EXPECT_EQ(projected()[0]->lateral, 0);
    project_from((99 << 16) + 1, 100 << 16, 0, 40);
    EXPECT_EQ(projected().size(), 0u);
}

TEST_F(things_test, rotation_follows_the_view_against_the_facing) {
    load_fixture(troo_room({{100, 100, 90, 3001, 7}}));  // faces north: angle 0x4000
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    setup_projection();
    struct {
        int angle;
        int rotation;
    } cases[] = {{0x4000 + 0x8000, 0},          {0x4000, 4},
                 {0x4000 + 0x8000 + 0x1000, 1}, {0x4000 + 0x8000 + 0x0FFF, 0},
                 {0x4000 + 0x8000 - 0x1000, 0}, {0x4000 + 0x8000 - 0x1001, 7}};
    for (const auto& c : cases) {
        // Stand where the thing is ahead, whatever the view direction.
        angle_t a = (angle_t)c.angle;
        fixed x = (100 << 16) - 50 * cos_table[a / 64], y = (100 << 16) - 50 * sin_table[a / 64];
        project_from(x, y, a, 40);
        ASSERT_EQ(projected().size(), 1u) << c.angle;
        EXPECT_EQ(projected()[0]->rotation, c.rotation) << std::hex << c.angle;
    }
}

TEST_F(things_test, standing_hanging_and_full_bright) {
    level_fixture f = troo_room({{100, 100, 0, 3001, 7}, {110, 100, 0, 63, 7}, {120, 100, 0, 2045, 7}});
    f.sprites.push_back({"GOR1A0", solid_picture(8, 20, 5)});
    f.sprites.push_back({"PVISA0", solid_picture(8, 8, 5)});
    f.sectors[0] = sector_of(24, 128, "FLOOR1", "CEIL1", 40);
    load_fixture(f);
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    setup_projection();
    project_from(50 << 16, 100 << 16, 0, 64);
    auto v = projected();
    ASSERT_EQ(v.size(), 3u);
    const tobj_event *imp = nullptr, *hanging = nullptr, *bright = nullptr;
    for (const tobj_event* e : v) {
        if (e->tobj->hanging)
            hanging = e;
        else if (e->tobj->light_mask == 0)
            bright = e;
        else
            imp = e;
    }
    ASSERT_TRUE(imp && hanging && bright);
    EXPECT_EQ(imp->eye_above_base, 40);                 // 64 - 24
    EXPECT_EQ(hanging->eye_above_base, 64 - 128 + 20);  // picture 20 rows below the ceiling
    EXPECT_EQ(imp->light, 31 - 40 / 8);
    EXPECT_EQ(bright->light, 0);
    // Farthest first.
    EXPECT_EQ(v[0], bright);
    EXPECT_EQ(v[2], imp);
    // A lift lowers the floor: the standing thing follows it.
    sectors[0].floor_height = 0;
    project_from(50 << 16, 100 << 16, 0, 64);
    for (const tobj_event* e : projected()) {
        if (e->tobj->light_mask && !e->tobj->hanging) {
            EXPECT_EQ(e->eye_above_base, 64);
        }
    }
}

TEST_F(things_test, more_things_than_the_first_block_are_all_projected) {
    std::vector<thing> many;
    for (int i = 0; i < FIRST_TOBJ_EVENTS + 40; i++)
        many.push_back({(int16_t)(150 + i % 50), (int16_t)(60 + i / 50), 0, 3001, 7});
    load_fixture(troo_room(many));
    ASSERT_EQ(frame_at(20, 128, 0), 1) << error_log();
    EXPECT_EQ(events_taken(tobj_events), (uint32_t)FIRST_TOBJ_EVENTS + 40);
    EXPECT_EQ(projected().size(), (size_t)FIRST_TOBJ_EVENTS + 40);
    EXPECT_EQ(event_room(tobj_events), 2u * FIRST_TOBJ_EVENTS);
    EXPECT_EQ(last_error(), "");
}

// A thing that is no monster (a soulsphere) shows each of its frames in
// turn, one each 64 ms.
TEST_F(things_test, frame_follows_the_clock) {
    level_fixture f = troo_room({{200, 128, 180, 2013, 7}, {10, 10, 0, 2035, 7}});
    // Pictures whose pixels (base + column + row) tell the frames apart.
    f.sprites = {{"PLAYA0", solid_picture(4, 4, 1)},    {"SOULA0", solid_picture(8, 20, 30)},
                 {"SOULB0", solid_picture(8, 20, 80)},  {"SOULC0", solid_picture(8, 20, 130)},
                 {"SOULD0", solid_picture(8, 20, 180)}, {"BAR1A0", solid_picture(8, 20, 230)}};
    load_fixture(f);
    ASSERT_EQ(frame_at(100, 128, 0), 1);
    const tobj* imp = nullptr;
    const tobj* barrel = nullptr;
    for (const tobj* t = ss_extra[0]; t; t = t->next) {
        if (t->nstates == 4) imp = t;
        if (t->x == 10 << 16) barrel = t;
    }
    ASSERT_NE(imp, nullptr);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->nstates, 1);
    static tobj_event e;
    auto drawn_base = [&](const tobj* t, uint32_t clock) {
        frame_clock = clock;
        follow_frame_clock();  // as a frame starts: the things' time follows the clock
        e = {};
        e.depth = 100 << 16;
        e.eye_above_base = 10;
        e.tobj = t;
        for (int c = 0; c < 320; c++) column_walls[c] = nullptr;
        for (int r = 0; r < 200; r++) row_floors[r] = nullptr;
        tobj_list = &e;
        std::memset(render_target.buffer, 0, 320 * 200);
        compose_frame();
        int lowest = 256;
        for (int i = 0; i < 64000; i++)
            if (render_target.buffer[i] && render_target.buffer[i] < lowest) lowest = render_target.buffer[i];
        return lowest;
    };
    const int bases[4] = {30, 80, 130, 180};
    for (uint32_t clock : {0u, 63u, 64u, 130u, 200u, 256u, 1000u}) {
        int lowest = drawn_base(imp, clock);
        EXPECT_GE(lowest, bases[(clock / 64) % 4]) << clock;
        EXPECT_LT(lowest, bases[(clock / 64) % 4] + 28) << clock;
        EXPECT_GE(drawn_base(barrel, clock), 230) << clock;
    }
}

// Things as the games show them when a level starts: a monster stands,
// frames A and B each 10 tics (a mancubus 15), frame A alone for the
// cacodemon, the pain elemental, Commander Keen and the boss brain, the
// player start in frame A, and a corpse placed as decoration still in its
// own frame; other things show every frame in turn. The pick over two
// seconds of 28 ms frames names the frame drawn.
TEST_F(things_test, things_show_the_frames_the_games_start_them_with) {
    const struct {
        uint16_t type;
        const char* sprite;
        int (*frame_at)(uint32_t ms);  // 0 for A
    } cases[] = {
        {3001, "TROO", [](uint32_t ms) { return (int)(tics_of(ms) / 10 % 2); }},
        {3004, "POSS", [](uint32_t ms) { return (int)(tics_of(ms) / 10 % 2); }},
        {67, "FATT", [](uint32_t ms) { return (int)(tics_of(ms) / 15 % 2); }},
        {3005, "HEAD", [](uint32_t) { return 0; }},
        {71, "PAIN", [](uint32_t) { return 0; }},
        {72, "KEEN", [](uint32_t) { return 0; }},
        {88, "BBRN", [](uint32_t) { return 0; }},
        {1, "PLAY", [](uint32_t) { return 0; }},
        {2013, "SOUL", [](uint32_t ms) { return (int)(ms / 64 % 23); }},
        {10, "PLAY", [](uint32_t) { return 'W' - 'A'; }},
        {12, "PLAY", [](uint32_t) { return 'W' - 'A'; }},
        {15, "PLAY", [](uint32_t) { return 'N' - 'A'; }},
        {18, "POSS", [](uint32_t) { return 'L' - 'A'; }},
        {19, "SPOS", [](uint32_t) { return 'L' - 'A'; }},
        {20, "TROO", [](uint32_t) { return 'M' - 'A'; }},
        {21, "SARG", [](uint32_t) { return 'N' - 'A'; }},
        {22, "HEAD", [](uint32_t) { return 'L' - 'A'; }},
        {24, "POL5", [](uint32_t) { return 0; }},
    };
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        f.sprites.clear();
        // Frames A to W, as a monster's standing, walking, attacking and
        // dying frames are.
        for (char frame = 'A'; frame <= 'W'; frame++)
            f.sprites.push_back({std::string(c.sprite) + frame + "0", solid_picture(16, 64, 10)});
        if (std::string(c.sprite) != "PLAY") f.sprites.push_back({"PLAYA0", solid_picture(4, 4, 1)});
        f.things = {{20, 20, 0, 1, 7}, {200, 128, 180, c.type, 7}};
        if (c.type == 1) f.things = {{200, 128, 180, 1, 7}};
        load_fixture(f);
        std::set<char> seen;
        for (uint32_t ms = 0; ms <= 2000; ms += 28) {
            frame_clock = ms;
            begin_pick(160, 100);
            ASSERT_EQ(frame_at(100, 128, 0), 1);
            ASSERT_TRUE(end_pick());
            ASSERT_EQ(unpack_owner(pick.owner).kind, owner_kind::thing) << c.type << " at " << ms;
            EXPECT_EQ((int)pick.thing_frame, c.frame_at(ms)) << c.type << " at " << ms << " ms";
            seen.insert((char)('A' + pick.thing_frame));
        }
        if (c.type == 3001 || c.type == 67) {
            EXPECT_EQ(seen, (std::set<char>{'A', 'B'})) << c.type;
        }
        headless_reset();
    }
}

// One thing at depth D straight ahead (its picture in rows 165 to 199),
// composed by hand over a wall strip at D in column 160 and a span at D in
// row 180 (nothing else), to see how ties of depth and the view's edges go.
class composed_thing_test : public things_test {
protected:
    static constexpr uint32_t D = 50 << 16;
    static constexpr int SPAN_ROW = 180;
    void SetUp() override {
        things_test::SetUp();
        load_fixture(troo_room({{200, 128, 180, 3001, 7}}));
        ASSERT_EQ(frame_at(100, 128, 0), 1);  // fills render_target.buffer and the projection
        thing_event = {};
        thing_event.depth = (fixed)D;
        thing_event.eye_above_base = 40;
        thing_event.tobj = ss_extra[0];
        std::memset(wall_texels, 77, sizeof wall_texels);
        strip = {};
        strip.count = 200;
        strip.depth = D;
        strip.v_step = 1 << 16;
        strip.column = wall_texels;
        std::memset(flat_texels, 99, sizeof flat_texels);
        span = {};
        span.count = 320;
        span.depth = D;
        span.flat = flat_texels;
    }
    // The frame composed from the strip, the span and (when asked) the thing.
    std::vector<uint8_t> compose_with(bool with_thing) {
        for (int c = 0; c < 320; c++) column_walls[c] = nullptr;
        for (int r = 0; r < 200; r++) row_floors[r] = nullptr;
        column_walls[160] = &strip;
        strip.next = nullptr;
        row_floors[SPAN_ROW] = &span;
        span.next = nullptr;
        tobj_list = with_thing ? &thing_event : nullptr;
        thing_event.next = nullptr;
        std::memset(render_target.buffer, 0, 320 * 200);
        compose_frame();
        return std::vector<uint8_t>(render_target.buffer, render_target.buffer + 320 * 200);
    }
    // The rows of column c that the thing painted.
    static std::vector<int> thing_rows(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without, int c) {
        std::vector<int> rows;
        for (int r = 0; r < 200; r++)
            if (with[r * 320 + c] != without[r * 320 + c]) rows.push_back(r);
        return rows;
    }
    // The columns of row r that the thing painted.
    static std::vector<int> thing_columns(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without,
                                          int r) {
        std::vector<int> columns;
        for (int c = 0; c < 320; c++)
            if (with[r * 320 + c] != without[r * 320 + c]) columns.push_back(c);
        return columns;
    }

    tobj_event thing_event;
    wall_event strip;
    floor_event span;
    uint8_t wall_texels[256];
    uint8_t flat_texels[4096];
};

// At equal depth the thing covers the wall strip: column 160 shows the
// thing in the same rows as its neighbour without a wall, and the wall in
// every other row.
TEST_F(composed_thing_test, a_thing_covers_a_wall_strip_at_its_depth) {
    const std::vector<uint8_t> with = compose_with(true), without = compose_with(false);
    std::vector<int> over_wall = thing_rows(with, without, 160);
    const std::vector<int> beside = thing_rows(with, without, 158);
    ASSERT_GT(beside.size(), 20u) << "the thing stands in the view";
    // (Where the span crosses, the thing changes which of wall and span is
    // drawn last; the next test looks at that row.)
    over_wall.erase(std::remove(over_wall.begin(), over_wall.end(), SPAN_ROW), over_wall.end());
    EXPECT_EQ(over_wall, beside);
    for (int r = 0; r < 200; r++)
        if (r != SPAN_ROW && std::find(beside.begin(), beside.end(), r) == beside.end()) {
            EXPECT_EQ(with[r * 320 + 160], 77) << "row " << r;
        }
}

// At equal depth a span covers the thing and the wall: the span's row is
// the span's across both, while the rows above and below it show the thing.
TEST_F(composed_thing_test, a_span_at_its_depth_covers_the_thing) {
    const std::vector<uint8_t> with = compose_with(true), without = compose_with(false);
    const std::vector<int> rows = thing_rows(with, without, 158);
    ASSERT_FALSE(rows.empty());
    ASSERT_LT(rows.front(), SPAN_ROW);
    ASSERT_GT(rows.back(), SPAN_ROW) << "the thing reaches over the span's row";
    EXPECT_EQ(std::find(rows.begin(), rows.end(), SPAN_ROW), rows.end());
    for (int c = 0; c < 320; c++) EXPECT_EQ(with[SPAN_ROW * 320 + c], 99) << "column " << c;
}

// Wholly out of the view, the thing draws nothing at all.
TEST_F(composed_thing_test, a_thing_out_of_the_view_draws_nothing) {
    thing_event.lateral = 400 << 16;
    EXPECT_EQ(compose_with(true), compose_with(false));
}

// Partly left of the view, it is drawn from column 0 and cut at the edge:
// fewer columns than in the middle, the first of them column 0.
TEST_F(composed_thing_test, a_thing_over_the_left_edge_is_cut_there) {
    const std::vector<int> whole = thing_columns(compose_with(true), compose_with(false), 170);
    ASSERT_GT(whole.size(), 10u);
    thing_event.lateral = fixed_mul(D, proj_x * 160) + (2 << 16);
    const std::vector<int> cut = thing_columns(compose_with(true), compose_with(false), 170);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.front(), 0);
    EXPECT_LT(cut.size(), whole.size());
    EXPECT_EQ(cut.back(), (int)cut.size() - 1) << "one run from the edge";
}

TEST_F(things_test, nearer_walls_cover_things_without_holes) {
    level_fixture f = two_room_fixture();
    f.sprites.push_back({"TROOA0", solid_picture(16, 40, 3)});
    f.things = {{400, 128, 0, 3001, 7}};  // in the right room, behind the step
    keep_list_heads = true;
    use(f);
    ASSERT_EQ(load(), 1) << error_log();
    ASSERT_EQ(frame_at(100, 128, 0), 1);
    EXPECT_EQ(frame_holes(), 0u);
    EXPECT_EQ(events_taken(tobj_events), 1u);
}

TEST_F(things_test, step_mode_shows_each_thing_before_it_is_drawn) {
    load_fixture(troo_room({{200, 128, 180, 3001, 7}, {220, 100, 180, 3001, 7}, {100, 100, 0, 3001, 7}}));
    headless_steps_pattern = path("step-%02u.png");
    uint32_t before = headless_steps_shown;
    key_down[KEY_TAB] = 0x80;
    ASSERT_EQ(frame_at(50, 128, 0), 1);
    EXPECT_EQ(headless_steps_shown - before, 3u);  // three things ahead, drawn
    for (int i = 1; i <= 3; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "step-%02u.png", before + i);
        EXPECT_FALSE(read_file(path(name)).empty()) << name;
    }
    // Without Tab no step is shown.
    key_down[KEY_TAB] = 0;
    before = headless_steps_shown;
    ASSERT_EQ(frame_at(50, 128, 0), 1);
    EXPECT_EQ(headless_steps_shown, before);
}

}  // namespace
