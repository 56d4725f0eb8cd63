// A map editor's test button: the ports' arguments (-iwad, -file, -warp,
// -skill) read as the ports define them, a list that names the base file
// later put in order, and the things chosen by skill and play.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "level/records.h"
#include "level/thing_filter.h"
#include "render/map_view.h"
#include "shell/editor_arguments.h"
#include "shell/wad_choice.h"
#include "surfaces/sprites.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"

namespace {

TEST(editor_arguments_test, reads_the_ports_arguments_and_leaves_the_rest) {
    struct {
        std::vector<std::string> args;
        bool ok;
        std::string list, level, rest, error;
        int skill;
    } cases[] = {
        {{"-iwad", "doom2.wad", "-file", "a.wad", "b.wad", "-warp", "7"},
         true,
         "doom2.wad;a.wad;b.wad",
         "MAP07",
         "",
         "",
         0},
        {{"-warp", "2", "3", "--size", "640x400"}, true, "base.wad", "E2M3", "--size 640x400", "", 0},
        {{"-warp", "12", "--no-fps"}, true, "base.wad", "MAP12", "--no-fps", "", 0},
        {{"-file", "a.wad", "-skill", "3", "-file", "b.wad"}, true, "base.wad;a.wad;b.wad", "", "", "", 3},
        {{"--wad", "x.wad", "-warp", "010"}, true, "base.wad", "MAP10", "--wad x.wad", "", 0},
        {{"-iwad"}, false, "", "", "", "-iwad needs a WAD file", 0},
        {{"-iwad", ""}, false, "", "", "", "-iwad needs a WAD file", 0},
        {{"-file", "-warp", "1"}, false, "", "", "", "-file needs one or more WAD files", 0},
        {{"-warp"}, false, "", "", "", "-warp needs E M (level ExMy) or N (level MAPnn)", 0},
        {{"-warp", "MAP01"}, false, "", "", "", "-warp needs E M", 0},
        {{"-warp", "10", "12345"}, false, "", "", "", "-warp names E10M12345, longer than a level's marker", 0},
        {{"-warp", "1", "-warp", "2"}, false, "", "", "", "-warp is given twice", 0},
        {{"-skill", "6"}, false, "", "", "", "-skill needs a skill from 1 to 5", 0},
        {{"-skill", "0x3"}, false, "", "", "", "-skill needs a skill from 1 to 5", 0},
        {{"-iwad", "a.wad", "-iwad", "b.wad"}, false, "", "", "", "-iwad is given twice", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> owned = {"qax"};
        owned.insert(owned.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : owned) argv.push_back(a.data());
        std::vector<std::string> rest;
        editor_arguments e;
        std::string error;
        const std::string shown = testing::PrintToString(c.args);
        ASSERT_EQ(take_editor_arguments((int)argv.size(), argv.data(), rest, e, error), c.ok) << shown << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << shown << ": " << error;
            continue;
        }
        EXPECT_EQ(editor_wad_list(e, "base.wad"), c.list) << shown;
        EXPECT_EQ(e.has_warp ? e.warp_level : "", c.level) << shown;
        EXPECT_EQ(e.skill, c.skill) << shown;
        std::string kept;
        for (size_t i = 1; i < rest.size(); i++) kept += (i > 1 ? " " : "") + rest[i];
        EXPECT_EQ(kept, c.rest) << shown;
        EXPECT_EQ(rest[0], "qax");
    }
}

TEST(thing_filter_test, skills_and_play_choose_by_the_flags) {
    // Flags: 1 easy, 2 medium, 4 hard, 16 multiplayer only.
    struct {
        int skill;
        bool multiplayer;
        uint16_t flags;
        bool shown;
    } cases[] = {
        {5, false, 7, true},  {5, false, 3, false}, {4, false, 4, true},  {3, false, 2, true},
        {3, false, 5, false}, {2, false, 1, true},  {1, false, 6, false}, {5, false, 20, false},
        {5, true, 20, true},  {1, true, 17, true},  {5, true, 0, false},  {5, false, 12, true},
    };
    for (const auto& c : cases) {
        shown_things = {c.skill, c.multiplayer};
        EXPECT_EQ(thing_is_shown(c.flags), c.shown) << c.skill << " " << c.multiplayer << " " << c.flags;
    }
    shown_things = {};
    EXPECT_EQ(thing_flags_words(0), "none");
    EXPECT_EQ(thing_flags_words(7), "easy, medium, hard");
    EXPECT_EQ(thing_flags_words(28), "hard, ambush, not in single player");
    EXPECT_EQ(thing_flags_words(4 | 32 | 256), "hard, other bits 32+256");
}

struct program_run {
    int status;
    std::string out, err;
};

// A program in the test's folder, without DOOMWAD, WADLEVEL or a display.
program_run run_program(const std::string& program, const std::string& args) {
    const std::string err_path = "stderr.txt";
    const std::string cmd =
        "env -u DOOMWAD -u WADLEVEL -u DISPLAY -u WAYLAND_DISPLAY " + program + " " + args + " 2>" + err_path;
    program_run r{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.err = read_file(err_path);
    return r;
}

class editor_programs_test : public level_test {
protected:
    // base.wad: the resources and MAP01 (the room, one thing for each
    // skill and one for multiplayer); my.wad: a PWAD with MAP01 and MAP02
    // (the two rooms) and no resources.
    void SetUp() override {
        level_test::SetUp();
        level_fixture base = room_fixture();
        // The player start, then imps: one for the easy skills, two for the
        // medium one, three for the hard ones, one in multiplayer only.
        base.things = {{128, 128, 0, 1, 7},  {32, 32, 0, 3001, 1}, {32, 96, 0, 3001, 2},  {32, 160, 0, 3001, 2},
                       {96, 32, 0, 3001, 4}, {96, 96, 0, 3001, 4}, {96, 160, 0, 3001, 4}, {160, 32, 0, 3001, 20}};
        base.sprites.push_back({"TROOA0", solid_picture(8, 20, 40)});
        base.wad().write(path("base.wad"));
        wad_builder pwad;
        level_fixture rooms = two_room_fixture();
        rooms.add_level(pwad);
        rooms.marker = "MAP02";
        rooms.add_level(pwad);
        pwad.write(path("my.wad"));
        base.wad().write(path("base2.wad"));
    }
    nlohmann::json info(const std::string& args) {
        const program_run r = run_program(QAX_RENDER, args + " --info");
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return r.status == 0 ? nlohmann::json::parse(r.out, nullptr, false) : nlohmann::json();
    }
};

// The editor's arguments give the level of the PWAD over the base, as
// --wad and --level would.
TEST_F(editor_programs_test, the_editors_arguments_open_the_pwads_level) {
    const std::string b = path("base.wad"), m = path("my.wad");
    struct {
        std::string args, level;
        int linedefs;
    } cases[] = {
        {"-iwad " + b + " -file " + m + " -warp 2", "MAP02", 7},
        {"-iwad " + b + " -file " + m + " -warp 1", "MAP01", 7},
        // The last file's first level, as without --level.
        {"-iwad " + b + " -file " + m, "MAP01", 7},
        {"-iwad " + b + " -warp 1", "MAP01", 4},
        {"--wad " + b + " -warp 1", "MAP01", 4},
    };
    for (const auto& c : cases) {
        const nlohmann::json j = info(c.args);
        EXPECT_EQ(j.value("level", ""), c.level) << c.args;
        EXPECT_EQ(j.value("linedefs", 0), c.linedefs) << c.args;
    }
    // DOOMWAD gives the base when -iwad is not there.
    const program_run r = run_program("DOOMWAD=" + b + " " + std::string(QAX_RENDER), "-file " + m + " -warp 2 --info");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"level\":\"MAP02\""), std::string::npos) << r.out;
    // A -warp to a level no file has is refused as --level's is.
    const program_run missing = run_program(QAX_RENDER, "-iwad " + b + " -file " + m + " -warp 3 --info");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(read_file(path("error.log")).find("no level 'MAP03' in any file of the list"), std::string::npos);
}

