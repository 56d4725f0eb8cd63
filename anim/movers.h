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
    // Quarters of a unit (a map unit, a light level) moved each step: 4
    // for a height, 32 for a light; a generalized line's speed may give
    // less than a unit a step, so the quarters not yet moved are carried.
    uint16_t speed;
    uint16_t carry;  // 0 to 3
};

extern mover* mover_list;  // newest first

// What one step moves a height and a light, in quarters.
constexpr uint16_t HEIGHT_SPEED = 4;
constexpr uint16_t LIGHT_SPEED = 32;

void init_movers();
void step_movers();

// A mover for sector s, put at the head of mover_list; limits on the
// wrong side of each other are taken in order.
void add_mover(uint16_t s, uint16_t kind, uint16_t direction, int16_t upper, int16_t lower,
               uint16_t speed = HEIGHT_SPEED);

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
