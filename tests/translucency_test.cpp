// Translucent middle textures (special 260): which lines, through which
// table, and the pixels: each is the table's mix of the surface's own pixel
// over what lies behind it, composed in depth order with the other masked
// strips and things.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "level/records.h"
#include "level/translucent_lines.h"
#include "level/unknown_names.h"
#include "render/bands.h"
#include "render/compositor.h"
#include "render/pick.h"
#include "shell/pick_answer.h"
#include "surfaces/blend_tables.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

// The table by its definition, searched the long way: each pair mixed two
// thirds foreground and one third background, the nearest colour by
// squared distance, the first of equals.
std::vector<uint8_t> table_by_definition(const uint8_t* rgb) {
    std::vector<uint8_t> t(65536);
    for (int fg = 0; fg < 256; fg++)
        for (int bg = 0; bg < 256; bg++) {
            long best = -1;
            int at = 0;
            for (int i = 0; i < 256; i++) {
                long d = 0;
                for (int c = 0; c < 3; c++) {
                    const long x = 2 * rgb[3 * fg + c] + rgb[3 * bg + c] - 3 * rgb[3 * i + c];
                    d += x * x;
                }
                if (best < 0 || d < best) best = d, at = i;
            }
            t[(size_t)bg * 256 + fg] = (uint8_t)at;
        }
    return t;
}

TEST(blend_tables, the_made_table_is_the_nearest_colour_to_each_mix) {
    std::mt19937 random(36);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> palettes;
    std::vector<uint8_t> any(768), few(768), grey(768);
    for (uint8_t& c : any) c = (uint8_t)random();
    // Sixteen colours, each sixteen times: equals everywhere, the first wins.
    for (int i = 0; i < 768; i++) few[i] = (uint8_t)((i / 3 % 16) * 17 + (i % 3) * 5);
    for (int i = 0; i < 768; i++) grey[i] = (uint8_t)(i / 3);
    palettes = {{"random", any}, {"repeated colours", few}, {"grey ramp", grey}};
    for (const auto& [what, rgb] : palettes) {
        SCOPED_TRACE(what);
        std::vector<uint8_t> made(65536);
        make_blend_table(rgb.data(), made.data());
        const std::vector<uint8_t> expected = table_by_definition(rgb.data());
        int wrong = 0;
        for (size_t i = 0; i < made.size(); i++) wrong += made[i] != expected[i];
        EXPECT_EQ(wrong, 0);
    }
    // On the grey ramp the mix of 0 over 255 is 85, of 255 over 0 is 170:
    // the foreground weighs two thirds, and the background picks the row.
    std::vector<uint8_t> made(65536);
    make_blend_table(grey.data(), made.data());
    EXPECT_EQ(made[255 * 256 + 0], 85);
    EXPECT_EQ(made[0 * 256 + 255], 170);
}

// Texel ranges kept apart, so that a frame shows which surface painted a
// pixel: the walls and flats 1..64, the bars and the thing 100..140, the
// glass 200..255. The light is full, so shading takes at most ten off.
constexpr uint8_t GLASS_LOW = 190, BARS_LOW = 90, BARS_HIGH = 140;

bytes patterned_picture(int width, int height, uint8_t low, int levels, int gap_every) {
    std::vector<std::vector<post>> cols((size_t)width);
    for (int c = 0; c < width; c++) {
        if (gap_every && c % gap_every == gap_every - 1) continue;  // a column of holes
        bytes px;
        for (int r = 0; r < height; r++) px.push_back((uint8_t)(low + (c * 3 + r) % levels));
        cols[(size_t)c].push_back({0, px});
    }
    return picture(width, height, width / 2, height, cols);
}

bytes low_flat(int shift) {
    bytes b(4096);
    for (int i = 0; i < 4096; i++) b[(size_t)i] = (uint8_t)(1 + (i % 64 + i / 64 + shift) % 64);
    return b;
}

// A table no palette makes, different in its two halves: the tests tell
// which table mixed a pixel, and that the background picks the row.
bytes test_table(int k) {
    bytes t(65536);
    for (int bg = 0; bg < 256; bg++)
        for (int fg = 0; fg < 256; fg++) t[(size_t)bg * 256 + fg] = (uint8_t)(bg * 5 + fg * k + 11);
    return t;
}

