// UMAPINFO's text read into MAP blocks: the keys QAX uses, the syntax
// around them, and faults named by line without losing the other blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/umapinfo.h"

namespace {

// Feeds whole UMAPINFO texts to parse_umapinfo and checks both halves of the result: the blocks
// read, in order, and the problems, each a finished message. Texts go through parsed(), which
// passes a pointer and a length, so the end of the text is told by its size alone. The cases run
// from a clean lump, through faults that cost a block and a fault that costs one key, to lumps
// with nothing in them. The tests share no state, so their order does not matter.
umapinfo parsed(const std::string& text) { return parse_umapinfo(text.data(), text.size()); }

TEST(umapinfo_test, blocks_keys_values_and_comments) {
    // Keys and the word MAP are written in mixed case, and a comment stands before a key on its
    // line. The keys not checked below carry the other value shapes (a bare word, a list with
    // commas, a negative fraction), which must pass without a problem.
    const umapinfo u = parsed(
        "// a mapset's information\n"
        "MAP map01 {\n"
        "  LevelName = \"The \\\"First\\\" Room\"\n"
        "  label = clear\n"
        "  /* several lines\n"
        "     of comment */ skyTexture = \"sky4\"\n"
        "  episode = \"M_EPI1\", \"The Start\", \"s\"\n"
        "  par = 120 // seconds\n"
        "  intermusic = D_INTER\n"
        "  nextsecret = -1.5\n"
        "}\n"
        "map E1M10 { levelname = \"Past nine\" }\n"
        "MAP MAP02 {}\n");
    // The message after << is built only when the check fails, so problems[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(u.problems.empty()) << u.problems[0];
    ASSERT_EQ(u.maps.size(), 3u);
    EXPECT_EQ(u.maps[0].map, "MAP01");
    EXPECT_EQ(u.maps[0].level_name, "The \"First\" Room");
    EXPECT_EQ(u.maps[0].sky_texture, "SKY4");
    EXPECT_EQ(u.maps[1].map, "E1M10");
    EXPECT_EQ(u.maps[1].level_name, "Past nine");
    // A key the block does not give stays empty: the SKY4 of MAP01 must not carry over into the
    // next block.
    EXPECT_EQ(u.maps[1].sky_texture, "");
    EXPECT_EQ(u.maps[2].map, "MAP02");
    EXPECT_EQ(u.maps[2].level_name, "");
}

// Each fault is named with its line and leaves out its own block only.
TEST(umapinfo_test, faults_are_named_by_line_and_skip_their_block) {
    struct {
        std::string what, text, problem;
        std::vector<std::string> maps;  // the blocks read
    } cases[] = {
        {"no '='",
         "MAP MAP01 { levelname \"A\" }\nMAP MAP02 { levelname = \"B\" }",
         "line 1: expected '=' after 'levelname', found \"A\"; that MAP block is left out",
         {"MAP02"}},
        {"no value",
         "MAP MAP01 {\n levelname =\n}\nMAP MAP02 { }",
         "line 3: expected a value for 'levelname', found '}'; that MAP block is left out",
         {"MAP02"}},
        {"no brace",
         "MAP MAP01 levelname = \"A\" }\nMAP MAP02 { }",
         "line 1: expected '{' after MAP MAP01, found 'levelname'; that MAP block is left out",
         {"MAP02"}},
        {"not a block",
         "MAP MAP01 { }\nlevelname = \"A\"\nMAP MAP03 { }",
         "line 2: expected MAP, found 'levelname'; left out up to the next MAP",
         {"MAP01", "MAP03"}},
        {"a stray byte",
         "MAP MAP01 { levelname = \"A\" ; }\nMAP MAP02 { }",
         "line 1: expected a key or '}' in MAP MAP01, found an unexpected ';'; that MAP block is left out",
         {"MAP02"}},
        {"a string that never ends",
         "MAP MAP01 { }\nMAP MAP02 { levelname = \"B }\nMAP MAP03 { }",
         "line 2: expected a value for 'levelname', found a string that never ends; that MAP block is left out",
         {"MAP01"}},
        {"a comment that never ends",
         "MAP MAP01 { } /* no end",
         "line 1: expected MAP, found a comment that never ends; left out up to the next MAP",
         {"MAP01"}},
        {"no closing brace",
         "MAP MAP01 { levelname = \"A\"",
         "line 1: expected a key or '}' in MAP MAP01, found the end of the lump; that MAP block is left out",
         {}},
    };
    for (const auto& c : cases) {
        const umapinfo u = parsed(c.text);
        // Exactly one problem: skipping to the next MAP must not report again. In "not a block"
        // three stray words and signs stand before MAP03, yet one message covers them.
        ASSERT_EQ(u.problems.size(), 1u) << c.what;
        EXPECT_EQ(u.problems[0], c.problem) << c.what;
        std::vector<std::string> maps;
        for (const umapinfo_map& m : u.maps) maps.push_back(m.map);
        EXPECT_EQ(maps, c.maps) << c.what;
    }
}

TEST(umapinfo_test, a_sky_name_longer_than_a_texture_name_is_left_out) {
    // NINELONGS has nine characters, one too many. Only this key is dropped, and the levelname
    // after it is still read.
    const umapinfo u = parsed("MAP MAP01 {\n skytexture = \"NINELONGS\"\n levelname = \"Kept\" }");
    ASSERT_EQ(u.maps.size(), 1u);
    EXPECT_EQ(u.maps[0].sky_texture, "");
    EXPECT_EQ(u.maps[0].level_name, "Kept");
    ASSERT_EQ(u.problems.size(), 1u);
    EXPECT_EQ(u.problems[0], "line 2: skytexture 'NINELONGS' is longer than a texture name (8 characters), left out");
}

TEST(umapinfo_test, empty_and_blank_lumps_hold_no_maps) {
    // The line comment ends with the text, with no newline, and is no fault, unlike the block
    // comment left open in the table above.
    for (const char* text : {"", "   \n\t", "// only a comment", "/* and */"}) {
        const umapinfo u = parsed(text);
        EXPECT_TRUE(u.maps.empty()) << text;
        EXPECT_TRUE(u.problems.empty()) << text;
    }
}

}  // namespace
