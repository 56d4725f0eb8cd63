// Walk files: strict reading (a table of the faults a hand or a cut makes),
// writing that reads back, the WAD check, and plays that give the frames
// of the run they were recorded from.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "anim/level_clock.h"
#include "base/frame_limits.h"
#include "base/keys.h"
#include "platform/platform.h"
#include "render/compositor.h"
#include "render/view.h"
#include "replay/walk_file.h"
#include "replay/walk_play.h"
#include "shell/frame.h"
#include "tests/test_env.h"
#include "tools/golden.h"
#include "tools/headless_run.h"
#include "tools/key_script.h"
#include "tools/walk_run.h"
#include "wad/wad.h"

namespace {

const std::string HEADER =
    "qax walk 1\n"
    "wad /x/main.wad 100 00000000000000aa\n"
    "level MAP01\n"
    "size 320x200\n"
    "view 10,20,90,40,100,60,45\n"
    "ticks 0\n"
    "level-time 0 0 goes-on\n"
    "counter on 0 0 0 0\n";

struct bad_walk {
    const char* what;
    std::string text;
    const char* message;  // what the refusal must say, after "NAME line N: "
    int line;
};

TEST(walk_file, faults_are_refused_with_the_line_and_what_was_expected) {
    const std::string frames = HEADER + "frames\n";
    const std::string ticks_at_100 =
        HEADER.substr(0, HEADER.find("ticks")) + "ticks 100\nlevel-time 0 0 goes-on\ncounter on 0 0 0 0\nframes\n";
    const bad_walk cases[] = {
        {"another format", "qax walk 2\n" + HEADER.substr(11) + "frames\n0 - 0,0\nend 1\n",
         "expected the format line 'qax walk 1', not 'qax walk 2'", 1},
        {"no format line", HEADER.substr(11) + "frames\nend 0\n", "expected the format line", 1},
        {"a wad line short of its hash", "qax walk 1\nwad /x/main.wad 100\n", "expected 'wad PATH SIZE DIRECTORY-HASH'",
         2},
        {"a hash that is not hex", "qax walk 1\nwad /x/main.wad 100 00000000000000ag\n",
         "expected 'wad PATH SIZE DIRECTORY-HASH'", 2},
        {"an unknown header line", HEADER + "speed 3\n", "expected a header line", 9},
        {"a skill beyond 5", HEADER + "things 6 single\n", "expected 'things SKILL single|multiplayer'", 9},
        {"an unknown play", HEADER + "things 3 coop\n", "expected 'things SKILL single|multiplayer'", 9},
        {"a mover's carry beyond three quarters", HEADER + "mover 0 1 4\n", "expected 'mover K DIRECTION [CARRY]'", 9},
        {"a side with one fraction", HEADER + "side 3 1 2 5\n", "expected 'side I XOFFSET YOFFSET [XFRACTION", 9},
        {"a fraction of a whole unit", HEADER + "side 3 1 2 65536 0\n", "expected 'side I XOFFSET YOFFSET", 9},
        {"a flat line short of the ceiling", HEADER + "flat 0 1 2 3\n",
         "expected 'flat I FLOOR-X FLOOR-Y CEILING-X CEILING-Y'", 9},
        {"a size beyond the limits", "qax walk 1\nwad a 1 0000000000000001\nlevel E1M1\nsize 5000x200\n",
         "expected 'size WxH' within", 4},
        {"a short view", "qax walk 1\nwad a 1 0000000000000001\nlevel E1M1\nsize 320x200\nview 1,2,3\n",
         "expected 'view X,Y,DEG,EYE,HORIZON,FOVX,FOVY'", 5},
        {"frames before the view",
         "qax walk 1\nwad a 1 0000000000000001\nlevel E1M1\nsize 320x200\nticks 0\nlevel-time 0 0 goes-on\n"
         "counter on 0 0 0 0\nframes\n",
         "expected a 'view' line before 'frames'", 8},
        {"a clock that is no number", frames + "12a - 0,0\n", "expected a frame 'CLOCK KEYS DX,DY", 10},
        {"a negative clock", frames + "-5 - 0,0\n", "expected a frame 'CLOCK KEYS DX,DY", 10},
        {"an unknown key", frames + "0 Up,Jump 0,0\n", "unknown key 'Jump': expected one of Up, Down", 10},
        {"a key of the viewer's additions", frames + "0 F2 0,0\n", "unknown key 'F2'", 10},
        {"an empty key name", frames + "0 Up,,Left 0,0\n", "unknown key ''", 10},
        {"a mouse without its comma", frames + "0 Up 3\n", "expected the mouse's motion DX,DY, not '3'", 10},
        {"an unknown event", frames + "0 - 0,0 jump=2\n", "expected an event", 10},
        {"a malformed size event", frames + "0 - 0,0 size=640\n", "expected size=WxH", 10},
        {"an end line that miscounts", frames + "0 - 0,0\nend 2\n", "the end line counts 2 frames, but the walk has 1",
         11},
        {"a line after the end", frames + "0 - 0,0\nend 1\n5 - 0,0\n", "expected nothing after the end line", 12},
        {"a cut in the header", HEADER, "the walk ends before its 'frames' line", 8},
        {"a bad escape in a level name", frames + "0 - 0,0 level=E1%G1\n", "expected level=NAME", 10},
        // What one frame catches up stays bounded.
        {"a clock that goes back", frames + "100 - 0,0\n99 - 0,0\n",
         "the clock goes back from 100 (the frame before) to 99", 11},
        {"a clock that jumps more than a minute", frames + "0 - 0,0\n60001 - 0,0\n",
         "the clock jumps 60001 ms after the frame before (at most 60000)", 11},
        {"clocks that swing across half their range", frames + "0 - 0,0\n2147483647 - 0,0\n0 - 0,0\n",
         "the clock jumps 2147483647 ms after the frame before", 11},
        {"a first frame long after the ticks", frames + "60029 - 0,0\n", "the clock jumps 60029 ms after the ticks",
         10},
        {"a first frame before the ticks", ticks_at_100 + "86 - 0,0\n",
         "the clock goes back from 100 (the ticks) to 86", 10},
    };
    for (const bad_walk& c : cases) {
        walk w;
        std::string error;
        EXPECT_FALSE(parse_walk(c.text, "t.walk", w, error)) << c.what;
        const std::string prefix = "t.walk line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// A minute a frame, across the clock's wrap, and ticks a little ahead of
// the first frame, as the frame driver leaves them.
TEST(walk_file, a_clock_may_step_a_minute_and_wrap) {
    const std::string text = HEADER.substr(0, HEADER.find("ticks")) +
                             "ticks 4294967290\nlevel-time 0 0 goes-on\ncounter on 0 0 0 0\nframes\n"
                             "4294967280 - 0,0\n4 - 0,0\n60004 - 0,0\nend 3\n";
    walk w;
    std::string error;
    ASSERT_TRUE(parse_walk(text, "t.walk", w, error)) << error;
    EXPECT_EQ(w.frames.size(), 3u);
}

TEST(walk_file, a_walk_cut_short_keeps_the_frames_before_the_cut) {
    const std::string whole = HEADER + "frames\n0 Up 0,0\n28 Up,Shift 1,-1\n56 Left 0,0\nend 3\n";
    walk w;
    std::string error;
    ASSERT_TRUE(parse_walk(whole, "t.walk", w, error)) << error;
    EXPECT_TRUE(w.complete);
    ASSERT_EQ(w.frames.size(), 3u);

    struct cut {
        size_t bytes;  // cut after this many bytes of whole
        size_t frames;
    };
    const size_t third = whole.find("56 Left");
    for (const cut c : {cut{whole.find("end 3"), 3}, cut{third + 4, 2}, cut{third, 2}, cut{third - 1, 1}}) {
        ASSERT_TRUE(parse_walk(whole.substr(0, c.bytes), "t.walk", w, error)) << c.bytes << ": " << error;
        EXPECT_FALSE(w.complete) << c.bytes;
        EXPECT_EQ(w.frames.size(), c.frames) << c.bytes;
    }
    // Cut in mid-line, a line that still reads is not played either: "5"
    // may have been "56".
    ASSERT_TRUE(parse_walk(whole.substr(0, third + 1), "t.walk", w, error));
    EXPECT_EQ(w.frames.size(), 2u);
    EXPECT_EQ(w.last_line, 11u);
}

TEST(walk_file, what_is_written_reads_back) {
    walk w;
    w.wads = {{"/tmp/a dir/base.wad", 1234, 0x0123456789abcdefull}, {"p%1.wad", 5, 7}};
    w.level = "MAP 7";
    w.width = 640;
    w.height = 400;
    w.view_text = "10.5,-20.25,90,41,180,70,50";
    w.ticks = 3999999940u;  // near the top of the clock's range
    w.level_time = 80;
    w.frozen_ms = 19;
    w.frozen = true;
    w.counter = false;
    w.fps_tenths = 355;
    w.frame_count = 12;
    w.fps_clock = 50;
    w.fps_frames = 3;
    w.changes.sectors = {{4, -8, 72, 160}};
    w.changes.sides = {{9, 33, -2}, {10, -1, 0, 32768, 65535}};
    w.changes.flats = {{4, -2147483647 - 1, 70 << 16, 1, -65536}};
    w.changes.borrowed = {{11, 3}};
    w.changes.movers = {{2, 1, 0}};
    w.skill = 2;
    w.multiplayer = true;
    std::vector<walk_frame> frames(3);
    frames[0].clock = 3999999944u;
    frames[0].keys = 0;
    frames[1].clock = 3999999972u;
    frames[1].keys = (1u << 0) | (1u << 4) | (1u << 14);
    frames[1].dx = -3;
    frames[1].dy = 4;
    frames[1].width = 800;
    frames[1].height = 600;
    frames[1].counter = 1;
    frames[1].frozen = 0;
    frames[2].clock = 4000000000u;
    frames[2].level = "E1M2";
    frames[2].reload = false;
    const std::string name = ::testing::TempDir() + "/round.walk";
    FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string why;
    ASSERT_TRUE(write_walk_header(f, w, why)) << why;
    for (const walk_frame& fr : frames) ASSERT_TRUE(write_walk_frame(f, fr, why)) << why;
    ASSERT_TRUE(write_walk_note(f, "screenshot qax-MAP_7-0000.png", why));
    walk_frame reload;
    reload.clock = 4000000028u;
    reload.reload = true;
    ASSERT_TRUE(write_walk_frame(f, reload, why));
    ASSERT_TRUE(write_walk_end(f, 4, why));
    std::fclose(f);

    walk r;
    std::string error;
    ASSERT_TRUE(read_walk(name, r, error)) << error;
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.wads.size(), 2u);
    EXPECT_EQ(r.wads[0].path, "/tmp/a dir/base.wad");
    EXPECT_EQ(r.wads[0].size, 1234u);
    EXPECT_EQ(r.wads[0].directory_hash, 0x0123456789abcdefull);
    EXPECT_EQ(r.wads[1].path, "p%1.wad");
    EXPECT_EQ(walk_wad_list(r), "/tmp/a dir/base.wad;p%1.wad");
    EXPECT_EQ(r.level, "MAP 7");
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 400);
    EXPECT_EQ(r.view_text, w.view_text);
    EXPECT_EQ(r.view.horizon_row, 180);
    EXPECT_EQ(r.view.fov_x, 70);
    EXPECT_EQ(r.ticks, 3999999940u);
    EXPECT_EQ(r.level_time, 80u);
    EXPECT_EQ(r.frozen_ms, 19u);
    EXPECT_TRUE(r.frozen);
    EXPECT_FALSE(r.counter);
    EXPECT_EQ(r.fps_tenths, 355u);
    EXPECT_EQ(r.frame_count, 12u);
    EXPECT_EQ(r.fps_clock, 50u);
    EXPECT_EQ(r.fps_frames, 3u);
    ASSERT_EQ(r.changes.sectors.size(), 1u);
    EXPECT_EQ(r.changes.sectors[0].floor, -8);
    EXPECT_EQ(r.changes.sectors[0].light, 160);
    ASSERT_EQ(r.changes.sides.size(), 2u);
    EXPECT_EQ(r.changes.sides[0].y_offset, -2);
    EXPECT_EQ(r.changes.sides[0].x_fraction, 0);
    EXPECT_EQ(r.changes.sides[1].x_offset, -1);
    EXPECT_EQ(r.changes.sides[1].x_fraction, 32768);
    EXPECT_EQ(r.changes.sides[1].y_fraction, 65535);
    ASSERT_EQ(r.changes.flats.size(), 1u);
    EXPECT_EQ(r.changes.flats[0].index, 4u);
    EXPECT_EQ(r.changes.flats[0].floor_x, -2147483647 - 1);
    EXPECT_EQ(r.changes.flats[0].floor_y, 70 << 16);
    EXPECT_EQ(r.changes.flats[0].ceiling_x, 1);
    EXPECT_EQ(r.changes.flats[0].ceiling_y, -65536);
    ASSERT_EQ(r.changes.borrowed.size(), 1u);
    EXPECT_EQ(r.changes.borrowed[0].flags, 3);
    ASSERT_EQ(r.changes.movers.size(), 1u);
    EXPECT_EQ(r.changes.movers[0].direction, 1);
    EXPECT_EQ(r.skill, 2);
    EXPECT_TRUE(r.multiplayer);
    ASSERT_EQ(r.frames.size(), 4u);
    EXPECT_EQ(r.frames[0].keys, 0u);
    EXPECT_EQ(r.frames[1].keys, frames[1].keys);
    EXPECT_EQ(r.frames[1].dx, -3);
    EXPECT_EQ(r.frames[1].dy, 4);
    EXPECT_EQ(r.frames[1].width, 800);
    EXPECT_EQ(r.frames[1].counter, 1);
    EXPECT_EQ(r.frames[1].frozen, 0);
    EXPECT_EQ(r.frames[2].clock, 4000000000u);
    EXPECT_EQ(r.frames[2].level, "E1M2");
    EXPECT_EQ(r.frames[2].counter, -1);
    EXPECT_TRUE(r.frames[3].reload);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].after, 2u);
    EXPECT_EQ(r.notes[0].text, "qax-MAP_7-0000.png");
}

