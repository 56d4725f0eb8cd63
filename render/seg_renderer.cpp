#include "render/seg_renderer.h"

#include <cstring>

#include "level/records.h"
#include "render/events.h"
#include "render/planes.h"
#include "render/projection.h"
#include "render/subsector.h"
#include "surfaces/textures.h"

column_clip_entry* seg_clip;
int32_t ceiling_edge, floor_edge;
bool sky_both_ceilings, sky_both_floors;
uint32_t fullbright_mask;
bool seg_two_sided;
const sector* back_sector;

namespace {


struct view_point {
    fixed z, l;
};

view_point to_view(const vertex& v) {
    fixed dx = wrap_sub(map_to_fixed(v.x), frame_view_x);
    fixed dy = wrap_sub(map_to_fixed(v.y), frame_view_y);
    return {wrap_add(fixed_mul(dx, frame_cos), fixed_mul(dy, frame_sin)),
            wrap_sub(fixed_mul(dy, frame_cos), fixed_mul(dx, frame_sin))};
}

// The lateral offset of the point on the seg from a to b at depth 1.0.
fixed lateral_at_near_plane(view_point a, view_point b) {
    int64_t num = ((int64_t)FIXED_ONE - a.z) * ((int64_t)b.l - a.l);
    return (fixed)(uint32_t)(uint64_t)((int64_t)a.l + num / ((int64_t)b.z - a.z));
}

// What every strip of one column shares.
struct column_walk {
    const seg* g;
    sidedef* front;
    int32_t c;
    fixed s, depth, row_step;
};

// Fills the common fields of a strip and inserts it.
void finish_strip(const column_walk& k, wall_event* w, const texture* t, int32_t r0, int32_t count, fixed v) {
    w->top |= (uint32_t)r0;
    w->count = (uint16_t)count;
    w->light = (uint16_t)(((uint32_t)(k.depth >> 22) + (uint32_t)cur_light) & fullbright_mask);
    w->depth = (uint32_t)k.depth;
    w->v_step = k.row_step;
    w->v = wrap_add(v, map_to_fixed(k.front->y_offset));
    fixed u = wrap_add(map_to_fixed((int32_t)k.g->offset + k.front->x_offset), wrap_mul(k.g->length, k.s));
    int32_t col = (u >> 16) % t->width;
    if (col < 0) col += t->width;
    w->column = t->pixels + (size_t)col * t->height;
    insert_wall_event(w, k.c);
}

// h(r0): the height of row r0 above the eye at this depth.
inline fixed row_height(int32_t r0, fixed row_step) { return wrap_mul(frame_horizon - r0, row_step); }

wall_event* new_strip() {
    wall_event* w = take_wall_event();
    w->top = 0;
    return w;
}

}  // namespace

