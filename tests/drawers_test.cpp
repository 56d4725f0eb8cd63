// The drawers against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "level/records.h"
#include "render/drawers.h"
#include "render/events.h"
#include "render/projection.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"

namespace {

// A COLORMAP whose table n maps texel t to (t + n) & 255, so a pixel tells
// both the texel and the table it went through.
class drawers_test : public ::testing::Test {
protected:
    void SetUp() override {
        tables = (uint8_t*)std::aligned_alloc(256, 34 * 256);
        for (int n = 0; n < 34; n++)
            for (int t = 0; t < 256; t++) tables[n * 256 + t] = (uint8_t)(t + n);
        colormaps = tables;
        row_stride = 4;
        screen.assign(4 * 300, 0xEE);
        for (int i = 0; i < 256; i++) column[i] = (uint8_t)(i < 128 ? i + 1 : 200);
    }
    void TearDown() override {
        colormaps = nullptr;
        std::free(tables);
    }
    wall_event strip(uint32_t top, uint16_t count, uint16_t light, fixed v, fixed v_step) {
        wall_event w{};
        w.top = top;
        w.count = count;
        w.light = light;
        w.v = v;
        w.v_step = v_step;
        w.column = column;
        return w;
    }
    uint8_t at(int row) const { return screen[(size_t)row * 4 + 1]; }  // screen column 1
    uint8_t* base() { return screen.data() + 1; }
    uint8_t* tables = nullptr;
    uint8_t column[256];
    std::vector<uint8_t> screen;
};

TEST_F(drawers_test, wall_column_counts_draw_exactly_their_rows) {
    for (int count : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 100}) {
        screen.assign(4 * 300, 0xEE);
        wall_event w = strip(5, (uint16_t)count, 0, 0, 1 << 16);
        draw_wall_column(base(), &w);
        EXPECT_EQ(at(4), 0xEE) << count;
        for (int i = 0; i < count; i++) ASSERT_EQ(at(5 + i), column[i]) << count << " row " << i;
        EXPECT_EQ(at(5 + count), 0xEE) << count;
        EXPECT_EQ(screen[5 * 4], 0xEE);  // the neighbouring column is untouched
    }
}

TEST_F(drawers_test, texture_rows_wrap_at_128) {
    // A strip that names no rows (a thing's column) is 128 rows: v of -0.5
    // reads row 127; rows past 127 start again at 0.
    wall_event w = strip(0, 3, 0, -(1 << 15), 1 << 16);
    draw_wall_column(base(), &w);
    EXPECT_EQ(at(0), column[127]);
    EXPECT_EQ(at(1), column[0]);
    EXPECT_EQ(at(2), column[1]);
    w = strip(0, 2, 0, 127 << 16, 1 << 16);
    draw_wall_column(base(), &w);
    EXPECT_EQ(at(0), column[127]);
    EXPECT_EQ(at(1), column[0]);
}

