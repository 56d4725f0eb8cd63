// The skill and play-mode test of a thing's flags.
#include "level/thing_filter.h"

// Tests a thing's flag bits against the chosen skill and play mode, and turns such bits into
// words. The test reads the shared filter, while the words depend on the flags alone.
thing_filter shown_things;

bool thing_is_shown(uint16_t flags) {
    const int skill = shown_things.skill;
    const uint16_t bit = skill <= 2 ? THING_EASY : skill == 3 ? THING_MEDIUM : THING_HARD;
    return (flags & bit) && (shown_things.multiplayer || !(flags & THING_NOT_IN_SINGLE));
}

std::string thing_flags_words(uint16_t flags) {
    static const struct {
        uint16_t bit;
        const char* word;
    } words[] = {{THING_EASY, "easy"},
                 {THING_MEDIUM, "medium"},
                 {THING_HARD, "hard"},
                 {THING_AMBUSH, "ambush"},
                 {THING_NOT_IN_SINGLE, "not in single player"}};
    std::string text;
    uint16_t rest = flags;
    for (const auto& w : words) {
        if (!(flags & w.bit)) continue;
        text += (text.empty() ? "" : ", ") + std::string(w.word);
        rest &= (uint16_t)~w.bit;
    }
    if (rest) {
        text += (text.empty() ? "" : ", ") + std::string("other bits ");
        // The counter has 32 bits because a 16-bit one would wrap from 0x8000 to 0 and loop
        // forever. The mask keeps the bits above this one: for 96, 32 gets a plus and 64 none.
        for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
            if (rest & bit) text += std::to_string(bit) + ((rest & ~(2 * bit - 1)) ? "+" : "");
    }
    return text.empty() ? "none" : text;
}
