// The span bookkeeping of the plane steps, driven column by column.
#include <gtest/gtest.h>

#include "render/drawers.h"
#include "render/planes.h"
#include "render/projection.h"
#include "render/seg_renderer.h"
#include "render/subsector.h"
#include "tests/frame_env.h"

namespace {

// The span bookkeeping of one seg, driven column by column.
class planes_test : public frame_test {
protected:
    void SetUp() override {
        frame_test::SetUp();
        level_fixture f = room_fixture();
        f.things[0].flags = 3;
        load_fixture(f);
        ASSERT_EQ(frame_at(128, 128, 0), 1);
        clear_frame_events(320, 200);
        cur_sector = &sectors[0];
        cur_light = cur_floor_light = cur_ceiling_light = 5;
        ceiling_dz = 88 << 16;
        seg_column.two_sided = false;
        seg_column.back_sector = nullptr;
        seg_column.sky_both_ceilings = false;
        seg_column.fullbright_mask = 0xFFFFFFFF;
    }
    // The ceiling of column c reaches down to row edge.
    void ceiling_column(int c, int edge, bool first = false) {
        column_clip[c] = {-1, 199};
        seg_column.clip = &column_clip[c];
        if (first) start_spans(c);
        // As the walk does at a band's first column.
        if (c == span_cut_column) cut_spans(c);
        seg_column.ceiling_edge = edge;
        ceiling_step(c);
    }
    std::vector<std::pair<int, int>> spans(int row) const {
        std::vector<std::pair<int, int>> v;
        for (const floor_event* e = row_floors[row]; e; e = e->next) v.push_back({e->left, e->count});
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(planes_test, a_row_that_leaves_and_comes_back_gives_two_spans) {
    for (int c = 10; c <= 30; c++) ceiling_column(c, c >= 20 && c < 25 ? 30 : 50, c == 10);
    close_all_spans(31);
    EXPECT_EQ(spans(40), (std::vector<std::pair<int, int>>{{10, 10}, {25, 6}}));
    EXPECT_EQ(spans(20), (std::vector<std::pair<int, int>>{{10, 21}}));
    EXPECT_EQ(spans(51), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(column_clip[12].clip_top, 50);
    EXPECT_EQ(column_clip[22].clip_top, 30);
}

TEST_F(planes_test, span_of_one_column) {
    ceiling_column(7, 3, true);
    close_all_spans(8);
    EXPECT_EQ(spans(2), (std::vector<std::pair<int, int>>{{7, 1}}));
}

TEST_F(planes_test, ceiling_row_at_the_horizon_is_infinitely_far) {
    ceiling_column(0, 100, true);
    close_all_spans(1);
    ASSERT_NE(row_floors[100], nullptr);
    EXPECT_EQ(row_floors[100]->depth, HORIZON_DEPTH);
    EXPECT_EQ(row_floors[100]->light, 511 + 5);
    // A row above it lies at 88 / (rows above * proj_y).
    EXPECT_EQ(row_floors[90]->depth, (uint32_t)fixed_div(88 << 16, 10 * proj_y));
}

TEST_F(planes_test, a_used_up_floor_block_gives_way_to_a_new_one) {
    floor_events.next = floor_events.end - 3;
    ceiling_column(0, 2, true);  // rows 0..2 take the block's last three events
    ceiling_column(1, 10);       // rows 3..10 open in a new block
    ceiling_column(2, 10);
    close_all_spans(3);
    EXPECT_EQ(spans(0), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(spans(5), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(event_room(floor_events), 2u * FIRST_FLOOR_EVENTS);
    EXPECT_EQ(events_taken(floor_events), (uint32_t)FIRST_FLOOR_EVENTS + 8);
}

// A span across the bands' edges is cut there, each part in its band's
// rows, and the parts paint the pixels the whole span paints.
TEST_F(planes_test, spans_are_cut_at_the_bands_edges_into_the_same_pixels) {
    auto painted_row = [&](int bands, int first, int last) {
        compose_threads = bands;
        plan_bands(320, false, nullptr);
        clear_frame_events(320, 200);
        for (int c = first; c <= last; c++) ceiling_column(c, 50, c == first);
        close_all_spans(last + 1);
        std::vector<uint8_t> row(320, 0);
        std::vector<std::vector<std::pair<int, int>>> parts(band_count);
        for (int b = 0; b < band_count; b++)
            for (const floor_event* e = band_floors[b][40]; e; e = e->next) {
                parts[b].push_back({e->left, e->count});
                draw_floor_span(row.data(), e);
            }
        compose_threads = 1;
        plan_bands(320, false, nullptr);
        return std::make_pair(parts, row);
    };
    const auto whole = painted_row(1, 100, 220);
    EXPECT_EQ(whole.first, (std::vector<std::vector<std::pair<int, int>>>{{{100, 121}}}));
    const auto cut = painted_row(3, 100, 220);
    EXPECT_EQ(cut.first, (std::vector<std::vector<std::pair<int, int>>>{{{100, 6}}, {{106, 107}}, {{213, 8}}}));
    EXPECT_EQ(cut.second, whole.second);
    // A seg that starts inside a band puts its spans in that band's rows.
    const auto inside = painted_row(3, 150, 160);
    EXPECT_EQ(inside.first, (std::vector<std::vector<std::pair<int, int>>>{{}, {{150, 11}}, {}}));
    EXPECT_EQ(inside.second, painted_row(1, 150, 160).second);
}

// Wide bands have their inner edges on the buffer's cache lines; narrow
// ones keep equal shares.
TEST(bands, inner_edges_fall_on_cache_lines_of_wide_bands) {
    alignas(64) static uint8_t buffer[128];
    compose_threads = 4;
    plan_bands(1920, false, buffer + 16);
    EXPECT_EQ(band_count, 4);
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ((uintptr_t)(buffer + 16 + band_edge[i]) % 64, 0u) << i;
        EXPECT_LE(std::abs(band_edge[i] - 480 * i), 32) << i;
    }
    EXPECT_EQ(band_edge[4], 1920);
    plan_bands(320, false, buffer + 16);
    EXPECT_EQ(band_edge[1], 80);
    // Step mode and narrow views: fewer bands.
    plan_bands(1920, true, buffer);
    EXPECT_EQ(band_count, 1);
    plan_bands(100, false, buffer);
    EXPECT_EQ(band_count, 3);
    compose_threads = 1;
    plan_bands(320, false, nullptr);
}

}  // namespace