// The lines across the hall, west to east; absent ones are not built.
struct hall_lines {
    std::string near_glass = "-", bars = "-", far_glass = "-";  // middle textures
    uint16_t near_special = 0, near_tag = 0, far_special = 0, far_tag = 0;
    bool bars_behind_glass = false;  // the bars at x = 320 rather than 200
    // The control line behind the eye (x = 16): its special, tag and first
    // side's middle field.
    uint16_t control_special = 0, control_tag = 0;
    std::string control_middle = "-";
    // A thing (the PLAY sprite) standing at this x, none at 0.
    int thing_x = 0;
};
constexpr int NEAR_X = 256, FAR_X = 384;
enum line_index : uint16_t { WEST, NORTH, EAST, SOUTH, CONTROL, NEAR_GLASS, BARS, FAR_GLASS };

// A hall 0..640 by -320..320 with full light, seen from (32, 0) facing
// east: behind the eye a control line, then lines across it with masked
// middles (the near glass at x = 256, bars at 200 or 320, the far glass
// at 384), each two-sided with the hall on both sides.
level_fixture hall(const hall_lines& h) {
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}},
                               {"GLASS", 64, 128, {{0, 0, 2}}},
                               {"GLASS2", 64, 128, {{0, 0, 3}}},
                               {"BARS", 64, 128, {{0, 0, 4}}}});
    f.pnames_data = pnames({"WALLP", "SKYP", "GLASSP", "GLASS2P", "BARSP"});
    f.patches = {{"WALLP", patterned_picture(64, 128, 1, 64, 0)},
                 {"SKYP", solid_picture(256, 128, 100)},
                 {"GLASSP", patterned_picture(64, 128, 210, 40, 8)},
                 {"GLASS2P", patterned_picture(64, 128, 205, 50, 0)},
                 {"BARSP", patterned_picture(64, 128, 110, 30, 3)}};
    f.flats = {{"FLOOR1", low_flat(0)}, {"CEIL1", low_flat(30)}, {"F_SKY1", flat(0)}};
    f.sprites = {{"PLAYA0", solid_picture(16, 40, 30)}, {"TROOA0", patterned_picture(32, 64, 110, 30, 0)}};
    f.sectors = {sector_of(0, 128, "FLOOR1", "CEIL1", 255)};
    f.vertexes = {{0, -320}, {0, 320}, {640, 320}, {640, -320}};
    f.sidedefs.clear();
    f.linedefs.clear();
    f.segs.clear();
    for (int i = 0; i < 4; i++) {
        f.sidedefs.push_back(side("-", "-", "WALL", 0));
        f.linedefs.push_back({(uint16_t)i, (uint16_t)((i + 1) % 4), 1, 0, 0, (uint16_t)i, NO_SIDE});
    }
    // Lines across the hall run south: their right side faces the eye.
    auto across = [&](int x, const std::string& middle, uint16_t special, uint16_t tag) {
        const uint16_t v = (uint16_t)f.vertexes.size();
        f.vertexes.push_back({(int16_t)x, 320});
        f.vertexes.push_back({(int16_t)x, -320});
        const uint16_t s = (uint16_t)f.sidedefs.size();
        f.sidedefs.push_back(side("-", "-", middle, 0));
        // The control line's second side names no table: its middle would
        // be an unknown texture.
        f.sidedefs.push_back(side("-", "-", x == 16 ? "-" : middle, 0));
        f.linedefs.push_back({v, (uint16_t)(v + 1), LINE_TWO_SIDED, special, tag, s, (uint16_t)(s + 1)});
    };
    across(16, h.control_middle, h.control_special, h.control_tag);
    across(NEAR_X, h.near_glass, h.near_special, h.near_tag);
    across(h.bars_behind_glass ? 320 : 200, h.bars, 0, 0);
    across(FAR_X, h.far_glass, h.far_special, h.far_tag);
    // One subsector, its segs nearest first: the lines across by distance
    // from the eye, then the walls.
    const int bars_x = h.bars_behind_glass ? 320 : 200;
    std::vector<std::pair<int, uint16_t>> by_x = {{NEAR_X, NEAR_GLASS}, {bars_x, BARS}, {FAR_X, FAR_GLASS}};
    std::sort(by_x.begin(), by_x.end());
    for (const auto& [x, l] : by_x)
        f.segs.push_back({f.linedefs[l].start_vertex, f.linedefs[l].end_vertex, 0, l, 0, 0});
    for (uint16_t i = 0; i < 4; i++) f.segs.push_back({i, (uint16_t)((i + 1) % 4), 0, i, 0, 0});
    f.subsectors = {{(uint16_t)f.segs.size(), 0}};
    f.things = {{32, 0, 0, 1, 7}};
    if (h.thing_x) f.things.push_back({(int16_t)h.thing_x, 0, 0, 3001, 7});  // an imp
    return f;
}

