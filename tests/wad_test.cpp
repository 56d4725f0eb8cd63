// The WAD set: opening files, finding markers and lumps, and their bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "base/error.h"
#include "level/records.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"
#include "wad/wad.h"

namespace {

class wad_test : public level_test {
protected:
    // Opens a list like load_level_set does, for the lump-level tests.
    bool open(const std::string& list, const char* level) {
        list_text = list;
        try {
            open_wad_list(list_text.data(), level, !level);
            return true;
        } catch (const recovery_jump&) {
            return false;
        }
    }
    // Loads a lump by name; returns its bytes, or nothing after a failure.
    bool load(const char* name, bytes& out) {
        try {
            void* data = nullptr;
            uint32_t size = 0;
            load_lump_bytes(name, &data, &size);
            out.assign((uint8_t*)data, (uint8_t*)data + size);
            return true;
        } catch (const recovery_jump&) {
            return false;
        }
    }
    std::string list_text;
};

TEST_F(wad_test, lump_in_two_files_comes_from_the_later_file) {
    wad_builder().add("DATA", {1, 2}).write(path("a.wad"));
    wad_builder().add("OTHER", {9}).add("DATA", {3, 4, 5}).write(path("b.wad"));
    ASSERT_TRUE(open(path("a.wad") + ";" + path("b.wad"), "X"));
    bytes b;
    ASSERT_TRUE(load("DATA", b));
    EXPECT_EQ(b, (bytes{3, 4, 5}));
}

TEST_F(wad_test, names_match_ignoring_case_but_whole) {
    wad_builder().add("STEP10", {1}).add("STEP1", {2}).add("Mixed", {3}).write(path("a.wad"));
    ASSERT_TRUE(open(path("a.wad"), "X"));
    bytes b;
    ASSERT_TRUE(load("step1", b));
    EXPECT_EQ(b, bytes{2});  // not the longer STEP10 that begins with it
    ASSERT_TRUE(load("MIXED", b));
    EXPECT_EQ(b, bytes{3});
    EXPECT_FALSE(load("STEP", b));
    EXPECT_EQ(last_error(), "cannot find 'STEP'");
}

TEST_F(wad_test, lump_name_cmp_cases) {
    struct {
        const char *a, *b;
        int n, result;
    } cases[] = {
        {"abc", "ABC", 8, 0},
        {"ABC", "ABD", 8, 1},
        {"ABC", "ABCD", 8, 1},
        {"ABC", "ABCD", 3, 0},
        {"", "", 8, 0},
        {"A", "", 8, 1},
        {"ABCDEFGH", "abcdefghij", 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lump_name_cmp(c.a, c.b, c.n), c.result) << c.a << " vs " << c.b;
}

// Loads a lump of the level itself.
bool level_lump(const char* name, bytes& out) {
    void* data = nullptr;
    uint32_t size = 0;
    if (!load_level_lump(name, &data, &size)) return false;
    out.assign((uint8_t*)data, (uint8_t*)data + size);
    return true;
}

TEST_F(wad_test, a_levels_lumps_are_its_own_and_marker_case_counts) {
    wad_builder w;
    w.add("MAP01").add("THINGS", {1}).add("VERTEXES", {1, 1, 1, 1});
    w.add("MAP02").add("THINGS", {2}).add("LINEDEFS", {7});
    w.add("MAP03").add("THINGS", {3}).add("VERTEXES", {3, 3, 3, 3});
    w.write(path("a.wad"));
    bytes b;
    ASSERT_TRUE(open(path("a.wad"), "MAP02"));
    EXPECT_STREQ(level_name_loaded(), "MAP02");
    ASSERT_TRUE(level_lump("THINGS", b));
    EXPECT_EQ(b, bytes{2});
    // MAP02 lacks VERTEXES: MAP03's is not its own.
    EXPECT_FALSE(level_lump("VERTEXES", b));
    headless_reset();
    // The marker compares with its case: "map02" finds nothing, so the
    // first level of the file is used.
    ASSERT_TRUE(open(path("a.wad"), "map02"));
    EXPECT_STREQ(level_name_loaded(), "MAP01");
    ASSERT_TRUE(level_lump("THINGS", b));
    EXPECT_EQ(b, bytes{1});
}

TEST_F(wad_test, the_marker_is_looked_for_in_every_file_the_last_first) {
    wad_builder().add("MAP01").add("THINGS", {1}).add("MAP02").add("THINGS", {2}).write(path("a.wad"));
    wad_builder().add("MAP01").add("THINGS", {5}).write(path("b.wad"));
    wad_builder().add("TEXTURE1", {7}).write(path("c.wad"));
    struct {
        std::string list, level;
        int slot;
        uint8_t things;
    } cases[] = {
        {"a.wad;b.wad", "MAP02", 0, 2},        // only the earlier file has it
        {"a.wad;b.wad", "MAP01", 1, 5},        // both have it: the last file's
        {"a.wad;c.wad", "MAP02", 0, 2},        // behind a file of resources
        {"a.wad;b.wad", "MAP09", 1, 5},        // no file has it: the last file's first level
        {"b.wad;a.wad;c.wad", "MAP01", 1, 1},  // the nearest to the end
    };
    for (const auto& c : cases) {
        std::string list;
        for (const std::string& name : wad_list_files(c.list)) {
            if (!list.empty()) list += ';';
            list += path(name);
        }
        ASSERT_TRUE(open(list, c.level.c_str())) << c.list << " " << c.level;
        EXPECT_EQ(level_slot, c.slot) << c.list << " " << c.level;
        bytes b;
        ASSERT_TRUE(level_lump("THINGS", b)) << c.list << " " << c.level;
        EXPECT_EQ(b, bytes{c.things}) << c.list << " " << c.level;
        headless_reset();
    }
}

TEST_F(wad_test, the_named_level_of_the_last_file_is_found_after_every_file_is_open) {
    wad_builder().add("MAP01").add("THINGS", {1}).add("MAP02").add("THINGS", {2}).write(path("a.wad"));
    wad_builder().add("MAP01").add("THINGS", {5}).add("MAP02").add("THINGS", {6}).write(path("b.wad"));
    ASSERT_TRUE(open(path("a.wad") + ";" + path("b.wad") + ";" + path("b.wad"), "MAP02"));
    EXPECT_EQ(level_slot, 2);
    EXPECT_STREQ(level_name_loaded(), "MAP02");
    bytes b;
    ASSERT_TRUE(level_lump("THINGS", b));
    EXPECT_EQ(b, bytes{6});
}

TEST_F(wad_test, a_last_file_without_levels_leaves_the_level_of_the_file_before) {
    wad_builder().add("E1M1").add("THINGS", {1}).write(path("a.wad"));
    wad_builder().add("TEXTURE1", {0, 0, 0, 0}).write(path("b.wad"));
    ASSERT_TRUE(open(path("a.wad") + ";" + path("b.wad"), "X"));
    EXPECT_EQ(level_slot, 0);
    EXPECT_STREQ(level_name_loaded(), "E1M1");
}

TEST_F(wad_test, markers_are_known_by_any_level_lump_after_them) {
    wad_builder w;
    w.add("PLAYPAL", {1}).add("START").add("LINEDEFS", {1}).add("THINGS", {2}).add("SECTORS", {3});
    w.add("GL_START").add("GL_VERT", {4}).add("E2M2").add("VERTEXES", {5}).add("ENDMAP");
    w.write(path("a.wad"));
    ASSERT_TRUE(open(path("a.wad"), "E2M2"));
    std::vector<std::string> names;
    for (const level_marker& m : level_markers()) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"START", "E2M2"}));
    bytes b;
    ASSERT_TRUE(level_lump("VERTEXES", b));
    EXPECT_EQ(b, bytes{5});
    EXPECT_TRUE(level_has_lump("ENDMAP"));
    EXPECT_FALSE(level_has_lump("THINGS"));
}

