// Perpetual sector movers: floors, ceilings and lights going up and down
// between two limits, one step per frame, forever.
#pragma once
#include <cstdint>

struct sector;

enum : uint16_t { MOVES_CEILING = 0, MOVES_FLOOR = 1, MOVES_LIGHT = 2 };
enum : uint16_t { RISING = 0, FALLING = 1 };

struct mover {
    mover* next;
    struct sector* sector;
    uint16_t kind;
    int16_t upper_limit;
    int16_t lower_limit;
    uint16_t direction;
};

extern mover* mover_list;  // newest first

void init_movers();
void step_movers();

// Neighbour searches over the two-sided lines, as the records stand.
int16_t darker_neighbour_light(uint16_t s);
int16_t lowest_neighbour_ceiling(uint16_t s);
int16_t lowest_floor_with_neighbours(uint16_t s);
int16_t lowest_ceiling_with_neighbours(uint16_t s);
int16_t lowest_neighbour_floor(uint16_t s);
int16_t next_higher_neighbour_floor(uint16_t s);
int16_t highest_neighbour_floor(uint16_t s);

uint32_t movers_made();
void movers_reset();
