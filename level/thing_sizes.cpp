// How much room the things that block take: the games' radii of the
// player, the monsters, the barrel and the solid decorations.
#include "level/thing_types.h"

namespace {

struct blocking_size {
    uint16_t type;
    uint8_t radius;
};

const blocking_size blocking_sizes[] = {
    // Player starts, deathmatch starts.
    {1, 16},
    {2, 16},
    {3, 16},
    {4, 16},
    {11, 16},
    // Monsters.
    {3004, 20},
    {9, 20},
    {65, 20},
    {84, 20},
    {3001, 20},
    {3002, 30},
    {58, 30},
    {3006, 16},
    {3005, 31},
    {69, 24},
    {3003, 24},
    {68, 64},
    {71, 31},
    {66, 20},
    {67, 48},
    {64, 20},
    {7, 128},
    {16, 40},
    {72, 16},
    {88, 16},
    // The barrel, and the decorations that block.
    {2035, 10},
    {25, 16},
    {26, 16},
    {27, 16},
    {28, 16},
    {29, 16},
    {30, 16},
    {31, 16},
    {32, 16},
    {33, 16},
    {35, 16},
    {36, 16},
    {37, 16},
    {41, 16},
    {42, 16},
    {43, 16},
    {44, 16},
    {45, 16},
    {46, 16},
    {47, 16},
    {48, 16},
    {49, 16},
    {50, 16},
    {51, 16},
    {52, 16},
    {53, 16},
    {54, 32},
    {55, 16},
    {56, 16},
    {57, 16},
    {70, 16},
    {73, 16},
    {74, 16},
    {75, 16},
    {76, 16},
    {77, 16},
    {78, 16},
    {85, 16},
    {86, 16},
    {2028, 16},
};

}  // namespace

int thing_blocking_radius(uint16_t type) {
    for (const blocking_size& b : blocking_sizes)
        if (b.type == type) return b.radius;
    return 0;
}
