// Key state and the clock, shared by the shell, the controls and the
// compositor's step mode.
#pragma once
#include <cstdint>

// Scan codes of set 1 that the viewer reads.
enum : uint8_t {
    KEY_ESCAPE = 1,
    KEY_TAB = 15,
    KEY_R = 19,
    KEY_Y = 21,
    KEY_CTRL = 29,
    KEY_S = 31,
    KEY_LEFT_SHIFT = 42,
    KEY_X = 45,
    KEY_RIGHT_SHIFT = 54,
    KEY_HOME = 71,
    KEY_UP = 72,
    KEY_PGUP = 73,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_END = 79,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
    // Keys of the viewer's additions beyond the key map above.
    KEY_F = 33,
    KEY_H = 35,
    KEY_M = 50,
    KEY_P = 25,
    KEY_T = 20,
    KEY_O = 24,
    KEY_N = 49,
    KEY_C = 46,
    KEY_I = 23,
    KEY_MINUS = 12,
    KEY_EQUAL = 13,
    KEY_LEFT_BRACKET = 26,
    KEY_RIGHT_BRACKET = 27,
    KEY_ENTER = 28,
    KEY_ALT = 56,
    KEY_W = 17,
    KEY_G = 34,
    KEY_K = 37,
    KEY_J = 36,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F5 = 63,
    KEY_F11 = 87,
    KEY_F12 = 88,
};

// 80h while held, 0 while up. The platform's key handling keeps it
// current (it is polled between frames, never written from elsewhere in
// between); start-up clears it, the headless tools' key scripts set it for
// each frame, and the viewer holds Escape in it to end itself.
extern uint8_t key_down[128];

// Milliseconds since start, read after every frame.
extern uint32_t frame_clock;
