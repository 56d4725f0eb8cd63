// The key table: the same key has the same set-1 code under the desktop's
// and the browser's names, and taps shorter than a frame are seen.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "platform/key_map.h"

namespace {

TEST(key_map, desktop_and_browser_names_give_the_same_codes) {
    struct {
        int usb_usage;
        const char* dom_code;
        uint8_t set1;
    } cases[] = {
        {41, "Escape", KEY_ESCAPE},
        {43, "Tab", KEY_TAB},
        {22, "KeyS", KEY_S},
        {21, "KeyR", KEY_R},
        {27, "KeyX", KEY_X},
        {28, "KeyY", KEY_Y},
        {225, "ShiftLeft", KEY_LEFT_SHIFT},
        {229, "ShiftRight", KEY_RIGHT_SHIFT},
        {224, "ControlLeft", KEY_CTRL},
        {228, "ControlRight", KEY_CTRL},
        {82, "ArrowUp", KEY_UP},
        {81, "ArrowDown", KEY_DOWN},
        {80, "ArrowLeft", KEY_LEFT},
        {79, "ArrowRight", KEY_RIGHT},
        {75, "PageUp", KEY_PGUP},
        {78, "PageDown", KEY_PGDN},
        {74, "Home", KEY_HOME},
        {77, "End", KEY_END},
        // The keypad twins of the separate cluster.
        {96, "Numpad8", KEY_UP},
        {89, "Numpad1", KEY_END},
        {59, "F2", KEY_F2},
        {62, "F5", KEY_F5},
        {68, "F11", KEY_F11},
        {69, "F12", KEY_F12},
        {47, "BracketLeft", KEY_LEFT_BRACKET},
        {48, "BracketRight", KEY_RIGHT_BRACKET},
        {40, "Enter", KEY_ENTER},
        {226, "AltLeft", KEY_ALT},
        {9, "KeyF", KEY_F},
        {11, "KeyH", KEY_H},
        {16, "KeyM", KEY_M},
        {19, "KeyP", KEY_P},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set1_from_usb_usage(c.usb_usage), c.set1) << c.dom_code;
        EXPECT_EQ(set1_from_dom_code(c.dom_code), c.set1) << c.dom_code;
    }
    EXPECT_EQ(set1_from_usb_usage(0), 0);
    EXPECT_EQ(set1_from_dom_code("MetaLeft"), 0);
    EXPECT_EQ(set1_from_dom_code(""), 0);
}

// Key scripts name the keys the frame driver reads, in any case, and the
// help lists each key once by its first name.
TEST(key_map, script_names_come_from_the_same_table) {
    const struct {
        const char* name;
        uint8_t set1;
    } cases[] = {
        {"Escape", KEY_ESCAPE},
        {"esc", KEY_ESCAPE},
        {"UP", KEY_UP},
        {"pgdn", KEY_PGDN},
        {"PageDown", KEY_PGDN},
        {"shift", KEY_LEFT_SHIFT},
        {"LeftShift", KEY_LEFT_SHIFT},
        {"rshift", KEY_RIGHT_SHIFT},
        {"Ctrl", KEY_CTRL},
        {"x", KEY_X},
        {"End", KEY_END},
        // Keys of the viewer's additions and names that are no keys.
        {"F12", 0},
        {"H", 0},
        {"", 0},
        {"Upx", 0},
        {"Shif", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(set1_from_script_name(c.name), c.set1) << c.name;
    EXPECT_EQ(set1_from_script_name(std::string("Up\0", 3)), 0);
    EXPECT_EQ(script_key_names(),
              "Escape, Tab, R, Y, Ctrl, S, Shift, X, RShift, Home, Up, PgUp, Left, Right, End, Down, PgDn");
}

TEST(key_map, a_tap_within_one_poll_is_down_for_that_frame_only) {
    forget_keys();
    begin_key_poll();
    key_event(KEY_S, true);
    key_event(KEY_S, false);
    EXPECT_EQ(key_down[KEY_S], 0x80);  // seen by the frame after this poll
    begin_key_poll();
    EXPECT_EQ(key_down[KEY_S], 0);
    // Held across polls, released in a later one: up at once.
    key_event(KEY_UP, true);
    begin_key_poll();
    key_event(KEY_UP, false);
    EXPECT_EQ(key_down[KEY_UP], 0);
    key_event(KEY_TAB, true);
    forget_keys();
    EXPECT_EQ(key_down[KEY_TAB], 0);
    key_event(0, true);  // a key without a code changes nothing
    for (int i = 0; i < 128; i++) EXPECT_EQ(key_down[i], 0) << i;
}

}  // namespace
