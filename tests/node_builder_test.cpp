// The node builder on fixture levels: when it runs and what it says, the
// soundness of what it builds (on hostile levels too), what it refuses,
// and the pictures drawn through its tree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

#include "level/node_builder.h"
#include "level/nodes.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/pick_answer.h"
#include "tests/frame_env.h"
#include "tests/node_checks.h"
#include "tools/headless_run.h"

namespace {

class node_builder_test : public frame_test {
protected:
    void TearDown() override {
        always_build_nodes = false;
        node_build_work_cap = 0;
        keep_list_heads = false;
        frame_test::TearDown();
    }
    std::string wad_path() { return path("main.wad"); }
};

struct line_spec {
    uint16_t v1, v2;
    bool two_sided = false;
};

// A level of one sector with the given lines and no nodes: one-sided lines
// face right with WALL, two-sided ones have a back side and no middle.
level_fixture lines_level(const std::vector<map_vertex>& vertexes, const std::vector<line_spec>& lines,
                          int16_t start_x = 128, int16_t start_y = 128) {
    level_fixture f = room_fixture();
    f.vertexes = vertexes;
    f.sidedefs.clear();
    f.linedefs.clear();
    for (const line_spec& l : lines) {
        const uint16_t right = (uint16_t)f.sidedefs.size();
        if (l.two_sided) {
            f.sidedefs.push_back(side("WALL", "WALL", "-", 0));
            f.sidedefs.push_back(side("WALL", "WALL", "-", 0));
            f.linedefs.push_back({l.v1, l.v2, LINE_TWO_SIDED, 0, 0, right, (uint16_t)(right + 1)});
        } else {
            f.sidedefs.push_back(side("-", "-", "WALL", 0));
            f.linedefs.push_back({l.v1, l.v2, 1, 0, 0, right, NO_SIDE});
        }
    }
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    f.things = {{start_x, start_y, 0, 1, 0}};  // not drawn: only walls in view
    return f;
}

// The room's square 0..256 clockwise (right sides inward), after vertex
// `first`.
std::vector<line_spec> square(uint16_t first) {
    return {{first, (uint16_t)(first + 1)},
            {(uint16_t)(first + 1), (uint16_t)(first + 2)},
            {(uint16_t)(first + 2), (uint16_t)(first + 3)},
            {(uint16_t)(first + 3), first}};
}

// A room 0..512 with a square pillar 192..320 in its middle: lines 0-3
// the walls, 4-7 the pillar's sides facing out.
level_fixture pillar_room() {
    return lines_level({{0, 0}, {0, 512}, {512, 512}, {512, 0}, {192, 192}, {320, 192}, {320, 320}, {192, 320}},
                       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}, 64, 64);
}

// A convex room of more lines than the builder tries one by one (a
// parabola closed by a straight top) with a small pillar near its floor.
level_fixture parabola_room_with_pillar() {
    std::vector<map_vertex> v;
    std::vector<line_spec> lines;
    for (int i = -60; i <= 60; i++) v.push_back({(int16_t)(i * 100), (int16_t)(i * i * 2)});
    const uint16_t n = (uint16_t)v.size();
    // Counter-clockwise along the parabola is clockwise around the room
    // seen from inside: the right sides face up, into it.
    for (uint16_t i = 0; i + 1 < n; i++) lines.push_back({(uint16_t)(i + 1), i});
    lines.push_back({0, (uint16_t)(n - 1)});
    v.insert(v.end(), {{-50, 400}, {50, 400}, {50, 500}, {-50, 500}});
    lines.insert(lines.end(), {{n, (uint16_t)(n + 1)},
                               {(uint16_t)(n + 1), (uint16_t)(n + 2)},
                               {(uint16_t)(n + 2), (uint16_t)(n + 3)},
                               {(uint16_t)(n + 3), n}});
    return lines_level(v, lines, 0, 2000);
}

// The same room without the pillar, its straight top two-sided: a large
// convex set but for the top's two sides facing each other.
level_fixture parabola_room_with_a_two_sided_top() {
    level_fixture f = parabola_room_with_pillar();
    f.vertexes.resize(f.vertexes.size() - 4);
    f.linedefs.resize(f.linedefs.size() - 4);
    f.sidedefs.resize(f.linedefs.size());
    linedef& top = f.linedefs.back();
    top.flags = LINE_TWO_SIDED;
    top.left_side = (uint16_t)f.sidedefs.size();
    f.sidedefs.push_back(side("WALL", "WALL", "-", 0));
    return f;
}

