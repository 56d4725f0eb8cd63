// Where a wall's texture lands: the side's offsets, each moving it its own
// way, the texture column of every screen column (those at the view's edges
// too), and the columns at a wall's ends, both of which are the wall's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/compositor.h"
#include "render/events.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/frame.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

constexpr int TEXEL_BASE = 40;

// A picture whose columns are the given texels top to bottom.
bytes coded_picture(const std::vector<bytes>& columns) {
    std::vector<std::vector<post>> posts;
    for (const bytes& c : columns) posts.push_back({{0, c}});
    return picture((int)columns.size(), (int)columns[0].size(), 0, 0, posts);
}

// The SIDEDEFS lump in its stored layout, written field by field rather
// than from the loader's record, so that the order of the offsets in the
// file is checked too.
bytes stored_sides(const std::vector<sidedef>& sides) {
    bytes b;
    for (const sidedef& s : sides) {
        put16(b, s.x_offset);
        put16(b, s.y_offset);
        for (const char* name : {s.upper_texture, s.lower_texture, s.middle_texture})
            put_name(b, std::string(name, strnlen(name, 8)));
        put16(b, s.sector);
    }
    return b;
}

// The first of the fixture's four walls that the ray from (x, y) along
// (dx, dy) meets, and how far along that wall from its start; line -1
// when it meets none.
struct ray_hit {
    int line = -1;
    double along = 0;
};
ray_hit first_wall_on_ray(const level_fixture& f, double x, double y, double dx, double dy) {
    ray_hit hit;
    double nearest = 1e30;
    for (int i = 0; i < 4; i++) {
        const map_vertex a = f.vertexes[f.linedefs[i].start_vertex];
        const map_vertex b = f.vertexes[f.linedefs[i].end_vertex];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double det = ex * dy - ey * dx;
        if (std::fabs(det) < 1e-12) continue;
        const double px = a.x - x, py = a.y - y;
        const double t = (ex * py - ey * px) / det;  // along the ray
        const double u = (dx * py - dy * px) / det;  // along the wall, 0 to 1
        if (t > 0 && u >= 0 && u <= 1 && t < nearest) {
            nearest = t;
            hit = {i, u * std::hypot(ex, ey)};
        }
    }
    return hit;
}

class wall_alignment_test : public kept_lists_test {
protected:
    // The fixture with its things hidden (a drawn thing would take the wall
    // lists of its columns) and its sides as stored; frames without the
    // frame-rate counter over their corner.
    void load_level(level_fixture f) {
        for (thing& t : f.things) t.flags = 3;
        wad_builder w = f.wad();
        for (auto& l : w.lumps)
            if (l.name == "SIDEDEFS") l.data = stored_sides(f.sidedefs);
        use(w);
        ASSERT_EQ(load(), 1) << error_log();
        show_fps = false;
    }
    // The wall strip of screen column c (the sky's left out), or null.
    const wall_event* wall_in(int c) const {
        for (const wall_event* e = column_walls[c]; e; e = e->next)
            if (e->depth != SKY_DEPTH) return e;
        return nullptr;
    }
    int line_of(const wall_event* e) const { return (int)unpack_owner(e->owner).index; }
    // The texel a pixel of the strip was drawn from: the fixture's light
    // tables darken by their number.
    int texel_at(const wall_event* e, int c, int row, int width) const {
        const int light = e->light < 31 ? e->light : 31;
        return target[(size_t)row * width + c] + light;
    }
};