// Records of a size that does not divide the lump: the whole ones are
// counted, in the lump's own bytes.
TEST_F(wad_test, record_count_drops_a_partial_record) {
    bytes data(25);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i + 1);
    wad_builder().add("DATA", data).write(path("a.wad"));
    ASSERT_TRUE(open(path("a.wad"), "X"));
    struct five {
        uint8_t b[5];
    };
    struct twenty_six {
        uint8_t b[26];
    };
    uint32_t count = 0;
    const uint32_t* words = load_lump_records<uint32_t>("DATA", &count);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(words[5], 0x18171615u);  // bytes 21 to 24, the last whole record
    const five* fives = load_lump_records<five>("DATA", &count);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(fives[4].b[4], 25);
    load_lump_records<twenty_six>("DATA", &count);
    EXPECT_EQ(count, 0u);
    load_lump_records<uint8_t>("data", &count);
    EXPECT_EQ(count, 25u);
}

TEST_F(wad_test, aligned_load_starts_on_the_boundary) {
    wad_builder().add("DATA", bytes(300, 7)).write(path("a.wad"));
    ASSERT_TRUE(open(path("a.wad"), "X"));
    for (int i = 0; i < 8; i++) {
        void* data = nullptr;
        load_lump_bytes("DATA", &data, nullptr, 256);
        EXPECT_EQ((uintptr_t)data % 256, 0u);
        EXPECT_EQ(((uint8_t*)data)[299], 7);
    }
}

