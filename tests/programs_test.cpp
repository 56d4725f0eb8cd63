// WAD lists and level names as a person may give them, through the
// programs themselves: console lines, the error.log entry, the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/option_pairs.h"
#include "tests/test_env.h"
#include "viewer/key_table.h"

namespace {

struct run_result {
    int status;
    std::string out, err;
};

// Runs a program with DOOMWAD and WADLEVEL set (an empty level leaves
// WADLEVEL unset) in the test's directory.
run_result run(const std::string& program, const std::string& wad, const std::string& level,
               const std::string& args = "") {
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    if (level.empty()) cmd += "-u WADLEVEL ";
    cmd.append("DOOMWAD='").append(wad).append("' ");
    if (!level.empty()) cmd.append("WADLEVEL='").append(level).append("' ");
    char err_name[] = "/tmp/qax-stderr-XXXXXX";
    int err_fd = mkstemp(err_name);
    if (err_fd >= 0) close(err_fd);
    cmd.append(program).append(" ").append(args).append(" 2>").append(err_name);
    run_result r{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.err = read_file(err_name);
    std::remove(err_name);
    return r;
}

class programs_test : public level_test {};

TEST_F(programs_test, bad_lists_and_files_end_with_one_clear_entry) {
    bytes good = room_fixture().wad().build();
    write_file(path("good.wad"), good);
    write_file(path("empty.wad"), {});
    write_file(path("notes.txt"), bytes{'j', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', '\n'});
    write_file(path("cut.wad"), bytes(good.begin(), good.end() - 20));
    bytes lumps_last = room_fixture().wad().build(true);
    write_file(path("cut-lump.wad"), bytes(lumps_last.begin(), lumps_last.end() - 100));
    mkdir(path("adir").c_str(), 0755);
    mkfifo(path("fifo.wad").c_str(), 0644);
    symlink(path("gone.wad").c_str(), path("dangling.wad").c_str());
    std::string g = path("good.wad"), long_name(5000, 'a');
    std::string sixty_five = g;
    for (int i = 1; i < 65; i++) sixty_five += ";" + g;
    auto quoted = [](const char* before, const std::string& name, const char* after) {
        std::string m(before);
        m.append("'").append(name).append("'").append(after);
        return m;
    };
    struct {
        std::string what, wad, level, message;
    } cases[] = {
        {"a directory", path("adir"), "MAP01", quoted("cannot open ", path("adir"), ": not a regular file")},
        // Opened without blocking: a FIFO does not hold the program up.
        {"a FIFO", path("fifo.wad"), "MAP01", quoted("cannot open ", path("fifo.wad"), ": not a regular file")},
        {"a dangling link", path("dangling.wad"), "MAP01",
         quoted("cannot open ", path("dangling.wad"), ": No such file or directory")},
        {"an empty file", path("empty.wad"), "MAP01", quoted("", path("empty.wad"), " is too short for a wad header")},
        {"not a wad", path("notes.txt"), "MAP01", quoted("directory beyond end of ", path("notes.txt"), "")},
        {"cut in the directory", path("cut.wad"), "MAP01", quoted("directory beyond end of ", path("cut.wad"), "")},
        {"cut in a lump", path("cut-lump.wad"), "MAP01",
         quoted("level MAP01 in ", path("cut-lump.wad"), ": lump 'VERTEXES' beyond end of file")},
        {"65 names", sixty_five, "MAP01", "too many WAD files: a set holds at most 64"},
        {"an empty name", g + ";;" + g, "MAP01", "cannot open '': No such file or directory"},
        {"an empty list", "", "MAP01", "cannot open '': No such file or directory"},
        {"a very long name", long_name, "MAP01", quoted("cannot open ", long_name, ": File name too long")},
        // The one file of the list is missing: named, rather than the
        // first lump that the empty set then lacks.
        {"a missing file and no level", path("missing.wad"), "",
         quoted("cannot open ", path("missing.wad"), ": No such file or directory")},
    };
    for (const auto& c : cases) {
        for (const std::string& program : {std::string(QAX_RENDER) + " --info", std::string(QAX_VIEWER)}) {
            std::remove(path("error.log").c_str());
            chdir(dir.c_str());
            run_result r = run(program, c.wad, c.level);
            const bool viewer = program == QAX_VIEWER;
            EXPECT_EQ(r.status, 1) << c.what << ": " << program;
            EXPECT_EQ(r.out, std::string(viewer ? "QAX by Ostvel\n" : "") + "init failed.. see error.log\n")
                << c.what << ": " << program;
            EXPECT_EQ(error_log(), "\n---error---\n" + c.message) << c.what << ": " << program;
            // Also where the user looks first.
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << program << ": " << r.err;
        }
    }
}

TEST_F(programs_test, a_level_name_that_is_no_marker_loads_the_first_level_after_it) {
    level_fixture f = room_fixture();
    write_file(path("good.wad"), f.wad().build());
    for (const char* level : {"PLAYPAL", "E9M9", "map01"}) {
        run_result r = run(std::string(QAX_RENDER) + " --info", path("good.wad"), level);
        EXPECT_EQ(r.status, 0) << level;
        const auto info = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(info.is_discarded()) << r.out;
        EXPECT_EQ(info.value("segs", 0), 4) << level << ": " << r.out;
        EXPECT_EQ(info.value("level", ""), "MAP01") << "the level as loaded, by its marker's name";
        EXPECT_EQ(error_log(), "") << level;
    }
}

// Reports are JSON whatever the names in the file hold.
TEST_F(programs_test, reports_stay_json_with_any_level_name) {
    struct {
        std::string marker, shown;
    } cases[] = {{"E\"1\\", "E\"1\\"}, {"\x1b[2J", "\x1b[2J"}, {"M\xff", "M\xef\xbf\xbd"}};
    for (const auto& c : cases) {
        level_fixture f = room_fixture();
        f.marker = c.marker;
        write_file(path("named.wad"), f.wad().build());
        for (const char* args : {"--info", "--json"}) {
            run_result r = run(std::string(QAX_RENDER) + " " + args, path("named.wad"), "");
            EXPECT_EQ(r.status, 0) << r.err;
            const auto j = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << args << ": " << r.out;
            EXPECT_EQ(j.value("level", ""), c.shown) << args;
        }
    }
}

TEST_F(programs_test, an_unwritable_log_keeps_the_status_and_the_message_on_standard_error) {
    mkdir(path("error.log").c_str(), 0755);
    for (const std::string& program : {std::string(QAX_RENDER) + " --info", std::string(QAX_VIEWER)}) {
        run_result r = run(program, path("missing.wad"), "MAP01");
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_NE(r.out.find("init failed.. see error.log\n"), std::string::npos) << program;
        EXPECT_NE(r.err.find("cannot open '" + path("missing.wad") + "'"), std::string::npos) << program << r.err;
    }
}

TEST_F(programs_test, the_viewer_ignores_arguments_it_does_not_know_and_refuses_bad_values) {
    write_file(path("good.wad"), room_fixture().wad().build());
    // Without a display the viewer stops after loading, with status 1.
    run_result r = run(QAX_VIEWER, path("good.wad"), "MAP01", "foo --bar \"$(printf '\\033[2J')\"");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "QAX by Ostvel\n");
    EXPECT_NE(r.err.find("qax: ignoring 'foo'\nqax: ignoring '--bar'\nqax: ignoring '\\x1B[2J'\n"), std::string::npos)
        << r.err;
    struct {
        std::string args, message;
    } bad[] = {
        {"--threads 0x3", "--threads: must be a decimal number, not '0x3'"},
        {"--threads ''", "--threads: must be a decimal number, not ''"},
        {"--threads 9", "--threads"},
        {"--size ''", "qax: --size needs a value"},
        {"--view ''", "qax: --view needs a value"},
        {"--size 10x10", "--size must be WxH"},
        {"--wad", "--wad"},
        {"--play missing.walk", "qax: cannot open 'missing.walk': No such file or directory"},
        {"--play good.wad", "qax: good.wad line 1: expected the format line 'qax walk 1'"},
        {"--play ''", "qax: --play needs a value"},
        {"--play /dev/zero", "qax: cannot open '/dev/zero': not a regular file"},
        {"--play a.walk --record b.walk", "qax: --record has no effect with --play"},
        {"--goto ''", "qax: --goto needs a value"},
        {"--goto 'line 3:x'", "qax: --goto must be line N[:front|back[:upper|middle|lower]]"},
        {"--goto 'line 4'", "qax: --goto line 4: the level has no line 4 (it has 4)"},
        {"--goto 'line 0:back'", "qax: --goto line 0:back: line 0 has no back side"},
        {"--skill 6", "--skill"},
        {"-warp", "qax: -warp needs E M"},
    };
    for (const auto& c : bad) {
        r = run(QAX_VIEWER, path("good.wad"), "MAP01", c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    r = run(QAX_VIEWER, path("good.wad"), "MAP01", "--help");
    EXPECT_EQ(r.status, 0);
}

// Every pair of options that do not go together is refused with status 2
// and a message naming both, before anything is read or written: an option
// beside a kind of run it has no part in, or without the option it needs.
TEST_F(programs_test, options_that_do_nothing_together_are_refused) {
    write_file(path("good.wad"), room_fixture().wad().build());
    const std::map<std::string, std::string> value = {
        {"--wad", path("good.wad")},
        {"--level", "MAP01"},
        {"--map", path("m.png")},
        {"--size", "320x200"},
        {"--frames", "2"},
        {"--frame-ms", "28"},
        {"--view", "128,128,0"},
        {"--keys", "0:Up"},
        {"--out", path("o-%d.png")},
        {"--out-every", "2"},
        {"--steps", path("s-%d.png")},
        {"--pick", "10,10"},
        {"--freeze-after", "1"},
        {"--threads", "1"},
        {"--play", path("a.walk")},
        {"--path", path("a.path")},
        {"--video", path("v.mp4")},
        {"--video-scale", "2"},
        {"--record", path("r.walk")},
        {"--skill", "3"},
        {"-skill", "3"},
        {"-iwad", path("good.wad")},
        {"-file", path("good.wad")},
        {"-warp", "1"},
        {"--goto", "line 0"},
    };
    int pairs = 0;
    for (const option_table* table : {&render_option_table, &viewer_option_table}) {
        const std::string program = table == &viewer_option_table ? QAX_VIEWER : QAX_RENDER;
        for (const option_conflict& c : option_conflicts(*table)) {
            std::string args;
            for (const std::string& o :
                 c.needs ? std::vector<std::string>{c.option} : std::vector<std::string>{c.option, c.others[0]}) {
                const auto v = value.find(o);
                args += " " + o + (v == value.end() ? "" : " '" + v->second + "'");
            }
            const run_result r = run(program, path("good.wad"), "MAP01", args);
            EXPECT_EQ(r.status, 2) << program << args;
            EXPECT_EQ(r.err, std::string(table->program) + ": " + conflict_message(c) + "\n") << program << args;
            EXPECT_EQ(r.out, "") << program << args;
            for (const auto& e : std::filesystem::directory_iterator(dir))
                EXPECT_TRUE(e.path().filename() == "good.wad") << args << " made " << e.path();
            pairs++;
        }
    }
    RecordProperty("pairs", pairs);
}

// The manual names every option both programs take, and says what the
// help says of the thread count's default (by the frame's size) and of 0.
TEST_F(programs_test, the_manual_names_every_option_and_the_threads_default) {
    const std::string manual = read_file(std::string(QAX_WALKS) + "/../README.md");
    ASSERT_FALSE(manual.empty());
    for (const option_table* table : {&render_option_table, &viewer_option_table})
        for (const char* option : table->options) {
            bool named = false;
            for (size_t at = manual.find(option); at != std::string::npos && !named; at = manual.find(option, at + 1)) {
                const char after = manual[at + std::strlen(option)];
                named = !std::isalnum((unsigned char)after) && after != '-';
            }
            EXPECT_TRUE(named) << table->program << " " << option;
        }
    struct {
        std::string program, help_says;
    } helps[] = {{QAX_VIEWER, "(default, and 0: by the frame's size"},
                 {QAX_RENDER, "(default, and 0: by the frame's size"}};
    for (const auto& h : helps) {
        const run_result r = run(h.program, "", "", "--help");
        EXPECT_NE(r.out.find(h.help_says), std::string::npos) << h.program << ": " << r.out;
    }
    const size_t row = manual.find("| `--threads N` |");
    ASSERT_NE(row, std::string::npos);
    const std::string threads = manual.substr(row, manual.find('\n', row) - row);
    EXPECT_NE(threads.find("Default, and `--threads 0`: by the frame's size"), std::string::npos) << threads;
    EXPECT_EQ(threads.find("default 1"), std::string::npos) << threads;
}

// The viewer's --help ends with its keys: a line for each row of the key
// table, in its order, the keys and then the row's few words.
TEST_F(programs_test, the_viewers_help_lists_every_row_of_its_key_table) {
    const run_result r = run(QAX_VIEWER, "", "", "--help");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t keys = r.out.find("\nKeys:\n");
    ASSERT_NE(keys, std::string::npos) << r.out;
    std::istringstream lines(r.out.substr(keys + 7));
    std::string line;
    for (int i = 0; i < key_table_rows; i++) {
        const key_row& row = key_table[i];
        ASSERT_TRUE(std::getline(lines, line)) << "no line for " << row.keys;
        const std::string lead = std::string("  ") + row.keys + " ";
        EXPECT_EQ(line.compare(0, lead.size(), lead), 0) << line;
        const size_t brief = line.find_first_not_of(' ', lead.size());
        EXPECT_EQ(brief == std::string::npos ? "" : line.substr(brief), row.brief) << line;
    }
}

// A DISPLAY that names no server: the viewer says so and ends, instead of
// running unseen on SDL's offscreen driver.
TEST_F(programs_test, the_viewer_with_a_display_that_no_server_answers_ends_at_once) {
    write_file(path("good.wad"), room_fixture().wad().build());
    run_result r = run("env DISPLAY=:77 timeout 20 " + std::string(QAX_VIEWER), path("good.wad"), "MAP01");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("qax: cannot open a window: "), std::string::npos) << r.err;
}

TEST_F(programs_test, the_viewer_without_a_display_stops_after_loading) {
    write_file(path("good.wad"), room_fixture().wad().build());
    run_result r = run(QAX_VIEWER, path("good.wad"), "MAP01");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "QAX by Ostvel\n");
    EXPECT_EQ(error_log(), "");
}

}  // namespace

namespace {

class tool_options_test : public level_test {
protected:
    // qax-render on good.wad ends with status, says message on standard
    // error ("" for nothing) and leaves the file made ("" for none).
    void expect_run(const std::string& args, int status, const std::string& message, const std::string& made) {
        run_result r = run("timeout 120 " + std::string(QAX_RENDER), path("good.wad"), "MAP01", args);
        EXPECT_EQ(r.status, status) << args << ": " << r.err;
        if (message.empty())
            EXPECT_EQ(r.err, "") << args;
        else
            EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
        if (!made.empty()) {
            EXPECT_FALSE(read_file(path(made)).empty()) << args;
        }
    }
};

// File patterns are formats: only the frame number may be formatted.
TEST_F(tool_options_test, file_patterns_format_only_the_number) {
    write_file(path("good.wad"), room_fixture().wad().build());
    struct {
        std::string pattern;
        int status;
        std::string written;
    } cases[] = {{"f-%03d.png", 0, "f-000.png"},
                 {"g-%%-%u.png", 0, "g-%-0.png"},
                 {"plain.png", 0, "plain.png"},
                 {"s-%s.png", 2, ""},
                 {"n-%n.png", 2, ""},
                 {"two-%d-%d.png", 2, ""},
                 {"w-%*d.png", 2, ""}};
    for (const auto& c : cases) {
        for (const char* option : {"--out", "--steps"}) {
            std::string args = std::string(option) + " '" + path(c.pattern) + "' --keys 0:Tab";
            run_result r = run(QAX_RENDER, path("good.wad"), "MAP01", args);
            EXPECT_EQ(r.status, c.status) << option << " " << c.pattern;
        }
        if (!c.written.empty()) {
            EXPECT_FALSE(read_file(path(c.written)).empty()) << c.pattern;
        }
    }
}

// What a hostile or careless command line gets: a clear refusal, a failure
// that is not reported as success, a run that ends.
TEST_F(tool_options_test, command_lines_end_with_the_status_and_message_they_deserve) {
    write_file(path("good.wad"), room_fixture().wad().build());
    mkdir(path("adir").c_str(), 0755);
    mkfifo(path("fifo").c_str(), 0644);
    // Sparse: a walk file larger than any walk, on no disk space.
    if (FILE* big = std::fopen(path("big.walk").c_str(), "w")) {
        ftruncate(fileno(big), (65 << 20) + 1);
        std::fclose(big);
    }
    const auto no_file = [&](const std::string& p) { return "cannot open '" + p + "': not a regular file"; };
    // A walk made on a FIFO: its file is not waited for when the walk's
    // files are checked.
    std::ofstream(path("fifo-wad.walk")) << "qax walk 1\nwad " << path("fifo")
                                         << " 100 00000000000000aa\nlevel MAP01\nsize 320x200\n"
                                            "view 10,20,90,40,100,60,45\nticks 0\nlevel-time 0 0 goes-on\n"
                                            "counter on 0 0 0 0\nframes\n0 - 0,0\nend 1\n";
    struct {
        std::string args;
        int status;
        std::string message;  // in standard error; "" for none
        std::string made;     // a file the run must leave; "" for none
    } cases[] = {
        {"--out " + path("ok.png"), 0, "", "ok.png"},
        {"--out /nonexistent/dir/x.png", 1, "cannot write '/nonexistent/dir/x.png': No such file or directory", ""},
        {"--out " + path("adir"), 1, "cannot write '" + path("adir") + "': Is a directory", ""},
        {"--out /dev/full", 1, "cannot write '/dev/full': No space left on device", ""},
        {"--view 32,128,0 --keys 0:Tab --steps /nonexistent/s%d.png", 1, "cannot write '/nonexistent/s1.png'", ""},
        {"--view 32,128,0 --keys 0:Tab --steps " + path("s%d.png"), 0, "", "s1.png"},
        {"--view nan,nan,nan", 2, "--view must hold finite numbers", ""},
        {"--view inf,-inf,1e308", 2, "--view must hold finite numbers", ""},
        {"--view 1e30,1e30,1e30", 2, "--view X and Y must lie in the map's range", ""},
        {"--view 32768,0,0", 2, "--view X and Y must lie in the map's range", ""},
        {"--view 1,2,3,4,5,6", 2, "--view must be X,Y,DEG", ""},
        {"--view 32,128,0,40,200", 2, "--view HORIZON must be a row of the frame, 0 to 199", ""},
        {"--view 32,128,0,40,200 --size 320x201 --out " + path("h.png"), 0, "", "h.png"},
        {"--view 1,2,3junk", 2, "--view must be X,Y,DEG", ""},
        {"--view 128,128,-270 --out " + path("v.png"), 0, "", "v.png"},
        {"--size 4294967616x200", 2, "--size must be WxH from 16x8 up to 3840x2160", ""},
        {"--size 3841x2160", 2, "--size must be WxH from 16x8 up to 3840x2160", ""},
        {"--size 800x600x3", 2, "--size must be WxH", ""},
        {"--size 320x200junk", 2, "--size must be WxH", ""},
        {"--size 15x8", 2, "--size must be WxH", ""},
        // A clock within a tick of its wrap: the catch-up loop must end.
        {"--frames 2 --frame-ms 4294967295", 0, "", ""},
        // Frame times are kept in fixed memory: a run of any length starts
        // (and this one ends at once through its key script).
        {"--frames 4294967295 --frame-ms 0 --keys 2:Escape --bench", 0, "", ""},
        // Whole numbers in decimal only, and no empty values.
        {"--frames ''", 2, "--frames: must be a decimal number, not ''", ""},
        {"--frames 0x3", 2, "--frames: must be a decimal number, not '0x3'", ""},
        {"--frames 4294967296", 2, "--frames", ""},
        {"--threads -1", 2, "--threads", ""},
        {"--play a.walk --video v.gif --video-scale 0", 2, "--video-scale: Value 0 not in range 1 to 8", ""},
        {"--play a.walk --video v.gif --video-scale 9", 2, "--video-scale: Value 9 not in range 1 to 8", ""},
        {"--play a.walk --video v.gif --video-scale 2x", 2, "--video-scale: must be a decimal number, not '2x'", ""},
        {"--view ''", 2, "--view must be X,Y,DEG", ""},
        {"--size ''", 2, "--size must be WxH", ""},
        {"--keys '0:'", 2, "--keys: a key name is missing in '0:'", ""},
        {"--keys '0:Up,'", 2, "--keys: a key name is missing in '0:Up,'", ""},
        {"--keys '0:Up,,Left'", 2, "--keys: a key name is missing", ""},
        {"--frames", 2, "--frames", ""},
        {"--no-such-option", 2, "--no-such-option", ""},
        // Patterns whose names snprintf cannot make are refused before a frame.
        {"--out 'w-%2147483648d.png'", 2, "a file pattern may hold one %d", ""},
        {"--out 'w-%99999999999999999999d.png'", 2, "a file pattern may hold one %d", ""},
        {"--out " + path("w-%99d.png"), 0, "", ""},
        // Walks and paths are opened as WAD files are: only a regular file,
        // never waited for, and no larger than a walk can be.
        {"--play " + path("fifo"), 2, no_file(path("fifo")), ""},
        {"--path " + path("fifo"), 2, no_file(path("fifo")), ""},
        {"--play " + path("adir"), 2, no_file(path("adir")), ""},
        {"--play /dev/zero", 2, no_file("/dev/zero"), ""},
        {"--path /dev/zero", 2, no_file("/dev/zero"), ""},
        {"--play " + path("big.walk"), 2, "cannot read '" + path("big.walk") + "': it is larger than 64 MiB", ""},
        {"--play " + path("fifo-wad.walk"), 2, "cannot read the WAD file '" + path("fifo") + "'", ""},
    };
    for (const auto& c : cases) expect_run(c.args, c.status, c.message, c.made);
}

// The frames' hashes of a run of qax-render, in order.
std::vector<std::string> frame_hashes(const std::string& out) {
    std::vector<std::string> hashes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("frame ", 0) == 0) hashes.push_back(line.substr(line.rfind(' ') + 1));
    return hashes;
}

// --frozen and --freeze-after stop the level's time: from the frame after
// the last one that moved, every frame of a still view is the same.
TEST_F(tool_options_test, frozen_time_keeps_the_frames_of_a_still_view) {
    level_fixture f = room_fixture();
    f.sectors[0].special = 1;    // a flickering light
    f.linedefs[2].special = 48;  // a scrolling wall ahead
    write_file(path("moving.wad"), f.wad().build());
    const std::string view = " --view 128,128,0 --frames 8 --no-fps --hashes";
    const auto moving = frame_hashes(run(QAX_RENDER, path("moving.wad"), "MAP01", view).out);
    const auto frozen = frame_hashes(run(QAX_RENDER, path("moving.wad"), "MAP01", view + " --frozen").out);
    const auto later = frame_hashes(run(QAX_RENDER, path("moving.wad"), "MAP01", view + " --freeze-after 4").out);
    ASSERT_EQ(moving.size(), 8u);
    ASSERT_EQ(frozen.size(), 8u);
    ASSERT_EQ(later.size(), 8u);
    for (size_t i = 1; i < 8; i++) EXPECT_NE(moving[i], moving[i - 1]) << "frame " << i << " moves";
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(frozen[i], frozen[0]) << "frame " << i;
    // Frames 0 to 3 move as they would; frame 3 stays on for the rest.
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(later[i], moving[i]) << "frame " << i;
    for (size_t i = 4; i < 8; i++) EXPECT_EQ(later[i], moving[3]) << "frame " << i;
    EXPECT_EQ(run(QAX_RENDER, path("moving.wad"), "MAP01", "--freeze-after 0x3").status, 2);
}

// The holes report names exactly the parts whose missing texture lets the
// eye through: here the lower part of the opening's west side and the east
// wall of the right room, and nothing else; each worst view, rendered
// again, has the holes of its frame.
TEST_F(tool_options_test, the_holes_report_names_the_parts_that_make_the_holes) {
    level_fixture f = two_room_fixture();
    f.sidedefs[3] = side("WALL", "-", "-", 0);  // the step up into the right room, seen from the left
    f.sidedefs.push_back(side("-", "-", "-", 1));
    f.linedefs[5].right_side = 7;  // the east wall
    f.things = {{128, 128, 0, 1, 7}, {200, 64, 0, 3001, 7}, {384, 128, 0, 3001, 7}};
    f.sprites.push_back({"TROOA0", solid_picture(8, 20, 30)});
    write_file(path("holes.wad"), f.wad().build());
    const run_result r = run(QAX_RENDER, path("holes.wad"), "MAP01", "--tour --holes-report --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out)["holes_report"];
    EXPECT_EQ(report["frames"], 24);
    EXPECT_EQ(report["unowned_pixels"], 0);
    std::set<std::string> parts;
    for (const auto& p : report["parts"]) {
        parts.insert(std::to_string(p["linedef"].get<int>()) + " " + p["side"].get<std::string>() + " " +
                     p["part"].get<std::string>());
        EXPECT_GT(p["pixels"].get<int>(), 0);
        EXPECT_GE(p["worst_frame_holes"].get<int>(), p["worst_pixels"].get<int>());
        // The worst view on its own: its last frame has the same holes.
        const std::string view = p["worst_view"].get<std::string>();
        EXPECT_NE(view.find(" --frames " + std::to_string(p["worst_frame"].get<int>() + 1)), std::string::npos) << view;
        const run_result again = run(QAX_RENDER, path("holes.wad"), "MAP01", view + " --holes");
        ASSERT_EQ(again.status, 0) << again.err;
        const std::string said = "frame " + std::to_string(p["worst_frame"].get<int>()) + ": " +
                                 std::to_string(p["worst_frame_holes"].get<int>()) + " holes";
        EXPECT_NE(again.err.find(said), std::string::npos) << view << ": " << again.err;
    }
    EXPECT_EQ(parts, (std::set<std::string>{"3 front lower", "5 front middle"}));
    // Text, sorted by pixels.
    const run_result text = run(QAX_RENDER, path("holes.wad"), "MAP01", "--tour --holes-report");
    EXPECT_NE(text.out.find("2 wall parts leave holes in 24 frames; 0 hole pixels belong to none of them"),
              std::string::npos)
        << text.out;
}

// Names no file holds end nothing: the run's status is 0, each name is said
// once on standard error, --info counts them, and the holes report gives
// the holes to the wall and the floor that name them.
TEST_F(tool_options_test, unknown_names_are_said_counted_and_reported_as_holes) {
    level_fixture f = two_room_fixture();
    f.sidedefs[5] = side("-", "-", "METL2", 1);  // the right room's north wall
    f.sidedefs[6] = side("-", "-", "METL2", 1);  // its east and south walls
    f.sectors[1] = sector_of(16, 112, "NOFLAT", "CEIL1");
    f.things = {{128, 128, 0, 1, 7}, {384, 128, 0, 64, 7}};
    write_file(path("unknown.wad"), f.wad().build());
    const run_result info = run(QAX_RENDER, path("unknown.wad"), "MAP01", "--info");
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["unknown_textures"], 1);
    EXPECT_EQ(j["unknown_flats"], 1);
    EXPECT_EQ(j["unknown_sprites"], 1);
    const std::string in = " of MAP01 in '" + path("unknown.wad") + "'";
    for (const std::string& said :
         {"qax-render: unknown texture METL2 (no file defines it): lines 4-6" + in,
          "qax-render: unknown flat NOFLAT (no file holds it): sector 1" + in,
          "qax-render: unknown sprite VILE (no file holds its lumps): type 64 (arch-vile), thing 1" + in +
              ", not drawn"}) {
        EXPECT_NE(info.err.find(said + "\n"), std::string::npos) << info.err;
        EXPECT_EQ(info.err.find(said), info.err.rfind(said)) << "said once: " << info.err;
    }
    const run_result report = run(QAX_RENDER, path("unknown.wad"), "MAP01", "--tour --holes-report --no-fps");
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("line 5 front middle (unknown texture METL2): "), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("sector 1 floor (unknown flat NOFLAT): "), std::string::npos) << report.out;
    EXPECT_NE(report.out.find(" floors or ceilings leave holes"), std::string::npos) << report.out;
}

// --pick names what painted pixels of the last frame, in text and JSON; a
// pixel outside the frame or a malformed one is refused with status 2.
TEST_F(tool_options_test, picks_name_what_painted_the_last_frame) {
    level_fixture f = two_room_fixture();
    f.sidedefs.push_back(side("-", "-", "-", 1));
    f.linedefs[5].right_side = 7;     // the east wall has no texture
    f.things = {{20, 128, 0, 1, 7}};  // the start, behind the eye
    write_file(path("pick.wad"), f.wad().build());
    const std::string args = " --view 40,128,0 --frames 3 --no-fps --pick 160,190 --pick 160,100 --pick 160,5";
    const run_result text = run(QAX_RENDER, path("pick.wad"), "MAP01", args);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("pick 160,190: floor of sector 0: floor 0 FLOOR1, ceiling 128 CEIL1, light 160"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("pick 160,100: nothing (a hole), seen through line 5 front middle, texture missing"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("pick 160,5: ceiling of sector 0"), std::string::npos) << text.out;
    const run_result json = run(QAX_RENDER, path("pick.wad"), "MAP01", args + " --json");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json picks = nlohmann::json::parse(json.out)["picks"];
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0]["kind"], "floor");
    EXPECT_EQ(picks[0]["sector"]["floor_flat"], "FLOOR1");
    EXPECT_EQ(picks[1]["kind"], "hole");
    EXPECT_EQ(picks[1]["line"], 5);
    EXPECT_EQ(picks[1]["part"], "middle");
    EXPECT_TRUE(picks[1]["texture"].is_null());
    EXPECT_EQ(picks[2]["kind"], "ceiling");
    for (const char* bad : {"320,10", "10,200", "-1,5", "5", "5,5,5", "0x10,5", ""})
        EXPECT_EQ(run(QAX_RENDER, path("pick.wad"), "MAP01", std::string(" --pick '") + bad + "'").status, 2) << bad;
}

