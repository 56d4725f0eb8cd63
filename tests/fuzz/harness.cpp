// The fuzz entries: WAD bytes, level lumps, pictures and frames built from fuzzer input.
#include "tests/fuzz/harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "anim/level_clock.h"
#include "base/error.h"
#include "base/keys.h"
#include "level/records.h"
#include "level/thing_types.h"
#include "render/bands.h"
#include "render/compositor.h"
#include "render/map_view.h"
#include "render/pick.h"
#include "render/view.h"
#include "replay/flight_path.h"
#include "replay/walk_file.h"
#include "shell/frame.h"
#include "shell/pick_answer.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "tests/node_checks.h"
#include "tests/wad_builder.h"
#include "tools/headless_run.h"
#include "tools/walk_run.h"
#include "wad/wad.h"

namespace {

const char* const level_lumps[8] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                    "SEGS",   "SSECTORS", "NODES",    "SECTORS"};

// Every run works in a directory of its own on a memory file system, so
// error.log and the WAD written for load_level_set cost no disk. The fuzzer's own
// files are relative to the directory it started in, which each run
// returns to.
std::string work_dir, home_dir;
fuzz_verdict verdict;

const std::string& work_file() {
    static std::string file;
    if (file.empty()) {
        char dir[] = "/dev/shm/qax-fuzz-XXXXXX";
        char fallback[] = "/tmp/qax-fuzz-XXXXXX";
        const char* made = mkdtemp(dir);
        if (!made) made = mkdtemp(fallback);
        if (!made) std::abort();
        work_dir = made;
        file = work_dir + "/in.wad";
    }
    return file;
}

void enter() {
    verdict = {};
    last_error_message[0] = 0;
    char cwd[4096];
    home_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    work_file();
    if (chdir(work_dir.c_str()) != 0) std::abort();
}

