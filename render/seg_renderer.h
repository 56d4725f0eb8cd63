// Turns one seg that faces the viewer into wall strips and, through the
// plane steps, floor and ceiling spans and sky strips.
#pragma once
#include <cstdint>

#include "render/bsp.h"
#include "base/fixed.h"

struct seg;
struct sector;

void render_seg(const seg& g);

// The seg renderer's state for the column being walked, read and narrowed
// by the plane steps.
extern column_clip_entry* seg_clip;  // the column's entry of column_clip
extern int32_t ceiling_edge, floor_edge;
extern bool sky_both_ceilings, sky_both_floors;
extern uint32_t fullbright_mask;
extern bool seg_two_sided;
extern const sector* back_sector;  // null on one-sided lines