// --map writes the whole level from above at --size, and nothing else.
TEST_F(tool_options_test, the_map_is_written_at_the_size_asked) {
    write_file(path("good.wad"), room_fixture().wad().build());
    const run_result r = run(QAX_RENDER, path("good.wad"), "MAP01", "--map " + path("map.png") + " --size 200x150");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = read_file(path("map.png"));
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return (uint32_t)(uint8_t)png[at] << 24 | (uint32_t)(uint8_t)png[at + 1] << 16 |
               (uint32_t)(uint8_t)png[at + 2] << 8 | (uint8_t)png[at + 3];
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 200u);
    EXPECT_EQ(be32(20), 150u);
    EXPECT_EQ(run(QAX_RENDER, path("good.wad"), "MAP01", "--map /nonexistent/map.png").status, 1);
}

// --bench says how the frames' work was shared: the walk, the composition
// and one time for each band of the threads composing.
TEST_F(tool_options_test, the_bench_reports_the_walk_and_each_bands_share) {
    write_file(path("good.wad"), room_fixture().wad().build());
    for (int threads : {1, 3}) {
        const run_result r = run(QAX_RENDER, path("good.wad"), "MAP01",
                                 "--frames 5 --size 640x400 --bench --json --threads " + std::to_string(threads));
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json shares = nlohmann::json::parse(r.out)["shares"];
        EXPECT_GT(shares["walk_ms"].get<double>(), 0) << r.out;
        ASSERT_EQ(shares["band_ms"].size(), (size_t)threads) << r.out;
        double bands = 0;
        for (const auto& b : shares["band_ms"]) bands += b.get<double>();
        EXPECT_GT(bands, 0) << r.out;
        // On one thread the one band is the composition, but for its set-up.
        if (threads == 1) {
            EXPECT_LE(bands, shares["compose_ms"].get<double>()) << r.out;
        }
    }
    const run_result text = run(QAX_RENDER, path("good.wad"), "MAP01", "--frames 2 --bench --threads 2 --size 640x400");
    EXPECT_NE(text.out.find("per frame: walk "), std::string::npos) << text.out;
}

