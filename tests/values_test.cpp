// One grammar per value: a size, a whole number, an eye height, a horizon
// and a map coordinate each read the same on the command line, in a walk
// file and in a path file (a table of accepted and refused forms, read
// through every reader that takes the value); and the line reader the two
// files share, with the messages it gives.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_limits.h"
#include "replay/flight_path.h"
#include "replay/line_reader.h"
#include "replay/walk_file.h"
#include "shell/cli_checks.h"
#include "shell/cli_values.h"
#include "tools/key_script.h"

namespace {

// What a reader made of a text: the value, or nothing when refused.
using reading = std::optional<double>;

// One way a text reaches a parser. The tests build a list of these for each kind of value, and
// expect_one_grammar puts the same forms through all of them. The text is placed in an otherwise
// valid argument or file, so a refusal can only come from the value under test. The name in where
// is used only in failure messages.
struct value_reader {
    const char* where;
    std::function<reading(const std::string&)> read;
};

// One row of a table. A value of nullopt means that each reader must refuse the text. The text is
// a borrowed pointer, so a string made at run time has to outlive the table.
struct form {
    const char* text;
    reading value;
};

// Every reader gives every form's result: the same value, or a refusal.
void expect_one_grammar(const std::vector<value_reader>& readers, const std::vector<form>& forms) {
    // Each reader is held to the table, not to the other readers, so a mistake they all share
    // still shows.
    for (const value_reader& r : readers) {
        for (const form& f : forms) {
            const reading got = r.read(f.text);
            EXPECT_EQ(got.has_value(), f.value.has_value()) << r.where << ": '" << f.text << "'";
            // The values are compared only when both exist: reading an empty optional is not
            // allowed, and the check above has already reported the mismatch.
            if (got && f.value) {
                // Compared exactly, with no tolerance. This works because a double holds each
                // 32-bit whole number without loss, and the fractions in the tables are sums of
                // powers of two, such as 0.25 and 10.5.
                EXPECT_EQ(*got, *f.value) << r.where << ": '" << f.text << "'";
            }
        }
    }
}

// The parts of a walk that a test may replace; the defaults are valid, so a test changes just the
// one it studies. The frames have no default and must be given, with their own newlines. In the
// view, the fourth number is the eye height and the fifth the horizon.
struct walk_lines {
    std::string size = "320x200", view = "10,20,90,40,100,60,45", ticks = "0", frames;
};

// Puts the parts into a whole walk file with its header lines in a fixed order. The values go in
// as they are, unchecked, so that a malformed one reaches the parser.
std::string walk_text(const walk_lines& l) {
    return "qax walk 1\nwad /x/main.wad 100 00000000000000aa\nlevel MAP01\nsize " + l.size + "\nview " + l.view +
           "\nticks " + l.ticks + "\nlevel-time 0 0 goes-on\ncounter on 0 0 0 0\nframes\n" + l.frames;
}

// Gives nothing when the walk is refused; the error text is dropped here, since messages have
// their own test further down. Callers end their frames with an "end" line whose number is that of
// the frame lines before it: "end 0" with none, "end 1" after one.
std::optional<walk> read_walk_text(const walk_lines& l) {
    walk w;
    std::string error;
    if (!parse_walk(walk_text(l), "t.walk", w, error)) return std::nullopt;
    // A walk can be accepted and still not be complete, so this catches a test text that was read
    // only in part.
    EXPECT_TRUE(w.complete) << walk_text(l);
    return w;
}

// The words of a path's key line, in the order they are written there. They are strings, not
// numbers, so that a test can put in a form that is no number at all.
struct key_words {
    std::string ms = "0", x = "1", y = "2", eye = "40", deg = "0", horizon = "100";
};

// Builds a path with a single key, so its values are found in keys[0]. The size is a parameter
// because one test studies it; the others pass 320x200.
std::optional<flight_path> read_path_text(const std::string& size, const key_words& k) {
    flight_path p;
    std::string error;
    // An empty word leaves two blanks side by side, which part words just as one does. The key
    // line is then one word short, and that is how a path comes to refuse the empty form.
    const std::string text = "qax path 1\nlevel E1M1\nsize " + size + "\nkey " + k.ms + " " + k.x + " " + k.y + " " +
                             k.eye + " " + k.deg + " " + k.horizon + "\n";
    if (!parse_flight_path(text, "t.path", p, error)) return std::nullopt;
    return p;
}

// Takes the text of a --view option. The tests give it three, four or five parts, so the eye
// height and the horizon may be left off the end.
std::optional<view_place> read_view(const std::string& text) {
    view_place place{};
    std::string error;
    if (!parse_view(text, place, error)) return std::nullopt;
    return place;
}

// A size as one number, so that a table can hold it.
double size_value(int w, int h) { return w * 10000.0 + h; }

// Blanks are left out of the tables: in the files they part words before
// any value is read.
TEST(one_grammar, a_size_reads_the_same_on_the_command_line_in_walks_and_in_paths) {
    // The size is read in two places in a walk, the header and a frame's event, and each has its
    // own reader here. Width and height are packed into one number, so 320x200 is compared as
    // 3200200.
    const std::vector<value_reader> readers = {
        {"--size",
         [](const std::string& t) -> reading {
             int w = 0, h = 0;
             std::string error;
             return parse_frame_size(t, w, h, error) ? reading(size_value(w, h)) : std::nullopt;
         }},
        {"a walk's size line",
         [](const std::string& t) -> reading {
             walk_lines l;
             l.size = t;
             l.frames = "end 0\n";
             const auto w = read_walk_text(l);
             return w ? reading(size_value(w->width, w->height)) : std::nullopt;
         }},
        {"a walk's size= event",
         [](const std::string& t) -> reading {
             walk_lines l;
             // The header keeps its valid 320x200 and only the event's size varies. The result is
             // taken from the first frame, not from the walk, or the header's size would hide a
             // misread event.
             l.frames = "0 - 0,0 size=" + t + "\nend 1\n";
             const auto w = read_walk_text(l);
             return w ? reading(size_value(w->frames[0].width, w->frames[0].height)) : std::nullopt;
         }},
        {"a path's size line",
         [](const std::string& t) -> reading {
             const auto p = read_path_text(t, {});
             return p ? reading(size_value(p->width, p->height)) : std::nullopt;
         }},
    };
    // Made from the limits themselves, so the table follows when they change. The next two go over
    // by one in a single direction each, which shows that width and height are checked separately.
    // All three must stay named variables, because the rows keep only pointers to their
    // characters.
    const std::string max = std::to_string(MAX_FRAME_WIDTH) + "x" + std::to_string(MAX_FRAME_HEIGHT);
    const std::string wide = std::to_string(MAX_FRAME_WIDTH + 1) + "x" + std::to_string(MAX_FRAME_HEIGHT);
    const std::string tall = std::to_string(MAX_FRAME_WIDTH) + "x" + std::to_string(MAX_FRAME_HEIGHT + 1);
    // The smallest size is 16x8, and one less either way is refused. Some refused forms would give
    // a valid size to a looser reader: 3.2e2 is 320, and 0x140 is 320 in hexadecimal. Leading
    // zeros must not count towards a limit on digits.
    expect_one_grammar(readers, {
                                    {"320x200", size_value(320, 200)},
                                    {"16x8", size_value(16, 8)},
                                    {max.c_str(), size_value(MAX_FRAME_WIDTH, MAX_FRAME_HEIGHT)},
                                    // Leading zeros are decimal, wherever the size is written.
                                    {"0320x200", size_value(320, 200)},
                                    {"320x0200", size_value(320, 200)},
                                    {"000000000000000000640x00400", size_value(640, 400)},
                                    {"15x8", std::nullopt},
                                    {"16x7", std::nullopt},
                                    {wide.c_str(), std::nullopt},
                                    {tall.c_str(), std::nullopt},
                                    // 2^32 + 320: no wrap to 320.
                                    {"4294967616x200", std::nullopt},
                                    // No float forms: a size is whole numbers.
                                    {"3.2e2x2e2", std::nullopt},
                                    {"320.0x200", std::nullopt},
                                    {"320x200.", std::nullopt},
                                    {"+320x200", std::nullopt},
                                    {"-320x200", std::nullopt},
                                    {"320x-200", std::nullopt},
                                    {"0x140x200", std::nullopt},
                                    {"320X200", std::nullopt},
                                    {"320x200x1", std::nullopt},
                                    {"320x", std::nullopt},
                                    {"x200", std::nullopt},
                                    {"x", std::nullopt},
                                    {"320,200", std::nullopt},
                                    {"", std::nullopt},
                                });
}

TEST(one_grammar, a_count_of_milliseconds_or_frames_reads_the_same_everywhere) {
    const std::vector<value_reader> readers = {
        // As --frames, --frame-ms and --threads take it.
        {"--frames",
         [](const std::string& t) -> reading {
             CLI::App app;
             uint32_t v = 0;
             // A transform works on the option's text before CLI11 converts it to a uint32_t, so
             // the check decides which forms are numbers and can pass on a rewritten text. Without
             // it the forms would be left to CLI11's own conversion, which need not agree with the
             // files.
             app.add_option("--frames", v)->transform(decimal_number_check);
             try {
                 app.parse(std::vector<std::string>{t, "--frames"});  // CLI11 takes them last first
             } catch (const CLI::ParseError&) {
                 // ParseError is the base of CLI11's parse failures, so a text refused by the
                 // check and one refused by the conversion both count as a refusal.
                 return std::nullopt;
             }
             return reading(v);
         }},
        {"--keys FRAME:Up",
         [](const std::string& t) -> reading {
             std::vector<key_range> script;
             std::string error;
             // The count is the frame before the colon, read back as the start of the first range.
             // The empty form becomes ":Up", a key with no frame, and must be refused.
             return parse_key_script(t + ":Up", script, error) ? reading(script[0].first) : std::nullopt;
         }},
        {"a walk's ticks",
         [](const std::string& t) -> reading {
             walk_lines l;
             l.ticks = t;
             l.frames = "end 0\n";
             const auto w = read_walk_text(l);
             return w ? reading(w->ticks) : std::nullopt;
         }},
        {"a path key's time",
         [](const std::string& t) -> reading {
             // Only the time is replaced. With a single key there is no earlier time to compare it
             // with, so large values and zero are both judged as numbers alone.
             key_words k;
             k.ms = t;
             const auto p = read_path_text("320x200", k);
             return p ? reading(p->keys[0].ms) : std::nullopt;
         }},
    };
    // The largest value is 2^32 - 1, and one more is refused. The number of 23 nines is too large
    // for 64 bits as well, so a reader that gathers digits in a wider type must still notice the
    // overflow and not wrap.
    expect_one_grammar(readers, {
                                    {"0", 0},
                                    {"28", 28},
                                    {"010", 10},  // ten, not eight
                                    {"0000", 0},
                                    {"4294967295", 4294967295.0},
                                    {"000000000004294967295", 4294967295.0},
                                    {"4294967296", std::nullopt},
                                    {"99999999999999999999999", std::nullopt},
                                    {"-1", std::nullopt},
                                    {"-0", std::nullopt},  // no sign where the value cannot be negative
                                    {"+1", std::nullopt},
                                    {"1e3", std::nullopt},
                                    {"1.0", std::nullopt},
                                    {"1.", std::nullopt},
                                    {"0x10", std::nullopt},
                                    {"12a", std::nullopt},
                                    {"", std::nullopt},
                                });
}

TEST(one_grammar, an_eye_height_reads_the_same_in_a_view_and_in_a_path_key) {
    // The eye height stands last in the option but in the middle of a walk's view and of a path's
    // key, so the readers also show that the value ends properly at a comma, a blank or the end of
    // the text.
    const std::vector<value_reader> readers = {
        {"--view X,Y,DEG,EYE",
         [](const std::string& t) -> reading {
             const auto v = read_view("1,2,3," + t);
             return v ? reading(v->eye_height) : std::nullopt;
         }},
        {"a walk's view",
         [](const std::string& t) -> reading {
             walk_lines l;
             l.view = "10,20,90," + t + ",100,60,45";
             l.frames = "end 0\n";
             const auto w = read_walk_text(l);
             return w ? reading(w->view.eye_height) : std::nullopt;
         }},
        {"a path key's eye",
         [](const std::string& t) -> reading {
             key_words k;
             k.eye = t;
             const auto p = read_path_text("320x200", k);
             return p ? reading(p->keys[0].eye_height) : std::nullopt;
         }},
    };
    // The range is that of a signed 16-bit number, with both ends accepted and one beyond each
    // refused. A minus is allowed here, so "-0" reads as 0, though a count refuses it. Zeros after
    // the sign are still decimal: -040 is -40, not the octal -32.
    expect_one_grammar(readers, {
                                    {"40", 40},
                                    {"-40", -40},
                                    {"040", 40},
                                    {"-040", -40},
                                    {"-0", 0},
                                    {"32767", 32767},
                                    {"-32768", -32768},
                                    {"32768", std::nullopt},
                                    {"-32769", std::nullopt},
                                    // Whole map units: no float forms (a path took these once).
                                    {"4e1", std::nullopt},
                                    {"40.0", std::nullopt},
                                    {"40.5", std::nullopt},
                                    {"+40", std::nullopt},
                                    {"--40", std::nullopt},
                                    {"-", std::nullopt},
                                    {"0x28", std::nullopt},
                                    {"nan", std::nullopt},
                                    {"", std::nullopt},
                                });
}

TEST(one_grammar, a_horizon_reads_the_same_in_a_view_and_in_a_path_key) {
    // The horizon is a row of the frame, counted from 0, so unlike the eye height beside it, it
    // takes no sign.
    const std::vector<value_reader> readers = {
        {"--view X,Y,DEG,EYE,HORIZON",
         [](const std::string& t) -> reading {
             const auto v = read_view("1,2,3,40," + t);
             return v ? reading(v->horizon_row) : std::nullopt;
         }},
        {"a walk's view",
         [](const std::string& t) -> reading {
             walk_lines l;
             l.view = "10,20,90,40," + t + ",60,45";
             l.frames = "end 0\n";
             const auto w = read_walk_text(l);
             return w ? reading(w->view.horizon_row) : std::nullopt;
         }},
        {"a path key's horizon",
         [](const std::string& t) -> reading {
             key_words k;
             k.horizon = t;
             const auto p = read_path_text("320x200", k);
             return p ? reading(p->keys[0].horizon_row) : std::nullopt;
         }},
    };
    // The last row of the largest frame is accepted and the next refused. The bound is the largest
    // frame, not the one in use: the walk and the path here are 320x200, yet they must take this
    // row too.
    const std::string last = std::to_string(MAX_FRAME_HEIGHT - 1), beyond = std::to_string(MAX_FRAME_HEIGHT);
    expect_one_grammar(readers, {
                                    {"0", 0},
                                    {"100", 100},
                                    {"0100", 100},
                                    {last.c_str(), MAX_FRAME_HEIGHT - 1},
                                    {beyond.c_str(), std::nullopt},
                                    {"-1", std::nullopt},
                                    {"-0", std::nullopt},
                                    {"1e2", std::nullopt},
                                    {"100.0", std::nullopt},
                                    {"", std::nullopt},
                                });
}

TEST(one_grammar, a_map_coordinate_reads_the_same_in_a_view_and_in_a_path_key) {
    // Both views hold the coordinate in steps of 1/65536 of a map unit, so 1.5 is stored as 98304
    // and divided back before it is compared. A path's key holds map units already and is taken as
    // it is.
    const std::vector<value_reader> readers = {
        {"--view X,Y,DEG",
         [](const std::string& t) -> reading {
             const auto v = read_view(t + ",2,3");
             return v ? reading(v->x / 65536.0) : std::nullopt;
         }},
        {"a walk's view",
         [](const std::string& t) -> reading {
             walk_lines l;
             l.view = t + ",20,90,40,100,60,45";
             l.frames = "end 0\n";
             const auto w = read_walk_text(l);
             return w ? reading(w->view.x / 65536.0) : std::nullopt;
         }},
        {"a path key's X",
         [](const std::string& t) -> reading {
             key_words k;
             k.x = t;
             const auto p = read_path_text("320x200", k);
             return p ? reading(p->keys[0].x) : std::nullopt;
         }},
    };
    // Float forms are accepted here, but not all that a C++ library conversion would take: inf,
    // nan, hexadecimal and a leading plus are refused. In steps of 1/65536, 32768 would be 2^31,
    // one more than a signed 32-bit number holds, while -32768 just fits. In "1e" and "1.5.2" a
    // valid number stands at the front, so what follows it must be looked at too.
    expect_one_grammar(readers, {
                                    {"1.5", 1.5},
                                    {"-1.5", -1.5},
                                    {".5", 0.5},
                                    {"-.5", -0.5},
                                    {"5.", 5},
                                    {"1e2", 100},
                                    {"1E+2", 100},
                                    {"2.5e-1", 0.25},
                                    {"0010.5", 10.5},
                                    {"-32768", -32768},
                                    {"32767.5", 32767.5},
                                    {"32768", std::nullopt},
                                    {"-32768.5", std::nullopt},
                                    {"1e400", std::nullopt},
                                    {"+1", std::nullopt},
                                    {"0x10", std::nullopt},
                                    {"inf", std::nullopt},
                                    {"nan", std::nullopt},
                                    {"1e", std::nullopt},
                                    {"1e+", std::nullopt},
                                    {".", std::nullopt},
                                    {"-", std::nullopt},
                                    {"1.5.2", std::nullopt},
                                    {"1x", std::nullopt},
                                    {"", std::nullopt},
                                });
}

// The line reader alone: lines parted at "\n" or "\r\n", words at any
// blank, a last line without its newline marked as cut.
TEST(line_reader, reads_lines_of_words_and_marks_a_cut_last_line) {
    // Each line tries something different: an ending of "\r\n", an empty line, an indented
    // comment, words parted by a tab and by two blanks, and a last line that starts with a
    // vertical tab and has no newline.
    const std::string text =
        "qax test 1\r\n\n  # a note\nfirst\tsecond  third\r\n\x0b"
        "last";
    line_reader r = lines_of(text, "t.txt");
    std::string error;
    ASSERT_TRUE(take_format_line(r, "qax test 1", error)) << error;
    struct line {
        std::string text;
        std::vector<std::string> words;
        bool comment, cut;
    };
    // The line's text keeps its blanks and tabs but not its ending, so no "\r" is left in the
    // third row. An empty line counts as a comment, which lets a parser skip both with one test.
    // The vertical tab stays in the text but parts words like any blank.
    const line expected[] = {
        {"", {}, true, false},
        {"  # a note", {"#", "a", "note"}, true, false},
        {"first\tsecond  third", {"first", "second", "third"}, false, false},
        {"\x0b"
         "last",
         {"last"},
         false,
         true},
    };
    for (uint32_t i = 0; i < 4; i++) {
        ASSERT_TRUE(next_line(r)) << i;
        EXPECT_EQ(r.number, i + 2);
        EXPECT_EQ(r.line, expected[i].text) << i;
        EXPECT_EQ(r.words, expected[i].words) << i;
        EXPECT_EQ(is_comment(r), expected[i].comment) << i;
        EXPECT_EQ(r.cut, expected[i].cut) << i;
    }
    EXPECT_FALSE(next_line(r));
    EXPECT_FALSE(line_fault(r, "why", error));
    EXPECT_EQ(error, "t.txt line 5: why");
}

// The same messages from walks and paths: the format line, and faults
// counted by the file's lines, comments, blank lines and "\r\n" included.
TEST(line_reader, walks_and_paths_tell_their_faults_by_file_and_line) {
    // Returns the message for a text that must be refused; one that is accepted fails the test
    // here, with the text shown.
    const auto walk_error = [](const std::string& text) {
        walk w;
        std::string error;
        EXPECT_FALSE(parse_walk(text, "a.walk", w, error)) << text;
        return error;
    };
    const auto path_error = [](const std::string& text) {
        flight_path p;
        std::string error;
        EXPECT_FALSE(parse_flight_path(text, "a.path", p, error)) << text;
        return error;
    };
    const std::string walk_header = "qax walk 1\nwad /x/main.wad 100 00000000000000aa\n";
    const struct {
        std::function<std::string(const std::string&)> error_of;
        std::string text, message;
    } cases[] = {
        {walk_error, "", "a.walk line 1: expected the format line 'qax walk 1', not ''"},
        {path_error, "", "a.path line 1: expected the format line 'qax path 1', not ''"},
        {walk_error, "\n", "a.walk line 1: expected the format line 'qax walk 1', not ''"},
        {walk_error, "qax walk 2\n", "a.walk line 1: expected the format line 'qax walk 1', not 'qax walk 2'"},
        {path_error, "qax walk 1\n", "a.path line 1: expected the format line 'qax path 1', not 'qax walk 1'"},
        // The format line is matched whole: no blank, no comment beside it.
        {walk_error, "qax walk 1 \n", "a.walk line 1: expected the format line 'qax walk 1', not 'qax walk 1 '"},
        {path_error, " qax path 1\n", "a.path line 1: expected the format line 'qax path 1', not ' qax path 1'"},
        {path_error, "# a path\nqax path 1\n", "a.path line 1: expected the format line 'qax path 1', not '# a path'"},
        {walk_error, "qax walk 1\r\n# by hand\r\n\r\n \t \nspeed 3\r\n",
         "a.walk line 5: expected a header line (wad, level, size, view, ticks, level-time, counter, things, sector, "
         "side, flat, borrowed, mover or frames), not 'speed 3'"},
        {path_error, "qax path 1\r\n# by hand\r\n\r\n \t \nfly 3\r\n",
         "a.path line 5: expected 'level', 'size' or 'key', not 'fly 3'"},
        // A '#' starts a comment only as a line's first word.
        {walk_error, walk_header + "level E1M1 # the first\n",
         "a.walk line 3: expected 'level NAME' (at most 8 characters), not 'level E1M1 # the first'"},
        {path_error, "qax path 1\nlevel E1M1 # the first\n",
         "a.path line 2: expected 'level NAME', not 'level E1M1 # the first'"},
        // What the end of the file lacks is told at its last line.
        {walk_error, walk_header + "level E1M1\n# more to come\n",
         "a.walk line 4: the walk ends before its 'frames' line"},
        {path_error, "qax path 1\nlevel E1M1\n\n# more to come", "a.path line 4: the path has no key"},
        {path_error, "qax path 1\nsize 320x200\nkey 0 1 2 40 0 100\n", "a.path line 3: the path names no level"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error_of(c.text), c.message) << c.text;
}

}  // namespace
