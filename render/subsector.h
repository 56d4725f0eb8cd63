// Per subsector reached by the walk: the sector as seen from the eye, its
// things, and its segs that face the viewer.
#pragma once
#include <cstdint>

#include "base/fixed.h"

struct sector;
struct seg;

extern sector* cur_sector;
extern int32_t cur_light;  // COLORMAP row, 0 brightest: its walls' and things'
// Its floor's and ceiling's rows, which a transfer line may take from
// another sector; a floor so lit is shaded even under a sky ceiling.
extern int32_t cur_floor_light, cur_ceiling_light;
extern bool cur_floor_lit_by_line;
extern fixed floor_dz;    // eye above floor
extern fixed ceiling_dz;  // ceiling above eye
// The eye's place over the floor's and the ceiling's flat: the view's, less
// how far each flat has scrolled.
extern fixed floor_origin_x, floor_origin_y, ceiling_origin_x, ceiling_origin_y;
// The owners its floor and ceiling spans carry, for a pick.
extern uint32_t cur_floor_owner, cur_ceiling_owner;

void render_subsector(uint32_t s);
// A subsector that lies wholly over closed columns: what the walk does
// besides drawing, the same as render_subsector does it (its things are
// projected), without the segs that could only find their columns closed.
void pass_hidden_subsector(uint32_t s);
// A subsector outside the view test whose things may still be seen: its
// things only, projected from its sector.
void pass_subsector_things(uint32_t s);
int seg_faces_viewer(const seg& g);
