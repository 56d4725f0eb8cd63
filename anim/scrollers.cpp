// Scrolling walls and flats, stepped on the level's clock.
#include "anim/scrollers.h"

#include <cmath>
#include <vector>

#include "anim/level_clock.h"
#include "level/records.h"

flat_offset* sector_flat_offsets;
side_fraction* side_scroll_fractions;

namespace {

enum class moves : uint8_t { side, floor, ceiling };
// At a constant speed; by the control sector's motion; at a speed that
// the control sector's distance from its loaded heights sets.
enum class pace : uint8_t { constant, displaced, accelerated };

struct scroller {
    moves what;
    pace kind;
    uint32_t index;  // the side or the sector
    // Units a tic (1/65536ths), for a constant scroller; per unit of the
    // control sector's motion otherwise.
    fixed dx, dy;
    uint32_t control;                   // the control sector
    int32_t last_height, start_height;  // its floor plus ceiling, last seen and as it loaded
};

std::vector<scroller> scrollers;
std::vector<flat_offset> flat_offsets;
std::vector<side_fraction> side_fractions;
uint32_t scroll_tic;  // the tic the scrolls stand at

int32_t control_height(uint32_t s) { return (int32_t)sectors[s].floor_height + sectors[s].ceiling_height; }

// The line's vector over 32, in units of 1/65536.
void line_speed(const linedef& l, fixed& dx, fixed& dy) {
    const vertex &a = vertexes[l.start_vertex], &b = vertexes[l.end_vertex];
    dx = wrap_sub(b.x, a.x) / 32;
    dy = wrap_sub(b.y, a.y) / 32;
}

// The first side's offsets as a speed, divided by divisor.
void side_speed(const linedef& l, int32_t divisor, fixed& dx, fixed& dy) {
    const sidedef& s = sidedefs[l.right_side];
    dx = map_to_fixed(s.x_offset) / divisor;
    dy = map_to_fixed(s.y_offset) / divisor;
}

// The speed (dx, dy) given as a vector in the map, as offsets of the wall of
// line w: along it (the texture moving the way the vector points along the
// wall) and across it (up when the vector points to the wall's left).
void along_wall(const linedef& w, fixed dx, fixed dy, fixed& x, fixed& y) {
    const vertex &a = vertexes[w.start_vertex], &b = vertexes[w.end_vertex];
    const double wx = (double)b.x - a.x, wy = (double)b.y - a.y;
    const double length = std::sqrt(wx * wx + wy * wy);
    if (length == 0) {
        x = y = 0;
        return;
    }
    x = (fixed)std::llround(-(dx * wx + dy * wy) / length);
    y = (fixed)std::llround((dy * wx - dx * wy) / length);
}

pace pace_of(uint16_t special) {
    switch (special) {
        case 245:
        case 246:
        case 248:
        case 249:
        case 1025: return pace::displaced;
        case 214:
        case 215:
        case 217:
        case 218:
        case 1026: return pace::accelerated;
    }
    return pace::constant;
}

void add(moves what, uint32_t index, fixed dx, fixed dy, pace kind, const linedef& l) {
    if (what == moves::side && index == NO_SIDE) return;
    scroller s{};
    s.what = what;
    s.kind = kind;
    s.index = index;
    s.dx = dx;
    s.dy = dy;
    if (kind != pace::constant) {
        s.control = sidedefs[l.right_side].sector;
        s.last_height = s.start_height = control_height(s.control);
    }
    scrollers.push_back(s);
}

// The scrollers of line i, if its special makes any.
void make_scrollers(uint32_t i) {
    const linedef& l = linedefs[i];
    if (l.right_side == NO_SIDE) return;
    const pace kind = pace_of(l.special);
    fixed dx = 0, dy = 0;
    switch (l.special) {
        case SCROLLING_LINE: add(moves::side, l.right_side, FIXED_ONE, 0, kind, l); return;
        case 85: add(moves::side, l.right_side, -FIXED_ONE, 0, kind, l); return;
        case 255:
            side_speed(l, 1, dx, dy);
            add(moves::side, l.right_side, dx, dy, kind, l);
            return;
        case 1024:
        case 1025:
        case 1026:
            // Its own side, and those of the other lines of its tag.
            side_speed(l, 8, dx, dy);
            add(moves::side, l.right_side, dx, dy, kind, l);
            if (l.tag)
                for (uint32_t j = 0; j < num_linedefs; j++)
                    if (j != i && linedefs[j].tag == l.tag) add(moves::side, linedefs[j].right_side, dx, dy, kind, l);
            return;
        case 254:
        case 249:
        case 218:
            line_speed(l, dx, dy);
            if (l.tag)
                for (uint32_t j = 0; j < num_linedefs; j++) {
                    if (j == i || linedefs[j].tag != l.tag) continue;
                    fixed x, y;
                    along_wall(linedefs[j], dx, dy, x, y);
                    add(moves::side, linedefs[j].right_side, x, y, kind, l);
                }
            return;
        case 250:
        case 245:
        case 214:
        case 251:
        case 253:
        case 246:
        case 248:
        case 215:
        case 217: {
            const bool ceiling = l.special == 250 || l.special == 245 || l.special == 214;
            line_speed(l, dx, dy);
            // The tags as the level holds them: the movers clear those of the
            // sectors they move.
            if (l.tag)
                for (uint32_t s = 0; s < num_sectors; s++)
                    if (stored_sector_tags[s] == l.tag)
                        add(ceiling ? moves::ceiling : moves::floor, s, dx, dy, kind, l);
            return;
        }
    }
}

// The 32-bit position a side offset and its fraction make, moved by d.
void move_offset(int16_t& whole, uint16_t& fraction, fixed d) {
    const uint32_t at = ((uint32_t)(uint16_t)whole << 16 | fraction) + (uint32_t)d;
    whole = (int16_t)(uint16_t)(at >> 16);
    fraction = (uint16_t)at;
}

}  // namespace

