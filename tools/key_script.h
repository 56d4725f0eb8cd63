// Keys held per frame range for the headless renderer, such as
// "0-70:Up;71-90:Left,Shift;91-120:Ctrl,Right".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct key_range {
    uint32_t first = 0, last = 0;  // frames, both inclusive
    std::vector<uint8_t> codes;
};

// The scan code of a key name ("Up", "PgDn", "Shift", "S", ...), 0 if unknown.
uint8_t key_code(const std::string& name);

// Parses a script; on a fault returns false and says why in error.
bool parse_key_script(const std::string& text, std::vector<key_range>& out, std::string& error);

// Sets key_down for one frame: the keys of every range holding it, the
// others up.
void apply_key_script(const std::vector<key_range>& script, uint32_t frame);
