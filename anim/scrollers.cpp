// Scrolling walls, stepped on the level's clock.
#include "anim/scrollers.h"

#include <vector>

#include "anim/level_clock.h"
#include "level/records.h"

namespace {
std::vector<uint16_t> scrolling_sides;  // one entry per scrolling line
uint32_t scroll_tic;                    // the tic the offsets stand at
}  // namespace

void init_scrollers() {
    scrolling_sides.clear();
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].special == SCROLLING_LINE) scrolling_sides.push_back(linedefs[i].right_side);
    scroll_tic = tics_of(level_time);
}

void step_scrollers() {
    const uint32_t now = tics_of(level_time);
    // The offsets are 16 bits: only the tics modulo 65536 count.
    const uint16_t tics = (uint16_t)(now - scroll_tic);
    scroll_tic = now;
    if (tics == 0) return;
    for (uint16_t s : scrolling_sides) sidedefs[s].x_offset = (int16_t)(uint16_t)(sidedefs[s].x_offset + tics);
}

uint32_t scrolled_to_tic() { return scroll_tic; }
void set_scrolled_to_tic(uint32_t tic) { scroll_tic = tic; }

uint32_t scrollers_made() { return (uint32_t)scrolling_sides.size(); }

void scrollers_reset() {
    scrolling_sides.clear();
    scroll_tic = 0;
}