// 010 is ten frames, not eight; an endless run ended by its key script
// made its three frames and reports them.
TEST_F(tool_options_test, counts_are_decimal_and_an_escaped_run_reports_its_frames) {
    write_file(path("good.wad"), room_fixture().wad().build());
    run_result ten = run(QAX_RENDER, path("good.wad"), "MAP01", "--frames 010 --bench");
    EXPECT_NE(ten.out.find(", 10 frames,"), std::string::npos) << ten.out;
    run_result r =
        run(QAX_RENDER, path("good.wad"), "MAP01", "--frames 4294967295 --frame-ms 0 --keys 2:Escape --bench");
    EXPECT_NE(r.out.find(", 3 frames,"), std::string::npos) << r.out;
}

// A picture that cannot be written whole leaves nothing behind: not a cut
// PNG, not a temporary file, not the empty files of later steps. The file
// size limit makes every write past 4 KiB fail.
TEST_F(tool_options_test, pictures_that_fail_part_way_leave_nothing) {
    write_file(path("good.wad"), room_fixture().wad().build());
    mkdir(path("out").c_str(), 0755);
    for (const std::string& args : {"--size 800x600 --out " + path("out/big.png"),
                                    "--size 800x600 --view 32,128,0 --keys 0:Tab --steps " + path("out/s%d.png")}) {
        run_result r = run("sh -c 'trap \"\" XFSZ; ulimit -f 4; exec \"$0\" \"$@\"' " + std::string(QAX_RENDER),
                           path("good.wad"), "MAP01", args);
        EXPECT_EQ(r.status, 1) << args << ": " << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(path("out"))) left.push_back(e.path().filename());
        EXPECT_TRUE(left.empty()) << args << ": " << left.size() << " files left, such as " << left[0];
    }
}

