// The level's own sky: chosen by the level's name as the games chose it,
// or by UMAPINFO, whose level names the reports, the title and the page's
// list show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "level/map_info.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/pick.h"
#include "render/view.h"
#include "shell/pick_answer.h"
#include "surfaces/textures.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"
#include "tools/level_info.h"
#include "viewer/frame_hooks.h"
#include "viewer/shown_level.h"

namespace {

TEST(level_sky, the_games_choose_the_sky_by_the_levels_name) {
    struct {
        const char *marker, *sky;
    } cases[] = {
        {"E1M1", "SKY1"},  {"E2M1", "SKY2"},  {"e2m9", "SKY2"},  {"E3M4", "SKY3"},  {"E4M8", "SKY4"},
        {"E5M1", "SKY1"},  {"E1M10", "SKY1"}, {"MAP01", "SKY1"}, {"MAP11", "SKY1"}, {"MAP12", "SKY2"},
        {"MAP20", "SKY2"}, {"MAP21", "SKY3"}, {"MAP32", "SKY3"}, {"MAP99", "SKY3"}, {"MAP100", "SKY3"},
        {"MAP1A", "SKY1"}, {"START", "SKY1"}, {"E2", "SKY1"},    {"MAP", "SKY1"},
    };
    for (const auto& c : cases) EXPECT_STREQ(classic_sky_of(c.marker), c.sky) << c.marker;
}

// A room under the sky with the skies SKY1, SKY2, SKY3 and MYSKY, each its
// own picture, as the level `marker`; the file starts with `umapinfo` as
// its UMAPINFO when there is one.
wad_builder sky_room(const std::string& marker, const std::string& umapinfo, bool with_sky3 = true) {
    level_fixture f = room_fixture();
    f.marker = marker;
    f.sectors[0] = sector_of(0, 48, "FLOOR1", "F_SKY1");  // a low wall under the sky
    std::vector<texdef> defs = {{"WALL", 64, 128, {{0, 0, 0}}},
                                {"SKY1", 256, 128, {{0, 0, 1}}},
                                {"SKY2", 256, 128, {{0, 0, 2}}},
                                {"MYSKY", 256, 128, {{0, 0, 4}}}};
    if (with_sky3) defs.push_back({"SKY3", 256, 128, {{0, 0, 3}}});
    f.texture1 = texture_lump(defs);
    f.pnames_data = pnames({"WALLP", "SKYP", "SKYP2", "SKYP3", "SKYP4"});
    for (int i = 2; i <= 4; i++)
        f.patches.push_back({"SKYP" + std::to_string(i), solid_picture(256, 128, (uint8_t)(100 + 20 * i))});
    wad_builder w = f.wad();
    if (!umapinfo.empty()) w.lumps.insert(w.lumps.begin(), {"UMAPINFO", bytes(umapinfo.begin(), umapinfo.end())});
    return w;
}

class level_sky_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
    // What a pick on the sky above the view's middle says.
    pick_answer sky_pick() {
        keep_list_heads = true;
        begin_pick(160, 5);
        EXPECT_EQ(frame_at(128, 128, 0), 1);
        const pick_answer a = describe_pick(end_pick());
        keep_list_heads = false;
        return a;
    }
};

TEST_F(level_sky_test, the_sky_is_the_levels_own_and_umapinfo_may_name_it) {
    struct {
        std::string what, marker, umapinfo;
        bool with_sky3;
        std::string sky, logged;  // what error.log gets, "" for nothing
    } cases[] = {
        {"MAP21 by its name", "MAP21", "", true, "SKY3", ""},
        {"E2M1 by its name", "E2M1", "", true, "SKY2", ""},
        {"UMAPINFO's skytexture", "MAP21", "MAP MAP21 { skytexture = \"MYSKY\" }", true, "MYSKY", ""},
        {"an identifier, any case", "MAP12", "map map12 { SkyTexture = mysky }", true, "MYSKY", ""},
        {"another level's block", "MAP21", "MAP MAP01 { skytexture = \"MYSKY\" }", true, "SKY3", ""},
        {"a sky no file defines", "MAP21", "MAP MAP21 { skytexture = \"NOSUCH\" }", true, "SKY3",
         "UMAPINFO in 'main.wad': the skytexture of MAP21, 'NOSUCH', is no texture of the set; the sky is SKY3"},
        {"a malformed block", "MAP21", "MAP MAP21 { skytexture \"MYSKY\" }", true, "SKY3",
         "UMAPINFO in 'main.wad', line 1: expected '=' after 'skytexture', found \"MYSKY\"; that MAP block is "
         "left out"},
        {"a set without SKY3", "MAP21", "", false, "SKY1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use(sky_room(c.marker, c.umapinfo, c.with_sky3), c.marker);
        ASSERT_EQ(load(), 1) << error_log();
        const pick_answer a = sky_pick();
        EXPECT_EQ(a.kind, owner_kind::sky);
        EXPECT_EQ(a.texture, c.sky);
        std::string logged = c.logged;
        if (!logged.empty()) logged.replace(logged.find("main.wad"), 8, path("main.wad"));
        EXPECT_EQ(last_error(), logged);
        std::remove(path("error.log").c_str());
        headless_reset();
    }
}

// Tall skies (one of 256 rows, one of 200, no power of two) in bands of 8
// rows, under a ceiling below the eye, so that the sky fills each column
// down past the horizon. Looking down, level and up: the row 28 above the
// sky's bottom stays at the horizon, the bands run on in order and start
// again after the last (the sky repeats on its own height), and between
// them the three frames show every band.
TEST_F(level_sky_test, a_tall_sky_is_drawn_whole_from_the_horizon_up) {
    for (const int rows : {256, 200}) {
        SCOPED_TRACE(rows);
        const int bands = rows / 8;
        level_fixture f = room_fixture();
        f.sectors[0] = sector_of(0, 8, "FLOOR1", "F_SKY1");
        std::vector<std::vector<post>> columns(256);
        for (auto& col : columns) {
            bytes pixels;
            for (int r = 0; r < rows; r++) pixels.push_back((uint8_t)(40 + r / 8));
            col = {{0, bytes(pixels.begin(), pixels.begin() + 128)}, {128, bytes(pixels.begin() + 128, pixels.end())}};
        }
        f.patches[1] = {"SKYP", picture(256, rows, 0, 0, columns)};
        f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, rows, {{0, 0, 1}}}});
        load_fixture(f);
        keep_list_heads = true;
        ASSERT_EQ(frame_at(128, 128, 0), 1);  // sets the projection up, the horizon at 100
        std::vector<bool> seen((size_t)bands, false);
        for (int horizon : {0, 100, 199}) {
            SCOPED_TRACE(horizon);
            horizon_row = horizon;
            ASSERT_EQ(frame_at(128, 128, 0), 1);
            const wall_event* sky = nullptr;
            for (const wall_event* w = column_walls[160]; w; w = w->next)
                if (w->depth == SKY_DEPTH) sky = w;
            ASSERT_NE(sky, nullptr);
            const int top = (int)(sky->top & WALL_TOP_ROW);
            ASSERT_EQ(top, 0);
            ASSERT_GT(top + sky->count, horizon);
            std::vector<int> run;
            for (int r = top; r < top + sky->count; r++) {
                const int band = target[(size_t)r * 320 + 160] - 40;
                ASSERT_TRUE(band >= 0 && band < bands) << r;
                if (r == horizon) {
                    EXPECT_EQ(band, (rows - 28) / 8);
                }
                if (run.empty() || run.back() != band) run.push_back(band);
                seen[(size_t)band] = true;
            }
            for (size_t i = 1; i < run.size(); i++) EXPECT_EQ(run[i], (run[i - 1] + 1) % bands) << i;
        }
        EXPECT_EQ(seen, std::vector<bool>((size_t)bands, true));
        keep_list_heads = false;
        headless_reset();
    }
}

