// The line specials Boom and its successors (MBF, MBF21) added beside the
// classic ones and the generalized ranges, in words, with whether QAX
// draws what each does.
#pragma once
#include <cstdint>

enum class boom_drawn : uint8_t {
    yes,
    not_yet,  // QAX draws the level as if the line had no special
    nothing,  // it changes nothing a viewer shows (things, friction, wind)
};

struct boom_special {
    uint16_t special;
    const char* what;
    boom_drawn drawn;
};

// The row of a special of that kind; null for a classic special, a
// generalized one and one no such port defines.
const boom_special* boom_special_of(uint16_t special);
const char* boom_drawn_word(boom_drawn d);
