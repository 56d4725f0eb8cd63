// The keyboard as set-1 scan codes, whatever names the platform gives its
// keys: USB HID usage numbers (SDL's scancodes are these) or the names of
// the browser's KeyboardEvent.code. And the key events between two polls.
#pragma once
#include <cstdint>
#include <string>

// 0 for a key that has no set-1 make code.
uint8_t set1_from_usb_usage(int usage);
uint8_t set1_from_dom_code(const char* code);
// A key script's name of a key the frame driver reads ("Up", "PgDn",
// "Shift"; any case), 0 for others.
uint8_t set1_from_script_name(const std::string& name);
// The first script name of a key ("Up", "PgDn"), nullptr for a key that
// has none.
const char* script_name_of(uint8_t set1);
// The script names, one per key, for a help text: "Escape, Tab, R, ...".
std::string script_key_names();

// A poll of the keys begins: the releases held back by the last poll take
// effect now.
void begin_key_poll();
// A key went down or up since the last poll. A release of a key pressed in
// the same poll is held back to the next one, so that a tap shorter than a
// frame is still seen down for one frame.
void key_event(uint8_t code, bool down);
// Every key up, nothing held back (the focus went elsewhere: releases
// would never arrive).
void forget_keys();