void render_seg(const seg& g) {
    // A. Transform and near clip.
    view_point p1 = to_view(vertexes[g.start_vertex]);
    view_point p2 = to_view(vertexes[g.end_vertex]);
    if (p1.z <= FIXED_ONE && p2.z <= FIXED_ONE) return;
    view_point q1 = p1, q2 = p2;
    if (p1.z < FIXED_ONE) {
        q1 = {FIXED_ONE, lateral_at_near_plane(p1, p2)};
    } else if (p2.z < FIXED_ONE) {
        q2 = {FIXED_ONE, lateral_at_near_plane(p2, q1)};
    }

    // B. Column range.
    const int32_t half = view_width / 2;
    int64_t start, end;
    if (fixed_mul(q1.z, column_slope[first_column]) <= q1.l) {
        start = first_column;
    } else {
        start = half - q1.l / fixed_mul(q1.z, proj_x);
        if (start > last_column) return;
        if (start < 0) start = 0;
        if (fixed_mul(q1.z, column_slope[start]) > q1.l) start++;
    }
    if (start > last_column) return;
    if (q2.l <= fixed_mul(q2.z, column_slope[last_column])) {
        end = last_column;
    } else {
        end = half - q2.l / fixed_mul(q2.z, proj_x);
        if (start > end) return;
        if (end > view_width - 1) end = view_width - 1;
        if (q2.l > fixed_mul(q2.z, column_slope[end])) end--;
    }
    if (start > end || q2.l > fixed_mul(q2.z, column_slope[start])) return;

    // C. Per-seg set-up.
    const linedef& line = linedefs[g.linedef];
    sidedef& front = sidedefs[seg_front_side(g)];
    if (line.special == 48) front.x_offset = (int16_t)(front.x_offset + 1);
    const fixed z1 = p1.z, l1 = p1.l, z2 = p2.z, l2 = p2.l;
    int32_t c = (int32_t)start;
    fixed num = wrap_sub(fixed_mul(z1, column_slope[c]), l1);
    fixed den = wrap_sub(wrap_add(num, l2), fixed_mul(z2, column_slope[c]));
    const fixed a1 = fixed_mul(z1, proj_x);
    const fixed da = wrap_sub(fixed_mul(z2, proj_x), a1);
    seg_two_sided = (line.flags & LINE_TWO_SIDED) != 0;
    back_sector = seg_two_sided ? &sectors[sidedefs[seg_back_side(g)].sector] : nullptr;
    const fixed back_ceiling_dz = back_sector ? map_to_fixed(back_sector->ceiling_height - view_z) : ceiling_dz;
    const fixed back_floor_dz = back_sector ? map_to_fixed(view_z - back_sector->floor_height) : floor_dz;
    const bool front_sky = get_handle(cur_sector->ceiling_flat) == 0;
    fullbright_mask = 0xFFFFFFFF;
    const int32_t H = frame_horizon;

    auto next_column = [&] {
        num = wrap_sub(num, a1);
        den = wrap_add(den, da);
        c++;
    };

    // D. Column walk.
    for (;;) {
        // 1. Skip closed columns, then start the spans afresh.
        while (c <= end && column_clip[c].clip_top >= column_clip[c].clip_bottom) next_column();
        if (c > end) return;
        seg_clip = &column_clip[c];
        start_spans();
        for (;;) {
            if (c > end || open_columns == 0) {
                close_all_spans(c);
                return;
            }
            seg_clip = &column_clip[c];
            int32_t& clip_top = seg_clip->clip_top;
            int32_t& clip_bottom = seg_clip->clip_bottom;
            if (clip_top >= clip_bottom || den == 0) {
                close_all_spans(c);
                next_column();
                break;  // back to skipping
            }
            sky_both_ceilings = sky_both_floors = false;
            if (fixed_mul(z2, column_slope[c]) < l2) {
                close_all_spans(c);
                return;
            }
            column_walk k{&g, &front, c, 0, 0, 0};
            k.s = fixed_div(num, den);
            k.depth = wrap_add(z1, fixed_mul(k.s, wrap_sub(z2, z1)));
            k.row_step = fixed_mul(k.depth, proj_y);
            // Edge rows divide by the row step; keep it at least 1.
            if (k.row_step < 1) k.row_step = 1;
            const fixed row_step = k.row_step;

            // 7. Edge rows.
            const int64_t p_top = (int64_t)((uint32_t)wrap_mul(H - clip_top, row_step) & 0x7FFFFFFF);
            const int64_t p_bottom = (int64_t)((uint32_t)wrap_mul(clip_bottom - H, row_step) & 0x7FFFFFFF);
            ceiling_edge = ceiling_dz <= p_top ? H - ceiling_dz / row_step : -1;
            int32_t back_ceiling_edge = -1;
            if (back_ceiling_dz < ceiling_dz && (int64_t)ceiling_dz - back_ceiling_dz > row_step &&
                back_ceiling_dz <= p_top)
                back_ceiling_edge = H - back_ceiling_dz / row_step;
            floor_edge = floor_dz <= p_bottom ? H + floor_dz / row_step : view_height;
            int32_t back_floor_edge = view_height;
            if (back_floor_dz < floor_dz && (int64_t)floor_dz - back_floor_dz > row_step && back_floor_dz <= p_bottom)
                back_floor_edge = H + back_floor_dz / row_step;

            // 8 to 10. Sky, ceiling and floor.
            if (front_sky) {
                fullbright_mask = 0;
                if (seg_two_sided && get_handle(back_sector->ceiling_flat) == 0) sky_both_ceilings = true;
            }
            if (ceiling_dz > 0 || (front_sky && !sky_both_ceilings)) ceiling_step(c);
            if (floor_dz > 0) floor_step(c);

            // 11. Walls.
            if (clip_top < clip_bottom) {
                if (seg_two_sided && back_ceiling_edge > clip_top && !sky_both_ceilings) {
                    int32_t r1 = back_ceiling_edge < clip_bottom ? back_ceiling_edge : clip_bottom;
                    if (r1 > clip_top) {
                        if (get_handle(front.upper_texture) == 0) {
                            // Drawn with the middle texture from the next column on.
                            std::memcpy(front.upper_texture, front.middle_texture, 4);
                        } else {
                            const texture* t = texture_of(get_handle(front.upper_texture));
                            int32_t r0 = clip_top + 1;
                            fixed v;
                            if (line.flags & LINE_UPPER_UNPEGGED)
                                v = wrap_sub(wrap_sub(ceiling_dz, row_height(r0, row_step)), ceiling_dz > 0 ? row_step : 0);
                            else
                                v = wrap_sub(wrap_sub(wrap_add(back_ceiling_dz, map_to_fixed(t->height)), row_height(r0, row_step)),
                                        back_ceiling_dz > 0 ? row_step : 0);
                            finish_strip(k, new_strip(), t, r0, r1 - clip_top, v);
                        }
                        clip_top = r1;
                    }
                }
                if (seg_two_sided && back_floor_edge < clip_bottom && !sky_both_floors) {
                    int32_t r2 = back_floor_edge > clip_top ? back_floor_edge : clip_top;
                    if (r2 < clip_bottom) {
                        if (get_handle(front.lower_texture) == 0) {
                            std::memcpy(front.lower_texture, front.middle_texture, 4);
                        } else {
                            const texture* t = texture_of(get_handle(front.lower_texture));
                            int32_t r0 = r2 + 1;
                            fixed v;
                            if (line.flags & LINE_LOWER_UNPEGGED)
                                v = wrap_sub(wrap_sub(ceiling_dz, row_height(r0, row_step)), floor_dz < 0 ? row_step : 0);
                            else
                                v = wrap_sub(wrap_sub((fixed)-(uint32_t)back_floor_dz, row_height(r0, row_step)),
                                        back_floor_dz < 0 ? row_step : 0);
                            finish_strip(k, new_strip(), t, r0, clip_bottom - r2, v);
                        }
                        clip_bottom = r2;
                    }
                }
                const texture* mid = texture_of(get_handle(front.middle_texture));
                if (clip_top < clip_bottom && mid) {
                    wall_event* w = new_strip();
                    int32_t r0 = clip_top + 1;
                    int32_t count = clip_bottom - clip_top;
                    const fixed m = map_to_fixed(mid->height - 1);
                    // The last texture coordinate that still lands on a texel:
                    // rows up to it are drawn, so a texture as tall as its
                    // opening reaches the floor without a seam.
                    const fixed last_texel = map_to_fixed(mid->height) - 1;
                    const bool unpegged = (line.flags & LINE_LOWER_UNPEGGED) != 0;
                    fixed v;
                    if (!seg_two_sided) {
                        v = unpegged ? wrap_sub(wrap_sub(m, row_height(r0, row_step)), floor_dz)
                                     : wrap_sub(ceiling_dz, row_height(r0, row_step));
                    } else {
                        fixed low_ceiling = back_ceiling_dz < ceiling_dz ? back_ceiling_dz : ceiling_dz;
                        fixed high_floor = back_floor_dz < floor_dz ? back_floor_dz : floor_dz;
                        v = unpegged ? wrap_sub(wrap_sub(m, row_height(r0, row_step)), high_floor)
                                     : wrap_sub(low_ceiling, row_height(r0, row_step));
                        // Cut to the rows the texture covers.
                        if (v > last_texel) {
                            count = 0;
                        } else if (unpegged) {
                            if (v < 0) {
                                int32_t skip = (int32_t)(-(int64_t)v / row_step);
                                v = wrap_add(v, wrap_mul(skip, row_step));
                                r0 += skip;
                                count -= skip;
                                if (v < 0) {
                                    v = wrap_add(v, row_step);
                                    r0++;
                                    count--;
                                }
                            }
                        } else {
                            fixed last = wrap_add(v, wrap_mul(count - 1, row_step));
                            if (last > last_texel) {
                                int32_t cut = (int32_t)(((int64_t)last - last_texel) / row_step);
                                last = wrap_sub(last, wrap_mul(cut, row_step));
                                count -= cut;
                                if (last > last_texel) count--;
                            }
                        }
                        w->top = WALL_MASKED;
                        // Cuts larger than the strip leave nothing to draw.
                        if (count <= 0 || count > view_height) count = 0;
                    }
                    if (count != 0) finish_strip(k, w, mid, r0, count, v);
                }
                if (!seg_two_sided) clip_bottom = clip_top;
            }

            // 12, 13.
            if (clip_top >= clip_bottom) open_columns--;
            next_column();
        }
    }
}
