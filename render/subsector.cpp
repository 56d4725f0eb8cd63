// One subsector of the walk: its sector's heights and light, its things and its segs.
#include "render/subsector.h"

#include "anim/scrollers.h"
#include "level/records.h"
#include "render/bsp.h"
#include "render/hidden_pass.h"
#include "render/light_row.h"
#include "render/pick.h"
#include "render/seg_renderer.h"
#include "render/thing_projection.h"

// Entering a subsector loads its sector's light rows, heights relative to the eye, flat origins
// and span owners into the shared variables below. Thing projection reads some of these, so entry
// must come before it, and the things come before the segs. The three public calls share that
// entry and differ in whether segs follow.
sector* cur_sector;
int32_t cur_light;
int32_t cur_floor_light, cur_ceiling_light;
bool cur_floor_lit_by_line;
fixed floor_dz;
fixed ceiling_dz;
fixed floor_origin_x, floor_origin_y, ceiling_origin_x, ceiling_origin_y;
uint32_t cur_floor_owner, cur_ceiling_owner;

// The sign of a cross product tells the side: with a at (0, 0), b at (64, 0) and the eye at (0,
// -32), d is -64 * -32 = 2048, so the seg faces it. An eye exactly on the seg's line gives 0 and
// counts as facing.
int seg_faces_viewer(const seg& g) {
    const vertex& a = vertexes[g.start_vertex];
    const vertex& b = vertexes[g.end_vertex];
    // Exact: the products of two 33-bit differences need more than 64 bits.
    __int128 d = (__int128)((int64_t)a.x - b.x) * ((int64_t)frame_view_y - b.y) -
                 (__int128)((int64_t)a.y - b.y) * ((int64_t)frame_view_x - b.x);
    return d >= 0;
}

namespace {

// The sector of the subsector as seen from the eye.
void enter_subsector(const subsector& ss) {
    cur_sector = &sectors[ss.sector];
    cur_floor_owner = indexed_owner(owner_kind::floor, ss.sector);
    cur_ceiling_owner = indexed_owner(owner_kind::ceiling, ss.sector);
    cur_light = light_row(*cur_sector);
    cur_floor_light = floor_light_row(ss.sector);
    cur_ceiling_light = ceiling_light_row(ss.sector);
    cur_floor_lit_by_line = sector_transfers && sector_transfers[ss.sector].floor_light_line != NO_TRANSFER;
    // Until here view_z lacks the floor height, so this must precede the differences below and
    // happen once: 40 over a floor at 16 becomes 56, and a later floor at 24 then gives a floor_dz
    // of 32 units.
    if (first_subsector) {
        view_z += cur_sector->floor_height;
        first_subsector = false;
        floor_origin_x = ceiling_origin_x = frame_view_x;
        floor_origin_y = ceiling_origin_y = frame_view_y;
    }
    floor_dz = map_to_fixed(view_z - cur_sector->floor_height);
    ceiling_dz = map_to_fixed(cur_sector->ceiling_height - view_z);
    // Without offsets, the origins set at the first subsector hold for all later ones.
    if (sector_flat_offsets) {
        const flat_offset& o = sector_flat_offsets[ss.sector];
        floor_origin_x = wrap_sub(frame_view_x, o.floor_x);
        floor_origin_y = wrap_sub(frame_view_y, o.floor_y);
        ceiling_origin_x = wrap_sub(frame_view_x, o.ceiling_x);
        ceiling_origin_y = wrap_sub(frame_view_y, o.ceiling_y);
    }
}

// Hidden, its segs could only find their columns closed: only its things
// are projected.
void walk_subsector(uint32_t s, bool hidden) {
    const subsector& ss = subsectors[s];
    enter_subsector(ss);
    project_things(s);
    if (hidden) return;
    for (uint32_t i = 0, k = ss.seg_count, f = ss.first_seg; i < k; i++) {
        const seg& g = segs[f + i];
        if (seg_faces_viewer(g)) render_seg(g);
    }
}

}  // namespace

void render_subsector(uint32_t s) { walk_subsector(s, false); }

void pass_hidden_subsector(uint32_t s) { walk_subsector(s, true); }

void pass_subsector_things(uint32_t s) {
    enter_subsector(subsectors[s]);
    project_things(s);
}