// The sky column each view column shows, from its sky strip.
std::vector<int> sky_columns(int width) {
    const texture* sky = texture_of(sky_texture);
    std::vector<int> k;
    for (int c = 0; c < width; c++) {
        int at = -1;
        for (const wall_event* w = column_walls[c]; w; w = w->next)
            if (w->depth == SKY_DEPTH) at = (int)((w->column - sky->pixels) / sky->height);
        k.push_back(at);
    }
    return k;
}

// At any frame shape the sky's columns go with the view's directions: a
// 16:9 frame shows the sky of a 4:3 frame of its height in its middle, the
// same columns in the same places, and more at its sides, never stretched.
// 320x200, 640x400 and 4:3 frames keep 320 sky columns across.
TEST_F(level_sky_test, the_sky_follows_the_views_directions_at_every_shape) {
    use(sky_room("MAP01", ""), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    keep_list_heads = true;
    const double deg = 37;
    const angle_t a = (angle_t)(int)std::lround(deg * 65536 / 360);
    for (auto [w, h] : {std::pair{320, 200}, {640, 400}, {800, 600}, {480, 360}}) {
        ASSERT_EQ(frame_at(128, 128, deg, w, h), 1);
        const std::vector<int> k = sky_columns(w);
        for (int c = 0; c < w; c++)
            ASSERT_EQ(k[(size_t)c], (c * 320 / w + 1024 - a / 64) % 1024 % 256) << w << " " << c;
    }
    const std::vector<int> four_thirds = sky_columns(480);
    ASSERT_EQ(frame_at(128, 128, deg, 640, 360), 1);
    const std::vector<int> wide = sky_columns(640);
    for (int c = 0; c < 480; c++) ASSERT_EQ(wide[(size_t)c + 80], four_thirds[(size_t)c]) << c;
    // And the sides go on in the same steps, 320 sky columns to 480 pixels.
    for (int c = 0; c < 640; c++) {
        const int x = (int)std::floor((c - 80) * 320.0 / 480);
        ASSERT_EQ(wide[(size_t)c], ((x + 1024 - a / 64) % 1024 + 1024) % 1024 % 256) << c;
    }
}

// UMAPINFO's levelname in --list (after the file and a tab), --info, the window's title
// and the browser's level list (which takes the same lines as --list).
TEST_F(level_sky_test, the_level_name_is_shown_where_the_level_is_named) {
    use(sky_room("MAP21", "MAP MAP21 { levelname = \"Sky Court\" }\nMAP MAP05 { levelname = \"Elsewhere\" }"), "MAP21");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(level_markers_text(), "MAP21\t" + path("main.wad") + "\tSky Court\n");
    const std::string info = level_info_json("MAP21");
    EXPECT_NE(info.find("\"level\":\"MAP21\",\"level_name\":\"Sky Court\",\"sky\":\"SKY3\""), std::string::npos)
        << info;
    viewer_start(wads);
    EXPECT_EQ(std::string(viewer_title()).rfind("QAX - MAP21: Sky Court - ", 0), 0u) << viewer_title();
    viewer_end();
    headless_reset();
    // Without a name: the marker alone, an empty name.
    use(sky_room("MAP21", ""), "MAP21");
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_EQ(level_markers_text(), "MAP21\t" + path("main.wad") + "\n");
    EXPECT_NE(level_info_json("MAP21").find("\"level_name\":\"\""), std::string::npos);
    viewer_start(wads);
    EXPECT_EQ(std::string(viewer_title()).rfind("QAX - MAP21 - ", 0), 0u) << viewer_title();
    viewer_end();
}

}  // namespace