class walk_test : public level_test {};

TEST_F(walk_test, the_files_must_be_the_walks_and_a_mismatch_names_the_file) {
    use(room_fixture());
    two_room_fixture().wad().write(path("other.wad"));
    walk w;
    std::string error;
    ASSERT_TRUE(identify_walk_wads(path("main.wad"), w.wads, error)) << error;
    EXPECT_TRUE(walk_wads_match(w, path("main.wad"), "t.walk", error)) << error;

    EXPECT_FALSE(walk_wads_match(w, path("other.wad"), "t.walk", error));
    EXPECT_NE(error.find("t.walk line 2: '" + path("other.wad") + "' differs from the walk's '" + path("main.wad")),
              std::string::npos)
        << error;

    // The same size, another directory.
    std::string bytes = read_file(path("main.wad"));
    bytes[bytes.size() - 1] ^= 1;
    std::ofstream(path("edited.wad"), std::ios::binary) << bytes;
    EXPECT_FALSE(walk_wads_match(w, path("edited.wad"), "t.walk", error));
    EXPECT_NE(error.find("directory "), std::string::npos) << error;

    EXPECT_FALSE(walk_wads_match(w, path("main.wad") + ";" + path("other.wad"), "t.walk", error));
    EXPECT_NE(error.find("made with 1 WAD files"), std::string::npos) << error;
    EXPECT_FALSE(walk_wads_match(w, path("missing.wad"), "t.walk", error));
    EXPECT_NE(error.find("cannot read the WAD file"), std::string::npos) << error;
}

