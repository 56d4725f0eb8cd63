// The level's time beside the frame clock.
#include "anim/level_clock.h"

#include "base/keys.h"

bool level_frozen;
uint32_t level_time;

namespace {
uint32_t frozen_ms;  // frame clock time that passed while frozen
}

void follow_frame_clock() {
    if (level_frozen)
        frozen_ms = frame_clock - level_time;
    else
        level_time = frame_clock - frozen_ms;
}

uint32_t level_frozen_ms() { return frozen_ms; }

void set_level_clock(uint32_t time, uint32_t frozen_for, bool frozen) {
    level_time = time;
    frozen_ms = frozen_for;
    level_frozen = frozen;
}

void level_clock_reset() {
    level_frozen = false;
    level_time = frozen_ms = 0;
}
