// The movers: doors, lifts, crushers and lights that move between two
// limits forever, made once from the level's specials.
#include "anim/movers.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "anim/generalized_movers.h"
#include "anim/generalized_types.h"
#include "anim/neighbours.h"
#include "base/error.h"
#include "base/heap.h"
#include "level/records.h"

mover* mover_list;

namespace {

uint32_t mover_count;

enum limit_rule {
    LOWEST_NEIGHBOUR_CEILING_LESS_4,
    FLOOR,
    CEILING,
    NEXT_HIGHER_NEIGHBOUR_FLOOR,
    LOWEST_CEILING_WITH_NEIGHBOURS,
    LOWEST_CEILING_WITH_NEIGHBOURS_LESS_8,
    LOWEST_NEIGHBOUR_FLOOR,
    HIGHEST_NEIGHBOUR_FLOOR,
    HIGHEST_NEIGHBOUR_FLOOR_PLUS_8,
    FLOOR_PLUS_8,
    LOWEST_FLOOR_WITH_NEIGHBOURS,
    LIGHT,
    DARKER_NEIGHBOUR_LIGHT,
};

struct mover_rule {
    uint16_t kind;
    uint16_t direction;
    limit_rule upper, lower;
};

int16_t limit(limit_rule rule, uint16_t s) {
    const sector& sec = sectors[s];
    switch (rule) {
        case LOWEST_NEIGHBOUR_CEILING_LESS_4: return (int16_t)(lowest_neighbour_ceiling(s) - 4);
        case FLOOR: return sec.floor_height;
        case CEILING: return sec.ceiling_height;
        case NEXT_HIGHER_NEIGHBOUR_FLOOR: return next_higher_neighbour_floor(s);
        case LOWEST_CEILING_WITH_NEIGHBOURS: return lowest_ceiling_with_neighbours(s);
        case LOWEST_CEILING_WITH_NEIGHBOURS_LESS_8: return (int16_t)(lowest_ceiling_with_neighbours(s) - 8);
        case LOWEST_NEIGHBOUR_FLOOR: return lowest_neighbour_floor(s);
        case HIGHEST_NEIGHBOUR_FLOOR: return highest_neighbour_floor(s);
        case HIGHEST_NEIGHBOUR_FLOOR_PLUS_8: return (int16_t)(highest_neighbour_floor(s) + 8);
        case FLOOR_PLUS_8: return (int16_t)(sec.floor_height + 8);
        case LOWEST_FLOOR_WITH_NEIGHBOURS: return lowest_floor_with_neighbours(s);
        case LIGHT: return sec.light;
        case DARKER_NEIGHBOUR_LIGHT: return darker_neighbour_light(s);
    }
    return 0;
}

void make_mover(uint16_t s, const mover_rule& rule) {
    add_mover(s, rule.kind, rule.direction, limit(rule.upper, s), limit(rule.lower, s),
              rule.kind == MOVES_LIGHT ? LIGHT_SPEED : HEIGHT_SPEED);
}

const mover_rule door_rule = {MOVES_CEILING, RISING, LOWEST_NEIGHBOUR_CEILING_LESS_4, FLOOR};

// The rule of a linedef special; door is set for the specials that move the
// sector behind the line rather than tagged sectors.
const mover_rule* linedef_rule(uint16_t special, bool& door) {
    static const mover_rule tagged_door = {MOVES_CEILING, RISING, LOWEST_NEIGHBOUR_CEILING_LESS_4, FLOOR};
    static const mover_rule raise_next = {MOVES_FLOOR, RISING, NEXT_HIGHER_NEIGHBOUR_FLOOR, FLOOR};
    static const mover_rule raise_ceiling = {MOVES_FLOOR, RISING, LOWEST_CEILING_WITH_NEIGHBOURS, FLOOR};
    static const mover_rule raise_crush = {MOVES_FLOOR, RISING, LOWEST_CEILING_WITH_NEIGHBOURS_LESS_8, FLOOR};
    static const mover_rule lower_lowest = {MOVES_FLOOR, FALLING, FLOOR, LOWEST_NEIGHBOUR_FLOOR};
    static const mover_rule lower_highest = {MOVES_FLOOR, FALLING, FLOOR, HIGHEST_NEIGHBOUR_FLOOR};
    static const mover_rule lower_highest_8 = {MOVES_FLOOR, FALLING, FLOOR, HIGHEST_NEIGHBOUR_FLOOR_PLUS_8};
    static const mover_rule crusher = {MOVES_CEILING, FALLING, CEILING, FLOOR_PLUS_8};
    static const mover_rule lift = {MOVES_FLOOR, FALLING, FLOOR, LOWEST_FLOOR_WITH_NEIGHBOURS};
    door = false;
    // The specials of each rule on lines of their own.
    // clang-format off
    switch (special) {
        case 1: case 26: case 27: case 28: case 31: case 32: case 33: case 34: case 46: case 117: case 118:
            door = true;
            return &door_rule;
        case 2: case 3: case 4: case 16: case 29: case 42: case 50: case 61: case 63: case 75: case 76:
        case 86: case 90: case 99: case 103: case 133: case 134: case 135: case 136: case 137:
            return &tagged_door;
        case 18: case 20: case 22: case 47: case 68: case 69: case 95: case 119:
            return &raise_next;
        case 5: case 24: case 64: case 91: case 101: return &raise_ceiling;
        case 55: case 56: case 65: case 94: return &raise_crush;
        case 23: case 37: case 38: case 60: case 82: case 84: return &lower_lowest;
        case 19: case 45: case 83: case 102: return &lower_highest;
        case 36: case 70: case 71: case 98: return &lower_highest_8;
        case 6: case 25: case 57: case 73: case 74: case 77: case 141: return &crusher;
        case 10: case 21: case 53: case 62: case 87: case 88: return &lift;
    }
    // clang-format on
    if (special >= 105 && special <= 116) return &tagged_door;
    if (special >= 128 && special <= 132) return &raise_next;
    if (special >= 120 && special <= 123) return &lift;
    return nullptr;
}

const mover_rule* sector_rule(uint16_t special) {
    static const mover_rule light = {MOVES_LIGHT, FALLING, LIGHT, DARKER_NEIGHBOUR_LIGHT};
    static const mover_rule door = {MOVES_CEILING, FALLING, LOWEST_NEIGHBOUR_CEILING_LESS_4, FLOOR};
    // clang-format off
    switch (special) {
        case 1: case 2: case 3: case 8: case 12: case 13: case 17: return &light;
        case 10: case 14: return &door;
    }
    // clang-format on
    return nullptr;
}

}  // namespace