const std::vector<map_vertex> room_corners = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};

std::vector<map_vertex> with(std::vector<map_vertex> v, const std::vector<map_vertex>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
}
std::vector<line_spec> with(std::vector<line_spec> l, const std::vector<line_spec>& more) {
    l.insert(l.end(), more.begin(), more.end());
    return l;
}

bool note_is_a_build_time(const std::string& note) {
    return std::regex_match(note, std::regex("nodes built by QAX \\([0-9]+ ms\\)"));
}

// Why and when nodes are built: the level's reason after "level MAP01 in
// 'main.wad'" ("" when asked to build), or none at all when its own
// nodes are read.
TEST_F(node_builder_test, nodes_are_built_when_missing_or_not_fitting_and_the_load_says_why) {
    struct {
        const char* what;
        std::function<void(level_fixture&)> spoil;
        std::vector<std::string> left_out;  // lumps
        bool built;
        std::string reason;
    } cases[] = {
        {"own nodes", [](level_fixture&) {}, {}, false, ""},
        {"asked to build", [](level_fixture&) { always_build_nodes = true; }, {}, true, ""},
        {"no node lumps", [](level_fixture&) {}, {"SEGS", "SSECTORS", "NODES"}, true, " has no SSECTORS"},
        {"no NODES", [](level_fixture&) {}, {"NODES"}, true, " has no NODES"},
        {"no node lumps but GL_ ones",
         [](level_fixture& f) {
             f.level_extra = {{"GL_MAP01", {}}, {"GL_VERT", {'g', 'N', 'd', '5'}}};
         },
         {"SEGS", "SSECTORS", "NODES"},
         true,
         " has only GL nodes in GL_ lumps"},
        {"empty node lumps",
         [](level_fixture& f) {
             f.segs.clear();
             f.subsectors.clear();
         },
         {},
         true,
         " has empty node lumps"},
        {"empty node lumps and GL_ ones",
         [](level_fixture& f) {
             f.segs.clear();
             f.subsectors.clear();
             f.level_extra = {{"GL_MAP01", {}}, {"GL_VERT", {'g', 'N', 'd', '5'}}};
         },
         {},
         true,
         " has only GL nodes in GL_ lumps"},
        {"seg vertex",
         [](level_fixture& f) { f.segs[2].end_vertex = 4; },
         {},
         true,
         " has nodes that do not fit its lines (seg 2 names vertex 4, the level has 4)"},
        {"seg line",
         [](level_fixture& f) { f.segs[1].linedef = 9; },
         {},
         true,
         " has nodes that do not fit its lines (seg 1 names line 9, the level has 4)"},
        {"seg side",
         [](level_fixture& f) { f.segs[3].side = 2; },
         {},
         true,
         " has nodes that do not fit its lines (seg 3 lies on side 2 of line 3, which the line does not have)"},
        {"seg on a missing left side",
         [](level_fixture& f) { f.segs[0].side = 1; },
         {},
         true,
         " has nodes that do not fit its lines (seg 0 lies on side 1 of line 0, which the line does not have)"},
        {"seg off its line (a vertex moved)",
         [](level_fixture& f) {
             f.vertexes.push_back({100, 100});
             f.segs[0].end_vertex = 4;
         },
         {},
         true,
         " has nodes that do not fit its lines (seg 0 lies off line 0)"},
        {"a line drawn since",
         [](level_fixture& f) {
             f.linedefs.push_back({0, 2, 4, 0, 0, 0, 1});
         },
         {},
         true,
         " has nodes that do not fit its lines (line 4 has no seg on its right side)"},
    };
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        c.spoil(f);
        wad_builder w = f.wad();
        for (const std::string& name : c.left_out)
            std::erase_if(w.lumps, [&](const wad_builder::lump& l) { return l.name == name; });
        use(w);
        ASSERT_EQ(load(), 1) << c.what << ": " << error_log();
        EXPECT_STREQ(node_format(), c.built ? "QAX" : "classic") << c.what;
        if (c.built) {
            EXPECT_TRUE(note_is_a_build_time(nodes_built_note())) << c.what << ": " << nodes_built_note();
            EXPECT_EQ(nodes_build_reason(), "level MAP01 in '" + wad_path() + "'" + c.reason) << c.what;
            EXPECT_EQ(built_nodes_fault(), "") << c.what;
        } else {
            EXPECT_EQ(nodes_built_note(), "") << c.what;
        }
        headless_reset();
        always_build_nodes = false;
    }
}