// Counting holes repaints the frame over two backgrounds; what --out writes
// must be the frame as rendered, with the count or without it.
TEST_F(tool_options_test, counting_holes_leaves_the_written_frames_alone) {
    level_fixture f = room_fixture();
    f.sidedefs[0] = side("-", "-", "-", 0);  // a wall that closes its columns undrawn
    write_file(path("holes.wad"), f.wad().build());
    for (const char* extra : {"", "--holes"}) {
        std::string args = std::string("--view 200,128,180 --frames 3 --out '") +
                           path(*extra ? "b-%d.png" : "a-%d.png") + "' " + extra;
        EXPECT_EQ(run(QAX_RENDER, path("holes.wad"), "MAP01", args).status, 0) << extra;
    }
    run_result counted = run(QAX_RENDER, path("holes.wad"), "MAP01", "--view 200,128,180 --holes");
    EXPECT_NE(counted.err.find("holes"), std::string::npos) << "the fixture must have holes: " << counted.err;
    for (int i = 0; i < 3; i++) {
        std::string a = read_file(path("a-" + std::to_string(i) + ".png"));
        EXPECT_FALSE(a.empty()) << i;
        EXPECT_EQ(a, read_file(path("b-" + std::to_string(i) + ".png"))) << "frame " << i;
    }
}