// A real level's run: movers, scrolling lines and animated things, keys
// that move, turn, look up and step.
const char* const E1M1_KEYS = "0-40:Up;41-60:Left,Shift;61-100:Up;101-120:Home;121-160:Ctrl,Right;161-200:PgUp,Down";

uint64_t shown_hash() { return frame_hash(frame_memory(), display_width(), display_height(), display_stride()); }

// The run of the key script on the headless display, hashed frame by
// frame; from frame `from` on, each frame's line is kept in out as a
// recording started there would keep it (its header first).
std::vector<uint64_t> scripted_run(const wad_choice& wads, uint32_t frames, uint32_t from, walk& out) {
    std::vector<key_range> script;
    std::string error;
    EXPECT_TRUE(parse_key_script(E1M1_KEYS, script, error)) << error;
    EXPECT_EQ(headless_load(wads), 1);
    set_display_size(320, 200);
    std::vector<uint64_t> hashes;
    for (uint32_t f = 0; f < frames; f++) {
        if (f == from) {
            EXPECT_TRUE(walk_of_now(wads.list, level_name_loaded(), 320, 200, out, error)) << error;
            std::memset(frame_memory(), 0, (size_t)display_stride() * display_height());
        }
        apply_key_script(script, f);
        if (f >= from) {
            walk_frame line;
            line.clock = frame_clock;
            line.keys = walk_keys_held();
            out.frames.push_back(line);
        }
        EXPECT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
        if (f >= from) hashes.push_back(shown_hash());
        headless_advance(28);
    }
    out.complete = true;
    return hashes;
}

