// Textures of any height drawn from all their rows: tall walls, tall masked
// middles and textures shorter than their wall, which repeat on their own
// height and never read the next column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/compositor.h"
#include "render/events.h"
#include "render/pick.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

// Texel (column, row) of a banded texture: each column its own code, each
// band of rows its own step, so that a pixel says which column and band
// it came from. Codes start above the darkest light table's shift.
constexpr int TEXEL_BASE = 40;
constexpr int COLUMNS = 8;
uint8_t band_texel(int column, int band, int bands) { return (uint8_t)(TEXEL_BASE + column * bands + band); }

// A patch of the texture's columns, `rows` tall, in bands of band_rows.
// A post holds at most 255 pixels, so each column is posts of at most 128,
// cut also at the given rows; past row 254 a post's top counts from the
// previous post's, as tall patches chain them.
bytes banded_patch(int rows, int band_rows, int first_band, int bands, const std::vector<int>& cuts) {
    std::vector<int> starts;
    for (int r = 0; r < rows; r++)
        if (r % 128 == 0 || std::find(cuts.begin(), cuts.end(), r) != cuts.end()) starts.push_back(r);
    std::vector<std::vector<post>> columns(COLUMNS);
    for (int c = 0; c < COLUMNS; c++) {
        int previous_top = -1;
        for (size_t k = 0; k < starts.size(); k++) {
            const int from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : rows;
            bytes pixels;
            for (int r = from; r < to; r++) pixels.push_back(band_texel(c, first_band + r / band_rows, bands));
            columns[c].push_back({from > 254 ? from - previous_top : from, pixels});
            previous_top = from;
        }
    }
    return picture(COLUMNS, rows, 0, 0, columns);
}

struct texture_case {
    std::string what;
    int rows, bands;
    // The patches stacked in the texture: each patch's rows; a patch with
    // cuts has posts of its own from each cut on.
    std::vector<int> patch_rows;
    std::vector<int> cuts;
    int wall_height;
    bool masked;  // hung in a two-sided line's opening
};

class texture_rows_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }

    // A square room of side 2 * depth whose walls show the case's texture,
    // or, masked, a two-sided line across it just before its east wall;
    // the view stands at the centre, the east wall `depth` away.
    void load_case(const texture_case& c, int depth) {
        level_fixture f = room_fixture();
        const int16_t edge = (int16_t)(2 * depth);
        f.vertexes = {{0, 0}, {0, edge}, {edge, edge}, {edge, 0}};
        std::vector<std::string> names = {"WALLP", "SKYP"};
        std::vector<patch_ref> refs;
        int y = 0, band = 0;
        for (size_t p = 0; p < c.patch_rows.size(); p++) {
            const std::string name = "TP" + std::to_string(p);
            const int band_rows = c.rows / c.bands;
            f.patches.push_back(
                {name, banded_patch(c.patch_rows[p], band_rows, band, c.bands, p == 0 ? c.cuts : std::vector<int>{})});
            refs.push_back({0, y, (int)names.size()});
            names.push_back(name);
            y += c.patch_rows[p];
            band += c.patch_rows[p] / band_rows;
        }
        f.pnames_data = pnames(names);
        f.texture1 = texture_lump(
            {{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}, {"BANDS", COLUMNS, c.rows, refs}});
        f.sectors = {sector_of(0, (int16_t)c.wall_height, "FLOOR1", "CEIL1", 255)};
        for (sidedef& s : f.sidedefs) s = side("-", "-", c.masked ? "WALL" : "BANDS", 0);
        if (c.masked) {
            // The two-sided line, its seg first: the nearest is walked first.
            const int16_t x = (int16_t)(edge - 16);
            f.vertexes.push_back({x, edge});
            f.vertexes.push_back({x, 0});
            f.sidedefs.push_back(side("-", "-", "BANDS", 0));
            f.sidedefs.push_back(side("-", "-", "BANDS", 0));
            f.linedefs.push_back({4, 5, 4, 0, 0, 4, 5});
            f.segs.insert(f.segs.begin(), {4, 5, 0, 4, 0, 0});
            f.subsectors = {{5, 0}};
        }
        load_fixture(f);
    }

    // The bands and texture columns down the strip of the case's texture in
    // screen column x, top to bottom, as runs (one entry per run of rows).
    struct column_reading {
        std::vector<int> bands, columns;
        int rows = 0;
    };
    column_reading read_column(int x, int w, int bands, bool masked) const {
        column_reading out;
        for (const wall_event* e = column_walls[x]; e; e = e->next) {
            if (((e->top & WALL_MASKED) != 0) != masked || e->depth == SKY_DEPTH) continue;
            const int top = (int)(e->top & WALL_TOP_ROW);
            const int light = e->light < 31 ? e->light : 31;
            for (int r = top; r < top + e->count; r++) {
                // The fixture's light tables darken by their number.
                const int texel = target[(size_t)r * w + x] + light - TEXEL_BASE;
                const int band = texel % bands, column = texel / bands;
                if (out.bands.empty() || out.bands.back() != band) out.bands.push_back(band);
                if (out.columns.empty() || out.columns.back() != column) out.columns.push_back(column);
                out.rows++;
            }
        }
        return out;
    }
};

