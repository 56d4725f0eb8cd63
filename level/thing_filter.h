// Which of the level's things are shown: those placed for one skill, in
// single or in multiplayer play. The loader makes sprites for those only
// and the map draws those only, so both views show the same things.
#pragma once
#include <cstdint>
#include <string>

// The hardest skill, as the level is shown by default (4 and 5 show the
// same things).
constexpr int DEFAULT_SKILL = 5;

struct thing_filter {
    int skill = DEFAULT_SKILL;  // 1 to 5
    bool multiplayer = false;   // shows the things placed for multiplayer only
};
// Set by the programs' --skill and --multiplayer (and a walk's own).
extern thing_filter shown_things;

enum : uint16_t {
    THING_EASY = 1,            // skills 1 and 2
    THING_MEDIUM = 2,          // skill 3
    THING_HARD = 4,            // skills 4 and 5
    THING_AMBUSH = 8,          // deaf: waits to be seen
    THING_NOT_IN_SINGLE = 16,  // multiplayer only
};

// Whether a thing with these flags is shown by shown_things.
bool thing_is_shown(uint16_t flags);
// The flags in words: "easy, medium, hard, ambush, not in single player",
// then any other bits by value ("other bits 32+64"); "none" for 0.
std::string thing_flags_words(uint16_t flags);
