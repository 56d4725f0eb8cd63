// Sprite objects of things, with their pictures decoded once per sprite
// name and shared by every thing of that name.
#pragma once
#include <cstdint>

#include "base/fixed.h"

constexpr int MAX_FRAMES = 30;  // frame letters 'A' to '^'
constexpr int ROTATIONS = 8;

// One decoded picture: one frame seen from one or more directions.
struct Sprite {
    int16_t height, width, left_offset, top_offset;
    uint8_t** tinx;  // per picture column, the pixel-map column shown there
};

// The sprite object of one thing.
struct tobj {
    tobj* next;  // next of the same subsector list
    fixed x, y, z;
    angle_t angle;
    uint8_t nstates;
    // Which frames show (a frame_cycle of the thing types): every frame in
    // turn, still_frame alone, or frames A and B every stand_tics tics.
    uint8_t frame_cycle;
    uint8_t still_frame, stand_tics;
    int16_t light_mask;  // -1 keeps the sector light, 0 is full bright
    uint16_t hanging;
    uint32_t thing;                         // its record in the level's THINGS
    Sprite* frames[MAX_FRAMES][ROTATIONS];  // null where no lump supplies one
};

// Makes t the sprite object of name at (x, y) and puts it on list; false,
// leaving list as it was, when no file holds a lump of that sprite.
bool create_sprite(tobj* t, const char* name, fixed x, fixed y, int z, tobj** list);
bool load_sprite(tobj* t, const char* name, fixed x, fixed y, int z, tobj** list);

// The picture to draw for frame f and rotation r: frames[f][r], or when that
// is null another rotation of the same frame, then the nearest frame that has
// a picture. Never null for a loaded tobj.
const Sprite* sprite_picture(const tobj* t, unsigned f, unsigned r);

uint32_t sprite_names_decoded();
void sprites_reset();