// Down a wall as tall as its texture, every band shows once, in order.
TEST_F(texture_rows_test, tall_textures_show_every_band_once) {
    const texture_case cases[] = {
        {"256 rows", 256, 16, {256}, {}, 256, false},
        {"512 rows", 512, 16, {512}, {}, 512, false},
        {"512 rows stacked from two patches", 512, 16, {256, 256}, {}, 512, false},
        {"a tall patch of 400 rows with chained posts", 400, 16, {400}, {200, 300}, 400, false},
        {"1024 rows", 1024, 16, {1024}, {}, 1024, false},
        {"256 rows hung in an opening", 256, 16, {256}, {}, 256, true},
    };
    for (const texture_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Far enough that the wall fits in the frame's 400 rows.
        const int depth = c.rows > 512 ? 2048 : 1024;
        load_case(c, depth);
        keep_list_heads = true;
        ASSERT_EQ(frame_at(depth, depth, 0, 640, 400), 1) << error_log();
        const column_reading got = read_column(320, 640, c.bands, c.masked);
        std::vector<int> every_band;
        for (int b = 0; b < c.bands; b++) every_band.push_back(b);
        EXPECT_EQ(got.bands, every_band);
        EXPECT_EQ(got.columns.size(), 1u);
        EXPECT_GT(got.rows, 3 * c.bands);
        keep_list_heads = false;
        headless_reset();
    }
}

// A texture shorter than its wall repeats on its own height, for heights
// that are powers of two and for others, always from the same column.
TEST_F(texture_rows_test, short_textures_repeat_on_their_own_height) {
    const texture_case cases[] = {
        {"72 rows, three times", 72, 8, {72}, {}, 216, false},
        {"96 rows, twice", 96, 8, {96}, {}, 192, false},
        {"64 rows, four times", 64, 8, {64}, {}, 256, false},
        {"24 rows, ten times", 24, 4, {24}, {}, 240, false},
    };
    for (const texture_case& c : cases) {
        SCOPED_TRACE(c.what);
        load_case(c, 512);
        keep_list_heads = true;
        // Facing a little off east, so that the columns are not all the first.
        for (double deg : {0.0, 7.0, -11.0}) {
            ASSERT_EQ(frame_at(512, 512, deg, 640, 400), 1) << error_log();
            for (int x : {40, 320, 601}) {
                const column_reading got = read_column(x, 640, c.bands, false);
                std::vector<int> expected;
                for (int repeat = 0; repeat < c.wall_height / c.rows; repeat++)
                    for (int b = 0; b < c.bands; b++) expected.push_back(b);
                EXPECT_EQ(got.bands, expected) << deg << " " << x;
                EXPECT_EQ(got.columns.size(), 1u) << deg << " " << x;
            }
        }
        keep_list_heads = false;
        headless_reset();
    }
}

}  // namespace