// Looked for by name, every lump is required, the texture lumps too (the
// textures' own rule for TEXTURE2 is theirs: surfaces_test).
TEST_F(wad_test, a_lump_by_name_that_no_file_holds_is_fatal) {
    wad_builder().add("DATA", {1}).write(path("a.wad"));
    ASSERT_TRUE(open(path("a.wad"), "X"));
    for (const char* name : {"TEXTURE1", "TEXTURE2"}) {
        bytes b;
        EXPECT_FALSE(load(name, b));
        EXPECT_EQ(last_error(), std::string("cannot find '") + name + "'");
    }
}

TEST_F(wad_test, open_failures) {
    wad_builder().add("DATA", {1}).write(path("a.wad"));
    std::string a = path("a.wad");
    auto many = [&](int n) {
        std::string list = a;
        for (int i = 1; i < n; i++) list += ";" + a;
        return list;
    };
    struct {
        std::string list;
        std::string message;
    } cases[] = {
        {a + ";;" + a, "cannot open '': No such file or directory"},
        {a + ";", "cannot open '': No such file or directory"},
        {path("x.wad") + ";" + path("y.wad") + ";" + a,
         "cannot open '" + path("y.wad") + "': No such file or directory"},
        {many(65), "too many WAD files: a set holds at most 64"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(open(c.list, "MAP01")) << c.list;
        EXPECT_EQ(last_error(), c.message) << c.list;
        headless_reset();
    }
}

TEST_F(wad_test, a_set_of_64_files_opens_and_the_last_is_searched_first) {
    std::string list;
    for (int i = 0; i < 64; i++) {
        char file[16], only[16];
        std::snprintf(file, sizeof file, "f%d.wad", i);
        std::snprintf(only, sizeof only, "ONLY%d", i);
        wad_builder().add("DATA", {(uint8_t)i}).add(only, {(uint8_t)i}).write(path(file));
        if (i) list += ';';
        list += path(file);
    }
    ASSERT_TRUE(open(list, "X")) << last_error();
    bytes b;
    ASSERT_TRUE(load("DATA", b));
    EXPECT_EQ(b, bytes{63});
    ASSERT_TRUE(load("ONLY0", b));
    EXPECT_EQ(b, bytes{0});
    ASSERT_TRUE(load("ONLY40", b));
    EXPECT_EQ(b, bytes{40});
    EXPECT_EQ(wad_file_name(63), path("f63.wad"));
}

TEST_F(wad_test, unset_level_and_missing_single_file_is_named_with_its_reason) {
    choose(path("missing.wad"), "");
    EXPECT_FALSE(load_level_set(wads));
    EXPECT_EQ(last_error(), "cannot open '" + path("missing.wad") + "': No such file or directory");
}

// No level named (WADLEVEL unset) is told by the flag alone: the name
// beside it is not read, the first level is shown, and a first file that
// cannot be opened is left out, named by the first lump asked for; named,
// the same file is fatal at once.
TEST_F(wad_test, a_defaulted_level_is_the_first_and_leaves_out_a_missing_first_file) {
    wad_builder().add("MAP01").add("THINGS", {1}).add("MAP02").add("THINGS", {2}).write(path("a.wad"));
    list_text = path("a.wad");
    ASSERT_TRUE(run_protected([&] { open_wad_list(list_text.data(), "MAP02", true); })) << last_error();
    EXPECT_STREQ(level_name_loaded(), "MAP01");
    headless_reset();

    const std::string missing = "cannot open '" + path("missing.wad") + "': No such file or directory";
    list_text = path("missing.wad");
    ASSERT_TRUE(run_protected([&] { open_wad_list(list_text.data(), "MAP01", true); })) << last_error();
    EXPECT_EQ(last_wad_slot(), -1);
    bytes b;
    EXPECT_FALSE(load("PLAYPAL", b));
    EXPECT_EQ(last_error(), missing);
    headless_reset();
    EXPECT_FALSE(open(path("missing.wad"), "MAP01"));
    EXPECT_EQ(last_error(), missing);

    // In a list of several files a missing first file is fatal, named, even
    // with no level named: the rest is not the set the user gave.
    headless_reset();
    list_text = path("missing.wad") + ";" + path("a.wad");
    EXPECT_FALSE(run_protected([&] { open_wad_list(list_text.data(), "MAP01", true); }));
    EXPECT_EQ(last_error(), missing);
}

TEST_F(wad_test, malformed_files_give_clear_errors) {
    bytes good = wad_builder().add("DATA", {1, 2, 3}).build();
    auto with = [&](size_t at, int64_t v) {
        bytes b = good;
        for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    std::string f = path("bad.wad");
    struct {
        bytes data;
        std::string message;
    } cases[] = {
        {bytes{'P', 'W', 'A', 'D', 1, 0}, "'" + f + "' is too short for a wad header"},
        {bytes{}, "'" + f + "' is too short for a wad header"},
        {with(4, -1), "negative lump count in '" + f + "'"},
        {with(8, 100000), "directory beyond end of '" + f + "'"},
        {with(4, 5), "directory beyond end of '" + f + "'"},
        {bytes(good.begin(), good.end() - 1), "directory beyond end of '" + f + "'"},
    };
    for (const auto& c : cases) {
        write_file(f, c.data);
        EXPECT_FALSE(open(f, "X"));
        EXPECT_EQ(last_error(), c.message);
        headless_reset();
    }
    // A directory entry that points past the end fails when it is loaded.
    write_file(f, with(12 + 3, 1000));  // offset of DATA
    ASSERT_TRUE(open(f, "X"));
    bytes b;
    EXPECT_FALSE(load("DATA", b));
    EXPECT_EQ(last_error(), "lump 'DATA' beyond end of file");
    headless_reset();
    write_file(f, with(12 + 3 + 4, 20));  // size of DATA, one byte past the 31-byte file
    ASSERT_TRUE(open(f, "X"));
    EXPECT_FALSE(load("DATA", b));
    EXPECT_EQ(last_error(), "lump 'DATA' beyond end of file");
}

TEST_F(wad_test, namespaces_take_every_file_and_the_later_file_per_name) {
    wad_builder a;
    a.add("TROOA1", {7}).add("S_START").add("TROOA1", {1}).add("TROOB1", {2}).add("S1_START").add("S_END");
    a.add("TROOC1", {8});
    a.write(path("a.wad"));
    wad_builder().add("SS_START").add("TROOB1", {9}).add("BOSSA1", {3}).write(path("b.wad"));  // no end marker
    ASSERT_TRUE(open(path("a.wad") + ";" + path("b.wad"), "X"));
    static const char* const starts[] = {"S_START", "SS_START", nullptr};
    static const char* const ends[] = {"S_END", "SS_END", nullptr};
    std::vector<std::string> seen;
    for (const namespace_lump& l : namespace_lumps(starts, ends)) {
        void* data = nullptr;
        uint32_t size = 0;
        load_lump_at(l, &data, &size);
        seen.push_back(std::string(lump_entry(l).name, 6) + "=" + std::to_string(((uint8_t*)data)[0]));
    }
    // The replaced name keeps its place; markers and empty lumps are no pictures.
    EXPECT_EQ(seen, (std::vector<std::string>{"TROOA1=1", "TROOB1=9", "BOSSA1=3"}));
}

}  // namespace
