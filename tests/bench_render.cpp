// Benchmarks of the drawers and of whole frames, beside the floor no
// renderer can beat: one pass over the frame writing every pixel once from a
// texel through a shade table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/keys.h"
#include "level/node_builder.h"
#include "level/records.h"
#include "platform/display.h"
#include "render/compositor.h"
#include "render/drawers.h"
#include "render/events.h"
#include "render/projection.h"
#include "render/view.h"
#include "replay/walk_file.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "surfaces/blend_tables.h"
#include "surfaces/colormaps.h"
#include "tests/wad_builder.h"
#include "tools/headless_run.h"
#include "tools/render_floor.h"
#include "tools/walk_run.h"
#include "wad/wad.h"

namespace {

struct drawer_setup {
    uint8_t* tables;
    std::vector<uint8_t> screen;
    uint8_t texels[256 + 4096];
    drawer_setup() : screen(320 * 200) {
        tables = (uint8_t*)std::aligned_alloc(256, 34 * 256);
        for (int i = 0; i < 34 * 256; i++) tables[i] = (uint8_t)(i * 7);
        for (int i = 0; i < (int)sizeof texels; i++) texels[i] = (uint8_t)(i * 13 | 1);
        colormaps = tables;
        row_stride = 320;
    }
    ~drawer_setup() { std::free(tables); }
};

void BM_floor_one_pass(benchmark::State& state) {
    drawer_setup d;
    const int w = (int)state.range(0), h = (int)state.range(1);
    std::vector<uint8_t> screen((size_t)w * h);
    const uint8_t* shade = d.tables + 5 * 256;
    for (auto _ : state) {
        uint8_t* p = screen.data();
        for (int i = 0; i < w * h; i++) p[i] = shade[d.texels[i & 4095]];
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_floor_one_pass)->Args({320, 200})->Args({800, 600});

// The floor as the wall drawers would meet it: column by column, four
// neighbouring columns side by side, and so in bands of 256 rows. The
// fastest is the floor.
template <floor_order order>
void BM_floor(benchmark::State& state) {
    drawer_setup d;
    const int w = (int)state.range(0), h = (int)state.range(1);
    std::vector<uint8_t> screen((size_t)frame_stride(w) * h), texels(64 * 128);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = (uint8_t)(i * 13 | 1);
    for (auto _ : state) {
        floor_pass(screen.data(), w, h, frame_stride(w), texels.data(), d.tables + 5 * 256, order);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_floor<floor_order::columns>)
    ->Name("BM_floor_columns")
    ->Args({320, 200})
    ->Args({640, 400})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({3840, 2160});
BENCHMARK(BM_floor<floor_order::four_columns>)
    ->Name("BM_floor_four_columns")
    ->Args({320, 200})
    ->Args({640, 400})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({3840, 2160});
BENCHMARK(BM_floor<floor_order::row_bands>)
    ->Name("BM_floor_row_bands")
    ->Args({320, 200})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({3840, 2160});

// 320 columns of one strip, opaque or with every third texel a hole.
template <void (*draw)(uint8_t*, const wall_event*), bool holes>
void BM_column(benchmark::State& state) {
    drawer_setup d;
    if (holes)
        for (int i = 0; i < 256; i += 3) d.texels[i] = 0;
    wall_event w{};
    w.count = (uint16_t)state.range(0);
    w.light = 5;
    w.v_step = 0x9000;
    w.column = d.texels;
    for (auto _ : state) {
        for (int x = 0; x < 320; x++) draw(d.screen.data() + x, &w);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * w.count);
}
BENCHMARK(BM_column<draw_wall_column, false>)->Name("BM_draw_wall_column")->Arg(7)->Arg(64)->Arg(200);
BENCHMARK(BM_column<draw_masked_column, true>)->Name("BM_draw_masked_column")->Arg(7)->Arg(64)->Arg(200);

// 320 columns of 64-row strips of a texture of each height: 128 rows keep
// the loop they had, the powers of two a loop of the same kind, any other
// height one that keeps its sum within the texture's rows.
template <void (*draw)(uint8_t*, const wall_event*)>
void BM_column_rows(benchmark::State& state) {
    drawer_setup d;
    wall_event w{};
    w.count = 64;
    w.light = 5;
    w.column = d.texels;
    set_strip_rows(&w, 0, 0x9000, (uint32_t)state.range(0));
    for (auto _ : state) {
        for (int x = 0; x < 320; x++) draw(d.screen.data() + x, &w);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * w.count);
}
BENCHMARK(BM_column_rows<draw_wall_column>)
    ->Name("BM_draw_wall_column_rows")
    ->Arg(128)
    ->Arg(64)
    ->Arg(256)
    ->Arg(72)
    ->Arg(96);
BENCHMARK(BM_column_rows<draw_masked_column>)->Name("BM_draw_masked_column_rows")->Arg(128)->Arg(64)->Arg(72);

// 320 translucent columns of one strip, every third texel a hole, through
// a table: beside BM_draw_masked_column, what the mix costs.
void BM_draw_translucent_column(benchmark::State& state) {
    drawer_setup d;
    for (int i = 0; i < 256; i += 3) d.texels[i] = 0;
    std::vector<uint8_t> table(BLEND_TABLE_BYTES);
    for (size_t i = 0; i < table.size(); i++) table[i] = (uint8_t)(i * 11 + i / 256);
    wall_event w{};
    w.top = WALL_MASKED | WALL_TRANSLUCENT;
    w.count = (uint16_t)state.range(0);
    w.light = 5;
    w.v_step = 0x9000;
    w.column = d.texels;
    for (auto _ : state) {
        for (int x = 0; x < 320; x++) draw_translucent_column(d.screen.data() + x, &w, table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * w.count);
}
BENCHMARK(BM_draw_translucent_column)->Arg(7)->Arg(64)->Arg(200);

// The translucency table made from a palette, as a level with 260 lines
// and no TRANMAP makes it once: Freedoom's PLAYPAL, else a made-up one.
void BM_make_blend_table(benchmark::State& state) {
    std::vector<uint8_t> rgb(768);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (uint8_t)(i * 37 + i / 3);
    headless_reset();
    wad_choice wads;
    wads.list = QAX_DOOM_DIR "/freedoom2.wad";
    const bool freedoom = headless_load(choice_with_level(wads, "MAP01"));
    if (freedoom) {
        void* playpal = nullptr;
        load_lump_bytes("PLAYPAL", &playpal);
        std::memcpy(rgb.data(), playpal, rgb.size());
        heap_free(playpal);
    }
    state.SetLabel(freedoom ? "freedoom2 PLAYPAL" : "a made-up palette");
    headless_reset();
    std::vector<uint8_t> table(BLEND_TABLE_BYTES);
    for (auto _ : state) {
        make_blend_table(rgb.data(), table.data());
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_make_blend_table)->Unit(benchmark::kMillisecond);

void BM_draw_floor_span(benchmark::State& state) {
    drawer_setup d;
    floor_event e{};
    e.count = (uint16_t)state.range(0);
    e.light = 5;
    e.u_step = 0x7000;
    e.v_step = 0x3000;
    e.flat = d.texels;
    for (auto _ : state) {
        for (int y = 0; y < 200; y++) draw_floor_span(d.screen.data() + y * 320, &e);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200 * e.count);
}
BENCHMARK(BM_draw_floor_span)->Arg(7)->Arg(64)->Arg(320);

// A frame turned into 32-bit pixels for the window, one table lookup a pixel.
void BM_frame_through_palette(benchmark::State& state) {
    const int w = (int)state.range(0), h = (int)state.range(1);
    std::vector<uint8_t> frame((size_t)w * h);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = (uint8_t)(i * 7);
    std::vector<uint32_t> out((size_t)w * h);
    uint32_t palette[256];
    for (int i = 0; i < 256; i++) palette[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
    for (auto _ : state) {
        frame_through_palette(frame.data(), w, h, w, palette, out.data(), w, h, (size_t)w * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_frame_through_palette)
    ->Args({320, 200})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

// Whole frames of freedoom1 E1M1 from every 4th thing in 8 directions, as a
// tour sees them, at a size and on a number of composing threads; the
// counter to_floor is the mean frame against the one-core floor at that
// size, timed in the same run.
void BM_frame_e1m1_tour(benchmark::State& state) {
    static bool loaded = false;
    if (!loaded) {
        wad_choice wads;
        wads.list = QAX_DOOM_DIR "/freedoom1.wad";
        if (!headless_load(choice_with_level(wads, "E1M1"))) {
            state.SkipWithError("cannot load freedoom1 E1M1");
            return;
        }
        loaded = true;
    }
    const int w = (int)state.range(0), h = (int)state.range(1);
    compose_threads = state.range(2) ? (int)state.range(2) : 1;
    std::vector<uint8_t> target((size_t)frame_stride(w) * h);
    uint32_t view = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const uint32_t t = (view / 8 * 4) % num_things;
        headless_place(things[t].x << 16, things[t].y << 16, (angle_t)((view % 8) * 8192));
        view++;
        if (!headless_frame(target.data(), w, h, frame_stride(w))) {
            state.SkipWithError("render failed");
            return;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    compose_threads = 1;
    floor_order order;
    const double floor = floor_ms(w, h, 51, order);
    state.counters["to_floor"] = floor > 0 ? ms / (double)state.iterations() / floor : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_frame_e1m1_tour)->Args({320, 200, 1})->Args({800, 600, 1})->Unit(benchmark::kMicrosecond);
// Today's screens: each size on 1, 2, 4 and 8 threads.
BENCHMARK(BM_frame_e1m1_tour)
    ->ArgsProduct({{1280}, {800}, {1, 2, 4, 8}})
    ->ArgsProduct({{1920}, {1080}, {1, 2, 4, 8}})
    ->ArgsProduct({{2560}, {1440}, {1, 2, 4, 8}})
    ->ArgsProduct({{3840}, {2160}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMicrosecond);

// The project's reference workload: each standard walk played as fast as
// the machine can (a timedemo), each frame at its recorded clock. Timed are
// the frames alone; the counters are the median frame and the median
// against the one-core floor at the walk's size, timed in the same run.
void BM_standard_walk(benchmark::State& state, const char* file) {
    walk w;
    std::string why;
    if (!read_walk(std::string(QAX_WALKS) + "/" + file, w, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    wad_choice wads;
    wads.list = walk_wad_list(w);
    static frame_times times;
    double median_sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        headless_reset();
        frame_times_clear(times);
        state.ResumeTiming();
        if (!play_walk(
                w, wads, times, [](uint32_t, const uint8_t*, int, int, int) { return true; }, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        median_sum += frame_times_percentile(times, 0.5);
    }
    headless_reset();
    floor_order order;
    const double floor = floor_ms(w.width, w.height, 51, order);
    const double median = median_sum / (double)state.iterations();
    state.counters["median_ms"] = median;
    state.counters["to_floor"] = floor > 0 ? median / floor : 0;
    state.counters["frames"] = (double)w.frames.size();
}
BENCHMARK_CAPTURE(BM_standard_walk, freedoom1_e1m1, "freedoom1-e1m1.walk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_standard_walk, freedoom2_map01, "freedoom2-map01.walk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_standard_walk, freedm_map01, "freedm-map01.walk")->Unit(benchmark::kMillisecond);

// QAX's node builder on a level's vertexes and lines, as a level saved
// without nodes gets it at load; the counters are the segs and nodes built.
void BM_build_nodes(benchmark::State& state, const char* wad, const char* level) {
    headless_reset();
    wad_choice wads;
    wads.list = std::string(QAX_DOOM_DIR "/") + wad;
    if (!headless_load(choice_with_level(wads, level))) {
        state.SkipWithError("cannot load the level");
        return;
    }
    const std::vector<vertex> map(vertexes, vertexes + num_vertexes);
    for (auto _ : state) {
        state.PauseTiming();
        for (void* block : {(void*)segs, (void*)subsectors, (void*)nodes}) heap_free(block);
        vertex* fresh = (vertex*)heap_alloc(sizeof(vertex) * map.size());
        std::memcpy(fresh, map.data(), sizeof(vertex) * map.size());
        heap_free(vertexes);
        vertexes = fresh;
        num_vertexes = (uint32_t)map.size();
        state.ResumeTiming();
        build_nodes();
    }
    state.counters["segs"] = num_segs;
    state.counters["nodes"] = num_nodes;
    headless_reset();
}
BENCHMARK_CAPTURE(BM_build_nodes, freedoom1_e1m1, "freedoom1.wad", "E1M1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_nodes, freedoom1_e1m5, "freedoom1.wad", "E1M5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_nodes, freedoom2_map12, "freedoom2.wad", "MAP12")->Unit(benchmark::kMillisecond);

// A hall seen through `lines` panes of 64x128 texture across it, all
// translucent (260) or all opaque, each covering the whole view, the far
// wall behind them: the frame against the one-core floor at its size.
void BM_frame_panes(benchmark::State& state) {
    const int w = (int)state.range(0), h = (int)state.range(1), lines = (int)state.range(2);
    const bool translucent = state.range(3) != 0;
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}}, {"SKY1", 256, 128, {{0, 0, 1}}}});
    f.vertexes = {{0, -1024}, {0, 1024}, {1024, 1024}, {1024, -1024}};
    f.things[0].flags = 3;
    std::vector<map_seg> cross;
    for (int i = 0; i < lines; i++) {
        const uint16_t v = (uint16_t)f.vertexes.size(), s = (uint16_t)f.sidedefs.size(),
                       l = (uint16_t)f.linedefs.size();
        f.vertexes.push_back({(int16_t)(64 + 16 * i), 1024});
        f.vertexes.push_back({(int16_t)(64 + 16 * i), -1024});
        f.sidedefs.push_back(side("-", "-", "WALL", 0));
        f.sidedefs.push_back(side("-", "-", "WALL", 0));
        f.linedefs.push_back(
            {v, (uint16_t)(v + 1), LINE_TWO_SIDED, (uint16_t)(translucent ? 260 : 0), 0, s, (uint16_t)(s + 1)});
        cross.push_back({v, (uint16_t)(v + 1), 0, l, 0, 0});
    }
    f.segs.insert(f.segs.begin(), cross.begin(), cross.end());
    f.subsectors = {{(uint16_t)f.segs.size(), 0}};
    const std::string file = "/tmp/qax_bench_panes.wad";
    f.wad().write(file);
    headless_reset();
    wad_choice wads;
    wads.list = file;
    if (!headless_load(choice_with_level(wads, "MAP01"))) {
        state.SkipWithError("cannot load the hall");
        return;
    }
    std::vector<uint8_t> target((size_t)frame_stride(w) * h);
    headless_place(16 << 16, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!headless_frame(target.data(), w, h, frame_stride(w))) {
            state.SkipWithError("render failed");
            return;
        }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    floor_order order;
    const double floor = floor_ms(w, h, 51, order);
    state.counters["to_floor"] = floor > 0 ? ms / (double)state.iterations() / floor : 0;
    headless_reset();
    std::remove(file.c_str());
}
BENCHMARK(BM_frame_panes)
    ->ArgsProduct({{320}, {200}, {1, 4}, {0, 1}})
    ->ArgsProduct({{800}, {600}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
