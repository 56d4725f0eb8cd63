// Every Freedoom level loads and renders; facts of particular levels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "base/heap.h"
#include "level/records.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/frame_target.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/pick_answer.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"
#include "wad/wad.h"

namespace {

const std::string doom_dir = QAX_DOOM_DIR "/";

struct real_level {
    std::string wad, level;
};

void PrintTo(const real_level& l, std::ostream* os) { *os << l.wad << " " << l.level; }

std::vector<real_level> all_levels() {
    std::vector<real_level> v;
    char name[8];
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++) {
            std::snprintf(name, sizeof name, "E%dM%d", e, m);
            v.push_back({"freedoom1", name});
        }
    for (const char* w : {"freedoom2", "freedm"})
        for (int m = 1; m <= 32; m++) {
            std::snprintf(name, sizeof name, "MAP%02d", m);
            v.push_back({w, name});
        }
    return v;
}

class real_level_test : public level_test, public ::testing::WithParamInterface<real_level> {
protected:
    void load_level(const std::string& wad, const std::string& level) {
        std::string file = doom_dir + wad + ".wad";
        std::FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr) << file << " is missing: install freedoom and freedm";
        std::fclose(f);
        choose(file, level);
        ASSERT_EQ(load(), 1) << wad << " " << level << ": " << error_log();
    }
};

TEST_P(real_level_test, loads) {
    load_level(GetParam().wad, GetParam().level);
    EXPECT_GT(num_subsectors, 0u);
    EXPECT_GT(num_segs, 0u);
    // Every thing shown hangs on a subsector and has a picture to draw.
    uint32_t shown = 0;
    for (uint32_t s = 0; s < num_subsectors; s++)
        for (tobj* t = ss_extra[s]; t; t = t->next) {
            shown++;
            ASSERT_GT(t->nstates, 0);
            for (unsigned f = 0; f < t->nstates; f++)
                for (unsigned r = 0; r < 8; r++) ASSERT_NE(sprite_picture(t, f, r), nullptr);
        }
    EXPECT_EQ(shown, tobjs_made);
    ASSERT_NE(texture_of(sky_texture), nullptr);
}

