// The seg renderer: a seg facing the viewer becomes wall strips column by
// column, with the floor, ceiling and sky of its front sector between them.
#include "render/seg_renderer.h"

#include <cstring>

#include "anim/scrollers.h"
#include "anim/surface_cycles.h"
#include "level/records.h"
#include "level/translucent_lines.h"
#include "render/events.h"
#include "render/hole_owners.h"
#include "render/light_row.h"
#include "render/pick.h"
#include "render/planes.h"
#include "render/projection.h"
#include "render/subsector.h"
#include "surfaces/textures.h"

column_state seg_column;

namespace {

// Fixed point in 64 bits: a map's points lie up to 65,534 units apart on
// each axis (92,680 across), more than 32-bit fixed point holds, so the
// view transform and the per-seg and per-column terms are kept this wide.
typedef int64_t wide;
inline wide wide_mul(wide a, wide b) { return (a * b) >> 16; }
// The depth a wall strip can carry: all but the sky's.
constexpr wide FARTHEST_WALL = SKY_DEPTH - 1;
// (a * 65536) / b truncated toward zero, within 32 bits as fixed_div gives.
inline fixed wide_div(wide a, wide b) {
    if (b == 0) return a > 0 ? INT32_MAX : a < 0 ? INT32_MIN : 0;
    const wide q = (a * 65536) / b;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : (fixed)q;
}

// A point in view space: depth along the view and lateral offset.
struct view_point {
    wide z, l;
};

view_point to_view(const vertex& v) {
    const wide dx = (wide)v.x - frame_view_x, dy = (wide)v.y - frame_view_y;
    return {wide_mul(dx, frame_cos) + wide_mul(dy, frame_sin), wide_mul(dy, frame_cos) - wide_mul(dx, frame_sin)};
}

// The lateral offset of the point on the seg from a to b at depth 1.0.
wide lateral_at_near_plane(view_point a, view_point b) {
    const __int128 num = (__int128)(FIXED_ONE - a.z) * (b.l - a.l);
    return a.l + (wide)(num / (b.z - a.z));
}

// What every column of one seg shares, and the running terms of the
// column being walked: s = num / den is the position along the seg.
struct seg_walk {
    const seg* g;
    const linedef* line;
    sidedef* front;
    view_point p1, p2;    // the seg's ends in view space, before the near clip
    int32_t light;        // COLORMAP row of the sector of the side it shows
    uint32_t light_mask;  // 0 when that sector's ceiling is sky: its walls unshaded
    uint32_t owner;       // its strips' owner, but for the part (upper's is 0)
    static_assert((int)wall_part::upper == 0);
    fixed back_ceiling_dz, back_floor_dz;
    // The texture coordinates at the seg's start: across, from its line's
    // start (up to 65,535 units) and the side's offset; down, the offset.
    wide u_start, v_offset;
    bool front_sky;
    int32_t c, end;
    wide num, den, num_step, den_step;
};

// What every strip of one column shares.
struct column_walk {
    const seg_walk* w;
    int32_t c;
    fixed s, row_step;
    wide depth;
    // Where the back sector's ceiling and floor meet this column.
    int32_t back_ceiling_edge, back_floor_edge;
};

// A texture column k, repeated every width columns: most widths are powers
// of two, where the repeat is a mask rather than a division.
inline int32_t texture_column(wide k, int32_t width) {
    if ((width & (width - 1)) == 0) return (int32_t)(k & (width - 1));
    const int32_t col = (int32_t)(k % width);
    return col < 0 ? col + width : col;
}

// Fills the common fields of a strip and inserts it. Inlined into the
// parts, as the column walk is.
[[gnu::always_inline]] inline void finish_strip(const column_walk& k, wall_event* w, const texture* t, int32_t r0,
                                                int32_t count, wide v, wall_part part) {
    const seg& g = *k.w->g;
    w->owner = k.w->owner | (uint32_t)part << OWNER_PART_SHIFT;
    w->top |= (uint32_t)r0;
    w->count = (uint16_t)count;
    w->light = (uint16_t)(((uint32_t)(k.depth >> LIGHT_DEPTH_SHIFT) + (uint32_t)k.w->light) & k.w->light_mask);
    // Past 65,535 units a strip is as deep as its depth field holds.
    w->depth = k.depth < FARTHEST_WALL ? (uint32_t)k.depth : (uint32_t)FARTHEST_WALL;
    set_strip_rows(w, v + k.w->v_offset, k.row_step, (uint32_t)t->height);
    const wide u = k.w->u_start + (wide)g.length * k.s;
    w->column = t->pixels + (size_t)texture_column(u >> 16, t->width) * t->height;
    insert_wall_event(w, k.c);
}

// h(r0): the height of row r0 above the eye at this depth.
inline wide row_height(int32_t r0, fixed row_step) { return (wide)(frame_horizon - r0) * row_step; }

wall_event* new_strip() {
    wall_event* w = take_wall_event();
    w->top = 0;
    return w;
}

// The columns from start to end that the seg's ends q1 and q2 (clipped to
// the near plane) span; false when it covers none of the window.
bool seg_columns(const view_point& q1, const view_point& q2, int64_t& start, int64_t& end) {
    const int32_t half = view_width / 2;
    if (wide_mul(q1.z, column_slope[first_column]) <= q1.l) {
        start = first_column;
    } else {
        start = half - q1.l / wide_mul(q1.z, proj_x);
        if (start > last_column) return false;
        if (start < 0) start = 0;
        if (wide_mul(q1.z, column_slope[start]) > q1.l) start++;
    }
    if (start > last_column) return false;
    if (q2.l <= wide_mul(q2.z, column_slope[last_column])) {
        end = last_column;
    } else {
        end = half - q2.l / wide_mul(q2.z, proj_x);
        if (start > end) return false;
        if (end > view_width - 1) end = view_width - 1;
        if (q2.l > wide_mul(q2.z, column_slope[end])) end--;
    }
    return start <= end && q2.l <= wide_mul(q2.z, column_slope[start]);
}

// Transform, near clip and column range: false when the seg covers no
// column of the view.
bool start_seg(seg_walk& w, const seg& g) {
    const view_point p1 = to_view(vertexes[g.start_vertex]);
    const view_point p2 = to_view(vertexes[g.end_vertex]);
    if (p1.z <= FIXED_ONE && p2.z <= FIXED_ONE) return false;
    view_point q1 = p1, q2 = p2;
    if (p1.z < FIXED_ONE) {
        q1 = {FIXED_ONE, lateral_at_near_plane(p1, p2)};
    } else if (p2.z < FIXED_ONE) {
        q2 = {FIXED_ONE, lateral_at_near_plane(p2, q1)};
    }
    int64_t start, end;
    if (!seg_columns(q1, q2, start, end)) return false;

    const linedef& line = linedefs[g.linedef];
    sidedef& front = sidedefs[seg_front_side(g)];
    w.g = &g;
    w.owner = wall_owner(g.linedef, g.side, wall_part::upper);
    w.line = &line;
    w.front = &front;
    // A node builder may put segs of two sectors in one subsector: a wall
    // takes the light of the sector of its own side, not the subsector's,
    // and is unshaded when that sector's ceiling is the sky.
    const sector& own = sectors[front.sector];
    w.light = light_row(own);
    w.light_mask = get_handle(own.ceiling_flat) == 0 ? 0 : 0xFFFFFFFF;
    w.u_start = (wide)(uint32_t)g.offset + (wide)front.x_offset * FIXED_ONE;
    w.v_offset = (wide)front.y_offset * FIXED_ONE;
    // A scrolling side also stands at the fraction of a unit it has moved.
    if (side_scroll_fractions) {
        const side_fraction f = side_scroll_fractions[seg_front_side(g)];
        w.u_start += f.x;
        w.v_offset += f.y;
    }
    w.p1 = p1;
    w.p2 = p2;
    w.c = (int32_t)start;
    w.end = (int32_t)end;
    w.num = wide_mul(p1.z, column_slope[w.c]) - p1.l;
    w.den = w.num + p2.l - wide_mul(p2.z, column_slope[w.c]);
    w.num_step = wide_mul(p1.z, proj_x);
    w.den_step = wide_mul(p2.z, proj_x) - w.num_step;

    column_state& col = seg_column;
    col.two_sided = (line.flags & LINE_TWO_SIDED) != 0;
    col.back_sector = col.two_sided ? &sectors[sidedefs[seg_back_side(g)].sector] : nullptr;
    w.back_ceiling_dz = col.back_sector ? map_to_fixed(col.back_sector->ceiling_height - view_z) : ceiling_dz;
    w.back_floor_dz = col.back_sector ? map_to_fixed(view_z - col.back_sector->floor_height) : floor_dz;
    w.front_sky = get_handle(cur_sector->ceiling_flat) == 0;
    col.fullbright_mask = 0xFFFFFFFF;
    return true;
}

void next_column(seg_walk& w) {
    w.num -= w.num_step;
    w.den += w.den_step;
    w.c++;
}

// To the next open column at most one past the seg's end, in one step.
void skip_closed_columns(seg_walk& w) {
    int32_t c = next_open_column(w.c);
    if (c > w.end + 1) c = w.end + 1;
    const int32_t k = c - w.c;
    if (k <= 0) return;
    w.num -= k * w.num_step;
    w.den += k * w.den_step;
    w.c = c;
}

column_walk column_at(const seg_walk& w) {
    column_walk k{&w, w.c, 0, 0, 0, -1, view_height};
    k.s = wide_div(w.num, w.den);
    k.depth = w.p1.z + wide_mul(k.s, w.p2.z - w.p1.z);
    // Edge rows divide by the row step; keep it at least 1.
    const wide row_step = wide_mul(k.depth, proj_y);
    k.row_step = row_step < 1 ? 1 : row_step > INT32_MAX ? INT32_MAX : (fixed)row_step;
    return k;
}

// The rows where the front and back ceilings end and the floors begin. An
// edge beyond the open rows is left at its default (none above, none
// below); a back edge counts only where it is more than a row from the
// front one.
void edge_rows(const seg_walk& w, column_walk& k) {
    column_state& col = seg_column;
    const int32_t H = frame_horizon;
    const fixed row_step = k.row_step;
    const wide p_top = (wide)(H - col.clip->clip_top) * row_step;
    const wide p_bottom = (wide)(col.clip->clip_bottom - H) * row_step;
    col.ceiling_edge = ceiling_dz <= p_top ? H - ceiling_dz / row_step : -1;
    if (w.back_ceiling_dz < ceiling_dz && (int64_t)ceiling_dz - w.back_ceiling_dz > row_step &&
        w.back_ceiling_dz <= p_top)
        k.back_ceiling_edge = H - w.back_ceiling_dz / row_step;
    col.floor_edge = floor_dz <= p_bottom ? H + floor_dz / row_step : view_height;
    if (w.back_floor_dz < floor_dz && (int64_t)floor_dz - w.back_floor_dz > row_step && w.back_floor_dz <= p_bottom)
        k.back_floor_edge = H + w.back_floor_dz / row_step;
}

// Sky, ceiling and floor of the front sector at this column.
void planes_at(const seg_walk& w, int32_t c) {
    column_state& col = seg_column;
    if (w.front_sky) {
        col.fullbright_mask = 0;
        if (col.two_sided && get_handle(col.back_sector->ceiling_flat) == 0) col.sky_both_ceilings = true;
    }
    if (ceiling_dz > 0 || (w.front_sky && !col.sky_both_ceilings)) ceiling_step(c);
    if (floor_dz > 0) floor_step(c);
}

enum class part { upper, lower };

// The upper part of a two-sided line (above the back ceiling) or its lower
// part (below the back floor): rows (from, to], after which the clip on
// that side moves past them. Inlined into the column walk, which makes
// both for every column of a two-sided line.
[[gnu::always_inline]] inline void two_sided_part(const column_walk& k, part which) {
    column_state& col = seg_column;
    const seg_walk& w = *k.w;
    int32_t& clip_top = col.clip->clip_top;
    int32_t& clip_bottom = col.clip->clip_bottom;
    const bool upper = which == part::upper;
    if (upper ? col.sky_both_ceilings : col.sky_both_floors) return;
    int32_t from, to;
    if (upper) {
        if (k.back_ceiling_edge <= clip_top) return;
        from = clip_top;
        to = k.back_ceiling_edge < clip_bottom ? k.back_ceiling_edge : clip_bottom;
        if (to <= clip_top) return;
    } else {
        if (k.back_floor_edge >= clip_bottom) return;
        from = k.back_floor_edge > clip_top ? k.back_floor_edge : clip_top;
        to = clip_bottom;
        if (from >= clip_bottom) return;
    }
    char* field = upper ? w.front->upper_texture : w.front->lower_texture;
    const texture* t = texture_shown(get_handle(field));
    if (!t && get_handle(field)) {
        // A texture no file can make: the part is a hole, and stays one.
        if (record_hole_owners)
            note_hole_owner(w.g->linedef, w.g->side, upper ? wall_part::upper : wall_part::lower, k.c, from + 1, to);
    } else if (!t) {
        // Deliberate: a missing upper or lower texture borrows the middle
        // one, for good. This column shows the hole (what the highlight
        // finds); from the next column on the part is drawn with the
        // middle texture. The borrowing is part of the level's state that
        // a reload puts back.
        if (record_hole_owners)
            note_hole_owner(w.g->linedef, w.g->side, upper ? wall_part::upper : wall_part::lower, k.c, from + 1, to);
        std::memcpy(field, w.front->middle_texture, 4);
        // Only a middle texture is something to borrow; without one the part
        // stays a hole.
        if (side_borrowed && get_handle(field))
            side_borrowed[w.front - sidedefs] |= upper ? SIDE_UPPER_BORROWED : SIDE_LOWER_BORROWED;
    } else {
        const int32_t r0 = from + 1;
        const wide h = row_height(r0, k.row_step);
        wide v;
        if (upper && (w.line->flags & LINE_UPPER_UNPEGGED))
            v = ceiling_dz - h - (ceiling_dz > 0 ? k.row_step : 0);
        else if (upper)
            v = w.back_ceiling_dz + (wide)t->height * FIXED_ONE - h - (w.back_ceiling_dz > 0 ? k.row_step : 0);
        else if (w.line->flags & LINE_LOWER_UNPEGGED)
            v = ceiling_dz - h - (floor_dz < 0 ? k.row_step : 0);
        else
            v = -(wide)w.back_floor_dz - h - (w.back_floor_dz < 0 ? k.row_step : 0);
        finish_strip(k, new_strip(), t, r0, to - from, v, upper ? wall_part::upper : wall_part::lower);
    }
    if (upper)
        clip_top = to;
    else
        clip_bottom = from;
}

// A masked texture hung in an opening is drawn once, not tiled: the strip
// from row r0 (texture row v) is cut to the rows where the texture is,
// from above when it hangs from the floor (unpegged), from below when it
// hangs from the ceiling.
[[gnu::always_inline]] inline void cut_to_texture(wide& v, int32_t& r0, int32_t& count, fixed row_step, wide last_texel,
                                                  bool unpegged) {
    if (v > last_texel) {
        count = 0;
    } else if (unpegged) {
        if (v < 0) {
            // Cuts larger than the strip leave nothing to draw.
            const wide skip = -v / row_step;
            if (skip >= count) {
                count = 0;
                return;
            }
            v += skip * row_step;
            r0 += (int32_t)skip;
            count -= (int32_t)skip;
            if (v < 0) {
                v += row_step;
                r0++;
                count--;
            }
        }
    } else {
        wide last = v + (wide)(count - 1) * row_step;
        if (last > last_texel) {
            const wide cut = (last - last_texel) / row_step;
            if (cut >= count) {
                count = 0;
                return;
            }
            last -= cut * row_step;
            count -= (int32_t)cut;
            if (last > last_texel) count--;
        }
    }
}

// The middle part: the wall of a one-sided line, or the masked texture
// hung in the opening of a two-sided one, cut to the rows it covers.
void middle_part(const column_walk& k) {
    column_state& col = seg_column;
    const seg_walk& w = *k.w;
    const int32_t clip_top = col.clip->clip_top, clip_bottom = col.clip->clip_bottom;
    const texture* mid = texture_shown(get_handle(w.front->middle_texture));
    if (clip_top >= clip_bottom) return;
    if (!mid) {
        // A one-sided wall without a texture is a hole; a two-sided line
        // without one is an opening.
        if (record_hole_owners && !col.two_sided)
            note_hole_owner(w.g->linedef, w.g->side, wall_part::middle, k.c, clip_top + 1, clip_bottom);
        return;
    }
    const fixed row_step = k.row_step;
    wall_event* e = new_strip();
    int32_t r0 = clip_top + 1;
    int32_t count = clip_bottom - clip_top;
    const wide m = (wide)(mid->height - 1) * FIXED_ONE;
    // The last texture coordinate that still lands on a texel: rows up to
    // it are drawn, so a texture as tall as its opening reaches the floor
    // without a seam.
    const wide last_texel = (wide)mid->height * FIXED_ONE - 1;
    const bool unpegged = (w.line->flags & LINE_LOWER_UNPEGGED) != 0;
    wide v;
    if (!col.two_sided) {
        v = unpegged ? m - row_height(r0, row_step) - floor_dz : ceiling_dz - row_height(r0, row_step);
    } else {
        fixed low_ceiling = w.back_ceiling_dz < ceiling_dz ? w.back_ceiling_dz : ceiling_dz;
        fixed high_floor = w.back_floor_dz < floor_dz ? w.back_floor_dz : floor_dz;
        v = unpegged ? m - row_height(r0, row_step) - high_floor : low_ceiling - row_height(r0, row_step);
        cut_to_texture(v, r0, count, row_step, last_texel, unpegged);
        // The compositor finds a translucent strip's table by its owner's line.
        e->top = line_blend_table(w.g->linedef) && w.owner ? WALL_MASKED | WALL_TRANSLUCENT : WALL_MASKED;
        // Cuts larger than the strip leave nothing to draw.
        if (count <= 0 || count > view_height) count = 0;
    }
    if (count != 0) finish_strip(k, e, mid, r0, count, v, wall_part::middle);
}

enum class column_end { next, restart, seg_done };

// One column of the walk: its planes and parts, and what comes after it.
column_end walk_column(seg_walk& w) {
    column_state& col = seg_column;
    if (w.c > w.end || open_columns == 0) {
        close_all_spans(w.c);
        return column_end::seg_done;
    }
    col.clip = &column_clip[w.c];
    int32_t& clip_top = col.clip->clip_top;
    int32_t& clip_bottom = col.clip->clip_bottom;
    if (clip_top >= clip_bottom || w.den == 0) {
        close_all_spans(w.c);
        next_column(w);
        return column_end::restart;
    }
    col.sky_both_ceilings = col.sky_both_floors = false;
    // Past the seg's far end.
    if (wide_mul(w.p2.z, column_slope[w.c]) < w.p2.l) {
        close_all_spans(w.c);
        return column_end::seg_done;
    }
    if (w.c == span_cut_column) cut_spans(w.c);
    column_walk k = column_at(w);
    edge_rows(w, k);
    planes_at(w, w.c);
    if (clip_top < clip_bottom) {
        if (col.two_sided) {
            two_sided_part(k, part::upper);
            two_sided_part(k, part::lower);
        }
        middle_part(k);
        if (!col.two_sided) clip_bottom = clip_top;
    }
    if (clip_top >= clip_bottom) {
        open_columns--;
        close_column(w.c);
    }
    next_column(w);
    return column_end::next;
}

}  // namespace

// Runs of open columns: closed columns are skipped, and each run starts
// its spans afresh.
void render_seg(const seg& g) {
    seg_walk w;
    if (!start_seg(w, g)) return;
    for (;;) {
        skip_closed_columns(w);
        if (w.c > w.end) return;
        seg_column.clip = &column_clip[w.c];
        start_spans(w.c);
        column_end how;
        while ((how = walk_column(w)) == column_end::next) {
        }
        if (how == column_end::seg_done) return;
    }
}