std::vector<uint64_t> played_hashes(const walk& w, const wad_choice& wads, int threads) {
    headless_reset();
    compose_threads = threads;
    std::vector<uint64_t> hashes;
    frame_times* times = new frame_times;
    std::string why;
    EXPECT_TRUE(play_walk(
        w, wads, *times,
        [&](uint32_t, const uint8_t* p, int width, int height, int stride) {
            hashes.push_back(frame_hash(p, width, height, stride));
            return true;
        },
        why))
        << why;
    delete times;
    return hashes;
}

TEST_F(walk_test, a_walk_started_in_mid_run_plays_the_frames_that_followed_on_any_threads) {
    choose(std::string(QAX_DOOM_DIR) + "/freedoom1.wad", "E1M1");
    walk w;
    const std::vector<uint64_t> recorded = scripted_run(wads, 200, 90, w);
    // The frames before the start moved lifts and scrolled lines: the
    // header carries them.
    EXPECT_FALSE(w.changes.sectors.empty());
    EXPECT_NE(w.ticks, 0u);
    ASSERT_EQ(recorded.size(), 110u);
    EXPECT_EQ(played_hashes(w, wads, 1), recorded);
    EXPECT_EQ(played_hashes(w, wads, 4), recorded);

    // Without the level's changes the same walk draws other frames: the
    // header's lines are what makes the play exact.
    walk bare = w;
    bare.changes.sectors.clear();
    bare.changes.sides.clear();
    bare.changes.movers.clear();
    EXPECT_NE(played_hashes(bare, wads, 1), recorded);
}

