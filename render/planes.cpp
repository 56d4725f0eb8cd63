#include "render/planes.h"

#include "level/records.h"
#include "render/bsp.h"
#include "render/projection.h"
#include "render/seg_renderer.h"
#include "render/subsector.h"
#include "render/view.h"
#include "base/error.h"
#include "surfaces/flats.h"
#include "surfaces/textures.h"

floor_event* open_span[MAX_VIEW_ROWS];
floor_event span_scratch;

namespace {

// Ceiling rows (ct, cb] and floor rows (ft, fb] with open spans.
int32_t ct, cb, ft, fb;

void close_row(int32_t r, int32_t c) {
    floor_event* e = open_span[r];
    e->count = (uint16_t)(c - e->left);
}

void open_row(int32_t r, int32_t c, bool ceiling) {
    floor_event* e = take_floor_event();
    // A row without an event keeps its span's left edge in the scratch, so
    // that closing it needs no test.
    if (!e) {
        open_span[r] = &span_scratch;
        span_scratch.left = c;
        return;
    }
    e->left = c;
    int32_t d = ceiling ? frame_horizon - r : r - frame_horizon;
    fixed dz = ceiling ? ceiling_dz : floor_dz;
    uint32_t dist = d <= 0 ? HORIZON_DEPTH : (uint32_t)fixed_div(dz, wrap_mul(d, proj_y));
    uint32_t light = (dist >> 22) + (uint32_t)cur_light;
    if (!ceiling) light &= fullbright_mask;
    e->light = (uint16_t)light;
    e->flat = flat_of(get_handle(ceiling ? cur_sector->ceiling_flat : cur_sector->floor_flat));
    e->depth = dist;
    fixed rx = wrap_sub(frame_cos, fixed_mul(column_slope[c], frame_sin));
    fixed ry = wrap_add(frame_sin, fixed_mul(column_slope[c], frame_cos));
    int32_t sx = wrap_mul(proj_x, frame_sin);
    int32_t sy = wrap_mul(proj_x, wrap_sub(0, frame_cos));
    e->u = wrap_add(frame_view_x, fixed_mul((fixed)dist, rx));
    e->v = wrap_add(frame_view_y, fixed_mul((fixed)dist, ry));
    e->u_step = (fixed)(((int64_t)(fixed)dist * sx) >> 32);
    e->v_step = (fixed)(((int64_t)(fixed)dist * sy) >> 32);
    insert_floor_event(e, r);
    open_span[r] = e;
}

void sky_strip(int32_t c, int32_t e) {
    wall_event* w = take_wall_event();
    int32_t top = seg_clip->clip_top;
    w->top = (uint32_t)(top + 1);
    w->count = (uint16_t)(e - top);
    w->light = 0;
    w->depth = SKY_DEPTH;
    w->v_step = 0xC80000 / view_height;
    w->v = (top + 1) * w->v_step;
    const texture* sky = texture_of(sky_texture);
    uint32_t k = ((uint32_t)(c * 320 / view_width + 1024 - view_angle / 64) & 1023) % (uint32_t)sky->width;
    w->column = sky->pixels + k * sky->height;
    insert_wall_event(w, c);
}

}  // namespace

void start_spans() {
    ct = cb = seg_clip->clip_top;
    ft = fb = seg_clip->clip_bottom;
}

void ceiling_step(int32_t c) {
    int32_t& clip_top = seg_clip->clip_top;
    int32_t e = ceiling_edge;
    if (e > seg_clip->clip_bottom) e = seg_clip->clip_bottom;
    if (e < clip_top) e = clip_top;
    if (get_handle(cur_sector->ceiling_flat) == 0) {
        if (e > clip_top && !sky_both_ceilings) {
            sky_strip(c, e);
            clip_top = e;
        }
        return;
    }
    if (cb < clip_top || ct > e) {
        for (int32_t r = cb; r > ct; r--) close_row(r, c);
        ct = cb = clip_top;
    }
    if (ct > clip_top) {
        for (int32_t r = clip_top + 1; r <= ct; r++) open_row(r, c, true);
        ct = clip_top;
    }
    if (cb < e) {
        for (int32_t r = cb + 1; r <= e; r++) open_row(r, c, true);
        cb = e;
    }
    while (ct < clip_top) close_row(++ct, c);
    while (cb > e) close_row(cb--, c);
    if (e > clip_top) clip_top = e;
}

void floor_step(int32_t c) {
    int32_t& clip_bottom = seg_clip->clip_bottom;
    int32_t e = floor_edge;
    if (e < seg_clip->clip_top) e = seg_clip->clip_top;
    if (e > clip_bottom) e = clip_bottom;
    if (get_handle(cur_sector->floor_flat) == 0) {
        if (seg_two_sided && get_handle(back_sector->floor_flat) == 0) sky_both_floors = true;
        return;
    }
    if (ft > clip_bottom || fb < e) {
        for (int32_t r = fb; r > ft; r--) close_row(r, c);
        ft = fb = clip_bottom;
    }
    if (fb < clip_bottom) {
        for (int32_t r = clip_bottom; r > fb; r--) open_row(r, c, false);
        fb = clip_bottom;
    }
    if (ft > e) {
        for (int32_t r = ft; r > e; r--) open_row(r, c, false);
        ft = e;
    }
    while (fb > clip_bottom) close_row(fb--, c);
    while (ft < e) close_row(++ft, c);
    if (e < clip_bottom) clip_bottom = e;
}

void close_all_spans(int32_t c) {
    for (int32_t r = ft + 1; r <= fb; r++) close_row(r, c);
    for (int32_t r = cb; r > ct; r--) close_row(r, c);
    ft = fb;
    ct = cb;
}
