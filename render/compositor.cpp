// The compositor: paints the frame's events back to front, each thing
// between what lies behind it and what lies in front.
#include "render/compositor.h"

#include <chrono>
#include <cstring>

#include "anim/level_clock.h"
#include "base/keys.h"
#include "level/thing_types.h"
#include "level/translucent_lines.h"
#include "render/bsp.h"
#include "render/drawers.h"
#include "render/events.h"
#include "render/frame_target.h"
#include "render/pick.h"
#include "render/projection.h"
#include "render/render_imports.h"
#include "render/workers.h"
#include "surfaces/sprites.h"

bool keep_list_heads;

namespace {

// A thing of all frames shows its next one each 64 ms, all in step.
constexpr uint32_t SPRITE_FRAME_MS = 64;

// The frame a thing shows at the level's time now.
uint32_t thing_frame(const tobj& t) {
    switch ((frame_cycle)t.frame_cycle) {
        case frame_cycle::still: return t.still_frame;
        case frame_cycle::stand: return tics_of(level_time) / t.stand_tics % 2;
        default: return level_time / SPRITE_FRAME_MS % t.nstates;
    }
}
// A picture's top stands this many units above its top offset.
constexpr int64_t SPRITE_TOP_RAISE = 4;

wall_event* saved_heads[MAX_VIEW_COLUMNS];

// The columns [first, end) that one worker paints, with its own copy of
// the rows that still have spans: the walk gave each band the parts of the
// spans in its columns, so that a pixel gets the writes it gets from one
// band for the whole frame, in the same order.
struct column_band {
    int32_t first, end;
    floor_row rows[MAX_VIEW_ROWS];
    floor_row* chain;
    // No pending span lies deeper than this: a thing at least as deep
    // has nothing to flush.
    uint32_t deepest;
};
column_band bands[MAX_COMPOSE_THREADS];

// The pick's pixel. Events are painted back to front, so the last one
// noted writing it is the one that shows.
uint8_t* watched_pixel() { return render_target.buffer + (size_t)pick.y * row_stride + pick.x; }

// The frame and rotation of the thing whose columns are being drawn.
uint32_t drawn_thing_frame;
uint8_t drawn_thing_rotation;

void note_owner(uint32_t owner) {
    pick.painted = true;
    pick.owner = owner;
    if (unpack_owner(owner).kind == owner_kind::thing) {
        pick.thing_frame = drawn_thing_frame;
        pick.thing_rotation = drawn_thing_rotation;
    }
}

// Before strip w is drawn in column x: notes it when it writes the watched
// pixel. A masked strip writes only where its picture has texels: its
// watched row is drawn alone over two different values, and it wrote the
// pixel unless both stayed.
void watch_strip(int32_t x, const wall_event* w) {
    const int32_t top = (int32_t)(w->top & WALL_TOP_ROW);
    if (x != pick.x || pick.y < top || pick.y >= top + w->count) return;
    if (!(w->top & WALL_MASKED)) {
        note_owner(w->owner);
        return;
    }
    wall_event row = *w;
    row.top = (w->top & ~WALL_TOP_ROW) | (uint32_t)pick.y;
    row.count = 1;
    row.v = strip_v_after(*w, pick.y - top);
    uint8_t* p = watched_pixel();
    const uint8_t kept = *p;
    *p = 0;
    draw_masked_column(render_target.buffer + x, &row);
    const uint8_t over_0 = *p;
    *p = 255;
    draw_masked_column(render_target.buffer + x, &row);
    const uint8_t over_255 = *p;
    *p = kept;
    if (over_0 != 0 || over_255 != 255) note_owner(w->owner);
}

// Out of the strips' loop, which most frames run without one.
[[gnu::noinline]] void draw_translucent_strip(uint8_t* base, const wall_event* w) {
    draw_translucent_column(base, w, line_blend_table(w->owner & OWNER_LINE_MASK));
}

// Inlined into the strips' loops: a call for each strip would cost the
// walls' pass more than the drawing of short strips.
template <bool watch>
[[gnu::always_inline]] inline void draw_strip(int32_t x, const wall_event* w) {
    if constexpr (watch) watch_strip(x, w);
    uint8_t* base = render_target.buffer + x;
    if (w->top & WALL_MASKED) {
        if (w->top & WALL_TRANSLUCENT) [[unlikely]]
            draw_translucent_strip(base, w);
        else
            draw_masked_column(base, w);
    } else {
        draw_wall_column(base, w);
    }
}

// Passes of rows for the walls: more than one when a view is tall, so that
// the rows a column writes are still cached when its neighbour writes them.
int32_t wall_passes() {
    const int32_t rows = wall_pass_rows < 1 ? 1 : wall_pass_rows;
    return (view_height + rows - 1) / rows;
}

// The rows [from, to) of a strip. The cut strip starts where the whole one
// would be at its first row, in the drawers' wrapping arithmetic.
template <bool watch>
void draw_strip_rows(int32_t x, const wall_event* w, int32_t from, int32_t to) {
    const int32_t top = (int32_t)(w->top & WALL_TOP_ROW), end = top + w->count;
    if (end <= from || top >= to) return;
    if (top >= from && end <= to) {
        draw_strip<watch>(x, w);
        return;
    }
    wall_event part = *w;
    const int32_t first = top > from ? top : from, last = end < to ? end : to;
    part.top = (w->top & ~WALL_TOP_ROW) | (uint32_t)first;
    part.count = (uint16_t)(last - first);
    part.v = strip_v_after(*w, first - top);
    draw_strip<watch>(x, &part);
}

// The part of a span inside the band's columns.
template <bool watch>
void draw_span_part(const column_band& band, uint8_t* row_base, const floor_event* e) {
    const int32_t end = e->left + e->count;
    if constexpr (watch) {
        if (row_base == render_target.buffer + (size_t)pick.y * row_stride && pick.x >= e->left && pick.x < end &&
            pick.x >= band.first && pick.x < band.end)
            note_owner(e->owner);
    }
    if (e->left >= band.first && end <= band.end) {
        draw_floor_span(row_base, e);
        return;
    }
    const int32_t from = e->left > band.first ? e->left : band.first, to = end < band.end ? end : band.end;
    if (from >= to) return;
    floor_event part = *e;
    part.left = from;
    part.count = (uint16_t)(to - from);
    // The flat position where the cut begins, in the drawer's wrapping
    // arithmetic.
    part.u = wrap_add(e->u, wrap_mul(from - e->left, e->u_step));
    part.v = wrap_add(e->v, wrap_mul(from - e->left, e->v_step));
    draw_floor_span(row_base, &part);
}

// Draws the pending spans of every row that lie farther than depth (all of
// them for depth 0 with all_of set), unlinking rows that run out.
template <bool watch>
void flush_spans(column_band& band, uint32_t depth, bool all_of) {
    if (!all_of && band.deepest <= depth) return;
    uint32_t deepest = 0;
    floor_row** link = &band.chain;
    while (floor_row* row = *link) {
        if (!all_of && row->pending_depth <= depth) {
            if (row->pending_depth > deepest) deepest = row->pending_depth;
            link = &row->next;
            continue;
        }
        floor_event* e = row->pending;
        while (e && (all_of || e->depth > depth)) {
            draw_span_part<watch>(band, row->dest, e);
            e = e->next;
        }
        row->pending = e;
        if (!e) {
            *link = row->next;
        } else {
            row->pending_depth = e->depth;
            if (e->depth > deepest) deepest = e->depth;
            link = &row->next;
        }
    }
    band.deepest = deepest;
}

// Where a thing's picture falls in the view: its first column x_first and
// the picture's u there (16.16), its first row y_first and v there, n rows,
// and the picture's steps per column and per row.
struct thing_place {
    const Sprite* picture;
    uint32_t frame;  // of the thing's animation, 0 for A
    int64_t x_first, u_first, u_end, y_first, v_first, n, xstep, ystep;
};

// The thing's picture clipped to the view; false when none of it shows. In
// view space at the thing's depth, picture_left and picture_top are the
// picture's left and top edges, view_half is half the view's width,
// view_top and view_bottom its upper and lower borders.
bool place_thing(const tobj_event& event, thing_place& p) {
    const tobj& thing = *event.tobj;
    const uint32_t f = thing_frame(thing);
    const Sprite& picture = *sprite_picture(&thing, f, event.rotation);
    p.picture = &picture;
    p.frame = f;
    const int32_t half = view_width / 2;
    const int64_t picture_left = (int64_t)event.lateral + (int64_t)picture.left_offset * 65536;
    const int64_t view_half = fixed_mul(event.depth, wrap_mul(proj_x, half));
    if (picture_left - (int64_t)picture.width * 65536 > view_half || picture_left < -view_half) return false;
    const int64_t picture_top =
        (int64_t)thing.z - ((int64_t)event.eye_above_base - picture.top_offset - SPRITE_TOP_RAISE) * 65536;
    const int64_t view_top = fixed_mul(event.depth, wrap_mul(proj_y, frame_horizon));
    const int64_t view_bottom = fixed_mul(event.depth, wrap_mul(proj_y, frame_horizon - view_height));
    if (picture_top < view_bottom || picture_top - (int64_t)picture.height * 65536 > view_top) return false;
    p.xstep = fixed_mul(event.depth, proj_x);
    p.ystep = fixed_mul(event.depth, proj_y);
    if (p.xstep <= 0 || p.ystep <= 0) return false;

    if (picture_left >= view_half) {
        p.x_first = 0;
        p.u_first = picture_left - view_half;
    } else {
        p.x_first = half - (picture_left + p.xstep / 2) / p.xstep;
        if (p.x_first < 0) p.x_first = 0;
        p.u_first = 0;
        if (p.x_first >= view_width) return false;
    }
    if (picture_top >= view_top) {
        p.y_first = 0;
        p.v_first = picture_top - view_top;
    } else {
        p.y_first = frame_horizon - picture_top / p.ystep;
        if (p.y_first < 0) p.y_first = 0;
        p.v_first = picture_top - view_top + p.y_first * p.ystep;
        if (p.v_first < 0) {
            p.v_first += p.ystep;
            p.y_first++;
        }
        if (p.y_first >= view_height) return false;
    }
    p.n = ((int64_t)picture.height * 65536 - p.v_first) / p.ystep;
    if (p.y_first + p.n > view_height) p.n = view_height - p.y_first;
    p.u_end = (int64_t)picture.width * 65536;
    return p.n > 0;
}

// The thing's columns in the band in one pass, as at 320x200: the lists
// advance as they are drawn, without the second walk that passes of rows
// need (0.6% of a tour's instructions).
template <bool watch>
void draw_thing_in_one_pass(const column_band& band, const thing_place& p, wall_event& strip, uint32_t depth_key) {
    for (int64_t x = p.x_first, u = p.u_first; u < p.u_end && x < band.end; x++, u += p.xstep) {
        strip.column = p.picture->tinx[u >> 16];
        wall_event*& head = column_walls[x];
        while (head && head->depth >= depth_key) {
            draw_strip<watch>((int32_t)x, head);
            head = head->next;
        }
        if constexpr (watch) watch_strip((int32_t)x, &strip);
        draw_masked_column(render_target.buffer + x, &strip);
    }
}

// The same writes, pass by pass of rows: in each column the walls behind
// the thing, then the thing; the lists advance after the last pass.
template <bool watch>
void draw_thing_in_passes(const column_band& band, const thing_place& p, wall_event& strip, uint32_t depth_key,
                          int32_t passes) {
    int64_t x_end = p.x_first;
    for (int32_t i = 0; i < passes; i++) {
        const int32_t from = view_height * i / passes, to = view_height * (i + 1) / passes;
        int64_t x = p.x_first;
        for (int64_t u = p.u_first; u < p.u_end && x < band.end; x++, u += p.xstep) {
            strip.column = p.picture->tinx[u >> 16];
            for (const wall_event* w = column_walls[x]; w && w->depth >= depth_key; w = w->next)
                draw_strip_rows<watch>((int32_t)x, w, from, to);
            draw_strip_rows<watch>((int32_t)x, &strip, from, to);
        }
        x_end = x;
    }
    for (int64_t x = p.x_first; x < x_end; x++) {
        wall_event*& head = column_walls[x];
        while (head && head->depth >= depth_key) head = head->next;
    }
}

// One thing, clipped to the view: its columns are drawn as masked strips
// after every wall strip and span behind it.
// stepping: the step mode's frame, which stops before each thing. Its own
// instance keeps the wait (and, in the browser, the unwinding the wait
// needs) off every other frame's path.
template <bool watch, bool stepping>
void draw_thing(column_band& band, const tobj_event& event) {
    thing_place p;
    if (!place_thing(event, p)) return;
    const uint32_t depth_key = (uint32_t)event.depth;
    if (p.x_first < band.first) {
        p.u_first += (band.first - p.x_first) * p.xstep;
        p.x_first = band.first;
    }
    // A thing with no column in this band leaves it alone: the spans it
    // would flush are flushed, in the same order, by the next thing that
    // draws here or at the end. The step mode still stops before it.
    if (!stepping && (p.x_first >= band.end || p.u_first >= p.u_end)) return;

    if constexpr (stepping) render_imports.step_pause();
    flush_spans<watch>(band, depth_key, false);

    wall_event strip{};
    strip.owner = indexed_owner(owner_kind::thing, event.tobj->thing);
    if constexpr (watch) {
        drawn_thing_frame = p.frame;
        drawn_thing_rotation = event.rotation;
    }
    strip.top = (uint32_t)p.y_first | WALL_MASKED;
    strip.count = (uint16_t)p.n;
    strip.light = (uint16_t)event.light;
    strip.v = (fixed)p.v_first;
    strip.v_step = (fixed)p.ystep;
    const int32_t passes = wall_passes();
    if (passes == 1)
        draw_thing_in_one_pass<watch>(band, p, strip, depth_key);
    else
        draw_thing_in_passes<watch>(band, p, strip, depth_key, passes);
}

// The whole composition, for the band's columns.
template <bool watch, bool stepping>
void compose_band(int index) {
    column_band& band = bands[index];
    floor_row** tail = &band.chain;
    band.deepest = 0;
    for (int32_t r = 0; r < view_height; r++) {
        floor_event* spans = band_floors[index][r];
        if (!spans) continue;
        floor_row& row = band.rows[r];
        row.dest = render_target.buffer + (size_t)r * row_stride;
        row.pending = spans;
        row.pending_depth = row.pending->depth;
        if (row.pending_depth > band.deepest) band.deepest = row.pending_depth;
        *tail = &row;
        tail = &row.next;
    }
    *tail = nullptr;

    for (const tobj_event* T = tobj_list; T; T = T->next) draw_thing<watch, stepping>(band, *T);

    flush_spans<watch>(band, 0, true);
    // The walls left, pass by pass of rows.
    const int32_t passes = wall_passes();
    // One pass without the cut checks of passes of rows (0.6% of a tour's
    // instructions at 320x200).
    if (passes == 1) {
        for (int32_t x = band.first; x < band.end; x++)
            for (const wall_event* w = column_walls[x]; w; w = w->next) draw_strip<watch>(x, w);
        return;
    }
    for (int32_t i = 0; i < passes; i++) {
        const int32_t from = view_height * i / passes, to = view_height * (i + 1) / passes;
        for (int32_t x = band.first; x < band.end; x++)
            for (const wall_event* w = column_walls[x]; w; w = w->next) draw_strip_rows<watch>(x, w, from, to);
    }
}

// The frame a pick asked for: its bands one after the other on this
// thread, with the watch. A pixel outside the view leaves the pick
// unanswered.
void compose_watched() {
    pick.wanted = false;
    const bool inside = pick.x >= 0 && pick.x < view_width && pick.y >= 0 && pick.y < view_height;
    for (int32_t i = 0; i < band_count; i++) {
        if (inside && render_target.step_mode)
            compose_band<true, true>(i);
        else if (inside)
            compose_band<true, false>(i);
        else if (render_target.step_mode)
            compose_band<false, true>(i);
        else
            compose_band<false, false>(i);
    }
    pick.done = inside;
}

// A band of a frame whose shares are timed.
void timed_band(int index) {
    const auto start = std::chrono::steady_clock::now();
    compose_band<false, false>(index);
    frame_shares.band_ms[index] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int32_t wall_pass_rows = 256;
frame_share frame_shares;

void compose_frame() {
    if (keep_list_heads) std::memcpy(saved_heads, column_walls, sizeof(wall_event*) * view_width);
    const int32_t n = band_count;
    for (int32_t i = 0; i < n; i++) {
        bands[i].first = band_edge[i];
        bands[i].end = band_edge[i + 1];
    }
    if (pick.wanted) {
        compose_watched();
        return;
    }
    frame_shares.bands = (uint32_t)n;
    // Step mode's walk planned one band; it shows the frame thing by thing.
    if (render_target.step_mode)
        for (int32_t i = 0; i < n; i++) compose_band<false, true>(i);
    else if (frame_shares.on && n == 1)
        timed_band(0);
    else if (frame_shares.on)
        run_on_workers(timed_band, n);
    else if (n == 1)
        compose_band<false, false>(0);
    else
        run_on_workers(compose_band<false, false>, n);
}

void recompose_frame() {
    std::memcpy(column_walls, saved_heads, sizeof(wall_event*) * view_width);
    compose_frame();
}