typedef std::vector<uint8_t> frame;

// Over a frame: a layer, given as the frame with that surface alone and the
// frame with none. Where the surface shows, its pixel is mixed over the
// frame's through the table, or put as it is when there is none.
frame over(const frame& below, const frame& alone, const frame& none, const uint8_t* table) {
    frame out = below;
    for (size_t i = 0; i < out.size(); i++)
        if (alone[i] != none[i]) out[i] = table ? table[(size_t)below[i] * 256 + alone[i]] : alone[i];
    return out;
}

class translucency_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        compose_threads = 1;
        wall_pass_rows = 256;
        frame_test::TearDown();
    }
    // The frame of a hall from (32, 0) facing east.
    frame seen(const level_fixture& f, int w = 320, int h = 200) {
        headless_reset();
        load_fixture(f);
        EXPECT_EQ(frame_at(32, 0, 0, w, h), 1);
        return target;
    }
    frame seen(const hall_lines& h) { return seen(hall(h)); }
    frame seen_with(const hall_lines& h, const std::vector<wad_builder::lump>& extra) {
        headless_reset();
        wad_builder w = hall(h).wad();
        w.lumps.insert(w.lumps.begin() + 1, extra.begin(), extra.end());
        use(w);
        EXPECT_EQ(load(), 1) << error_log();
        EXPECT_EQ(frame_at(32, 0, 0), 1);
        return target;
    }
    // The table made from the fixture's palette.
    frame made_table() {
        const level_fixture f = room_fixture();
        frame t(65536);
        make_blend_table(f.playpal.data(), t.data());
        return t;
    }
    static int differing(const frame& a, const frame& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
        return n;
    }
};

// The glass alone, opaque, and with nothing: the frames a translucent
// frame is made of.
struct glass_frames {
    frame none, near_alone, far_alone;
};

// One 260 line with tag 0 makes its own middle translucent; one with a tag
// every line of that tag, wherever the 260 line itself is. The wall, floor
// and ceiling behind show through, each pixel the made table's mix of the
// glass's pixel over theirs; the glass's holes show them as they are.
TEST_F(translucency_test, the_wall_behind_shows_through_mixed_by_the_made_table) {
    const frame table = made_table();
    hall_lines none, near_only, far_only;
    near_only.near_glass = "GLASS";
    far_only.far_glass = "GLASS2";
    glass_frames g{seen(none), seen(near_only), seen(far_only)};
    ASSERT_GT(differing(g.none, g.near_alone), 20000);  // the glass covers much of the view
    struct {
        std::string what;
        hall_lines h;
        frame expected;
    } cases[] = {
        {"tag 0: the line itself", {}, over(g.none, g.near_alone, g.none, table.data())},
        {"tagged: the lines of the tag", {}, over(g.none, g.near_alone, g.none, table.data())},
        {"a 260 line with a tag on itself", {}, over(g.none, g.near_alone, g.none, table.data())},
        {"both glasses, the near mixed over the far",
         {},
         over(over(g.none, g.far_alone, g.none, table.data()), g.near_alone, g.none, table.data())},
        {"another tag stays opaque", {}, over(g.far_alone, g.near_alone, g.none, table.data())},
    };
    cases[0].h = near_only;
    cases[0].h.near_special = 260;
    cases[1].h = near_only;
    cases[1].h.near_tag = 7;
    cases[1].h.control_special = 260;
    cases[1].h.control_tag = 7;
    cases[2].h = near_only;
    cases[2].h.near_special = 260;
    cases[2].h.near_tag = 5;
    cases[3].h = near_only;
    cases[3].h.far_glass = "GLASS2";
    cases[3].h.near_special = cases[3].h.far_special = 260;
    cases[4].h = near_only;
    cases[4].h.far_glass = "GLASS2";
    cases[4].h.near_tag = 7;
    cases[4].h.far_tag = 8;
    cases[4].h.control_special = 260;
    cases[4].h.control_tag = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frame got = seen(c.h);
        EXPECT_EQ(differing(got, c.expected), 0);
        // Not the glass as it is, nor the wall: a mix of both.
        EXPECT_GT(
            differing(got, c.h.far_glass == "-" ? g.near_alone : over(g.far_alone, g.near_alone, g.none, nullptr)),
            20000);
        EXPECT_EQ(last_error(), "");
    }
}

