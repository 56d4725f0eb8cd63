// Turns one seg that faces the viewer into wall strips and, through the
// plane steps, floor and ceiling spans and sky strips.
#pragma once
#include <cstdint>

#include "base/fixed.h"
#include "render/bsp.h"

struct seg;
struct sector;

void render_seg(const seg& g);

// The column being walked: the seg renderer fills it in, the plane steps
// read it and narrow its clip, and both keep the rows of the open spans.
struct column_state {
    column_clip_entry* clip;  // the column's entry of column_clip
    // Where the front sector's ceiling ends and its floor begins.
    int32_t ceiling_edge, floor_edge;
    bool sky_both_ceilings, sky_both_floors;
    uint32_t fullbright_mask;  // 0 under a sky: the floor's spans unshaded
    bool two_sided;
    const sector* back_sector;  // null on one-sided lines
    // Ceiling rows (ceiling_top, ceiling_bottom] and floor rows
    // (floor_top, floor_bottom] have spans open at this column.
    int32_t ceiling_top, ceiling_bottom, floor_top, floor_bottom;
};
extern column_state seg_column;
