// Generalized lines made perpetual: doors and crushers move as the classic
// doors and crushers, lifts fall to their target and rise back, floors and
// ceilings move between where they stand and their target, and stairs move
// each step between its height and the stair's.
#include "anim/generalized_movers.h"

#include <algorithm>

#include "anim/generalized_types.h"
#include "anim/movers.h"
#include "anim/neighbours.h"
#include "level/records.h"

namespace {

int16_t clamp16(int32_t v) { return (int16_t)std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); }

enum class plane { floor, ceiling };

int16_t height_of(const sector& sec, plane p) { return p == plane::floor ? sec.floor_height : sec.ceiling_height; }

// The nearest neighbour height above (or below) the sector's own, of the
// same plane; false when there is none.
bool next_neighbour_height(uint16_t s, plane p, bool above, int16_t& out) {
    const int16_t own = height_of(sectors[s], p);
    bool found = false;
    for_each_neighbour(s, [&](uint16_t n) {
        const int16_t h = height_of(sectors[n], p);
        if (above ? h <= own : h >= own) return;
        if (!found || (above ? h < out : h > out)) out = h;
        found = true;
    });
    return found;
}

// The highest neighbour ceiling, -10000 when there is none (as the floor's
// search gives).
int16_t highest_neighbour_ceiling(uint16_t s) {
    int16_t v = -10000;
    for_each_neighbour(s, [&](uint16_t n) { v = std::max(v, sectors[n].ceiling_height); });
    return v;
}

// The height of the shortest lower (or upper) texture on the sides of the
// sector's two-sided lines; false when every one is missing.
bool shortest_texture(uint16_t s, bool lower, int32_t& out) {
    bool found = false;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (!(l.flags & LINE_TWO_SIDED)) continue;
        if (sidedefs[l.right_side].sector != s && sidedefs[l.left_side].sector != s) continue;
        for (uint16_t side : {l.right_side, l.left_side}) {
            const sidedef& d = sidedefs[side];
            const texture* t = texture_of(get_handle(lower ? d.lower_texture : d.upper_texture));
            if (!t) continue;
            if (!found || t->height < out) out = t->height;
            found = true;
        }
    }
    return found;
}

// A floor's or ceiling's target; false when the type finds nothing to move
// to (no next neighbour, no texture to measure by).
bool plane_target(uint16_t s, const generalized_type& g, plane p, int16_t& out) {
    const sector& sec = sectors[s];
    const int16_t own = height_of(sec, p);
    const int sign = g.up ? 1 : -1;
    int32_t by = 0;
    switch (g.target) {
        case 0: out = p == plane::floor ? highest_neighbour_floor(s) : highest_neighbour_ceiling(s); return true;
        case 1: out = p == plane::floor ? lowest_neighbour_floor(s) : lowest_neighbour_ceiling(s); return true;
        case 2: return next_neighbour_height(s, p, g.up, out);
        // A floor rises to the lowest ceiling as the classic line does, its
        // own ceiling counted; a ceiling to the highest neighbour floor.
        case 3: out = p == plane::floor ? lowest_ceiling_with_neighbours(s) : highest_neighbour_floor(s); return true;
        case 4: out = p == plane::floor ? sec.ceiling_height : sec.floor_height; return true;
        case 5:
            if (!shortest_texture(s, p == plane::floor, by)) return false;
            break;
        case 6: by = 24; break;
        default: by = 32; break;
    }
    out = clamp16(own + sign * by);
    return true;
}

void plane_mover(uint16_t s, const generalized_type& g, plane p, uint16_t speed) {
    int16_t target;
    if (!plane_target(s, g, p, target)) return;
    const int16_t own = height_of(sectors[s], p);
    const uint16_t kind = p == plane::floor ? MOVES_FLOOR : MOVES_CEILING;
    if (g.up)
        add_mover(s, kind, RISING, target, own, speed);
    else
        add_mover(s, kind, FALLING, own, target, speed);
}

void lift_mover(uint16_t s, const generalized_type& g, uint16_t speed) {
    const int16_t own = sectors[s].floor_height;
    int16_t low = lowest_floor_with_neighbours(s), high = own;
    if (g.target == 1 && !next_neighbour_height(s, plane::floor, false, low)) return;
    // A lift only goes down: a ceiling above its floor leaves it where it is.
    if (g.target == 2) low = std::min(lowest_neighbour_ceiling(s), own);
    if (g.target == 3) high = std::max(highest_neighbour_floor(s), own);
    add_mover(s, MOVES_FLOOR, FALLING, high, low, speed);
}