void init_scrollers() {
    scrollers_reset();
    for (uint32_t i = 0; i < num_linedefs; i++) make_scrollers(i);
    // The speeds are multiplied by whole numbers (tics, heights): a side
    // is left between units only by a speed that has a fraction.
    bool fractions = false, flats = false;
    for (const scroller& s : scrollers) {
        if (s.what != moves::side)
            flats = true;
        else if ((s.dx | s.dy) & (FIXED_ONE - 1))
            fractions = true;
    }
    if (fractions) {
        side_fractions.assign(num_sidedefs, side_fraction{});
        side_scroll_fractions = side_fractions.data();
    }
    if (flats) {
        flat_offsets.assign(num_sectors, flat_offset{});
        sector_flat_offsets = flat_offsets.data();
    }
    scroll_tic = tics_of(level_time);
}

void step_scrollers() {
    const uint32_t now = tics_of(level_time);
    // The positions wrap at 65536 units: the tics count modulo 2^32 alike.
    const uint32_t tics = now - scroll_tic;
    scroll_tic = now;
    for (scroller& s : scrollers) {
        uint32_t by;  // what the speed is multiplied by
        if (s.kind == pace::constant) {
            by = tics;
        } else {
            const int32_t height = control_height(s.control);
            by = s.kind == pace::displaced ? (uint32_t)(height - s.last_height)
                                           : (uint32_t)(height - s.start_height) * tics;
            s.last_height = height;
        }
        if (by == 0) continue;
        const fixed mx = (fixed)(by * (uint32_t)s.dx), my = (fixed)(by * (uint32_t)s.dy);
        if (s.what == moves::side) {
            sidedef& side = sidedefs[s.index];
            side_fraction whole{};
            side_fraction& f = side_scroll_fractions ? side_scroll_fractions[s.index] : whole;
            move_offset(side.x_offset, f.x, mx);
            move_offset(side.y_offset, f.y, my);
        } else {
            flat_offset& o = sector_flat_offsets[s.index];
            if (s.what == moves::floor) {
                o.floor_x = wrap_add(o.floor_x, mx);
                o.floor_y = wrap_add(o.floor_y, my);
            } else {
                o.ceiling_x = wrap_add(o.ceiling_x, mx);
                o.ceiling_y = wrap_add(o.ceiling_y, my);
            }
        }
    }
}

uint32_t scrolled_to_tic() { return scroll_tic; }

void set_scrolled_to_tic(uint32_t tic) {
    scroll_tic = tic;
    for (scroller& s : scrollers)
        if (s.kind != pace::constant) s.last_height = control_height(s.control);
}

uint32_t scrollers_made() { return (uint32_t)scrollers.size(); }

void scrollers_reset() {
    scrollers.clear();
    flat_offsets.clear();
    side_fractions.clear();
    sector_flat_offsets = nullptr;
    side_scroll_fractions = nullptr;
    scroll_tic = 0;
}
