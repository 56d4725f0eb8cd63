#include "render/compositor.h"

#include <cstring>

#include "base/keys.h"
#include "render/bsp.h"
#include "render/drawers.h"
#include "render/events.h"
#include "render/projection.h"
#include "surfaces/sprites.h"

uint8_t* render_buffer;
int32_t render_width, render_height, render_pitch;
int step_mode;
bool keep_list_heads;

namespace {

wall_event* saved_heads[MAX_VIEW_COLUMNS];
floor_row floor_rows[MAX_VIEW_ROWS];
floor_row* floor_row_chain;

void draw_strip(int32_t x, const wall_event* w) {
    uint8_t* base = render_buffer + x;
    if (w->top & WALL_MASKED)
        draw_masked_column(base, w);
    else
        draw_wall_column(base, w);
}

// Draws the pending spans of every row that lie farther than depth (all of
// them for depth 0 with all_of set), unlinking rows that run out.
void flush_spans(uint32_t depth, bool all_of) {
    floor_row** link = &floor_row_chain;
    while (floor_row* row = *link) {
        floor_event* e = row->pending;
        while (e && (all_of || e->depth > depth)) {
            draw_floor_span(row->dest, e);
            e = e->next;
        }
        row->pending = e;
        if (!e)
            *link = row->next;
        else
            link = &row->next;
    }
}

void draw_thing(const tobj_event& T) {
    const tobj& S = *T.tobj;
    const uint32_t f = (uint32_t)(S.frame_phase + frame_clock / 64) % S.nstates;
    const Sprite& P = *sprite_picture(&S, f, T.rotation);
    const int32_t half = view_width / 2;
    const int64_t L = (int64_t)T.lateral + (int64_t)P.left_offset * 65536;
    const int64_t B = fixed_mul(T.depth, wrap_mul(proj_x, half));
    if (L - (int64_t)P.width * 65536 > B || L < -B) return;
    const int64_t J = (int64_t)S.z - ((int64_t)T.eye_above_base - P.top_offset - 4) * 65536;
    const int64_t top_edge = fixed_mul(T.depth, wrap_mul(proj_y, frame_horizon));
    const int64_t bottom_edge =
        fixed_mul(T.depth, wrap_mul(proj_y, frame_horizon - view_height));
    if (J < bottom_edge || J - (int64_t)P.height * 65536 > top_edge) return;
    const int64_t xstep = fixed_mul(T.depth, proj_x);
    const int64_t ystep = fixed_mul(T.depth, proj_y);
    if (xstep <= 0 || ystep <= 0) return;

    int64_t x_first, u_first;
    if (L >= B) {
        x_first = 0;
        u_first = L - B;
    } else {
        x_first = half - (L + xstep / 2) / xstep;
        if (x_first < 0) x_first = 0;
        u_first = 0;
        if (x_first >= view_width) return;
    }
    int64_t y_first, v_first;
    if (J >= top_edge) {
        y_first = 0;
        v_first = J - top_edge;
    } else {
        y_first = frame_horizon - J / ystep;
        if (y_first < 0) y_first = 0;
        v_first = J - top_edge + y_first * ystep;
        if (v_first < 0) {
            v_first += ystep;
            y_first++;
        }
        if (y_first >= view_height) return;
    }
    int64_t n = ((int64_t)P.height * 65536 - v_first) / ystep;
    if (y_first + n > view_height) n = view_height - y_first;
    if (n <= 0) return;
    const uint32_t D = (uint32_t)T.depth;

    if (step_mode) step_pause();
    flush_spans(D, false);

    wall_event strip{};
    strip.top = (uint32_t)y_first;
    strip.count = (uint16_t)n;
    strip.light = (uint16_t)T.light;
    strip.v = (fixed)v_first;
    strip.v_step = (fixed)ystep;
    const int64_t u_end = (int64_t)P.width * 65536;
    for (int64_t x = x_first, u = u_first; u < u_end && x < view_width; x++, u += xstep) {
        strip.column = P.tinx[u >> 16];
        wall_event*& head = column_walls[x];
        while (head && head->depth >= D) {
            draw_strip((int32_t)x, head);
            head = head->next;
        }
        draw_masked_column(render_buffer + x, &strip);
    }
}

}  // namespace

void compose_frame() {
    if (keep_list_heads) std::memcpy(saved_heads, column_walls, sizeof(wall_event*) * view_width);
    floor_row** tail = &floor_row_chain;
    for (int32_t r = 0; r < view_height; r++) {
        if (!row_floors[r]) continue;
        floor_row& row = floor_rows[r];
        row.dest = render_buffer + (size_t)r * row_stride;
        row.pending = row_floors[r];
        *tail = &row;
        tail = &row.next;
    }
    *tail = nullptr;

    for (const tobj_event* T = tobj_list; T; T = T->next) draw_thing(*T);

    flush_spans(0, true);
    for (int32_t x = 0; x < view_width; x++)
        for (const wall_event* w = column_walls[x]; w; w = w->next) draw_strip(x, w);
}

void recompose_frame() {
    std::memcpy(column_walls, saved_heads, sizeof(wall_event*) * view_width);
    compose_frame();
}