// A sweep of the level: from every 16th thing in the eight directions, at
// the viewer's size and at the largest, no frame may fail (under the
// sanitizers: nor read or write outside a block).
TEST_P(real_level_test, renders) {
    load_level(GetParam().wad, GetParam().level);
    std::vector<uint8_t> target(800 * 600);
    for (auto [w, h] : {std::pair{320, 200}, std::pair{800, 600}}) {
        for (uint32_t i = 0; i < num_things; i += 16) {
            for (int d = 0; d < 8; d++) {
                headless_place(things[i].x << 16, things[i].y << 16, (angle_t)(d * 8192));
                ASSERT_EQ(headless_frame(target.data(), w, h), 1)
                    << GetParam().wad << " " << GetParam().level << " thing " << i << " " << w << "x" << h << ": "
                    << last_error();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(freedoom, real_level_test, ::testing::ValuesIn(all_levels()),
                         [](const auto& info) { return info.param.wad + "_" + info.param.level; });

class real_facts_test : public real_level_test {
protected:
    // The loaded level's lump as the file stores it, as records; none when
    // the level has no such lump.
    template <class record>
    static std::vector<record> stored_records(const char* lump) {
        void* data = nullptr;
        uint32_t size = 0;
        if (!load_level_lump(lump, &data, &size)) return {};
        std::vector<record> records(size / sizeof(record));
        std::memcpy(records.data(), data, records.size() * sizeof(record));
        heap_free(data);
        return records;
    }
};

TEST_F(real_facts_test, freedoom1_has_texture2_and_the_others_do_not) {
    load_level("freedoom1", "E1M1");
    EXPECT_NE(texture2_lump, nullptr);
    headless_reset();
    load_level("freedoom2", "MAP01");
    EXPECT_EQ(texture2_lump, nullptr);
    headless_reset();
    load_level("freedm", "MAP01");
    EXPECT_EQ(texture2_lump, nullptr);
}

TEST_F(real_facts_test, map12_is_the_largest) {
    load_level("freedoom2", "MAP12");
    EXPECT_EQ(num_segs, 18243u);
    EXPECT_EQ(num_sidedefs, 16985u);
    EXPECT_EQ(num_subsectors, 5616u);
}

TEST_F(real_facts_test, e4m7_shows_the_most_things) {
    load_level("freedoom1", "E4M7");
    EXPECT_EQ(tobjs_made, 1059u);  // 5 of them corpses placed as decoration
    EXPECT_LE(textures_composed(), 140u);
    EXPECT_LE(flats_loaded(), 68u);
}

TEST_F(real_facts_test, e3m7_two_sided_line_without_left_side_loads_as_one_sided) {
    load_level("freedoom1", "E3M7");
    // The loader cleared the flag; every line left two-sided has both sides.
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].flags & LINE_TWO_SIDED) {
            ASSERT_NE(linedefs[i].left_side, NO_SIDE) << i;
        }
    // And the level does hold such a line as stored.
    const std::vector<linedef> lines = stored_records<linedef>("LINEDEFS");
    ASSERT_FALSE(lines.empty());
    bool found = false;
    for (const linedef& l : lines) found = found || ((l.flags & LINE_TWO_SIDED) && l.left_side == NO_SIDE);
    EXPECT_TRUE(found);
}

// Each level shows its own sky: freedoom2 MAP21's pick names SKY3 where
// every level once showed SKY1, freedoom1 E2M1 has SKY2, E4M1 SKY4.
TEST_F(real_facts_test, levels_show_their_own_sky) {
    load_level("freedoom2", "MAP21");
    headless_place(0, 0, 0);
    eye_height = 41;
    std::vector<uint8_t> target(320 * 200);
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    horizon_row = 199;
    keep_list_heads = true;
    begin_pick(160, 5);
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    const pick_answer a = describe_pick(end_pick());
    keep_list_heads = false;
    EXPECT_EQ(a.kind, owner_kind::sky);
    EXPECT_EQ(a.texture, "SKY3");
    for (const auto& [wad, level, sky] :
         {std::tuple<const char*, const char*, const char*>{"freedoom1", "E2M1", "SKY2"},
          {"freedoom1", "E4M1", "SKY4"},
          {"freedoom2", "MAP11", "SKY1"},
          {"freedm", "MAP12", "SKY2"}}) {
        headless_reset();
        load_level(wad, level);
        EXPECT_EQ(texture_name(sky_texture), sky) << wad << " " << level;
    }
}

// E3M6's line 845 lies on a side of a sky-ceilinged sector (110) in a
// subsector of another sector: its lower wall is unshaded, as every wall of
// a sector with a sky ceiling is.
TEST_F(real_facts_test, e3m6_line_845_is_full_bright) {
    load_level("freedoom1", "E3M6");
    headless_place(-2160 << 16, 804 << 16, (angle_t)(56 * 65536 / 360));
    std::vector<uint8_t> target(320 * 200);
    keep_list_heads = true;
    ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
    int strips = 0;
    for (int c = 0; c < 320; c++)
        for (const wall_event* w = column_walls[c]; w; w = w->next) {
            const pixel_owner o = unpack_owner(w->owner);
            if (o.kind != owner_kind::wall || o.index != 845) continue;
            strips++;
            EXPECT_EQ(w->light, 0) << "column " << c;
        }
    keep_list_heads = false;
    EXPECT_GT(strips, 20);
}

// The view starts where player 1 starts, facing as that thing faces, at
// the standing eye height: in E1M1 at -160,304 facing east.
TEST_F(real_facts_test, e1m1_starts_at_the_player_start) {
    load_level("freedoom1", "E1M1");
    const std::vector<thing> stored = stored_records<thing>("THINGS");
    const auto start = std::find_if(stored.begin(), stored.end(), [](const thing& t) { return t.type == 1; });
    ASSERT_NE(start, stored.end());
    EXPECT_EQ(start->x, -160);
    EXPECT_EQ(start->y, 304);
    EXPECT_EQ(start->facing, 0);
    EXPECT_EQ(view_x, start->x * 65536);
    EXPECT_EQ(view_y, start->y * 65536);
    EXPECT_EQ(view_angle, (angle_t)(start->facing * 65536 / 360));
    EXPECT_EQ(eye_height, 40);
    EXPECT_GT(movers_made(), 0u);
}

// Whether the eye's ray through column c (or a column beside it) meets the
// line: the column's own slope lies between the edges of its pixels.
bool ray_meets_line(int c, const map_vertex& a, const map_vertex& b) {
    const double ex = view_x / 65536.0, ey = view_y / 65536.0;
    const double angle = (uint32_t)view_angle * 2 * M_PI / 65536.0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (int k = std::max(0, c - 1); k <= std::min(view_width - 1, c + 1); k++) {
        const double slope = column_slope[k] / 65536.0;
        const double dx = cs - slope * sn, dy = sn + slope * cs;  // depth 1, lateral slope
        const double sx = b.x - a.x, sy = b.y - a.y;
        const double den = dx * sy - dy * sx;
        if (std::fabs(den) < 1e-9) continue;
        const double t = ((a.x - ex) * sy - (a.y - ey) * sx) / den;
        const double u = ((a.x - ex) * dy - (a.y - ey) * dx) / den;
        if (t > 0 && u >= -0.01 && u <= 1.01) return true;
    }
    return false;
}

std::string stored_name(const char* field) { return std::string(field, strnlen(field, 8)); }

// Picks over the start view of real levels, each checked against the
// level's lumps as the file stores them: the wall's line is on the pixel's
// ray and its side's texture and sector are the stored ones; a floor's or
// ceiling's flat is its stored sector's; a thing is the stored thing.
TEST_F(real_facts_test, picks_on_real_levels_agree_with_the_stored_level) {
    for (const auto& [wad, level] :
         {std::pair<const char*, const char*>{"freedoom1", "E1M1"}, {"freedoom2", "MAP12"}, {"freedm", "MAP01"}}) {
        SCOPED_TRACE(std::string(wad) + " " + level);
        load_level(wad, level);
        const std::vector<linedef> lines = stored_records<linedef>("LINEDEFS");
        const std::vector<sidedef> sides = stored_records<sidedef>("SIDEDEFS");
        const std::vector<sector> stored_sectors = stored_records<sector>("SECTORS");
        const std::vector<map_vertex> stored_vertexes = stored_records<map_vertex>("VERTEXES");
        const std::vector<thing> stored_things = stored_records<thing>("THINGS");
        std::vector<uint8_t> target(320 * 200);
        keep_list_heads = true;
        int walls = 0, planes = 0;
        begin_pick(0, 0);
        ASSERT_TRUE(drive_frame(target.data(), 320, 200, 320));
        end_pick();
        for (int y = 10; y < 200; y += 20)
            for (int x = 5; x < 320; x += 20) {
                const pick_answer a = describe_pick(pick_again(x, y));
                ASSERT_TRUE(a.answered);
                if (a.painted && a.kind == owner_kind::wall) {
                    walls++;
                    ASSERT_LT(a.line, lines.size());
                    const linedef& l = lines[a.line];
                    EXPECT_TRUE(ray_meets_line(x, stored_vertexes[l.start_vertex], stored_vertexes[l.end_vertex]))
                        << "line " << a.line << " at " << x << "," << y;
                    const sidedef& sd = sides[a.side ? l.left_side : l.right_side];
                    EXPECT_EQ(a.sector.index, sd.sector);
                    const char* field = a.part == wall_part::upper   ? sd.upper_texture
                                        : a.part == wall_part::lower ? sd.lower_texture
                                                                     : sd.middle_texture;
                    if (!a.borrowed) {
                        EXPECT_EQ(a.texture, stored_name(field)) << "line " << a.line;
                    }
                } else if (a.painted && (a.kind == owner_kind::floor || a.kind == owner_kind::ceiling)) {
                    planes++;
                    ASSERT_LT(a.sector.index, stored_sectors.size());
                    const sector& st = stored_sectors[a.sector.index];
                    EXPECT_EQ(a.kind == owner_kind::floor ? a.sector.floor_flat : a.sector.ceiling_flat,
                              stored_name(a.kind == owner_kind::floor ? st.floor_flat : st.ceiling_flat));
                } else if (a.painted && a.kind == owner_kind::thing) {
                    ASSERT_LT(a.thing, stored_things.size());
                    EXPECT_EQ(a.type, stored_things[a.thing].type);
                    EXPECT_EQ(a.thing_x, stored_things[a.thing].x);
                }
            }
        keep_list_heads = false;
        EXPECT_GT(walls, 20);
        EXPECT_GT(planes, 20);
        headless_reset();
    }
}

// The headless tool prints the counts as one JSON object.
TEST(qax_render_tool, info_on_e1m1) {
    std::string cmd = std::string(QAX_RENDER) + " --wad " + doom_dir + "freedoom1.wad --level E1M1 --info";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[2048] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    int status = pclose(p);
    std::string out(buf, n);
    EXPECT_EQ(status, 0) << out;
    const auto info = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(info.is_discarded()) << out;
    EXPECT_EQ(info.value("level", ""), "E1M1") << out;
    EXPECT_EQ(info.value("segs", 0), 1392) << out;
    EXPECT_EQ(info.value("node_format", ""), "classic") << out;
    EXPECT_GT(info.value("things_shown", 0), 0) << out;
}

}  // namespace

namespace {

// Passing hidden subtrees changes nothing a frame shows or leaves behind:
// from the views of a tour of each level, the frame and the offsets of
// scrolling lines are those of the walk that draws every subtree. Both
// walks start from the same sectors, sidedefs and movers (a frame moves
// the movers and scrolls lines).
class culling_test : public real_level_test {};

TEST_P(culling_test, passing_hidden_subtrees_changes_no_pixel) {
    load_level(GetParam().wad, GetParam().level);
    std::vector<uint8_t> frame[2] = {std::vector<uint8_t>(320 * 200), std::vector<uint8_t>(320 * 200)};
    std::vector<sidedef> sides_after[2];
    const uint32_t step = num_things > 120 ? num_things / 60 : 2;
    // From the things' places, and from outside the map, where the first
    // subsector the walk meets (the one that sets the eye's height) may lie
    // under a hidden box.
    std::vector<std::pair<int32_t, int32_t>> places;
    for (uint32_t i = 0; i < num_things; i += step) places.push_back({things[i].x, things[i].y});
    int32_t low_x = 32767, low_y = 32767, high_x = -32768, high_y = -32768;
    for (uint32_t v = 0; v < num_vertexes; v++) {
        low_x = std::min<int32_t>(low_x, vertexes[v].x >> 16);
        high_x = std::max<int32_t>(high_x, vertexes[v].x >> 16);
        low_y = std::min<int32_t>(low_y, vertexes[v].y >> 16);
        high_y = std::max<int32_t>(high_y, vertexes[v].y >> 16);
    }
    for (int32_t x : {low_x - 300, (low_x + high_x) / 2, high_x + 300})
        for (int32_t y : {low_y - 300, (low_y + high_y) / 2, high_y + 300})
            if (x != (low_x + high_x) / 2 || y != (low_y + high_y) / 2) places.push_back({x, y});
    // The frame memory is cleared before each walk (made by a first frame),
    // so a pixel the culling walk leaves unwritten shows.
    ASSERT_EQ(headless_frame(frame[0].data(), 320, 200), 1) << last_error();
    int frames = 0;
    for (const auto& [place_x, place_y] : places)
        for (int d = 0; d < 8; d++) {
            const level_changes before = changes_since_load();
            std::string unfit;
            for (int pass = 0; pass < 2; pass++) {
                ASSERT_TRUE(apply_changes(before, unfit)) << unfit;
                std::memset(frame[pass].data(), 251, frame[pass].size());
                bsp_culling = pass == 1;
                headless_place(place_x * 65536, place_y * 65536, (angle_t)(d * 8192));
                ASSERT_EQ(headless_frame(frame[pass].data(), 320, 200), 1) << last_error();
                sides_after[pass].assign(sidedefs, sidedefs + num_sidedefs);
            }
            frames++;
            ASSERT_EQ(frame[0], frame[1])
                << GetParam().wad << " " << GetParam().level << " at " << place_x << "," << place_y << " dir " << d;
            ASSERT_EQ(0, std::memcmp(sides_after[0].data(), sides_after[1].data(), sizeof(sidedef) * num_sidedefs))
                << "scrolling offsets or borrowed textures differ: at " << place_x << "," << place_y << " dir " << d;
        }
    RecordProperty("frames", frames);
}

INSTANTIATE_TEST_SUITE_P(freedoom, culling_test, ::testing::ValuesIn(all_levels()),
                         [](const auto& info) { return info.param.wad + "_" + info.param.level; });

}  // namespace

namespace {

// Views along a tour of the loaded level (every few things, three
// directions), each drawn once per variant from the same level state: every
// variant's frame must equal variant 0's. set_variant(k) sets variant k up
// and names it for the message.
class variants_test : public real_level_test {
protected:
    template <class set_variant_fn>
    void expect_variants_alike(int32_t w, int32_t h, int variants, set_variant_fn set_variant);
};

template <class set_variant_fn>
void variants_test::expect_variants_alike(int32_t w, int32_t h, int variants, set_variant_fn set_variant) {
    std::vector<uint8_t> first((size_t)w * h), other((size_t)w * h);
    // One frame at this size first, so that the frame memory exists and can
    // be cleared before each variant: a pixel a variant fails to write then
    // shows, instead of keeping what the variant before left there.
    ASSERT_EQ(headless_frame(first.data(), w, h), 1) << last_error();
    const uint32_t step = num_things > 40 ? num_things / 20 : 2;
    for (uint32_t i = 0; i < num_things; i += step)
        for (int d = 0; d < 8; d += 3) {
            const level_changes before = changes_since_load();
            std::string unfit;
            for (int k = 0; k < variants; k++) {
                ASSERT_TRUE(apply_changes(before, unfit)) << unfit;
                // The buffer the frame is drawn in: the renderer's own for
                // these packed targets (other than 320 wide), or the target.
                uint8_t* into = k == 0 ? first.data() : other.data();
                std::memset(render_target.buffer, 251, (size_t)render_target.pitch * render_target.height);
                std::memset(into, 251, first.size());
                const std::string name = set_variant(k);
                headless_place(things[i].x << 16, things[i].y << 16, (angle_t)(d * 8192));
                ASSERT_EQ(headless_frame(into, w, h), 1) << last_error();
                if (k != 0) {
                    ASSERT_EQ(0, std::memcmp(first.data(), other.data(), first.size()))
                        << name << ": thing " << i << " dir " << d;
                }
            }
        }
}

// Frames composed by bands of columns on several threads are those of one
// thread, at the largest size and at an odd one, along a tour of each
// level (the same start state for each count, as above).
class threads_test : public variants_test {};

TEST_P(threads_test, frames_composed_on_threads_equal_frames_composed_on_one) {
    load_level(GetParam().wad, GetParam().level);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{331, 197}}) {
        ASSERT_NO_FATAL_FAILURE(expect_variants_alike(w, h, 3, [w = w, h = h](int k) {
            const int counts[] = {1, 4, 3};
            compose_threads = counts[k];
            return std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(counts[k]) + " threads";
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(freedoom, threads_test, ::testing::ValuesIn(all_levels()),
                         [](const auto& info) { return info.param.wad + "_" + info.param.level; });

// Walls drawn in passes of rows are the walls of one pass: with the
// default passes, with passes of a few rows (a cut in nearly every strip),
// and on three threads, along a tour of each level at 800x600.
class wall_passes_test : public variants_test {};

TEST_P(wall_passes_test, frames_drawn_in_passes_of_rows_equal_frames_drawn_in_one) {
    load_level(GetParam().wad, GetParam().level);
    struct variant {
        int32_t rows;
        int threads;
    };
    ASSERT_NO_FATAL_FAILURE(expect_variants_alike(800, 600, 4, [](int k) {
        const variant variants[] = {{MAX_VIEW_ROWS, 1}, {256, 1}, {7, 1}, {64, 3}};
        wall_pass_rows = variants[k].rows;
        compose_threads = variants[k].threads;
        return "passes of " + std::to_string(variants[k].rows) + " rows on " + std::to_string(variants[k].threads) +
               " threads";
    }));
}

INSTANTIATE_TEST_SUITE_P(freedoom, wall_passes_test, ::testing::ValuesIn(all_levels()),
                         [](const auto& info) { return info.param.wad + "_" + info.param.level; });

}  // namespace

namespace {

// The things whose pictures reach a pixel of the frame from (x, y) facing
// deg: each thing projected is taken out in turn, and it counts when the
// frame without it differs. Known by their places.
std::set<std::pair<fixed, fixed>> things_seen(int x, int y, int deg) {
    std::vector<uint8_t> full(320 * 200), without(320 * 200);
    const level_changes start = changes_since_load();
    std::string unfit;
    auto frame = [&](std::vector<uint8_t>& out) {
        apply_changes(start, unfit);
        headless_place(x * 65536, y * 65536, (angle_t)(deg * 65536 / 360));
        return headless_frame(out.data(), 320, 200);
    };
    std::set<std::pair<fixed, fixed>> seen;
    if (frame(full) != 1) return seen;
    std::vector<const tobj*> projected;
    for (const tobj_event* e = tobj_list; e; e = e->next) projected.push_back(e->tobj);
    for (const tobj* t : projected) {
        // Unhooked from its subsector for one frame.
        for (uint32_t s = 0; s < num_subsectors; s++)
            for (tobj** link = &ss_extra[s]; *link; link = &(*link)->next)
                if (*link == t) {
                    tobj* const self = *link;
                    *link = self->next;
                    frame(without);
                    self->next = *link;
                    *link = self;
                    if (without != full) seen.insert({t->x, t->y});
                    goto next_thing;
                }
    next_thing:;
    }
    return seen;
}

class things_seen_test : public real_level_test {};

// Whether a thing is drawn does not depend on the node builder: its picture
// reaches past its subsector's box.
TEST_F(things_seen_test, map32_shows_the_same_things_with_the_iwads_nodes_and_with_zdbsps) {
    if (std::system("command -v zdbsp >/dev/null") != 0) GTEST_SKIP() << "zdbsp is missing (Debian package zdbsp)";
    const std::string wad = doom_dir + "freedoom2.wad", rebuilt = path("map32.wad");
    ASSERT_EQ(std::system(("zdbsp -t -m MAP32 -o '" + rebuilt + "' '" + wad + "' >/dev/null 2>&1").c_str()), 0);
    load_level("freedoom2", "MAP32");
    const auto with_own = things_seen(64, -416, 315);
    headless_reset();
    choose(wad + ";" + rebuilt, "MAP32");
    ASSERT_EQ(load(), 1) << error_log();
    const auto with_zdbsp = things_seen(64, -416, 315);
    EXPECT_GE(with_own.size(), 10u);
    EXPECT_EQ(with_own, with_zdbsp);
}

}  // namespace