// The set's TRANMAP is the table when it has one; a 260 line's first side
// may name another table lump in its middle field, which is then no
// texture (never reported unknown); a TRANMAP of the wrong size is said
// and the made table used.
TEST_F(translucency_test, a_tranmap_or_a_table_the_line_names_mixes_the_pixels) {
    const bytes tranmap = test_table(3), mine = test_table(7);
    hall_lines none, near_only, far_only;
    near_only.near_glass = "GLASS";
    far_only.far_glass = "GLASS2";
    const glass_frames g{seen(none), seen(near_only), seen(far_only)};

    hall_lines own = near_only;
    own.near_special = 260;
    EXPECT_EQ(differing(seen_with(own, {{"TRANMAP", tranmap}}), over(g.none, g.near_alone, g.none, tranmap.data())), 0);

    // The control line names MYTRANS for the tag's lines; the far glass, a
    // 260 of its own, takes TRANMAP.
    hall_lines named = near_only;
    named.far_glass = "GLASS2";
    named.near_tag = 7;
    named.control_special = 260;
    named.control_tag = 7;
    named.control_middle = "MYTRANS";
    named.far_special = 260;
    const frame got = seen_with(named, {{"TRANMAP", tranmap}, {"MYTRANS", mine}});
    EXPECT_EQ(
        differing(got, over(over(g.none, g.far_alone, g.none, tranmap.data()), g.near_alone, g.none, mine.data())), 0);
    EXPECT_TRUE(unknown_name_reports().empty());
    EXPECT_EQ(get_handle(sidedefs[linedefs[CONTROL].right_side].middle_texture), 0u);
    EXPECT_EQ(std::string(translucent_lines[NEAR_GLASS].table_name), "MYTRANS");
    EXPECT_EQ(std::string(translucent_lines[FAR_GLASS].table_name), "TRANMAP");

    // A name that holds no table is the default's.
    hall_lines no_table = named;
    no_table.control_middle = "NOSUCH";
    no_table.far_glass = "-";
    EXPECT_EQ(
        differing(seen_with(no_table, {{"TRANMAP", tranmap}}), over(g.none, g.near_alone, g.none, tranmap.data())), 0);
    EXPECT_TRUE(unknown_name_reports().empty());

    // A TRANMAP cut short is no table: said, and the made table mixes.
    const bytes short_map(tranmap.begin(), tranmap.begin() + 1000);
    const frame made = made_table();
    EXPECT_EQ(differing(seen_with(own, {{"TRANMAP", short_map}}), over(g.none, g.near_alone, g.none, made.data())), 0);
    EXPECT_EQ(last_error(),
              "TRANMAP is 1000 bytes, not a translucency table (65536); translucent lines use the table made from the "
              "palette");
}