// A list that names the base after a PWAD: the base goes first, the rest
// keep their order, and a line says so. Two bases or none: as before.
TEST_F(editor_programs_test, the_base_file_goes_first) {
    const std::string b = path("base.wad"), m = path("my.wad"), b2 = path("base2.wad");
    const std::string note = "qax-render: the base WAD '" + b + "' (with PLAYPAL, the palette) goes first: ";
    struct {
        std::string list;
        int status;
        std::string err;
    } cases[] = {
        {m + ";" + b, 0, note + b + ";" + m + "\n"},
        {m + ";" + b + ";" + m, 0, note + b + ";" + m + ";" + m + "\n"},
        {b + ";" + m, 0, ""},
        {m + ";" + b + ";" + b2, 1, ""},
        {m + ";" + m, 1, ""},
    };
    for (const auto& c : cases) {
        const program_run r = run_program(QAX_RENDER, "--wad '" + c.list + "' --level MAP02 --info");
        EXPECT_EQ(r.status, c.status) << c.list << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, c.err) << c.list;
            EXPECT_NE(r.out.find("\"level\":\"MAP02\""), std::string::npos) << c.list;
        }
    }
    // Two files with PLAYPAL: today's message, naming both.
    EXPECT_NE(read_file(path("error.log")).find("the first file must be the base WAD"), std::string::npos);
    // The viewer puts it first too, and says so, before it looks for a
    // window.
    const program_run viewer = run_program(QAX_VIEWER, "--wad '" + m + ";" + b + "' --level MAP02");
    EXPECT_EQ(viewer.status, 1);
    EXPECT_NE(
        viewer.err.find("qax: the base WAD '" + b + "' (with PLAYPAL, the palette) goes first: " + b + ";" + m + "\n"),
        std::string::npos)
        << viewer.err;
    EXPECT_NE(viewer.err.find("cannot open a window"), std::string::npos) << viewer.err;
}

