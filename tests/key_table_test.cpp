// The viewer's key table: the README's key table is the table's, no key is
// taken twice, and a row acts on its key's press (with its modifier), once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/keys.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "tests/test_env.h"
#include "viewer/key_table.h"

namespace {

TEST(key_table, the_readmes_key_table_is_the_viewers) {
    const std::string manual = read_file(std::string(QAX_WALKS) + "/../README.md");
    const std::string table = key_table_markdown();
    EXPECT_NE(manual.find("\n\n" + table + "\n"), std::string::npos)
        << "the README's key table (under \"| Key | Effect |\") should read:\n"
        << table;
}

// Also the keys the controls, the frame driver and the main loop take: a
// viewer key on one of them would act twice.
TEST(key_table, no_key_is_taken_twice) {
    std::set<std::pair<int, int>> taken;
    for (int r = 0; r < key_table_rows; r++) {
        const key_row& row = key_table[r];
        EXPECT_NE(row.triggers[0].key, 0) << row.keys;
        EXPECT_EQ(row.action == nullptr, row.when == key_when::elsewhere) << row.keys;
        for (const key_trigger& t : row.triggers) {
            if (t.key == 0) continue;
            EXPECT_TRUE(taken.insert({t.key, t.with}).second) << row.keys << ": key " << (int)t.key;
        }
    }
}

class key_press_test : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& k : key_down) k = 0;
        read_viewer_keys();
        show_fps = true;
        set_fullscreen(false);
    }
    // One pass between frames with these keys down.
    void pass(std::initializer_list<uint8_t> down) {
        for (auto& k : key_down) k = 0;
        for (uint8_t k : down) key_down[k] = 0x80;
        read_viewer_keys();
        act_on_keys(key_when::also_in_play);
        act_on_keys(key_when::pressed);
    }
};

TEST_F(key_press_test, a_row_acts_once_on_its_press_and_not_while_its_key_is_held) {
    pass({});
    ASSERT_TRUE(show_fps);
    pass({KEY_F});
    EXPECT_FALSE(show_fps);
    pass({KEY_F});  // still held
    EXPECT_FALSE(show_fps);
    pass({});
    pass({KEY_F});
    EXPECT_TRUE(show_fps);
}

TEST_F(key_press_test, a_trigger_with_a_modifier_needs_it_and_two_triggers_of_a_row_act_once) {
    const struct {
        std::initializer_list<uint8_t> down;
        bool fullscreen;
    } cases[] = {
        {{KEY_ENTER}, false}, {{KEY_ALT, KEY_ENTER}, true}, {{KEY_F11}, true}, {{KEY_F11, KEY_ALT, KEY_ENTER}, true},
        {{KEY_ALT}, false},
    };
    for (const auto& c : cases) {
        set_fullscreen(false);
        pass({});
        pass(c.down);
        EXPECT_EQ(is_fullscreen(), c.fullscreen) << c.down.size() << " keys, the first " << (int)*c.down.begin();
    }
}

}  // namespace