namespace {

// What a search of the neighbours gives when there is none to look at: a
// height beyond any that a level uses.
constexpr int16_t NO_NEIGHBOUR_HIGH = 10000;
constexpr int16_t NO_NEIGHBOUR_LOW = -10000;

enum class sector_value { floor, ceiling, light };
enum class pick { lowest, highest };

int16_t value_of(const sector& sec, sector_value which) {
    return which == sector_value::floor     ? sec.floor_height
           : which == sector_value::ceiling ? sec.ceiling_height
                                            : sec.light;
}

// The lowest or highest value among the neighbours of s, starting from
// start; with only_above set, values not above it are passed over.
int16_t neighbour_extreme(uint16_t s, sector_value which, pick p, int16_t start, const int16_t* only_above = nullptr) {
    int16_t v = start;
    for_each_neighbour(s, [&](uint16_t n) {
        const int16_t x = value_of(sectors[n], which);
        if (only_above && x <= *only_above) return;
        if (p == pick::lowest ? x < v : x > v) v = x;
    });
    return v;
}

}  // namespace

void add_mover(uint16_t s, uint16_t kind, uint16_t direction, int16_t upper, int16_t lower, uint16_t speed) {
    mover* m = (mover*)heap_alloc(sizeof(mover));
    m->kind = kind;
    m->sector = &sectors[s];
    // A target on the wrong side of the start (a floor that lowers to a
    // neighbour above it, a door whose neighbours' ceilings are below its
    // floor) would make the value jump between the two every frame: a
    // strobe. The value moves between the two heights instead.
    if (upper < lower) std::swap(upper, lower);
    m->upper_limit = upper;
    m->lower_limit = lower;
    m->direction = direction;
    m->speed = speed;
    m->carry = 0;
    m->next = mover_list;
    mover_list = m;
    mover_count++;
}

