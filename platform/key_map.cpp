// One table of the keys: set-1 code, USB HID usage, browser key name and
// the names key scripts use.
#include "platform/key_map.h"

#include <strings.h>

#include <cstring>

#include "base/keys.h"

namespace {

// Looks keys up by USB usage, browser code name or script name, walking one table from the top to
// a set-1 code, and goes back from a code to its first script name. Key events then change the
// shared key_down array, while two flag arrays remember what happened since the last poll began. A
// poll calls begin_key_poll first and then key_event for each event, so a short tap stays down
// until the next poll.
struct key_name {
    uint8_t set1;
    uint8_t usb_usage;
    const char* dom_code;
    // The names a key script may give the key, the first as the help shows
    // it; only the keys that the frame driver reads have them.
    const char* script_names = nullptr;
};

// Keypad keys give the codes of their twins in the separate cluster, as
// the keyboard's extended codes do.
const key_name key_names[] = {
    {KEY_ESCAPE, 41, "Escape", "Escape Esc"},
    {2, 30, "Digit1"},
    {3, 31, "Digit2"},
    {4, 32, "Digit3"},
    {5, 33, "Digit4"},
    {6, 34, "Digit5"},
    {7, 35, "Digit6"},
    {8, 36, "Digit7"},
    {9, 37, "Digit8"},
    {10, 38, "Digit9"},
    {11, 39, "Digit0"},
    {12, 45, "Minus"},
    {13, 46, "Equal"},
    {14, 42, "Backspace"},
    {KEY_TAB, 43, "Tab", "Tab"},
    {16, 20, "KeyQ"},
    {17, 26, "KeyW"},
    {18, 8, "KeyE"},
    {KEY_R, 21, "KeyR", "R"},
    {20, 23, "KeyT"},
    {KEY_Y, 28, "KeyY", "Y"},
    {22, 24, "KeyU"},
    {KEY_I, 12, "KeyI"},
    {24, 18, "KeyO"},
    {KEY_P, 19, "KeyP"},
    {KEY_LEFT_BRACKET, 47, "BracketLeft"},
    {KEY_RIGHT_BRACKET, 48, "BracketRight"},
    {KEY_ENTER, 40, "Enter"},
    {KEY_ENTER, 88, "NumpadEnter"},
    {KEY_CTRL, 224, "ControlLeft", "Ctrl"},
    {KEY_CTRL, 228, "ControlRight"},
    {30, 4, "KeyA"},
    {KEY_S, 22, "KeyS", "S"},
    {32, 7, "KeyD"},
    {KEY_F, 9, "KeyF"},
    {34, 10, "KeyG"},
    {KEY_H, 11, "KeyH"},
    {KEY_J, 13, "KeyJ"},
    {37, 14, "KeyK"},
    {38, 15, "KeyL"},
    {39, 51, "Semicolon"},
    {40, 52, "Quote"},
    {41, 53, "Backquote"},
    {KEY_LEFT_SHIFT, 225, "ShiftLeft", "Shift LShift LeftShift"},
    {43, 49, "Backslash"},
    {44, 29, "KeyZ"},
    {KEY_X, 27, "KeyX", "X"},
    {KEY_C, 6, "KeyC"},
    {47, 25, "KeyV"},
    {48, 5, "KeyB"},
    {49, 17, "KeyN"},
    {KEY_M, 16, "KeyM"},
    {51, 54, "Comma"},
    {52, 55, "Period"},
    {53, 56, "Slash"},
    {KEY_RIGHT_SHIFT, 229, "ShiftRight", "RShift RightShift"},
    {55, 85, "NumpadMultiply"},
    {KEY_ALT, 226, "AltLeft"},
    {KEY_ALT, 230, "AltRight"},
    {57, 44, "Space"},
    {58, 57, "CapsLock"},
    {KEY_F1, 58, "F1"},
    {KEY_F2, 59, "F2"},
    {61, 60, "F3"},
    {62, 61, "F4"},
    {KEY_F5, 62, "F5"},
    {64, 63, "F6"},
    {65, 64, "F7"},
    {66, 65, "F8"},
    {67, 66, "F9"},
    {68, 67, "F10"},
    {69, 83, "NumLock"},
    {70, 71, "ScrollLock"},
    {KEY_HOME, 74, "Home", "Home"},
    {KEY_HOME, 95, "Numpad7"},
    {KEY_UP, 82, "ArrowUp", "Up"},
    {KEY_UP, 96, "Numpad8"},
    {KEY_PGUP, 75, "PageUp", "PgUp PageUp"},
    {KEY_PGUP, 97, "Numpad9"},
    {74, 86, "NumpadSubtract"},
    {KEY_LEFT, 80, "ArrowLeft", "Left"},
    {KEY_LEFT, 92, "Numpad4"},
    {76, 93, "Numpad5"},
    {KEY_RIGHT, 79, "ArrowRight", "Right"},
    {KEY_RIGHT, 94, "Numpad6"},
    {78, 87, "NumpadAdd"},
    {KEY_END, 77, "End", "End"},
    {KEY_END, 89, "Numpad1"},
    {KEY_DOWN, 81, "ArrowDown", "Down"},
    {KEY_DOWN, 90, "Numpad2"},
    {KEY_PGDN, 78, "PageDown", "PgDn PageDown"},
    {KEY_PGDN, 91, "Numpad3"},
    {82, 73, "Insert"},
    {82, 98, "Numpad0"},
    {83, 76, "Delete"},
    {83, 99, "NumpadDecimal"},
    {KEY_F11, 68, "F11"},
    {KEY_F12, 69, "F12"},
};

// Both are indexed by set-1 code. A release is due only for a code that was also pressed since the
// last begin_key_poll, and the two flags are cleared together.
bool pressed_now[128];
bool release_due[128];

}  // namespace