TEST_F(node_builder_test, extended_nodes_made_for_other_vertexes_are_rebuilt) {
    struct {
        const char* what;
        std::function<void(level_fixture&)> change;
        uint32_t vertex_count;  // written in the nodes
        std::string reason;
    } cases[] = {
        {"more map vertexes", [](level_fixture&) {}, 9, " has nodes made for 9 vertexes, where VERTEXES has 4"},
        {"fewer map vertexes", [](level_fixture&) {}, 3, " has nodes made for 3 vertexes, where VERTEXES has 4"},
        {"seg vertex", [](level_fixture& f) { f.segs[0].start_vertex = 60000; }, 4,
         " has nodes that do not fit its lines (seg 0 names vertex 60000, the level has 4)"},
        {"a subsector without segs, and lines without them",
         [](level_fixture& f) {
             f.segs.clear();
             f.subsectors[0].seg_count = 0;
         },
         4, " has nodes that do not fit its lines (line 0 has no seg on its right side)"},
    };
    for (const char* signature : {"XNOD", "ZNOD", "XGLN"}) {
        for (const auto& c : cases) {
            level_fixture f = room_fixture();
            c.change(f);
            wad_builder w = with_extended_nodes(f, signature);
            for (auto& l : w.lumps) {
                if ((l.name == "NODES" || l.name == "SSECTORS") && l.data.size() > 8 && signature[0] == 'X') {
                    l.data[4] = (uint8_t)c.vertex_count;
                }
            }
            if (signature[0] == 'Z' && c.vertex_count != 4) continue;  // the count is compressed
            use(w);
            ASSERT_EQ(load(), 1) << signature << " " << c.what << ": " << error_log();
            EXPECT_STREQ(node_format(), "QAX") << signature << " " << c.what;
            EXPECT_EQ(nodes_build_reason(), "level MAP01 in '" + wad_path() + "'" + c.reason)
                << signature << " " << c.what;
            EXPECT_EQ(built_nodes_fault(), "") << signature << " " << c.what;
            headless_reset();
        }
    }
}

// Levels a map editor can save while it is being drawn, or that a hostile
// file holds: each builds a sound tree, or is refused by name.
TEST_F(node_builder_test, hostile_levels_build_sound_trees_or_are_refused_by_name) {
    const std::string cannot = "level MAP01 in '{wad}': cannot build the nodes: ";
    struct {
        const char* what;
        level_fixture f;
        std::string refusal;  // "" when it builds
    } cases[] = {
        {"a pillar", pillar_room(), ""},
        {"lines that cross",
         lines_level(with(room_corners, {{32, 32}, {224, 224}, {32, 224}, {224, 32}}),
                     with(square(0), {{4, 5, true}, {6, 7, true}, {4, 6}})),
         ""},
        {"lines of no length", lines_level(with(room_corners, {{0, 0}, {100, 100}}), with(square(0), {{2, 2}, {0, 4}})),
         ""},
        {"an unclosed sector", lines_level(room_corners, {{0, 1}, {1, 2}, {2, 3}}), ""},
        {"duplicate lines", lines_level(room_corners, with(square(0), {{0, 1}, {2, 1}, {3, 0, true}})), ""},
        {"vertexes in one place",
         lines_level(with(room_corners, {{100, 100}, {100, 100}, {100, 100}}),
                     with(square(0), {{4, 5}, {5, 6}, {2, 4}})),
         ""},
        {"lines over each other",
         lines_level(with(room_corners, {{0, 64}, {0, 192}, {0, 200}, {0, 300}}),
                     with(square(0), {{4, 5}, {6, 7}, {7, 4}})),
         ""},
        {"a large convex room with a pillar", parabola_room_with_pillar(), ""},
        {"a large convex room with a two-sided wall", parabola_room_with_a_two_sided_top(), ""},
        {"a line too long to part on",
         lines_level({{-32768, -32767}, {32767, 32767}, {-1000, 1000}, {-999, 1001}}, {{0, 1}, {2, 3}}, -1000, 999),
         cannot + "a line it must be parted along is too long for a partition line"},
        {"a line to a vertex it lacks", lines_level(room_corners, with(square(0), {{1, 99}})),
         "level MAP01 in '{wad}': bad vertex index in linedef 4"},
        {"no line of any length", lines_level(room_corners, {{0, 0}, {1, 1}}), cannot + "it has no line of any length"},
    };
    for (const auto& c : cases) {
        use(c.f);
        if (c.refusal.empty()) {
            ASSERT_EQ(load(), 1) << c.what << ": " << error_log();
            EXPECT_STREQ(node_format(), "QAX") << c.what;
            EXPECT_EQ(built_nodes_fault(), "") << c.what;
        } else {
            EXPECT_EQ(load(), 0) << c.what;
            std::string expected = c.refusal;
            if (size_t at = expected.find("{wad}"); at != std::string::npos) expected.replace(at, 5, wad_path());
            EXPECT_EQ(last_error(), expected) << c.what;
        }
        headless_reset();
    }
}