void write_file(const std::vector<uint8_t>& b) {
    FILE* f = std::fopen(work_file().c_str(), "wb");
    if (!f) std::abort();
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// The work file and its MAP01.
wad_choice work_choice() {
    wad_choice wads;
    wads.list = work_file();
    return choice_with_level(wads, "MAP01");
}

void finish() {
    // Messages that name the work file name it as the same path in every
    // run, so that a kept verdict holds.
    verdict.error = last_error_message;
    for (size_t at; (at = verdict.error.find(work_file())) != std::string::npos;)
        verdict.error.replace(at, work_file().size(), "in.wad");
    headless_reset();
    unlink("error.log");
    if (chdir(home_dir.c_str()) != 0) std::abort();
}

std::vector<std::vector<uint8_t>> unpack(const uint8_t* data, size_t size, size_t n) {
    std::vector<std::vector<uint8_t>> lumps(n);
    size_t at = 0;
    for (size_t i = 0; i < n && at + 4 <= size; i++) {
        uint32_t len = (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
                       (uint32_t)data[at + 3] << 24;
        at += 4;
        size_t take = len < size - at ? len : size - at;
        lumps[i].assign(data + at, data + at + take);
        at += take;
    }
    return lumps;
}

// The fixture's textures and flats stand in for whatever the fuzzed level
// names, so that its geometry, not its names, decides how far load_level_set gets.
void rename_surfaces(std::vector<uint8_t>& sides, std::vector<uint8_t>& secs) {
    static const char* const textures[4] = {"WALL", "TALL", "BARS", "SKY1"};
    for (size_t at = 0; at + 30 <= sides.size(); at += 30)
        for (int field = 0; field < 3; field++) {
            char* name = (char*)&sides[at + 4 + 8 * field];
            const char* to = name[0] == '-' ? "-" : textures[(uint8_t)name[1] % 4];
            fill_name_field(name, to);
        }
    for (size_t at = 0; at + 26 <= secs.size(); at += 26)
        for (int field = 0; field < 2; field++) {
            char* name = (char*)&secs[at + 4 + 8 * field];
            const char* to = name[0] == 'F' && name[1] == '_' ? "F_SKY1" : (uint8_t)name[2] % 2 ? "FLOOR1" : "CEIL1";
            fill_name_field(name, to);
        }
}

// The resources of every level target: the room fixture's, a few more
// textures, and a picture for every sprite name a thing type can have.
level_fixture resources() {
    level_fixture f = room_fixture();
    f.texture1 = texture_lump({{"WALL", 64, 128, {{0, 0, 0}}},
                               {"TALL", 64, 200, {{0, 0, 0}, {0, 128, 0}}},
                               {"BARS", 32, 16, {{0, 0, 2}, {8, 4, 2}}},
                               {"SKY1", 256, 128, {{0, 0, 1}}}});
    f.pnames_data = pnames({"WALLP", "SKYP", "BARP"});
    f.patches.push_back({"BARP", picture(4, 16, 0, 0, {{{0, bytes(16, 200)}}, {}, {{3, bytes(5, 0)}}, {}})});
    f.sprites.clear();
    std::set<std::string> names;
    for (uint32_t t = 0; t < 65536; t++)
        if (const char* n = thing_sprite_name((uint16_t)t)) names.insert(n);
    for (const std::string& n : names) f.sprites.push_back({n + "A0", solid_picture(8, 12, 40)});
    // One sprite with rotations, mirrored pairs and a missing frame.
    for (auto& s : f.sprites)
        if (s.name == "TROOA0") s.name = "TROOA1";
    f.sprites.push_back({"TROOA2A8", solid_picture(6, 10, 70)});
    f.sprites.push_back({"TROOC0", solid_picture(9, 20, 90)});
    return f;
}

bool load_level(const uint8_t* data, size_t size) {
    static const level_fixture base = resources();
    level_fixture f = base;
    std::vector<std::vector<uint8_t>> lumps = unpack(data, size, 8);
    rename_surfaces(lumps[2], lumps[7]);
    wad_builder w = f.wad();
    // Replace the fixture's level lumps (after its marker) with the input's.
    size_t marker = 0;
    while (w.lumps[marker].name != f.marker) marker++;
    w.lumps.resize(marker + 1);
    for (int i = 0; i < 8; i++) w.add(level_lumps[i], lumps[i]);
    write_file(w.build());
    verdict.loaded = headless_load(work_choice()) == 1;
    return verdict.loaded;
}

// A frame with the level's time stopped, on one band and on three: the
// walk cuts the spans at the bands' edges, and the pixels must be one
// band's. A difference is a fault, as a crash is. The first of three
// frames settles what a view changes in the level (missing parts borrow
// the middle texture for good), so the two compared start alike.
void same_frame_in_bands(fixed x, fixed y, angle_t angle) {
    constexpr int W = 320, H = 200;
    static uint8_t one[W * H], three[W * H];
    const bool was_frozen = level_frozen;
    const int threads = compose_threads;
    level_frozen = true;
    headless_place(x, y, angle);
    compose_threads = 1;
    const bool drawn = headless_frame(one, W, H) == 1 && headless_frame(one, W, H) == 1;
    compose_threads = 3;
    const bool drawn_in_bands = headless_frame(three, W, H) == 1;
    compose_threads = threads;
    level_frozen = was_frozen;
    if (drawn != drawn_in_bands || (drawn && std::memcmp(one, three, sizeof one) != 0)) {
        std::fprintf(stderr, "the frame differs on three bands\n");
        std::abort();
    }
}

void frames() {
    static uint8_t target[800 * 600];
    struct view {
        int w, h;
        bool from_start;
        int16_t x, y;
        uint16_t deg;
    };
    const fixed start_x = view_x, start_y = view_y;
    const angle_t start_angle = view_angle;
    int16_t vx = num_vertexes ? (int16_t)(vertexes[0].x >> 16) : 0,
            vy = num_vertexes ? (int16_t)(vertexes[0].y >> 16) : 0;
    const view views[] = {{320, 200, true, 0, 0, 0},     {320, 200, true, 0, 0, 0}, {320, 200, false, 0, 0, 0},
                          {320, 200, false, vx, vy, 90}, {17, 9, true, 0, 0, 0},    {800, 600, false, vx, vy, 225}};
    for (const view& v : views) {
        if (v.from_start)
            headless_place(start_x, start_y, start_angle);
        else
            headless_place(v.x << 16, v.y << 16, (angle_t)(v.deg * 65536 / 360));
        headless_advance(28);
        // Nothing may go wrong in a frame.
        if (!headless_frame(target, v.w, v.h)) break;
        verdict.frames++;
    }
    if (verdict.frames == sizeof views / sizeof views[0]) same_frame_in_bands(start_x, start_y, start_angle);
}

// The input's lines with sides the fixture has: one-sided lines face
// sector 0 or 1, two-sided ones join them; vertexes, flags and the lines'
// order are the input's. Specials and tags are left out: the builder is
// what is fuzzed, not the movers.
bytes lines_with_valid_sides(const std::vector<uint8_t>& lines) {
    std::vector<linedef> out(lines.size() / sizeof(linedef));
    if (!out.empty()) std::memcpy(out.data(), lines.data(), out.size() * sizeof(linedef));
    for (linedef& l : out) {
        const bool two_sided = l.left_side != NO_SIDE;
        l.right_side = two_sided ? 1 : (l.right_side & 1) ? 3 : 0;
        l.left_side = two_sided ? 2 : NO_SIDE;
        l.flags = (uint16_t)(two_sided ? l.flags | LINE_TWO_SIDED : l.flags & ~LINE_TWO_SIDED);
        l.special = l.tag = 0;
    }
    return records(out);
}

// Whether a refusal is one the node builder names (or the line check
// before it).
bool refused_by_name(const std::string& message) {
    const std::string context = "level MAP01 in '";
    const size_t end = message.find("': ");
    if (message.rfind(context, 0) != 0 || end == std::string::npos) return false;
    const std::string why = message.substr(end + 3);
    return why.rfind("cannot build the nodes: ", 0) == 0 || why.rfind("bad vertex index in linedef ", 0) == 0;
}

// The map of the whole level and close round the start, and what two
// pixels of a frame from the start show: every line's vertexes and each
// owner a pick names must be in range.
void map_and_picks() {
    static uint8_t map[320 * 200];
    const map_colours colours{0, 1, 2, 3, 4, 5, 6, 7};
    draw_map(map, 320, 200, 320, whole_level_window(320, 200), colours, true);
    draw_map(map, 320, 200, 320, {view_x / 65536.0, view_y / 65536.0, 4.0}, colours, true);
    static uint8_t target[320 * 200];
    keep_list_heads = true;
    begin_pick(160, 100);
    if (headless_frame(target, 320, 200) == 1) {
        describe_pick(end_pick());
        describe_pick(pick_again(17, 190));
    } else {
        end_pick();
    }
    keep_list_heads = false;
}

}  // namespace

const fuzz_verdict& last_fuzz_verdict() { return verdict; }

std::vector<uint8_t> pack_lumps(const std::vector<std::vector<uint8_t>>& lumps) {
    std::vector<uint8_t> out;
    for (const auto& l : lumps) {
        put32(out, (int64_t)l.size());
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

int fuzz_wad_bytes(const uint8_t* data, size_t size) {
    enter();
    write_file(std::vector<uint8_t>(data, data + size));
    std::string list = work_file();
    try {
        open_wad_list(list.data(), "MAP01", false);
        verdict.loaded = true;
        const wad_slot& w = wad_set[0];
        for (int32_t i = 0; i < w.lump_count && i < 64; i++) {
            try {
                void* lump = nullptr;
                uint32_t count = 0;
                if (i % 3)
                    load_lump_bytes(w.directory[i].name, &lump);
                else
                    load_lump_records<uint32_t>(w.directory[i].name, &count);
            } catch (const recovery_jump&) {
            }
        }
        static const char* const starts[] = {"S_START", "SS_START", nullptr};
        static const char* const ends[] = {"S_END", "SS_END", nullptr};
        for (const namespace_lump& l : namespace_lumps(starts, ends)) {
            try {
                void* lump = nullptr;
                uint32_t lump_size = 0;
                load_lump_at(l, &lump, &lump_size);
            } catch (const recovery_jump&) {
            }
        }
        for (const char* name : {"THINGS", "NODES", "SSECTORS"}) {
            try {
                void* lump = nullptr;
                uint32_t lump_size = 0;
                load_level_lump(name, &lump, &lump_size);
            } catch (const recovery_jump&) {
            }
        }
    } catch (const recovery_jump&) {
    }
    finish();
    return 0;
}

int fuzz_level_lumps(const uint8_t* data, size_t size) {
    enter();
    load_level(data, size);
    finish();
    return 0;
}

int fuzz_pictures(const uint8_t* data, size_t size) {
    enter();
    std::vector<std::vector<uint8_t>> lumps = unpack(data, size, 6);
    level_fixture f = room_fixture();
    f.texture1 = lumps[0];
    f.pnames_data = lumps[1];
    f.patches = {{"PATCH0", lumps[2]}, {"PATCH1", lumps[3]}};
    f.sprites = {{"PLAYA1", lumps[4]}, {"PLAYB2B8", lumps[5]}, {"PLAYC0", solid_picture(4, 4, 1)}};
    write_file(f.wad().build());
    verdict.loaded = headless_load(work_choice()) == 1;
    if (verdict.loaded) frames();
    finish();
    return 0;
}

int fuzz_render_frames(const uint8_t* data, size_t size) {
    enter();
    if (load_level(data, size)) {
        frames();
        map_and_picks();
    }
    finish();
    return 0;
}

int fuzz_node_builder(const uint8_t* data, size_t size) {
    enter();
    static const level_fixture base = resources();
    level_fixture f = base;
    const std::vector<std::vector<uint8_t>> lumps = unpack(data, size, 2);
    f.vertexes.assign(lumps[0].size() / sizeof(map_vertex), {});
    if (!f.vertexes.empty()) std::memcpy(f.vertexes.data(), lumps[0].data(), f.vertexes.size() * sizeof(map_vertex));
    f.sidedefs = {side("-", "-", "WALL", 0), side("WALL", "WALL", "-", 0), side("WALL", "WALL", "-", 1),
                  side("-", "-", "WALL", 1)};
    f.sectors = {sector_of(0, 128, "FLOOR1", "CEIL1"), sector_of(16, 112, "FLOOR1", "F_SKY1")};
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    // The start on the first vertex, and a thing on every vertex of the
    // first few, each placed in the subsector that holds it.
    f.things = {{0, 0, 0, 1, 7}};
    for (size_t i = 0; i < f.vertexes.size() && i < 16; i++)
        f.things.push_back({f.vertexes[i].x, f.vertexes[i].y, 0, 3001, 7});
    if (!f.vertexes.empty()) f.things[0].x = f.vertexes[0].x, f.things[0].y = f.vertexes[0].y;
    wad_builder w = f.wad();
    for (auto& l : w.lumps)
        if (l.name == "LINEDEFS") l.data = lines_with_valid_sides(lumps[1]);
    write_file(w.build());
    verdict.loaded = headless_load(work_choice()) == 1;
    if (verdict.loaded) {
        const std::string fault = built_nodes_fault();
        if (!fault.empty()) {
            std::fprintf(stderr, "the built tree is unsound: %s\n", fault.c_str());
            std::abort();
        }
        static uint8_t target[160 * 100];
        for (int view = 0; view < 2; view++) {
            headless_place(view_x, view_y, (angle_t)(view_angle + view * 0x6000));
            if (headless_frame(target, 160, 100) == 1) verdict.frames++;
        }
    } else if (!refused_by_name(last_error_message)) {
        std::fprintf(stderr, "refused without the builder's word: %s\n", last_error_message);
        std::abort();
    }
    finish();
    return 0;
}

int fuzz_walk_files(const uint8_t* data, size_t size) {
    enter();
    const std::string text((const char*)data, size);
    std::string error;
    walk w;
    flight_path p;
    if (parse_walk(text, "in.walk", w, error)) {
        write_file(two_room_fixture().wad().build());
        wad_choice wads;
        wads.list = work_file();
        // The fixture's level, and no more frames (nor larger ones) than a
        // fuzzer's run can take many times a second.
        w.level = "MAP01";
        w.width = std::min(w.width, 320);
        w.height = std::min(w.height, 200);
        if (w.frames.size() > 16) w.frames.resize(16);
        for (walk_frame& f : w.frames)
            if (f.width) f.width = std::min(f.width, 320), f.height = std::min(f.height, 200);
        frame_times* times = new frame_times;
        verdict.loaded = play_walk(
            w, wads, *times,
            [](uint32_t, const uint8_t*, int, int, int) {
                verdict.frames++;
                return true;
            },
            error);
        delete times;
        if (!verdict.loaded) std::snprintf(last_error_message, sizeof last_error_message, "%s", error.c_str());
    } else if (parse_flight_path(text, "in.path", p, error)) {
        verdict.loaded = true;
        const double length = flight_length_ms(p);
        for (int i = -1; i <= 33; i++) {
            const flight_view v = flight_view_at(p, length * i / 32, 200);
            if (v.horizon_row < 0 || v.horizon_row > 199) std::abort();
            verdict.frames++;
        }
    } else {
        std::snprintf(last_error_message, sizeof last_error_message, "%s", error.c_str());
    }
    finish();
    return 0;
}

fuzz_entry* fuzz_target_named(const std::string& name) {
    if (name == "walk") return fuzz_walk_files;
    if (name == "wad") return fuzz_wad_bytes;
    if (name == "level") return fuzz_level_lumps;
    if (name == "pictures") return fuzz_pictures;
    if (name == "render") return fuzz_render_frames;
    if (name == "nodes") return fuzz_node_builder;
    return nullptr;
}