// Side offsets: x moves the texture along the wall (a larger x shows a
// later texture column in the same screen column), y moves it down the
// wall (a later row in the same screen row), and neither moves the other's.
TEST_F(wall_alignment_test, side_offsets_move_the_texture_across_and_down_each_its_own_way) {
    // CODES: 16 columns of 64 rows in 8 bands of 8 rows; a texel says its
    // column and band.
    constexpr int COLUMNS = 16, BANDS = 8, BAND_ROWS = 8;
    std::vector<bytes> columns(COLUMNS);
    for (int c = 0; c < COLUMNS; c++)
        for (int r = 0; r < BANDS * BAND_ROWS; r++)
            columns[c].push_back((uint8_t)(TEXEL_BASE + c * BANDS + r / BAND_ROWS));
    level_fixture f = room_fixture();
    f.patches.push_back({"CODEP", coded_picture(columns)});
    f.pnames_data = pnames({"WALLP", "SKYP", "CODEP"});
    f.texture1 = texture_lump(
        {{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"CODES", COLUMNS, 64, {{0, 0, 2}}}});

    // (column, band) at every pixel of the east wall (line 2), facing it.
    auto read_wall = [&](int16_t x_offset, int16_t y_offset) {
        level_fixture g = f;
        g.sidedefs[2] = side("-", "-", "CODES", 0, x_offset, y_offset);
        load_level(g);
        std::vector<std::pair<int, int>> codes;
        if (frame_at(128, 128, 0) != 1) {
            ADD_FAILURE() << error_log();
            return codes;
        }
        for (int c = 0; c < 320; c++) {
            const wall_event* e = wall_in(c);
            if (!e || line_of(e) != 2) {
                ADD_FAILURE() << "column " << c << " does not show the east wall";
                continue;
            }
            const int top = (int)(e->top & WALL_TOP_ROW);
            for (int r = top; r < top + e->count; r++) {
                const int code = texel_at(e, c, r, 320) - TEXEL_BASE;
                codes.push_back({code / BANDS, code % BANDS});
            }
        }
        headless_reset();
        keep_list_heads = true;
        return codes;
    };

    const auto plain = read_wall(0, 0);
    ASSERT_FALSE(plain.empty());
    std::vector<bool> columns_seen(COLUMNS), bands_seen(BANDS);
    for (const auto& [column, band] : plain) {
        ASSERT_TRUE(column >= 0 && column < COLUMNS && band >= 0 && band < BANDS) << column << " " << band;
        columns_seen[column] = bands_seen[band] = true;
    }
    EXPECT_EQ(columns_seen, std::vector<bool>(COLUMNS, true));
    EXPECT_EQ(bands_seen, std::vector<bool>(BANDS, true));

    struct {
        int16_t x, y;
    } cases[] = {{3, 0}, {0, 8}, {-5, 0}, {0, -24}, {7, 16}, {16 + 2, -8}};
    for (const auto& k : cases) {
        SCOPED_TRACE("x offset " + std::to_string(k.x) + ", y offset " + std::to_string(k.y));
        const auto moved = read_wall(k.x, k.y);
        ASSERT_EQ(moved.size(), plain.size());
        size_t wrong = 0;
        for (size_t i = 0; i < plain.size(); i++) {
            const int column = ((plain[i].first + k.x) % COLUMNS + COLUMNS) % COLUMNS;
            const int band = ((plain[i].second + k.y / BAND_ROWS) % BANDS + BANDS) % BANDS;
            wrong += moved[i] != std::make_pair(column, band);
        }
        EXPECT_EQ(wrong, 0u) << "of " << plain.size() << " pixels";
    }
}