// Strips of textures of any height, as the seg renderer makes them, each
// drawn whole and cut in two at a random row: every pixel the texel of row
// floor(v + i * v_step) modulo the height, of this column only.
TEST_F(drawers_test, columns_of_any_height_repeat_on_their_own_rows) {
    row_stride = 1;
    uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (uint32_t rows : {1u, 2u, 3u, 8u, 16u, 24u, 32u, 64u, 72u, 100u, 128u, 256u, 400u, 512u, 1024u, 4096u}) {
        // The column, then bytes of the next one that must never show.
        std::vector<uint8_t> texels(rows + 64);
        for (uint32_t r = 0; r < rows; r++) texels[r] = (uint8_t)(1 + r % 200);
        for (uint32_t r = rows; r < rows + 64; r++) texels[r] = 250;
        for (int trial = 0; trial < 300; trial++) {
            const bool masked = trial & 1;
            const uint16_t count = (uint16_t)(1 + next() % 700);
            const int64_t v = (int64_t)(int32_t)next() % ((int64_t)rows << 18);
            const fixed v_step = (fixed)(next() % (trial & 2 ? 0x40000 : 0x4000000));
            wall_event w{};
            w.count = count;
            w.light = (uint16_t)(next() % 40);
            w.column = texels.data();
            w.top = masked ? WALL_MASKED : 0;
            set_strip_rows(&w, v, v_step, rows);
            std::vector<uint8_t> whole(800, 0xEE), parts(800, 0xEE);
            (masked ? draw_masked_column : draw_wall_column)(whole.data(), &w);
            wall_event first = w, second = w;
            first.count = (uint16_t)(next() % (count + 1));
            second.top = (w.top & ~WALL_TOP_ROW) | first.count;
            second.count = (uint16_t)(count - first.count);
            second.v = strip_v_after(w, first.count);
            (masked ? draw_masked_column : draw_wall_column)(parts.data(), &first);
            (masked ? draw_masked_column : draw_wall_column)(parts.data(), &second);
            const uint8_t* shade = tables + 256 * (w.light < 31 ? w.light : 31);
            for (int i = 0; i < count; i++) {
                const int64_t at = v + (int64_t)i * v_step;
                int64_t r = (at >> 16) % (int64_t)rows;
                if (r < 0) r += rows;
                ASSERT_EQ(whole[(size_t)i], shade[texels[(size_t)r]])
                    << rows << " rows, trial " << trial << ", pixel " << i;
            }
            ASSERT_EQ(whole[count], 0xEE);
            ASSERT_EQ(parts, whole) << rows << " rows, trial " << trial << ", cut at " << first.count;
        }
    }
}

// A translucent strip of any height: each texel but 0, shaded, is mixed
// with the pixel under it through the table (background * 256 +
// foreground); holes leave it. Against the plain per-pixel loop, over a
// background of every colour.
TEST_F(drawers_test, translucent_columns_mix_each_texel_with_the_pixel_under_it) {
    row_stride = 1;
    uint32_t seed = 360;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint8_t> table(65536);
    for (uint8_t& e : table) e = (uint8_t)next();
    for (uint32_t rows : {0u, 1u, 3u, 8u, 64u, 72u, 128u, 200u, 256u, 1024u, 2048u}) {
        const uint32_t height = rows ? rows : 128;
        std::vector<uint8_t> texels(height + 64);
        for (uint32_t r = 0; r < height; r++) texels[r] = (uint8_t)(r % 5 == 2 ? 0 : 1 + next() % 250);
        for (uint32_t r = height; r < height + 64; r++) texels[r] = 251;  // the next column's
        for (int trial = 0; trial < 100; trial++) {
            const uint16_t count = (uint16_t)(next() % 600);
            const int64_t v = (int64_t)(int32_t)(next() << 8) % ((int64_t)height << 18);
            const fixed v_step = (fixed)(next() % (trial & 1 ? 0x40000 : 0x2000000));
            wall_event w{};
            w.top = WALL_MASKED | WALL_TRANSLUCENT | (uint32_t)(trial % 7);
            w.count = count;
            w.light = (uint16_t)(next() % 40);
            w.column = texels.data();
            set_strip_rows(&w, v, v_step, rows);
            std::vector<uint8_t> under(700);
            for (uint8_t& p : under) p = (uint8_t)next();
            std::vector<uint8_t> got = under;
            draw_translucent_column(got.data(), &w, table.data());
            const uint8_t* shade = tables + 256 * (w.light < 31 ? w.light : 31);
            std::vector<uint8_t> expected = under;
            const int first = trial % 7;
            for (int i = 0; i < count; i++) {
                const int64_t at = (rows ? v : (int64_t)(uint32_t)w.v) + (int64_t)i * v_step;
                int64_t r = (at >> 16) % (int64_t)height;
                if (r < 0) r += height;
                const uint8_t t = texels[(size_t)r];
                uint8_t& p = expected[(size_t)(first + i)];
                if (t) p = table[(size_t)p * 256 + shade[t]];
            }
            ASSERT_EQ(got, expected) << rows << " rows, trial " << trial;
        }
    }
}

TEST_F(drawers_test, light_chooses_the_table_and_stops_at_31) {
    struct {
        uint16_t light;
        int table;
    } cases[] = {{0, 0}, {5, 5}, {30, 30}, {31, 31}, {32, 31}, {1000, 31}, {65535, 31}};
    for (const auto& c : cases) {
        wall_event w = strip(0, 1, c.light, 10 << 16, 0);
        draw_wall_column(base(), &w);
        EXPECT_EQ(at(0), (uint8_t)(column[10] + c.table)) << c.light;
    }
}

