// Boom's generalized types. A generalized line special (0x2F80 to 0x7FFF)
// is a class and bit fields: trigger, speed and what moves how far. A
// sector special keeps the classic effect in its low five bits, beside
// damage, secret, friction and wind, which a viewer does not show.
#pragma once
#include <cstdint>
#include <string>

enum class generalized_class : uint8_t { none, crusher, stairs, lift, locked_door, door, ceiling, floor };

// The fields of one generalized line special; the ones its class lacks
// are 0.
struct generalized_type {
    generalized_class kind;
    uint8_t trigger;  // 0 W1, 1 WR, 2 S1, 3 SR, 4 G1, 5 GR, 6 P1, 7 PR
    uint8_t speed;    // 0 slow, 1 normal, 2 fast, 3 turbo
    // Doors: 0 open-wait-close, 1 open-stay, 2 close-wait-open,
    // 3 close-stay; locked doors: 0 or 1 alone.
    uint8_t door_kind;
    uint8_t delay;   // doors and lifts: which of the four waits
    uint8_t target;  // floors and ceilings 0 to 7; lifts 0 to 3
    bool up;         // floors, ceilings and stairs
    uint8_t change;  // floors and ceilings: the texture or type copied
    bool crush;      // floors and ceilings
    // Floors and ceilings with a change: the numeric model; else monsters
    // may use the line.
    bool model_or_monster;
    uint8_t lock;  // locked doors: 0 any key ... 7 all keys
    bool skull_is_card;
    uint8_t step;  // stairs: which of the four step heights
    bool ignore_texture;
    bool silent;  // crushers
};

inline bool is_generalized(uint16_t special) { return special >= 0x2F80 && special <= 0x7FFF; }
// The class and fields; kind none for a special outside the range.
generalized_type decode_generalized(uint16_t special);

// Pushed lines (P1, PR) move the sector behind them; the others the
// sectors that share the line's tag.
inline bool pushed_trigger(const generalized_type& g) { return g.trigger >= 6; }
// Quarters of a map unit a mover of the type moves each step: the class's
// speed in the reference's units per tic, scaled so that the classic line
// the perpetual movers model moves one unit a step (door 1 at 2, lift 88
// at 4, floors, ceilings and crushers at 1 unit per tic).
uint16_t generalized_speed(const generalized_type& g);
// The wait of a door or lift in tics (35 a second); 0 for other classes.
int generalized_wait_tics(const generalized_type& g);
// The height of one step of stairs.
int generalized_stair_step(const generalized_type& g);

// The type in words, for the pick and --info ("generalized door, fast,
// open-wait-close, 9 s wait, WR"); "" when the special is not generalized.
std::string generalized_words(uint16_t special);
const char* generalized_class_name(generalized_class c);  // "door", "lift"...

// The classic effect of a sector special: its low five bits.
inline uint16_t classic_sector_effect(uint16_t special) { return special & 0x1F; }
