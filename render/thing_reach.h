// Where the things of each subtree can be seen from: a box around them wide
// enough for their widest pictures. The walk's view test measures a node's
// box, which holds its segs but not the sprites that stand out of it; a
// subtree whose box fails the test but whose things' box passes it still
// has its things projected, in the walk's order.
#pragma once
#include <cstdint>

// Once per level, after its things hang on their subsectors.
void prepare_thing_reach();
// The level is gone (its heap released with the boxes).
void thing_reach_reset();
// At the start of a frame: the boxes are used only for the records they
// were made from.
void check_thing_reach();

// The box (top, bottom, left, right) of the things below a child (a node
// index, or a subsector index with SUBSECTOR_BIT); null when it has none,
// or when the boxes do not fit the loaded records.
const int16_t* thing_reach_box(uint32_t child);