// A walk keeps the things it was recorded with: it plays them whatever
// the things chosen when it is played, and the default ones draw others.
TEST_F(walk_test, a_walk_plays_the_things_it_was_recorded_with) {
    choose(std::string(QAX_DOOM_DIR) + "/freedoom1.wad", "E1M1");
    shown_things = {1, true};
    walk w;
    const std::vector<uint64_t> recorded = scripted_run(wads, 60, 0, w);
    const uint32_t things_recorded = tobjs_made;
    EXPECT_EQ(w.skill, 1);
    EXPECT_TRUE(w.multiplayer);
    shown_things = {};
    EXPECT_EQ(played_hashes(w, wads, 1), recorded);
    EXPECT_EQ(tobjs_made, things_recorded);
    walk hardest = w;
    hardest.skill = DEFAULT_SKILL;
    hardest.multiplayer = false;
    played_hashes(hardest, wads, 1);
    EXPECT_NE(tobjs_made, things_recorded);
}

// A generalized slow lift moves half a unit a frame: a walk begun between
// two of its units keeps the half in its header ("mover K DIRECTION
// CARRY"), through the file, and plays the frames that followed.
TEST_F(walk_test, a_walk_begun_while_a_slow_lift_is_between_units_plays_the_frames_that_followed) {
    const sector room = sector_of(0, 160, "FLOOR1", "CEIL1");
    const sector lift = sector_of(64, 160, "FLOOR1", "CEIL1", 160, 0, 1);
    use(row_of_rooms({room, lift, room}, {{0x3441, 1}}));  // WR slow lift, down to the lowest floor
    ASSERT_EQ(headless_load(wads), 1) << error_log();
    set_display_size(160, 100);
    walk w;
    std::vector<uint64_t> recorded;
    for (uint32_t f = 0; f < 120; f++) {
        if (f == 91) {
            std::string error;
            ASSERT_TRUE(walk_of_now(wads.list, level_name_loaded(), 160, 100, w, error)) << error;
        }
        if (f >= 91) {
            walk_frame line;
            line.clock = frame_clock;
            w.frames.push_back(line);
        }
        ASSERT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
        if (f >= 91) recorded.push_back(shown_hash());
        headless_advance(28);
    }
    w.complete = true;
    EXPECT_NE(recorded.front(), recorded.back());  // the lift moves in view
    // 91 half units: the lift is still on its way down, half a unit along.
    ASSERT_EQ(w.changes.movers.size(), 1u);
    EXPECT_EQ(w.changes.movers[0].direction, 1);
    EXPECT_EQ(w.changes.movers[0].carry, 2);
    ASSERT_EQ(w.changes.sectors.size(), 1u);
    EXPECT_EQ(w.changes.sectors[0].floor, 64 - 45);

    FILE* file = std::fopen(path("lift.walk").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::string why;
    ASSERT_TRUE(write_walk_header(file, w, why)) << why;
    for (const walk_frame& fr : w.frames) ASSERT_TRUE(write_walk_frame(file, fr, why)) << why;
    ASSERT_TRUE(write_walk_end(file, (uint32_t)w.frames.size(), why)) << why;
    std::fclose(file);
    EXPECT_NE(read_file(path("lift.walk")).find("\nmover 0 1 2\n"), std::string::npos);
    walk read;
    ASSERT_TRUE(read_walk(path("lift.walk"), read, why)) << why;
    EXPECT_EQ(played_hashes(read, wads, 1), recorded);

    // Without the half the lift runs a frame ahead: other frames.
    walk whole_units = read;
    whole_units.changes.movers[0].carry = 0;
    EXPECT_NE(played_hashes(whole_units, wads, 1), recorded);
}

// A walk begun in mid-run in a room whose east wall scrolls (ahead of the
// start) and whose floor is nukage: the header's side line and level time
// are where the scrolled side and the floor's picture stand, and the play
// gives the frames that followed; time stopped halfway keeps both still.
TEST_F(walk_test, a_walk_started_in_mid_run_keeps_scrolling_and_animated_surfaces) {
    level_fixture f = room_fixture();
    for (const char* name : {"NUKAGE1", "NUKAGE2", "NUKAGE3"}) f.flats.push_back({name, flat((uint8_t)name[6] * 30)});
    f.sectors[0] = sector_of(0, 128, "NUKAGE1", "CEIL1");
    f.linedefs[2].special = 48;
    use(f);
    ASSERT_EQ(headless_load(wads), 1);
    set_display_size(320, 200);
    walk w;
    std::vector<uint64_t> recorded;
    headless_advance(37);  // the clock off the tics' beat
    for (uint32_t frame = 0; frame < 60; frame++) {
        if (frame == 23) {
            std::string error;
            ASSERT_TRUE(walk_of_now(wads.list, level_name_loaded(), 320, 200, w, error)) << error;
            std::memset(frame_memory(), 0, (size_t)display_stride() * display_height());
        }
        walk_frame line;
        line.clock = frame_clock;
        if (frame == 40) line.frozen = 1, level_frozen = true;
        if (frame >= 23) w.frames.push_back(line);
        ASSERT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
        if (frame >= 23) recorded.push_back(shown_hash());
        headless_advance(28);
    }
    w.complete = true;
    ASSERT_EQ(w.changes.sides.size(), 1u);
    EXPECT_EQ(w.changes.sides[0].index, 2u);
    EXPECT_EQ(w.changes.sides[0].x_offset, (int16_t)tics_of(w.level_time));
    const std::vector<uint64_t> played = played_hashes(w, wads, 1);
    EXPECT_EQ(played, recorded);
    for (size_t i = 40 - 23 + 1; i < recorded.size(); i++) EXPECT_EQ(recorded[i], recorded[40 - 23]) << i;
    walk bare = w;
    bare.changes.sides.clear();
    EXPECT_NE(played_hashes(bare, wads, 1), recorded);
}

// A walk begun in mid-run in a room whose floor and ceiling scroll (251,
// 250) and whose south wall scrolls a unit and a half a tic (254), begun
// on an odd tic: the header holds how far the flats have moved and the
// half unit the wall stands at, through the file, and the play gives the frames
// that followed, byte for byte.
TEST_F(walk_test, a_walk_over_scrolling_flats_and_walls_plays_the_frames_that_followed) {
    level_fixture f = room_fixture();
    f.vertexes.insert(f.vertexes.end(),
                      {{64, 64}, {64 + 48, 64}, {32, 32}, {32 + 16, 32 + 40}, {200, 32}, {200 - 8, 40}});
    for (int i = 0; i < 3; i++) f.sidedefs.push_back(side("-", "-", "WALL", 0));
    f.linedefs.push_back({4, 5, 1, 254, 7, 4, NO_SIDE});
    f.linedefs.push_back({6, 7, 1, 251, 9, 5, NO_SIDE});
    f.linedefs.push_back({8, 9, 1, 250, 9, 6, NO_SIDE});
    f.linedefs[3].tag = 7;
    f.sectors[0].tag = 9;
    use(f);
    ASSERT_EQ(headless_load(wads), 1) << error_log();
    view_angle = 0xB000;  // south-south-west: the south wall, the floor and the ceiling
    set_display_size(320, 200);
    walk w;
    std::vector<uint64_t> recorded;
    headless_advance(37);
    for (uint32_t frame = 0; frame < 60; frame++) {
        if (frame == 24) {
            std::string error;
            ASSERT_TRUE(walk_of_now(wads.list, level_name_loaded(), 320, 200, w, error)) << error;
            std::memset(frame_memory(), 0, (size_t)display_stride() * display_height());
        }
        walk_frame line;
        line.clock = frame_clock;
        if (frame >= 24) w.frames.push_back(line);
        ASSERT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
        if (frame >= 24) recorded.push_back(shown_hash());
        headless_advance(28);
    }
    w.complete = true;
    EXPECT_NE(recorded.front(), recorded.back());
    ASSERT_EQ(w.changes.flats.size(), 1u);
    EXPECT_NE(w.changes.flats[0].floor_x, 0);
    EXPECT_NE(w.changes.flats[0].ceiling_y, 0);
    ASSERT_EQ(w.changes.sides.size(), 1u);
    EXPECT_EQ(w.changes.sides[0].index, 3u);
    // 23 tics of 1.5 units: half a unit past 34.
    EXPECT_EQ(tics_of(w.level_time), 23u);
    EXPECT_EQ(w.changes.sides[0].x_offset, 34);
    EXPECT_EQ(w.changes.sides[0].x_fraction, 32768);

    FILE* file = std::fopen(path("scrolls.walk").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::string why;
    ASSERT_TRUE(write_walk_header(file, w, why)) << why;
    for (const walk_frame& fr : w.frames) ASSERT_TRUE(write_walk_frame(file, fr, why)) << why;
    ASSERT_TRUE(write_walk_end(file, (uint32_t)w.frames.size(), why)) << why;
    std::fclose(file);
    const std::string text = read_file(path("scrolls.walk"));
    EXPECT_NE(text.find("\nflat 0 "), std::string::npos) << text;
    walk read;
    ASSERT_TRUE(read_walk(path("scrolls.walk"), read, why)) << why;
    ASSERT_EQ(read.changes.sides.size(), 1u);
    EXPECT_EQ(read.changes.sides[0].x_fraction, w.changes.sides[0].x_fraction);
    EXPECT_EQ(played_hashes(read, wads, 1), recorded);
    EXPECT_EQ(played_hashes(read, wads, 4), recorded);

    // Without the flats' offsets, or the wall's fraction, other frames.
    walk no_flats = read;
    no_flats.changes.flats.clear();
    EXPECT_NE(played_hashes(no_flats, wads, 1), recorded);
    walk whole_units = read;
    whole_units.changes.sides[0].x_fraction = 0;
    EXPECT_NE(played_hashes(whole_units, wads, 1), recorded);
}

TEST_F(walk_test, a_walk_naming_parts_the_level_lacks_is_refused) {
    choose(std::string(QAX_DOOM_DIR) + "/freedoom1.wad", "E1M1");
    walk w;
    scripted_run(wads, 3, 0, w);
    // No wall or flat of E1M1 scrolls: a fraction or a flat offset fits nothing.
    for (int part = 0; part < 6; part++) {
        walk bad = w;
        if (part == 0) bad.changes.sectors.push_back({100000, 0, 0, 0});
        if (part == 1) bad.changes.sides.push_back({100000, 0, 0});
        if (part == 2) bad.changes.movers.push_back({100000, 0, 0});
        if (part == 3) bad.changes.flats.push_back({100000, 0, 0, 0, 0});
        if (part == 4) bad.changes.flats.push_back({7, 1, 0, 0, 0});
        if (part == 5) bad.changes.sides.push_back({100000 % 1000, 0, 0, 1, 0});
        headless_reset();
        frame_times* times = new frame_times;
        std::string why;
        EXPECT_FALSE(play_walk(
            bad, wads, *times, [](uint32_t, const uint8_t*, int, int, int) { return true; }, why));
        delete times;
        const char* said = part == 4 ? "no flat of the level scrolls" : part == 5 ? "by a fraction" : "100000";
        EXPECT_NE(why.find(said), std::string::npos) << why;
    }
}

}  // namespace

#include "viewer/walks.h"

namespace {

class recording_test : public level_test {};

TEST_F(recording_test, a_failed_write_stops_the_recording_and_says_why_but_not_the_viewer) {
    use(room_fixture());
    ASSERT_EQ(load(), 1);
    set_display_size(320, 200);
    std::string why;
    ASSERT_TRUE(start_recording("/dev/full", wads.list, "MAP01", why)) << why;
    ASSERT_TRUE(recording());
    // The buffer takes the first lines; the disk refuses them once it is
    // full. Each frame line is at least 8 bytes: the buffer cannot hold
    // them all.
    int frames = 0;
    for (; frames < 100000 && recording(); frames++) record_frame(1, -1);
    EXPECT_FALSE(recording());
    EXPECT_LT(frames, 100000);
    const std::string log = last_error();
    EXPECT_NE(log.find("recording to /dev/full stopped: No space left on device"), std::string::npos) << log;
    // The frames go on being made.
    EXPECT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
    stop_recording();
}

TEST_F(recording_test, a_recording_never_writes_over_a_file_it_did_not_make) {
    use(room_fixture());
    ASSERT_EQ(load(), 1);
    set_display_size(320, 200);
    write_file(path("qax-MAP01-0000.walk"), bytes{'x'});
    std::string why;
    toggle_recording(wads.list, "MAP01");
    EXPECT_EQ(recording_name(), "qax-MAP01-0001.walk");
    record_frame(0, 0);
    stop_recording();
    EXPECT_EQ(read_file(path("qax-MAP01-0000.walk")), "x");
    walk w;
    ASSERT_TRUE(read_walk(path("qax-MAP01-0001.walk"), w, why)) << why;
    EXPECT_TRUE(w.complete);
    EXPECT_EQ(w.frames.size(), 1u);
}

}  // namespace

namespace {

// The standard walks as blessed: every 50th frame of each, in this build
// (the optimised one and the sanitizers' alike). A walk whose WAD files
// are not the ones it was made with is skipped with a note.
TEST_F(walk_test, the_standard_walks_play_as_blessed) {
    std::ifstream table(QAX_GOLDEN_WALKS);
    ASSERT_TRUE(table) << QAX_GOLDEN_WALKS;
    std::map<std::string, std::map<uint32_t, uint64_t>> expected;
    for (std::string line; std::getline(table, line);) {
        std::istringstream in(line);
        std::string kind, file, hash;
        uint32_t frame = 0;
        if (!(in >> kind) || kind != "walk") continue;
        ASSERT_TRUE(in >> file >> frame >> hash) << line;
        expected[file][frame] = std::stoull(hash, nullptr, 16);
    }
    ASSERT_EQ(expected.size(), 3u);
    for (const auto& [file, hashes] : expected) {
        walk w;
        std::string error;
        ASSERT_TRUE(read_walk(std::string(QAX_WALKS) + "/" + file, w, error)) << error;
        EXPECT_TRUE(w.complete) << file;
        if (!walk_wads_match(w, walk_wad_list(w), file, error)) {
            std::cout << "note: " << error << ": its golden frames are skipped\n";
            continue;
        }
        wad_choice files;
        files.list = walk_wad_list(w);
        const std::vector<uint64_t> got = played_hashes(w, files, 2);
        ASSERT_EQ(got.size(), w.frames.size()) << file;
        for (const auto& [frame, hash] : hashes) {
            ASSERT_LT(frame, got.size()) << file;
            EXPECT_EQ(got[frame], hash) << file << " frame " << frame;
        }
    }
}

}  // namespace
