// Decoding Boom's generalized line types, and saying them in words.
#include "anim/generalized_types.h"

namespace {

// The shift must be the position of the mask's lowest set bit, so that the result counts from 0:
// mask 0x0380 with shift 7 gives 0 to 7. A one-bit mask gives 0 or 1, which the bool fields take
// as it is.
int field(uint16_t special, uint16_t mask, int shift) { return (special & mask) >> shift; }

// The range test comes first because the chain below has open ends: the floor test has no upper
// limit of its own, and whatever falls below 0x3000 is called a crusher. With the test those mean
// 0x6000 to 0x7FFF and 0x2F80 to 0x2FFF.
generalized_class class_of(uint16_t special) {
    if (!is_generalized(special)) return generalized_class::none;
    // Each class's base lies above its highest field bit, so the ranges
    // are tested from the top down.
    return special >= 0x6000   ? generalized_class::floor
           : special >= 0x4000 ? generalized_class::ceiling
           : special >= 0x3C00 ? generalized_class::door
           : special >= 0x3800 ? generalized_class::locked_door
           : special >= 0x3400 ? generalized_class::lift
           : special >= 0x3000 ? generalized_class::stairs
                               : generalized_class::crusher;
}

// Indexed by the three trigger bits. The pushed pair must stay at 6 and 7, where pushed_trigger
// looks for it.
const char* const TRIGGERS[8] = {"W1", "WR", "S1", "SR", "G1", "GR", "P1", "PR"};
const char* const SPEEDS[4] = {"slow", "normal", "fast", "turbo"};
const char* const DOOR_KINDS[4] = {"open-wait-close", "open-stay", "close-wait-open", "close-stay"};
// In tics, indexed by the two delay bits; seconds() words them as 1, 4, 9 and 30 s.
const int DOOR_WAITS[4] = {35, 150, 300, 1050};
const int LIFT_WAITS[4] = {35, 105, 165, 350};
const int STAIR_STEPS[4] = {4, 8, 16, 24};
// The lock's standard wait is not in its bits: that of the classic doors.
constexpr int LOCKED_DOOR_WAIT = 150;

// Adding 17, half of 35 rounded down, makes the integer division round to the nearest second: 300
// tics give 317 / 35 = 9, and 165 give 182 / 35 = 5.
std::string seconds(int tics) {
    // The waits are whole seconds but the lift's 165 tics, near enough 5.
    return std::to_string((tics + 17) / 35) + " s wait";
}

// Locks 1 to 3 are the cards and 4 to 6 the skulls, each run in the order of COLOURS. Locks 0 and
// 7 must return before the colour is looked up, as they stand for no single key.
std::string lock_words(const generalized_type& g) {
    static const char* const COLOURS[3] = {"red", "blue", "yellow"};
    if (g.lock == 0) return "any key";
    if (g.lock == 7) return g.skull_is_card ? "all three keys" : "all six keys";
    // Lock 5 gives (5 - 1) % 3 = 1, blue, and being above 3 it reads "blue skull", or "blue key"
    // when skulls and cards count as one.
    const std::string colour = COLOURS[(g.lock - 1) % 3];
    if (g.skull_is_card) return colour + " key";
    return colour + (g.lock <= 3 ? " card" : " skull");
}

// The tables follow the case numbers of the movers' own plane_target, so a change of order in one
// needs the same in the other. The target has three bits and cannot pass the eight entries.
std::string plane_target(const generalized_type& g) {
    static const char* const FLOOR_TARGETS[8] = {"highest neighbour floor",
                                                 "lowest neighbour floor",
                                                 "next neighbour floor",
                                                 "lowest neighbour ceiling",
                                                 "ceiling",
                                                 "shortest lower texture",
                                                 "24",
                                                 "32"};
    static const char* const CEILING_TARGETS[8] = {"highest neighbour ceiling",
                                                   "lowest neighbour ceiling",
                                                   "next neighbour ceiling",
                                                   "highest neighbour floor",
                                                   "floor",
                                                   "shortest upper texture",
                                                   "24",
                                                   "32"};
    const char* target = (g.kind == generalized_class::floor ? FLOOR_TARGETS : CEILING_TARGETS)[g.target];
    // Targets 0 to 4 are places to reach and 5 to 7 distances to cover, hence "up to ceiling" but
    // "up by 24".
    return std::string(g.up ? "up" : "down") + (g.target >= 5 ? " by " : " to ") + target;
}

// An empty result means there is nothing to add, as for a crusher that is not silent;
// generalized_words then leaves out the comma too.
std::string motion_words(const generalized_type& g) {
    static const char* const LIFT_TARGETS[4] = {"down to lowest floor", "down to next floor", "down to lowest ceiling",
                                                "perpetual between lowest and highest floor"};
    switch (g.kind) {
        case generalized_class::floor:
        case generalized_class::ceiling: return plane_target(g) + (g.crush ? ", crushes" : "");
        case generalized_class::door: return DOOR_KINDS[g.door_kind];
        // A locked door has a single kind bit, so it reaches just the first two entries of
        // DOOR_KINDS.
        case generalized_class::locked_door: return std::string(DOOR_KINDS[g.door_kind]) + ", " + lock_words(g);
        case generalized_class::lift: return LIFT_TARGETS[g.target];
        case generalized_class::stairs:
            return std::string(g.up ? "up" : "down") + " in steps of " + std::to_string(STAIR_STEPS[g.step]) +
                   (g.ignore_texture ? ", over any flat" : "");
        case generalized_class::crusher: return g.silent ? "silent" : "";
        default: return "";
    }
}

}  // namespace