int16_t darker_neighbour_light(uint16_t s) {
    const int16_t v = neighbour_extreme(s, sector_value::light, pick::lowest, NO_NEIGHBOUR_HIGH);
    return v < sectors[s].light ? v : 0;
}

int16_t lowest_neighbour_ceiling(uint16_t s) {
    return neighbour_extreme(s, sector_value::ceiling, pick::lowest, NO_NEIGHBOUR_HIGH);
}

int16_t lowest_floor_with_neighbours(uint16_t s) {
    return neighbour_extreme(s, sector_value::floor, pick::lowest, sectors[s].floor_height);
}

int16_t lowest_ceiling_with_neighbours(uint16_t s) {
    return neighbour_extreme(s, sector_value::ceiling, pick::lowest, sectors[s].ceiling_height);
}

int16_t lowest_neighbour_floor(uint16_t s) {
    return neighbour_extreme(s, sector_value::floor, pick::lowest, NO_NEIGHBOUR_HIGH);
}

int16_t next_higher_neighbour_floor(uint16_t s) {
    const int16_t own = sectors[s].floor_height;
    return neighbour_extreme(s, sector_value::floor, pick::lowest, NO_NEIGHBOUR_HIGH, &own);
}

int16_t highest_neighbour_floor(uint16_t s) {
    return neighbour_extreme(s, sector_value::floor, pick::highest, NO_NEIGHBOUR_LOW);
}

void init_movers() {
    generalized_scratch scratch;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (is_generalized(l.special)) {
            make_generalized_movers(i, scratch);
            continue;
        }
        if (l.special == 0 || l.special > 141) continue;
        bool door;
        const mover_rule* rule = linedef_rule(l.special, door);
        if (!rule) continue;
        if (door) {
            // A door line without a back side has no door sector to move.
            if (l.left_side == NO_SIDE) continue;
            uint16_t s = sidedefs[l.left_side].sector;
            make_mover(s, *rule);
            sectors[s].tag = 0;
            continue;
        }
        for (uint32_t s = 0; s < num_sectors; s++) {
            if (sectors[s].tag != l.tag) continue;
            make_mover((uint16_t)s, *rule);
            sectors[s].tag = 0;
        }
    }
    // A generalized sector special keeps the classic effect in its low
    // bits, beside damage, secret and other bits that move nothing.
    for (uint32_t s = 0; s < num_sectors; s++)
        if (const mover_rule* rule = sector_rule(classic_sector_effect(sectors[s].special)))
            make_mover((uint16_t)s, *rule);
}

void step_movers() {
    for (mover* m = mover_list; m; m = m->next) {
        size_t field = m->kind == MOVES_CEILING ? offsetof(sector, ceiling_height)
                       : m->kind == MOVES_FLOOR ? offsetof(sector, floor_height)
                                                : offsetof(sector, light);
        char* value = (char*)m->sector + field;
        const uint32_t quarters = (uint32_t)m->carry + m->speed;
        const int16_t step = (int16_t)(quarters >> 2);
        m->carry = (uint16_t)(quarters & 3);
        int16_t v;
        std::memcpy(&v, value, 2);
        if (m->direction == RISING) {
            v = (int16_t)(v + step);
            if (v >= m->upper_limit) {
                v = m->upper_limit;
                m->direction = FALLING;
            }
        } else {
            v = (int16_t)(v - step);
            if (v <= m->lower_limit) {
                v = m->lower_limit;
                m->direction = RISING;
            }
        }
        std::memcpy(value, &v, 2);
    }
}

uint32_t movers_made() { return mover_count; }

void movers_reset() {
    mover_list = nullptr;
    mover_count = 0;
}
