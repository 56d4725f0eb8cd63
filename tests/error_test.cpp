// error.log entries and the recovery point.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/error.h"
#include "tests/test_env.h"

namespace {

class error_test : public level_test {};

int fail_with(const char* message, unsigned n) {
    try {
        fatal_error(message, n);
    } catch (const recovery_jump&) {
        return 0;
    }
    return 1;
}

TEST_F(error_test, entries_are_appended_one_after_the_other) {
    EXPECT_EQ(fail_with("cannot malloc(%u)", 12), 0);
    EXPECT_EQ(fail_with("bad vertex index in seg %u", 3), 0);
    EXPECT_EQ(error_log(), "\n---error---\ncannot malloc(12)\n---error---\nbad vertex index in seg 3");
}

TEST_F(error_test, unwritable_log_still_recovers) {
    ASSERT_EQ(mkdir(path("error.log").c_str(), 0755), 0);
    EXPECT_EQ(fail_with("lost %u", 1), 0);
}

TEST_F(error_test, full_name_fields_print_as_eight_characters) {
    const char field[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'X', 'Y'};
    char out[9];
    EXPECT_STREQ(terminated_name(field, out), "ABCDEFGH");
    // A short name ends at its terminator (a read past it would be caught
    // by the sanitizers).
    static const char sky[] = "SKY1";
    EXPECT_STREQ(terminated_name(sky, out), "SKY1");
}

TEST_F(error_test, text_from_files_reaches_the_terminal_and_the_log_escaped) {
    struct {
        std::string in, shown;
    } cases[] = {
        {"E1M1", "E1M1"},
        {"\x1b[2Jwiped", "\\x1B[2Jwiped"},      // an escape sequence
        {"a\tb\nc\x7f", "a\\x09b\\x0Ac\\x7F"},  // control bytes and DEL
        {"caf\xc3\xa9", "caf\xc3\xa9"},         // UTF-8 stays
        {"bad\xc3", "bad\\xC3"},                // a sequence cut short
        {"\xff\xfe", "\\xFF\\xFE"},             // never UTF-8
        {"\xe2\x82", "\\xE2\\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_text(c.in), c.shown) << c.in;
    try {
        fatal_error("cannot find '%s'", "X\x1b]0;title\x07");
    } catch (const recovery_jump&) {
    }
    EXPECT_EQ(last_error(), "cannot find 'X\\x1B]0;title\\x07'");
    EXPECT_STREQ(last_error_message, "cannot find 'X\\x1B]0;title\\x07'");
}

}  // namespace