uint8_t set1_from_usb_usage(int usage) {
    for (const key_name& k : key_names)
        if (k.usb_usage == usage) return k.set1;
    // key_event ignores 0, so a caller can pass this result on without checking it.
    return 0;
}

uint8_t set1_from_dom_code(const char* code) {
    for (const key_name& k : key_names)
        if (std::strcmp(k.dom_code, code) == 0) return k.set1;
    return 0;
}

uint8_t set1_from_script_name(const std::string& name) {
    const size_t length = name.size();
    if (length == 0) return 0;
    for (const key_name& k : key_names) {
        if (!k.script_names) continue;
        // Walks the words between spaces. For "pageup" against "PgUp PageUp", the first word has 4
        // letters, not 6, so the walk moves on 5 characters and matches the second.
        for (const char* at = k.script_names; *at;) {
            const char* end = std::strchr(at, ' ');
            const size_t n = end ? (size_t)(end - at) : std::strlen(at);
            // Equal lengths are required first, since strncasecmp over n letters alone would take
            // a longer name that merely begins with this word.
            if (n == length && strncasecmp(at, name.data(), n) == 0) return k.set1;
            // The last word has no space after it, so this lands on the closing zero and ends the
            // loop.
            at += end ? n + 1 : n;
        }
    }
    return 0;
}

const char* script_name_of(uint8_t set1) {
    // The names are kept as "Name Other": the first is returned cut at its
    // end, from a table of their own.
    static char first[128][16];
    for (const key_name& k : key_names) {
        // Rows without script names are passed over, so a code shared by several rows still finds
        // the one that has them.
        if (k.set1 != set1 || !k.script_names) continue;
        char* out = first[set1 & 127];
        // A slot is filled on first use and left alone afterwards, so pointers returned earlier
        // keep their text.
        if (!out[0]) {
            const size_t n = std::strcspn(k.script_names, " ");
            // At most 15 of the 16 bytes are written; the static array's zeros end the string.
            std::memcpy(out, k.script_names, n < 15 ? n : 15);
        }
        return out;
    }
    return nullptr;
}

std::string script_key_names() {
    std::string names;
    for (const key_name& k : key_names) {
        if (!k.script_names) continue;
        if (!names.empty()) names += ", ";
        names.append(k.script_names, std::strcspn(k.script_names, " "));
    }
    return names;
}

void begin_key_poll() {
    for (int i = 0; i < 128; i++) {
        // Must come before the flags are cleared, or the held-back release would be lost and the
        // key would stay down.
        if (release_due[i]) key_down[i] = 0;
        release_due[i] = pressed_now[i] = false;
    }
}

void key_event(uint8_t code, bool down) {
    if (!code || code >= 128) return;
    if (down) {
        key_down[code] = 0x80;
        pressed_now[code] = true;
        // A new press cancels a waiting release: down, up, down within one poll leaves the key
        // held at the next.
        release_due[code] = false;
    } else if (pressed_now[code]) {
        // key_down keeps its 0x80 here; the next begin_key_poll clears it.
        release_due[code] = true;
    } else {
        // The press belongs to an earlier poll and has had its time to be seen, so the release
        // counts at once.
        key_down[code] = 0;
    }
}

void forget_keys() {
    for (int i = 0; i < 128; i++) {
        key_down[i] = 0;
        release_due[i] = pressed_now[i] = false;
    }
}