// Every screen column shows the wall its ray meets first, at the texture
// column where it meets it: the view's first and last columns as well as
// those between, whatever the view's angle and width. The rays are those
// of the projection's column slopes, followed in floating point.
TEST_F(wall_alignment_test, each_column_shows_the_texture_column_its_ray_meets) {
    // COLS: 128 columns, each of one texel of its own.
    constexpr int COLUMNS = 128;
    std::vector<bytes> columns;
    for (int c = 0; c < COLUMNS; c++) columns.push_back(bytes(128, (uint8_t)(TEXEL_BASE + c)));
    level_fixture f = room_fixture();
    f.patches.push_back({"COLP", coded_picture(columns)});
    f.pnames_data = pnames({"WALLP", "SKYP", "COLP"});
    f.texture1 = texture_lump(
        {{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"COLS", COLUMNS, 128, {{0, 0, 2}}}});
    for (sidedef& s : f.sidedefs) s = side("-", "-", "COLS", 0);
    load_level(f);

    struct {
        double x, y, deg;
        int w, h;
    } views[] = {
        {128, 128, 0, 320, 200},   {128, 128, 30, 320, 200},  {128, 128, 45, 320, 200}, {128, 128, 107, 320, 200},
        {128, 128, 200, 320, 200}, {40, 200, 300, 320, 200},  {200, 30, 170, 320, 200}, {128, 128, 0, 800, 600},
        {60, 90, 63, 799, 599},    {128, 128, 250, 640, 360},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(std::to_string(v.x) + "," + std::to_string(v.y) + " at " + std::to_string(v.deg) + " degrees, " +
                     std::to_string(v.w) + "x" + std::to_string(v.h));
        ASSERT_EQ(frame_at(v.x, v.y, v.deg, v.w, v.h), 1) << error_log();
        const double cos_a = view_cos / 65536.0, sin_a = view_sin / 65536.0;
        int checked = 0;
        bool edges_checked[2] = {false, false};
        for (int c = 0; c < v.w; c++) {
            const double slope = column_slope[c] / 65536.0;
            const auto [line, along] = first_wall_on_ray(f, v.x, v.y, cos_a - slope * sin_a, sin_a + slope * cos_a);
            ASSERT_GE(line, 0) << "column " << c;
            // Where the ray meets a texel's edge or a corner, rounding may
            // take either side.
            const double near_edge = std::fabs(along - std::round(along));
            if (near_edge < 0.05 || along < 0.5 || along > 255.5) continue;
            const wall_event* e = wall_in(c);
            ASSERT_NE(e, nullptr) << "column " << c;
            EXPECT_EQ(line_of(e), line) << "column " << c;
            const int row = (int)(e->top & WALL_TOP_ROW) + e->count / 2;
            EXPECT_EQ(texel_at(e, c, row, v.w) - TEXEL_BASE, (int)std::floor(along) % COLUMNS)
                << "column " << c << ", " << along << " along line " << line;
            checked++;
            if (c == 0) edges_checked[0] = true;
            if (c == v.w - 1) edges_checked[1] = true;
        }
        EXPECT_GT(checked, v.w * 8 / 10);
        if (v.deg == 0) {
            EXPECT_TRUE(edges_checked[0]);
            EXPECT_TRUE(edges_checked[1]);
        }
    }
}

// A wall covers the columns between its ends' rays, both ends included: a
// column whose ray passes exactly through the corner of two walls belongs
// to both, so the first of the subsector's segs to reach it draws it. The
// corners are put exactly on a column's ray: facing east from (0, 0) at
// 320 columns, column c's ray meets (x, y) when x * (160 - c) * proj_x is
// y * 65536.
TEST_F(wall_alignment_test, the_columns_at_a_walls_ends_are_the_walls) {
    const fixed step = projection_step(fov_x, 320);
    // Column 96's ray passes through (1024, step); column 0's through
    // (2048, 5 * step), at the view's left edge.
    const int16_t inner = (int16_t)step, edge = (int16_t)(5 * step);
    struct {
        const char* what;
        std::vector<map_vertex> corners;  // clockwise
        std::vector<int> seg_lines;       // the subsector's segs, in order
        int column, line;                 // the corner's column and the line that draws it
        int left_line, right_line;        // the lines of its neighbour columns (-1: none)
    } cases[] = {
        {"a wall's end inside the view",
         {{-256, -1024}, {-256, 1024}, {1024, inner}, {1024, -1024}},
         {1, 2, 3, 0},
         96,
         1,
         1,
         2},
        {"a wall's start inside the view",
         {{-256, -1024}, {-256, 1024}, {1024, inner}, {1024, -1024}},
         {2, 1, 3, 0},
         96,
         2,
         1,
         2},
        {"a wall's end on the view's first column",
         {{-256, edge}, {2048, edge}, {2048, (int16_t)-edge}, {-256, (int16_t)-edge}},
         {0, 1, 2, 3},
         0,
         0,
         -1,
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        level_fixture f = room_fixture();
        f.vertexes = k.corners;
        f.segs.clear();
        for (int i : k.seg_lines) f.segs.push_back({(uint16_t)i, (uint16_t)((i + 1) % 4), 0, (uint16_t)i, 0, 0});
        f.things[0].x = f.things[0].y = 0;
        load_level(f);
        ASSERT_EQ(frame_at(0, 0, 0), 1) << error_log();
        ASSERT_EQ(proj_x, step);
        ASSERT_EQ(view_sin, 0);
        ASSERT_EQ(view_cos, FIXED_ONE);
        for (int c = k.column - 1; c <= k.column + 1; c++) {
            const int expected = c < k.column ? k.left_line : c > k.column ? k.right_line : k.line;
            if (c < 0) continue;
            const wall_event* e = wall_in(c);
            ASSERT_NE(e, nullptr) << "column " << c;
            EXPECT_EQ(line_of(e), expected) << "column " << c;
        }
        headless_reset();
        keep_list_heads = true;
    }
}

}  // namespace