// A set with a marker in two files, a level asked for in the wrong case,
// and --info beside an option that writes: what each says, and its status.
TEST_F(tool_options_test, lists_name_files_and_near_misses_are_offered) {
    write_file(path("good.wad"), room_fixture().wad().build());
    wad_builder two = two_room_fixture().wad();
    level_fixture second = room_fixture();
    second.marker = "MAP02";
    second.add_level(two);
    write_file(path("other.wad"), two.build());
    const std::string good = path("good.wad"), other = path("other.wad");
    struct {
        std::string wads, args;
        int status;
        std::string out;  // all of it
        std::string err;  // a part of it ("" for none at all)
    } cases[] = {
        {good + ";" + other, "--list", 0, "MAP01\t" + good + "\nMAP01\t" + other + "\nMAP02\t" + other + "\n", ""},
        {other + ";" + good, "--list", 0, "MAP01\t" + other + "\nMAP02\t" + other + "\nMAP01\t" + good + "\n", ""},
        {good, "--level map01 --info", 1, "init failed.. see error.log\n",
         "no level 'map01' in any file of the list; did you mean MAP01? The set has: MAP01\n"},
        {good + ";" + other, "--level Map02 --out x.png", 1, "init failed.. see error.log\n",
         "did you mean MAP02? The set has: MAP01 MAP01 MAP02\n"},
        {good, "--level MAP03 --info", 1, "init failed.. see error.log\n",
         "no level 'MAP03' in any file of the list; the set has: MAP01\n"},
        {good, "--info --out x-%d.png", 2, "", "qax-render: --out has no effect with --info\n"},
        {good, "--info --video x.gif", 2, "", "qax-render: --video has no effect with --info\n"},
        {good, "--info --hashes", 2, "", "qax-render: --hashes has no effect with --info\n"},
        {good, "--info --record x.walk", 2, "", "qax-render: --record has no effect with --info\n"},
        {good, "--info --map x.png", 2, "", "qax-render: --map has no effect with --info\n"},
    };
    for (const auto& c : cases) {
        chdir(dir.c_str());
        const run_result r = run(QAX_RENDER, c.wads, "", c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << c.args;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
        for (const char* made : {"x.png", "x-0.png", "x.gif", "x.walk"})
            EXPECT_FALSE(std::filesystem::exists(path(made))) << c.args << " made " << made;
    }
}

// --no-fps leaves the counter out of a walk's every frame, its counter
// switches too, and out of a flight's.
TEST_F(tool_options_test, no_fps_leaves_the_counter_out_of_walks_and_flights) {
    write_file(path("good.wad"), room_fixture().wad().build());
    chdir(dir.c_str());
    const std::string keys = "--keys '0-10:Up;11-20:Left' --frames 21 ";
    const run_result on = run(QAX_RENDER, path("good.wad"), "MAP01", keys + "--record on.walk --hashes");
    const run_result off = run(QAX_RENDER, path("good.wad"), "MAP01", keys + "--no-fps --hashes");
    ASSERT_EQ(on.status, 0) << on.err;
    ASSERT_EQ(off.status, 0) << off.err;
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const std::vector<std::string> with = lines(on.out), without = lines(off.out);
    ASSERT_EQ(with.size(), 21u);
    ASSERT_EQ(without.size(), 21u);
    for (size_t n = 0; n < 21; n++) ASSERT_NE(with[n], without[n]) << "the counter shows in frame " << n;
    // The walk switches its counter off at frame 5 and on again at 12.
    std::vector<std::string> walk = lines(read_file(path("on.walk")));
    const size_t first = std::find(walk.begin(), walk.end(), "frames") - walk.begin() + 1;
    ASSERT_LT(first + 12, walk.size());
    walk[first + 5] += " counter=off";
    walk[first + 12] += " counter=on";
    std::ofstream switched(path("switched.walk"));
    for (const std::string& line : walk) switched << line << "\n";
    switched.close();
    const run_result played = run(QAX_RENDER, "", "", "--play switched.walk --hashes");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> as_walked = lines(played.out);
    ASSERT_EQ(as_walked.size(), 21u);
    for (size_t n = 0; n < 21; n++) EXPECT_EQ(as_walked[n], n >= 5 && n < 12 ? without[n] : with[n]) << "frame " << n;
    const run_result quiet = run(QAX_RENDER, "", "", "--play switched.walk --hashes --no-fps");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, off.out);

    // A flight's first frame stands at its first key: the frame --view
    // gives there.
    std::ofstream(path("fly.path")) << "qax path 1\nlevel MAP01\nsize 320x200\nkey 0 100 120 40 30 100\n"
                                       "key 500 150 130 40 60 100\n";
    const std::string view = "--view 100,120,30,40,100 --hashes";
    const run_result still_on = run(QAX_RENDER, path("good.wad"), "MAP01", view);
    const run_result still_off = run(QAX_RENDER, path("good.wad"), "MAP01", view + " --no-fps");
    const run_result fly_on = run(QAX_RENDER, path("good.wad"), "", "--path fly.path --hashes");
    const run_result fly_off = run(QAX_RENDER, path("good.wad"), "", "--path fly.path --hashes --no-fps");
    ASSERT_EQ(fly_off.status, 0) << fly_off.err;
    ASSERT_NE(still_on.out, still_off.out) << "the counter shows there";
    EXPECT_EQ(lines(fly_on.out).at(0), lines(still_on.out).at(0));
    EXPECT_EQ(lines(fly_off.out).at(0), lines(still_off.out).at(0));
}