void sector_movers(uint16_t s, const generalized_type& g) {
    const uint16_t speed = generalized_speed(g);
    const sector& sec = sectors[s];
    switch (g.kind) {
        case generalized_class::door:
        case generalized_class::locked_door:
            add_mover(s, MOVES_CEILING, RISING, (int16_t)(lowest_neighbour_ceiling(s) - 4), sec.floor_height, speed);
            break;
        case generalized_class::crusher:
            add_mover(s, MOVES_CEILING, FALLING, sec.ceiling_height, (int16_t)(sec.floor_height + 8), speed);
            break;
        case generalized_class::lift: lift_mover(s, g, speed); break;
        case generalized_class::floor: plane_mover(s, g, plane::floor, speed); break;
        case generalized_class::ceiling: plane_mover(s, g, plane::ceiling, speed); break;
        default: break;
    }
}

// The two-sided lines by their front sector, for the stairs' search.
void index_front_lines(generalized_scratch& scratch) {
    scratch.front_first.assign(num_sectors + 1, 0);
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].flags & LINE_TWO_SIDED) scratch.front_first[sidedefs[linedefs[i].right_side].sector + 1]++;
    for (uint32_t s = 0; s < num_sectors; s++) scratch.front_first[s + 1] += scratch.front_first[s];
    scratch.front_lines.assign(scratch.front_first[num_sectors], 0);
    std::vector<uint32_t> next(scratch.front_first.begin(), scratch.front_first.end() - 1);
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (linedefs[i].flags & LINE_TWO_SIDED)
            scratch.front_lines[next[sidedefs[linedefs[i].right_side].sector]++] = i;
    scratch.reached.assign(num_sectors, 0);
}

// The next step from sector s: the sector behind the first two-sided line
// that s is the front of, not yet reached, with the first step's flat
// unless the type ignores it; -1 when there is none.
int32_t next_stair(uint16_t s, uint32_t flat, const generalized_type& g, uint32_t stamp, generalized_scratch& scratch) {
    for (uint32_t k = scratch.front_first[s]; k < scratch.front_first[s + 1]; k++) {
        const uint16_t b = sidedefs[linedefs[scratch.front_lines[k]].left_side].sector;
        if (b == s || scratch.reached[b] == stamp) continue;
        if (!g.ignore_texture && get_handle(sectors[b].floor_flat) != flat) continue;
        return b;
    }
    return -1;
}

// Stairs from sector s: each step moves between its own floor and the
// stair's height there, the first step's floor plus one step per step.
void stair_movers(uint16_t s, const generalized_type& g, uint32_t stamp, generalized_scratch& scratch) {
    const uint16_t speed = generalized_speed(g);
    const int32_t rise = (g.up ? 1 : -1) * generalized_stair_step(g);
    const uint32_t flat = get_handle(sectors[s].floor_flat);
    int32_t height = sectors[s].floor_height;
    for (int32_t at = s; at >= 0; at = next_stair((uint16_t)at, flat, g, stamp, scratch)) {
        scratch.reached[at] = stamp;
        height = clamp16(height + rise);
        const int16_t own = sectors[at].floor_height;
        if (g.up)
            add_mover((uint16_t)at, MOVES_FLOOR, RISING, (int16_t)height, own, speed);
        else
            add_mover((uint16_t)at, MOVES_FLOOR, FALLING, own, (int16_t)height, speed);
        sectors[at].tag = 0;
    }
}

}  // namespace

void make_generalized_movers(uint32_t i, generalized_scratch& scratch) {
    const linedef& l = linedefs[i];
    const generalized_type g = decode_generalized(l.special);
    if (pushed_trigger(g)) {
        // A pushed line without a back side has no sector to move.
        if (l.left_side == NO_SIDE) return;
        const uint16_t s = sidedefs[l.left_side].sector;
        if (g.kind == generalized_class::stairs) {
            if (scratch.front_first.empty()) index_front_lines(scratch);
            stair_movers(s, g, i + 1, scratch);
        } else {
            sector_movers(s, g);
        }
        sectors[s].tag = 0;
        return;
    }
    if (g.kind == generalized_class::stairs && scratch.front_first.empty()) index_front_lines(scratch);
    for (uint32_t s = 0; s < num_sectors; s++) {
        if (sectors[s].tag != l.tag) continue;
        if (g.kind == generalized_class::stairs) {
            if (scratch.reached[s] == i + 1) continue;  // a step of stairs already built from this line
            stair_movers((uint16_t)s, g, i + 1, scratch);
        } else {
            sector_movers((uint16_t)s, g);
        }
        sectors[s].tag = 0;
    }
}
