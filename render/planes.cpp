// Floor and ceiling spans and sky strips, opened and closed row by row as segs are walked.
#include "render/planes.h"

#include <cstdint>

#include "anim/surface_cycles.h"
#include "base/error.h"
#include "level/records.h"
#include "level/sector_transfers.h"
#include "render/bsp.h"
#include "render/hole_owners.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/seg_renderer.h"
#include "render/subsector.h"
#include "render/view.h"
#include "surfaces/flats.h"
#include "surfaces/textures.h"

floor_event* open_span[MAX_VIEW_ROWS];
int32_t span_cut_column = INT32_MAX;

namespace {

constexpr int32_t SKY_ROWS = 200;
// A sky of this many rows has its row 100 at the horizon; a taller one
// keeps the horizon as far above its bottom row, and shows more above.
constexpr int32_t SKY_STANDARD_ROWS = 128;

void close_row(int32_t r, int32_t c) {
    floor_event* e = open_span[r];
    e->count = (uint16_t)(c - e->left);
}

void open_row(int32_t r, int32_t c, bool ceiling) {
    column_state& col = seg_column;
    floor_event* e = take_floor_event();
    e->left = c;
    int32_t d = ceiling ? frame_horizon - r : r - frame_horizon;
    fixed dz = ceiling ? ceiling_dz : floor_dz;
    uint32_t dist = d <= 0 ? HORIZON_DEPTH : (uint32_t)fixed_div(dz, wrap_mul(d, proj_y));
    uint32_t light = (dist >> LIGHT_DEPTH_SHIFT) + (uint32_t)(ceiling ? cur_ceiling_light : cur_floor_light);
    if (!ceiling && !cur_floor_lit_by_line) light &= col.fullbright_mask;
    e->light = (uint16_t)light;
    e->flat = flat_shown(get_handle(ceiling ? cur_sector->ceiling_flat : cur_sector->floor_flat));
    e->depth = dist;
    e->owner = ceiling ? cur_ceiling_owner : cur_floor_owner;
    fixed rx = wrap_sub(frame_cos, fixed_mul(column_slope[c], frame_sin));
    fixed ry = wrap_add(frame_sin, fixed_mul(column_slope[c], frame_cos));
    int32_t sx = wrap_mul(proj_x, frame_sin);
    int32_t sy = wrap_mul(proj_x, wrap_sub(0, frame_cos));
    // From the eye's place over the flat: a scrolled flat is shown as far
    // back as it moved.
    e->u = wrap_add(ceiling ? ceiling_origin_x : floor_origin_x, fixed_mul((fixed)dist, rx));
    e->v = wrap_add(ceiling ? ceiling_origin_y : floor_origin_y, fixed_mul((fixed)dist, ry));
    e->u_step = (fixed)(((int64_t)(fixed)dist * sx) >> 32);
    e->v_step = (fixed)(((int64_t)(fixed)dist * sy) >> 32);
    insert_floor_event(e, r);
    open_span[r] = e;
}

// The sky over the current sector: the level's, or the picture a transfer
// line gives it at its side's offsets.
struct sector_sky {
    const texture* picture;
    int32_t x_offset, y_offset;
    bool mirrored;
};

sector_sky sky_of_sector() {
    const uint32_t line = sky_line_of((uint32_t)(cur_sector - sectors));
    if (line != NO_TRANSFER) {
        const linedef& l = linedefs[line];
        const sidedef& side = sidedefs[l.right_side];
        // A side without an upper texture leaves the level's sky.
        if (const texture* t = texture_shown(get_handle(side.upper_texture)))
            return {t, side.x_offset, side.y_offset, l.special == MIRRORED_SKY_LINE};
    }
    return {texture_of(sky_texture), 0, 0, false};
}

void sky_strip(int32_t c, int32_t e) {
    column_state& col = seg_column;
    const sector_sky shown = sky_of_sector();
    const texture* sky = shown.picture;
    // A sky no file holds is a hole.
    if (!sky) return;
    wall_event* w = take_wall_event();
    int32_t top = col.clip->clip_top;
    w->top = (uint32_t)(top + 1);
    w->count = (uint16_t)(e - top);
    w->light = 0;
    w->depth = SKY_DEPTH;
    w->owner = indexed_owner(owner_kind::sky, cur_ceiling_owner & OWNER_INDEX_MASK);
    // 200 sky rows span the view's height. They move with the horizon, the
    // row 28 above the sky's bottom staying on it, and repeat on the sky's
    // own height; a y offset shows rows that many lower.
    const fixed v_step = map_to_fixed(SKY_ROWS) / view_height;
    const int32_t horizon_shift = frame_horizon - view_height / 2;
    set_strip_rows(w,
                   (int64_t)(sky->height - SKY_STANDARD_ROWS + shown.y_offset) * FIXED_ONE +
                       (int64_t)(top + 1 - horizon_shift) * v_step,
                   v_step, (uint32_t)sky->height);
    // 1024 sky columns to a turn; an x offset turns the sky by that many.
    const uint32_t width = (uint32_t)sky->width;
    const uint32_t turned = (uint32_t)(sky_column[c] + SKY_TURN_COLUMNS - view_angle / 64) & (SKY_TURN_COLUMNS - 1);
    uint32_t k = (turned + (uint32_t)(shown.x_offset % (int32_t)width + (int32_t)width)) % width;
    if (shown.mirrored) k = width - 1 - k;
    w->column = sky->pixels + k * sky->height;
    insert_wall_event(w, c);
}

// A floor or ceiling whose flat no file holds: its rows, from the clip to
// the edge e, are left unpainted (a hole) and closed to farther segs.
bool unknown_plane(int32_t c, int32_t e, bool ceiling) {
    if (!flat_unknown(get_handle(ceiling ? cur_sector->ceiling_flat : cur_sector->floor_flat))) return false;
    int32_t& clip = ceiling ? seg_column.clip->clip_top : seg_column.clip->clip_bottom;
    if (ceiling ? e > clip : e < clip) {
        if (record_hole_owners)
            note_plane_hole((uint32_t)(cur_sector - sectors), ceiling, c, ceiling ? clip + 1 : e + 1,
                            ceiling ? e : clip);
        clip = e;
    }
    return true;
}

// The band of column c, its rows taking new spans.
void enter_band(int32_t c) {
    int32_t b = 0;
    while (b + 1 < band_count && band_edge[b + 1] <= c) b++;
    row_floors = band_floors[b];
    span_cut_column = b + 1 < band_count ? band_edge[b + 1] : INT32_MAX;
}

// The open span of row r ends at c; its rest, from c on, goes to the
// band's rows. It starts where the whole span would be at c, in the
// drawer's wrapping arithmetic, so the pixels are those of the whole.
void cut_row(int32_t r, int32_t c) {
    floor_event* e = open_span[r];
    floor_event* rest = take_floor_event();
    *rest = *e;
    e->count = (uint16_t)(c - e->left);
    rest->left = c;
    rest->u = wrap_add(e->u, wrap_mul(c - e->left, e->u_step));
    rest->v = wrap_add(e->v, wrap_mul(c - e->left, e->v_step));
    insert_floor_event(rest, r);
    open_span[r] = rest;
}

}  // namespace