TEST_F(tool_options_test, listing_a_set_without_an_open_file_fails) {
    run_result r = run(std::string(QAX_RENDER) + " --list", path("missing.wad"), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cannot open the wad set.. see error.log\n");
    EXPECT_EQ(error_log(), "\n---error---\ncannot open '" + path("missing.wad") + "'");
    EXPECT_NE(r.err.find("cannot open '" + path("missing.wad") + "'"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// qax-render --record keeps a key script's run as a walk; --play gives
// its frames again, checks the files, plays a cut walk as far as it goes,
// and times it with --timedemo.
TEST_F(programs_test, walks_record_play_and_time_through_qax_render) {
    write_file(path("a.wad"), two_room_fixture().wad().build());
    write_file(path("b.wad"), room_fixture().wad().build());
    const std::string keys = "--keys '0-20:Up;21-40:Left,Shift;41-60:PgUp,Tab' --frames 61";
    run_result rec = run(QAX_RENDER, path("a.wad"), "MAP01", keys + " --record run.walk --hashes");
    ASSERT_EQ(rec.status, 0) << rec.err;
    run_result play = run(QAX_RENDER, "", "", "--play run.walk --hashes");
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.out, rec.out);
    EXPECT_EQ(std::count(play.out.begin(), play.out.end(), '\n'), 61);

    // Another file under the walk's name is refused, and named; --force
    // plays it anyway.
    const std::string walk_text = read_file(path("run.walk"));
    std::filesystem::rename(path("a.wad"), path("a-saved.wad"));
    std::filesystem::copy_file(path("b.wad"), path("a.wad"));
    run_result other = run(QAX_RENDER, "", "", "--play run.walk");
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("run.walk line 2: '" + path("a.wad") + "' differs from the walk's"), std::string::npos)
        << other.err;
    EXPECT_NE(other.err.find("--force"), std::string::npos) << other.err;
    EXPECT_EQ(run(QAX_RENDER, "", "", "--play run.walk --force").status, 0);
    std::filesystem::remove(path("a.wad"));
    std::filesystem::rename(path("a-saved.wad"), path("a.wad"));

    // Cut in the middle of a line: the frames before it play, and it says
    // where the walk ended.
    const size_t cut = walk_text.find("\n", walk_text.find("frames\n") + 200) + 5;
    std::ofstream(path("cut.walk"), std::ios::binary) << walk_text.substr(0, cut);
    run_result short_play = run(QAX_RENDER, "", "", "--play cut.walk --hashes");
    EXPECT_EQ(short_play.status, 0) << short_play.err;
    EXPECT_NE(short_play.err.find("cut.walk ends at line"), std::string::npos) << short_play.err;
    EXPECT_NE(short_play.err.find("without its end line"), std::string::npos) << short_play.err;
    const long played = std::count(short_play.out.begin(), short_play.out.end(), '\n');
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 61);
    EXPECT_EQ(short_play.out, rec.out.substr(0, short_play.out.size()));

    run_result bad = run(QAX_RENDER, "", "", "--play b.wad");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("b.wad line 1: expected the format line 'qax walk 1'"), std::string::npos) << bad.err;

    run_result timed = run(QAX_RENDER, "", "", "--play run.walk --timedemo --json");
    ASSERT_EQ(timed.status, 0) << timed.err;
    const auto j = nlohmann::json::parse(timed.out);
    EXPECT_EQ(j["frames"], 61);
    EXPECT_EQ(j["complete"], true);
    EXPECT_GT(j["fps"].get<double>(), 0);
    EXPECT_GT(j["median_ms"].get<double>(), 0);
    EXPECT_GE(j["p99_ms"].get<double>(), j["median_ms"].get<double>());
    EXPECT_GT(j["median_to_floor"].get<double>(), 0);
    run_result text = run(QAX_RENDER, "", "", "--play run.walk --timedemo");
    EXPECT_NE(text.out.find("timedemo run.walk (MAP01, 320x200): 61 frames in"), std::string::npos) << text.out;
}

}  // namespace