// --skill and --multiplayer (and -skill) choose the things the level
// shows; the default is the hardest skill in single play.
TEST_F(editor_programs_test, skill_and_play_choose_the_things) {
    const std::string b = path("base.wad");
    struct {
        std::string args;
        int shown;  // the player start and the imps that pass
    } cases[] = {
        {"", 4},          {"--skill 5", 4}, {"--skill 4", 4},     {"--skill 3", 3},
        {"--skill 2", 2}, {"-skill 1", 2},  {"--multiplayer", 5}, {"--skill 3 --multiplayer", 3},
    };
    for (const auto& c : cases) {
        const nlohmann::json j = info("--wad " + b + " " + c.args);
        EXPECT_EQ(j.value("things_shown", -1), c.shown) << c.args;
    }
    for (const char* bad : {"--skill 0", "--skill 6", "--skill ''", "-skill 9"}) {
        const program_run r = run_program(QAX_RENDER, "--wad " + b + " " + bad + " --info");
        EXPECT_EQ(r.status, 2) << bad;
    }
}

}  // namespace

namespace {

// The map marks the things the 3D view draws, and no others.
TEST_F(editor_programs_test, the_map_shows_the_things_the_view_shows) {
    const map_colours colours{0, 1, 2, 3, 4, 5, 6, 7};
    for (const thing_filter filter : {thing_filter{5, false}, thing_filter{3, false}, thing_filter{1, true}}) {
        shown_things = filter;
        choose(path("base.wad"), "MAP01");
        ASSERT_EQ(load(), 1) << error_log();
        std::vector<uint8_t> frame(256 * 256);
        draw_map(frame.data(), 256, 256, 256, {128, 128, 1}, colours, false);
        std::set<uint32_t> drawn;
        for (uint32_t i = 0; i < num_subsectors; i++)
            for (const tobj* o = ss_extra[i]; o; o = o->next) drawn.insert(o->thing);
        for (uint32_t i = 0; i < num_things; i++) {
            const int x = 128 + things[i].x - 128, y = 128 - (things[i].y - 128);
            EXPECT_EQ(frame[(size_t)y * 256 + x] == colours.thing, drawn.count(i) == 1)
                << "thing " << i << " at skill " << filter.skill << (filter.multiplayer ? " multiplayer" : "");
        }
        EXPECT_FALSE(drawn.empty());
        headless_reset();
    }
}

}  // namespace