TEST_F(drawers_test, masked_column_skips_only_zero) {
    column[0] = 0;
    column[1] = 247;
    column[2] = 0;
    column[3] = 9;
    for (int count : {1, 2, 3, 4, 5}) {
        screen.assign(4 * 300, 0xEE);
        wall_event w = strip(0x8000 | 2, (uint16_t)count, 1, 0, 1 << 16);  // WALL_MASKED in top
        draw_masked_column(base(), &w);
        const int expect[5] = {0xEE, 248, 0xEE, 10, column[4] + 1};
        for (int i = 0; i < count; i++) EXPECT_EQ(at(2 + i), expect[i]) << count << " " << i;
        EXPECT_EQ(at(2 + count), 0xEE);
    }
}

TEST_F(drawers_test, floor_span_repeats_every_64_units) {
    uint8_t flat[4096];
    for (int i = 0; i < 4096; i++) flat[i] = (uint8_t)((i % 64) ^ (i / 64 * 3));
    std::vector<uint8_t> row(200, 0xEE);
    floor_event e{};
    e.left = 3;
    e.count = 70;
    e.light = 0;
    e.u = (62 << 16) + 0x8000;  // world x 62.5, one unit a pixel
    e.u_step = 1 << 16;
    e.v = 5 << 16;
    e.v_step = 0;
    e.flat = flat;
    draw_floor_span(row.data(), &e);
    EXPECT_EQ(row[2], 0xEE);
    EXPECT_EQ(row[3], flat[5 * 64 + 62]);
    EXPECT_EQ(row[4], flat[5 * 64 + 63]);
    EXPECT_EQ(row[5], flat[5 * 64 + 0]);  // crossed x = 64
    EXPECT_EQ(row[6], flat[5 * 64 + 1]);
    EXPECT_EQ(row[72], flat[5 * 64 + (62 + 69) % 64]);
    EXPECT_EQ(row[73], 0xEE);
    // Negative world coordinates wrap the same way.
    e.u = -(1 << 16);
    e.v = -(1 << 16);
    e.count = 1;
    draw_floor_span(row.data(), &e);
    EXPECT_EQ(row[3], flat[63 * 64 + 63]);
}

// Spans of every length up to a full row, from anywhere in the wrapping
// range and with steps of either sign: each pixel as the plain loop gives it.
TEST_F(drawers_test, floor_span_equals_the_plain_loop_on_random_spans) {
    uint8_t flat[4096];
    for (int i = 0; i < 4096; i++) flat[i] = (uint8_t)(i * 37 + (i >> 6));
    std::vector<uint8_t> row(900), plain(900);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int trial = 0; trial < 3000; trial++) {
        floor_event e{};
        e.left = (int32_t)(next() % 64);
        e.count = (uint16_t)(trial < 40 ? trial : next() % 801);
        e.light = (uint16_t)(next() % 40);
        e.u = (fixed)next();
        e.v = (fixed)next();
        // Large and small steps, both signs.
        e.u_step = (fixed)(trial & 1 ? next() : next() % 0x40000 - 0x20000);
        e.v_step = (fixed)(trial & 2 ? next() : next() % 0x40000 - 0x20000);
        e.flat = flat;
        std::fill(row.begin(), row.end(), 0xEE);
        std::fill(plain.begin(), plain.end(), 0xEE);
        draw_floor_span(row.data(), &e);
        const uint8_t* shade = tables + 256 * (e.light < 31 ? e.light : 31);
        uint32_t u = (uint32_t)e.u, v = (uint32_t)e.v;
        for (int i = 0; i < e.count; i++) {
            plain[(size_t)(e.left + i)] = shade[flat[((v >> 16) & 63) * 64 + ((u >> 16) & 63)]];
            u += (uint32_t)e.u_step;
            v += (uint32_t)e.v_step;
        }
        ASSERT_EQ(row, plain) << "trial " << trial << " count " << e.count;
    }
}

}  // namespace