namespace {

// The default thread count goes by the cores the process may use, not the
// machine's: on one or two a frame below 1920x1080 is composed on one
// thread; never more threads than cores.
TEST_F(programs_test, the_default_threads_follow_the_cores_the_process_may_use) {
    write_file(path("a.wad"), room_fixture().wad().build());
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    struct {
        const char* cpus;  // for taskset
        const char* size;
        int threads;
    } cases[] = {
        {"0", "320x200", 1},     {"0", "1920x1080", 1},  {"0", "3840x2160", 1},
        {"0,1", "800x600", 1},   {"0,1", "1280x800", 1}, {"0,1", "1920x1080", 2},
        {"0,1", "3840x2160", 2}, {"0-3", "800x600", 4},  {"0-3", "3840x2160", 4},
    };
    for (const auto& c : cases) {
        if (std::string(c.cpus).find("-3") != std::string::npos && cores < 4) continue;
        if (std::string(c.cpus).find(",1") != std::string::npos && cores < 2) continue;
        const run_result r = run(std::string("taskset -c ") + c.cpus + " " + QAX_RENDER, path("a.wad"), "MAP01",
                                 std::string("--size ") + c.size + " --json");
        ASSERT_EQ(r.status, 0) << c.cpus << " " << c.size << ": " << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["threads"], c.threads) << "cores " << c.cpus << ", " << c.size;
    }
}

}  // namespace