void cut_spans(int32_t c) {
    column_state& col = seg_column;
    enter_band(c);
    for (int32_t r = col.ceiling_top + 1; r <= col.ceiling_bottom; r++) cut_row(r, c);
    for (int32_t r = col.floor_top + 1; r <= col.floor_bottom; r++) cut_row(r, c);
}

void start_spans(int32_t c) {
    enter_band(c);
    column_state& col = seg_column;
    col.ceiling_top = col.ceiling_bottom = col.clip->clip_top;
    col.floor_top = col.floor_bottom = col.clip->clip_bottom;
}

void ceiling_step(int32_t c) {
    column_state& col = seg_column;
    int32_t& clip_top = col.clip->clip_top;
    int32_t e = col.ceiling_edge;
    if (e > col.clip->clip_bottom) e = col.clip->clip_bottom;
    if (e < clip_top) e = clip_top;
    if (get_handle(cur_sector->ceiling_flat) == 0) {
        if (e > clip_top && !col.sky_both_ceilings) {
            sky_strip(c, e);
            clip_top = e;
        }
        return;
    }
    if (unknown_plane(c, e, true)) return;
    if (col.ceiling_bottom < clip_top || col.ceiling_top > e) {
        for (int32_t r = col.ceiling_bottom; r > col.ceiling_top; r--) close_row(r, c);
        col.ceiling_top = col.ceiling_bottom = clip_top;
    }
    if (col.ceiling_top > clip_top) {
        for (int32_t r = clip_top + 1; r <= col.ceiling_top; r++) open_row(r, c, true);
        col.ceiling_top = clip_top;
    }
    if (col.ceiling_bottom < e) {
        for (int32_t r = col.ceiling_bottom + 1; r <= e; r++) open_row(r, c, true);
        col.ceiling_bottom = e;
    }
    while (col.ceiling_top < clip_top) close_row(++col.ceiling_top, c);
    while (col.ceiling_bottom > e) close_row(col.ceiling_bottom--, c);
    if (e > clip_top) clip_top = e;
}

void floor_step(int32_t c) {
    column_state& col = seg_column;
    int32_t& clip_bottom = col.clip->clip_bottom;
    int32_t e = col.floor_edge;
    if (e < col.clip->clip_top) e = col.clip->clip_top;
    if (e > clip_bottom) e = clip_bottom;
    if (get_handle(cur_sector->floor_flat) == 0) {
        if (col.two_sided && get_handle(col.back_sector->floor_flat) == 0) col.sky_both_floors = true;
        return;
    }
    if (unknown_plane(c, e, false)) return;
    if (col.floor_top > clip_bottom || col.floor_bottom < e) {
        for (int32_t r = col.floor_bottom; r > col.floor_top; r--) close_row(r, c);
        col.floor_top = col.floor_bottom = clip_bottom;
    }
    if (col.floor_bottom < clip_bottom) {
        for (int32_t r = clip_bottom; r > col.floor_bottom; r--) open_row(r, c, false);
        col.floor_bottom = clip_bottom;
    }
    if (col.floor_top > e) {
        for (int32_t r = col.floor_top; r > e; r--) open_row(r, c, false);
        col.floor_top = e;
    }
    while (col.floor_bottom > clip_bottom) close_row(col.floor_bottom--, c);
    while (col.floor_top < e) close_row(++col.floor_top, c);
    if (e < clip_bottom) clip_bottom = e;
}

void close_all_spans(int32_t c) {
    column_state& col = seg_column;
    for (int32_t r = col.floor_top + 1; r <= col.floor_bottom; r++) close_row(r, c);
    for (int32_t r = col.ceiling_bottom; r > col.ceiling_top; r--) close_row(r, c);
    col.floor_top = col.floor_bottom;
    col.ceiling_top = col.ceiling_bottom;
}