// The builder's work is bounded: past the bound the level is refused, at
// once, instead of building on.
TEST_F(node_builder_test, work_past_the_bound_ends_the_build_with_a_refusal) {
    use(parabola_room_with_pillar());
    ASSERT_EQ(load(), 1) << error_log();
    const uint64_t needed = node_build_work();
    EXPECT_GT(needed, 1000u);
    headless_reset();
    node_build_work_cap = needed / 2;
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(last_error(),
              "level MAP01 in '" + wad_path() + "': cannot build the nodes: it takes more work than any level should");
    EXPECT_LE(node_build_work(), needed / 2 + 1);
}

// Where the eye looks along the middle of column c (320 columns), the
// nearest line it meets, by casting the ray through every line: -1 when
// none.
int nearest_line(double x, double y, double deg, int c) {
    const double a = deg * M_PI / 180, slope = (160 - c - 0.5) * proj_x / 65536.0;
    const double dx = std::cos(a) - slope * std::sin(a), dy = std::sin(a) + slope * std::cos(a);
    int best = -1;
    double nearest = 1e30;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const vertex &p = vertexes[linedefs[i].start_vertex], &q = vertexes[linedefs[i].end_vertex];
        const double ex = (q.x - p.x) / 65536.0, ey = (q.y - p.y) / 65536.0;
        const double fx = p.x / 65536.0 - x, fy = p.y / 65536.0 - y;
        const double den = dx * ey - dy * ex;
        if (den == 0) continue;
        const double t = (fx * ey - fy * ex) / den, u = (fx * dy - fy * dx) / den;
        if (t > 0 && u >= 0 && u <= 1 && t < nearest) nearest = t, best = (int)i;
    }
    return best;
}

// Through the tree QAX built, each column at the horizon shows the line
// nearest the eye along it: the pillar hides the wall behind it from
// every side, and no pixel is left unpainted.
TEST_F(node_builder_test, a_room_without_nodes_shows_the_nearest_wall_in_every_column) {
    load_fixture(pillar_room());
    ASSERT_STREQ(node_format(), "QAX");
    ASSERT_GT(num_nodes, 2u);
    ASSERT_EQ(frame_at(64, 64, 0), 1);  // the projection the rays follow
    struct {
        double x, y, deg;
    } views[] = {{64, 256, 0}, {256, 40, 90}, {460, 460, 225}, {40, 470, 300}, {420, 256, 180}};
    for (const auto& v : views) {
        std::vector<std::pair<int, int>> pixels;
        std::vector<int> expected;
        for (int c = 2; c < 318; c++) {
            // Columns near a line's end could go either way.
            const int here = nearest_line(v.x, v.y, v.deg, c);
            if (here < 0 || nearest_line(v.x, v.y, v.deg, c - 2) != here ||
                nearest_line(v.x, v.y, v.deg, c + 2) != here)
                continue;
            pixels.push_back({c, 100});
            expected.push_back(here);
        }
        ASSERT_GT(pixels.size(), 250u);
        keep_list_heads = true;
        begin_pick(pixels[0].first, pixels[0].second);
        ASSERT_EQ(frame_at(v.x, v.y, v.deg), 1);
        int wrong = 0, pillar = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            const pick_answer a = describe_pick(i == 0 ? end_pick() : pick_again(pixels[i].first, pixels[i].second));
            const bool right = a.answered && a.painted && a.kind == owner_kind::wall && a.line == (uint32_t)expected[i];
            wrong += !right;
            pillar += expected[i] >= 4;
        }
        EXPECT_EQ(wrong, 0) << "from " << v.x << "," << v.y << " facing " << v.deg;
        EXPECT_GT(pillar, 20) << "the pillar is in view from " << v.x << "," << v.y;
        EXPECT_EQ(frame_holes(), 0u) << "from " << v.x << "," << v.y;
    }
}

}  // namespace