namespace {

// The check's missing parts on a real level: from each of the first three
// that leave holes, --goto with the entry's --frames gives a frame that
// shows that part's holes (the holes report of that run names it).
TEST_F(programs_test, the_checks_goto_shows_the_holes_of_its_missing_parts) {
    const std::string wad = std::string(QAX_DOOM_DIR) + "/freedoom2.wad";
    const run_result check = run(QAX_RENDER, wad, "MAP26", "--check --json");
    ASSERT_EQ(check.status, 0) << check.err;
    const nlohmann::json j = nlohmann::json::parse(check.out);
    int shown = 0;
    for (const auto& f : j["findings"]) {
        if (f["kind"] != "missing_part" || f.value("pixels", 0) == 0 || shown == 3) continue;
        const std::string target = f["goto"];
        const std::string frames = std::to_string(f["frames"].get<int>());
        const run_result r = run(QAX_RENDER, wad, "MAP26",
                                 "--goto '" + target + "' --frames " + frames + " --holes-report --json --no-fps");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json report = nlohmann::json::parse(r.out)["holes_report"];
        // "line 179:back:lower"
        const size_t colon = target.find(':');
        const std::string line = target.substr(5, colon - 5), rest = target.substr(colon + 1);
        const std::string side = rest.substr(0, rest.find(':')), part = rest.substr(rest.find(':') + 1);
        bool named = false;
        for (const auto& p : report["parts"])
            named = named || (std::to_string(p["linedef"].get<int>()) == line && p["side"] == side &&
                              p["part"] == part && p["pixels"].get<int>() > 0);
        EXPECT_TRUE(named) << target << " --frames " << frames << ": " << report.dump();
        shown++;
    }
    EXPECT_EQ(shown, 3);
}

}  // namespace