// Trigger and speed sit in the same low five bits for each class; the bits above them mean
// different things by class, so the class must be known first. 0x3E11 is a door with trigger 1
// (WR), speed 2 (fast), kind 0 and delay 2, a wait of 300 tics.
generalized_type decode_generalized(uint16_t special) {
    // The braces zero each field, which is what lets a class leave alone those it lacks.
    generalized_type g{};
    g.kind = class_of(special);
    // Trigger and speed stay 0 here, which would read as W1 and slow, so callers have to look at
    // kind before the other fields.
    if (g.kind == generalized_class::none) return g;
    g.trigger = (uint8_t)field(special, 0x0007, 0);
    g.speed = (uint8_t)field(special, 0x0018, 3);
    switch (g.kind) {
        case generalized_class::floor:
        case generalized_class::ceiling:
            g.model_or_monster = field(special, 0x0020, 5);
            g.up = field(special, 0x0040, 6);
            // Three bits here but two for a lift, whose table of targets has four entries.
            g.target = (uint8_t)field(special, 0x0380, 7);
            g.change = (uint8_t)field(special, 0x0C00, 10);
            g.crush = field(special, 0x1000, 12);
            break;
        case generalized_class::door:
            g.door_kind = (uint8_t)field(special, 0x0060, 5);
            g.model_or_monster = field(special, 0x0080, 7);
            g.delay = (uint8_t)field(special, 0x0300, 8);
            break;
        case generalized_class::locked_door:
            // One bit, where a plain door has two; the lock takes the bits above it, and no delay
            // is stored.
            g.door_kind = (uint8_t)field(special, 0x0020, 5);
            g.lock = (uint8_t)field(special, 0x01C0, 6);
            g.skull_is_card = field(special, 0x0200, 9);
            break;
        case generalized_class::lift:
            g.model_or_monster = field(special, 0x0020, 5);
            g.delay = (uint8_t)field(special, 0x00C0, 6);
            g.target = (uint8_t)field(special, 0x0300, 8);
            break;
        case generalized_class::stairs:
            g.model_or_monster = field(special, 0x0020, 5);
            g.step = (uint8_t)field(special, 0x00C0, 6);
            g.up = field(special, 0x0100, 8);
            g.ignore_texture = field(special, 0x0200, 9);
            break;
        case generalized_class::crusher:
            g.model_or_monster = field(special, 0x0020, 5);
            g.silent = field(special, 0x0040, 6);
            break;
        default: break;
    }
    return g;
}

// The result is in quarters so that the slowest stairs, a quarter of a unit a step, still come out
// as a whole number, 1.
uint16_t generalized_speed(const generalized_type& g) {
    // Units per tic over the reference's: doors 2, 4, 8, 16 over door 1's
    // 2; lifts 2, 4, 8, 16 over lift 88's 4; stairs 1/4, 1/2, 2, 4 over a
    // floor's 1; floors, ceilings and crushers 1, 2, 4, 8 over 1. In
    // quarters of a unit a step.
    static const uint16_t DOUBLING[4] = {4, 8, 16, 32};
    // A fast lift: 8 units over the reference's 4 is 2 units, or 8 quarters.
    static const uint16_t LIFT[4] = {2, 4, 8, 16};
    // Not a plain doubling: from normal to fast the speed goes up fourfold, 2 quarters to 8.
    static const uint16_t STAIRS[4] = {1, 2, 8, 16};
    if (g.kind == generalized_class::lift) return LIFT[g.speed];
    if (g.kind == generalized_class::stairs) return STAIRS[g.speed];
    // Doors share this table with floors, ceilings and crushers, since their 2, 4, 8, 16 over 2 is
    // the same 1, 2, 4, 8.
    return DOUBLING[g.speed];
}

// Also 0 for doors that stay and for the perpetual lift, so a 0 does not tell the class.
int generalized_wait_tics(const generalized_type& g) {
    switch (g.kind) {
        // The even kinds, 0 and 2, are the two with a wait between their moves.
        case generalized_class::door: return g.door_kind % 2 == 0 ? DOOR_WAITS[g.delay] : 0;
        case generalized_class::locked_door: return g.door_kind == 0 ? LOCKED_DOOR_WAIT : 0;
        case generalized_class::lift: return g.target < 3 ? LIFT_WAITS[g.delay] : 0;
        default: return 0;
    }
}

// A height without a sign; the stairs' builder applies the direction from g.up. For a class
// without steps the field is 0 and this still gives 4, so ask it of stairs alone.
int generalized_stair_step(const generalized_type& g) { return STAIR_STEPS[g.step]; }

const char* generalized_class_name(generalized_class c) {
    switch (c) {
        case generalized_class::crusher: return "crusher";
        case generalized_class::stairs: return "stairs";
        case generalized_class::lift: return "lift";
        case generalized_class::locked_door: return "locked door";
        case generalized_class::door: return "door";
        case generalized_class::ceiling: return "ceiling";
        case generalized_class::floor: return "floor";
        default: return "";
    }
}

// 0x3E11 becomes "generalized door, fast, open-wait-close, 9 s wait, WR". Motion and wait are left
// out when they are empty or 0; the trigger comes last.
std::string generalized_words(uint16_t special) {
    const generalized_type g = decode_generalized(special);
    if (g.kind == generalized_class::none) return "";
    std::string words = std::string("generalized ") + generalized_class_name(g.kind) + ", " + SPEEDS[g.speed];
    const std::string motion = motion_words(g);
    if (!motion.empty()) words += ", " + motion;
    if (const int wait = generalized_wait_tics(g)) words += ", " + seconds(wait);
    return words + ", " + TRIGGERS[g.trigger];
}