// Translucent strips take their place in depth order among the other
// masked strips and the things: what lies behind is drawn before them and
// mixed, what stands in front covers them.
TEST_F(translucency_test, masked_strips_and_things_are_composed_in_depth_order) {
    const frame table = made_table();
    hall_lines none, glass, bars_front, bars_behind, thing_front, thing_behind;
    glass.near_glass = "GLASS";
    bars_front.bars = "BARS";
    bars_behind.bars = "BARS";
    bars_behind.bars_behind_glass = true;
    thing_front.thing_x = 200;
    thing_behind.thing_x = 320;
    const frame nothing = seen(none), glass_alone = seen(glass);
    struct {
        std::string what;
        hall_lines layer;
        bool in_front;
    } cases[] = {{"bars in front", bars_front, true},
                 {"bars behind", bars_behind, false},
                 {"a thing in front", thing_front, true},
                 {"a thing behind", thing_behind, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frame alone = seen(c.layer);
        // Its pixels lie in their own range, so a frame shows where it is.
        int shown = 0;
        for (size_t i = 0; i < alone.size(); i++)
            if (alone[i] != nothing[i]) {
                shown++;
                ASSERT_TRUE(alone[i] >= BARS_LOW && alone[i] <= BARS_HIGH) << i << " " << (int)alone[i];
            }
        ASSERT_GT(shown, 500);
        hall_lines both = c.layer;
        both.near_glass = "GLASS";
        both.near_special = 260;
        const frame expected = c.in_front
                                   ? over(over(nothing, glass_alone, nothing, table.data()), alone, nothing, nullptr)
                                   : over(over(nothing, alone, nothing, nullptr), glass_alone, nothing, table.data());
        EXPECT_EQ(differing(seen(both), expected), 0);
    }
    for (size_t i = 0; i < glass_alone.size(); i++)
        if (glass_alone[i] != nothing[i]) {
            ASSERT_GE(glass_alone[i], GLASS_LOW) << i;
        }
}

// Each pixel is mixed once, however the frame is cut: in bands on several
// threads and in passes of rows, a tall frame is the frame of one band in
// one pass.
TEST_F(translucency_test, bands_and_passes_of_rows_mix_each_pixel_once) {
    hall_lines h;
    h.near_glass = "GLASS";
    h.far_glass = "GLASS2";
    h.near_special = h.far_special = 260;
    h.bars = "BARS";
    h.bars_behind_glass = true;
    h.thing_x = 300;
    const frame one = seen(hall(h), 800, 600);
    compose_threads = 4;
    wall_pass_rows = 64;
    ASSERT_EQ(frame_at(32, 0, 0, 800, 600), 1);
    const frame cut = target;
    EXPECT_EQ(band_count, 4);
    EXPECT_EQ(differing(one, cut), 0);
}

// A pick on the glass names its line and says it is translucent, by which
// 260 line and through which table.
TEST_F(translucency_test, a_pick_names_the_line_and_says_translucent) {
    hall_lines h;
    h.near_glass = "GLASS";
    h.near_tag = 7;
    h.control_special = 260;
    h.control_tag = 7;
    load_fixture(hall(h));
    keep_list_heads = true;
    begin_pick(160, 100);
    ASSERT_EQ(frame_at(32, 0, 0), 1);
    const pick_answer a = describe_pick(end_pick());
    ASSERT_EQ(a.kind, owner_kind::wall);
    EXPECT_EQ(a.line, (uint32_t)NEAR_GLASS);
    EXPECT_TRUE(a.translucent);
    EXPECT_EQ(a.translucent_by, (uint32_t)CONTROL);
    EXPECT_NE(pick_text(a).find("line 5 front middle, texture GLASS, offsets 0,0, line special 0, tag 7, translucent "
                                "by line 4 (260) through the table made from the palette"),
              std::string::npos)
        << pick_text(a);
    EXPECT_NE(pick_line(a).find("line 5 front middle GLASS translucent"), std::string::npos) << pick_line(a);
    // The wall behind, through a hole of the glass (every eighth texture
    // column), is the wall's.
    bool wall_through_a_hole = false;
    for (int x = 0; x < 320 && !wall_through_a_hole; x++) {
        const pick_answer b = describe_pick(pick_again(x, 100));
        wall_through_a_hole = b.kind == owner_kind::wall && b.line == EAST && !b.translucent;
    }
    EXPECT_TRUE(wall_through_a_hole);
}

// The made table is made once for a palette and kept across loads; another
// palette makes another. A level without 260 makes none.
TEST_F(translucency_test, the_made_table_is_kept_for_its_palette) {
    hall_lines h;
    h.near_glass = "GLASS";
    const uint32_t before = blend_tables_made();
    seen(h);
    EXPECT_EQ(translucent_lines, nullptr);
    EXPECT_EQ(blend_tables_made(), before);
    h.near_special = 260;
    const frame first = seen(h);
    const uint32_t after_first = blend_tables_made();
    EXPECT_LE(after_first, before + 1);  // made now, or kept from a test before
    EXPECT_EQ(translucent_lines_made(), 1u);
    EXPECT_EQ(seen(h), first);
    EXPECT_EQ(blend_tables_made(), after_first);
    level_fixture other = hall(h);
    for (uint8_t& c : other.playpal) c = (uint8_t)(255 - c);
    seen(other);
    EXPECT_EQ(blend_tables_made(), after_first + 1);
    seen(h);
    EXPECT_EQ(blend_tables_made(), after_first + 2);
}

}  // namespace
