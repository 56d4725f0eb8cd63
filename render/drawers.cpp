// The inner loops: wall and masked columns and floor spans through a light table.
#include "render/drawers.h"

#include <cstddef>

#include "render/projection.h"
#include "surfaces/colormaps.h"

namespace {
// Light 31 and beyond use the darkest table. The tables lie on 256-byte
// boundaries, so a texel indexes its shade with one load.
inline const uint8_t* shade_table(uint16_t light) { return colormaps + ((light < 31 ? light : 31) << 8); }

// The rows of a strip whose texture is not 128 rows tall. For a power of
// two, the steps are shifted so that the texel row is the top bits of the
// running sum, as for 128; any other height keeps the sum within one
// repeat of its rows (v and v_step come so, events.h). Unrolled like the
// 128-row loops.

// A power of two of rows, 2^ROW_BITS.
template <int ROW_BITS>
struct rows_by_bits {
    uint32_t p, step;
    rows_by_bits(const wall_event* strip)
        : p((uint32_t)strip->v << (16 - ROW_BITS)), step((uint32_t)strip->v_step << (16 - ROW_BITS)) {}
    uint32_t row() const { return p >> (32 - ROW_BITS); }
    void next() { p += step; }
};

// Any number of rows, between two repeats: the running sum (below
// rows * 65536) is the row itself.
struct rows_in_one_repeat {
    uint32_t f, step;
    uint32_t row() const { return f >> 16; }
    void next() { f += step; }
};

template <class Rows>
[[gnu::always_inline]] inline void opaque_rows(uint8_t* dest, int32_t pitch, const uint8_t* shade, const uint8_t* col,
                                               Rows r, int n) {
    int passes = (n + 7) >> 3;
    // clang-format off
    switch (n & 7) {
        case 0: do { *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 7:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 6:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 5:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 4:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 3:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 2:      *dest = shade[col[r.row()]]; r.next(); dest += pitch; [[fallthrough]];
        case 1:      *dest = shade[col[r.row()]]; r.next(); dest += pitch;
                } while (--passes > 0);
    }
    // clang-format on
}

template <class Rows>
[[gnu::always_inline]] inline void masked_rows(uint8_t* dest, int32_t pitch, const uint8_t* shade, const uint8_t* col,
                                               Rows r, int n) {
    uint8_t t;
    int passes = (n + 3) >> 2;
    // clang-format off
    switch (n & 3) {
        case 0: do { if ((t = col[r.row()])) *dest = shade[t]; r.next(); dest += pitch; [[fallthrough]];
        case 3:      if ((t = col[r.row()])) *dest = shade[t]; r.next(); dest += pitch; [[fallthrough]];
        case 2:      if ((t = col[r.row()])) *dest = shade[t]; r.next(); dest += pitch; [[fallthrough]];
        case 1:      if ((t = col[r.row()])) *dest = shade[t]; r.next(); dest += pitch;
                } while (--passes > 0);
    }
    // clang-format on
}

// A strip's rows in runs that each stay within one repeat of a texture
// whose height is no power of two, the sum taken back by the height
// between runs: draw(dest, rows, n) paints n rows.
template <class Draw>
[[gnu::always_inline]] inline void draw_in_repeats(uint8_t* dest, int32_t pitch, const wall_event* strip, uint32_t rows,
                                                   int n, Draw draw) {
    const uint32_t span = rows << 16;
    uint32_t f = (uint32_t)strip->v, step = (uint32_t)strip->v_step;
    // Only the events' own values are in range; others are made so rather
    // than read past the column.
    if (f >= span) f %= span;
    if (step >= span) step %= span;
    for (int left = n; left > 0;) {
        // The pixels before the sum reaches the height: all that are left
        // when the last of them is still below it.
        uint32_t k = (uint32_t)left;
        if (f + (uint64_t)(k - 1) * step >= span) k = (span - f + step - 1) / step;
        draw(dest, rows_in_one_repeat{f, step}, (int)k);
        dest += (size_t)k * pitch;
        f += k * step - span;  // below step, when the run reached the height
        left -= (int)k;
    }
}

// The heights of the textures levels use most, other than 128, each with a
// loop of its own; any other height in runs within one repeat.
template <class Draw>
[[gnu::always_inline]] inline void by_height(uint8_t* dest, int32_t pitch, const wall_event* strip, uint32_t rows,
                                             int n, Draw draw) {
    switch (rows) {
        case 8: return draw(dest, rows_by_bits<3>(strip), n);
        case 16: return draw(dest, rows_by_bits<4>(strip), n);
        case 32: return draw(dest, rows_by_bits<5>(strip), n);
        case 64: return draw(dest, rows_by_bits<6>(strip), n);
        case 256: return draw(dest, rows_by_bits<8>(strip), n);
        case 512: return draw(dest, rows_by_bits<9>(strip), n);
        case 1024: return draw(dest, rows_by_bits<10>(strip), n);
        default: break;
    }
    draw_in_repeats(dest, pitch, strip, rows, n, draw);
}

// An opaque or a masked strip of any height but 128, whose loop its
// caller has.
template <bool masked>
[[gnu::noinline]] void draw_rows(uint8_t* dest, const wall_event* strip, uint32_t rows) {
    const int32_t pitch = row_stride;
    const uint8_t* shade = shade_table(strip->light);
    const uint8_t* col = strip->column;
    auto draw = [&](uint8_t* to, auto r, int n) {
        if constexpr (masked)
            masked_rows(to, pitch, shade, col, r, n);
        else
            opaque_rows(to, pitch, shade, col, r, n);
    };
    by_height(dest, pitch, strip, rows, strip->count, draw);
}

// Translucent: each texel, shaded, is mixed with the pixel already there
// through the table (background * 256 + foreground); texel 0 is a hole as
// in the masked loops. Unrolled by four.
template <class Rows>
[[gnu::always_inline]] inline void blended_rows(uint8_t* dest, int32_t pitch, const uint8_t* shade,
                                                const uint8_t* blend, const uint8_t* col, Rows r, int n) {
    uint8_t t;
    int passes = (n + 3) >> 2;
    // clang-format off
    switch (n & 3) {
        case 0: do { if ((t = col[r.row()])) *dest = blend[(uint32_t)*dest << 8 | shade[t]]; r.next(); dest += pitch; [[fallthrough]];
        case 3:      if ((t = col[r.row()])) *dest = blend[(uint32_t)*dest << 8 | shade[t]]; r.next(); dest += pitch; [[fallthrough]];
        case 2:      if ((t = col[r.row()])) *dest = blend[(uint32_t)*dest << 8 | shade[t]]; r.next(); dest += pitch; [[fallthrough]];
        case 1:      if ((t = col[r.row()])) *dest = blend[(uint32_t)*dest << 8 | shade[t]]; r.next(); dest += pitch;
                } while (--passes > 0);
    }
    // clang-format on
}

}  // namespace

// Each loop starts on a cache line, so that where it falls in the line
// does not change with the code placed before it (a wall loop moved by
// other changes took 11% longer on one thread).
//
// For 128 rows (and a thing's columns) the steps are pre-shifted so that
// the texel row is the top 7 bits of the running sum: wrapping at 128 rows
// costs nothing. The loops are unrolled by eight with a computed entry for
// the remainder. Other heights have loops of their own (draw_rows).
[[gnu::aligned(64)]] void draw_wall_column_128(uint8_t* column_base, const wall_event* strip) {
    int n = strip->count;
    if (n == 0) return;
    const int32_t pitch = row_stride;
    uint8_t* dest = column_base + (size_t)(strip->top & WALL_TOP_ROW) * pitch;
    const uint8_t* shade = shade_table(strip->light);
    const uint8_t* col = strip->column;
    uint32_t p = (uint32_t)strip->v << 9;
    const uint32_t step = (uint32_t)strip->v_step << 9;
    int passes = (n + 7) >> 3;
    // The unrolled loop keeps one pixel to a line.
    // clang-format off
    switch (n & 7) {
        case 0: do { *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 7:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 6:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 5:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 4:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 3:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 2:      *dest = shade[col[p >> 25]]; p += step; dest += pitch; [[fallthrough]];
        case 1:      *dest = shade[col[p >> 25]]; p += step; dest += pitch;
                } while (--passes > 0);
    }
    // clang-format on
}

// Texel 0 is a hole and leaves the pixel as it is; unrolled by four.
[[gnu::aligned(64)]] void draw_masked_column_128(uint8_t* column_base, const wall_event* strip) {
    int n = strip->count;
    if (n == 0) return;
    const int32_t pitch = row_stride;
    uint8_t* dest = column_base + (size_t)(strip->top & WALL_TOP_ROW) * pitch;
    const uint8_t* shade = shade_table(strip->light);
    const uint8_t* col = strip->column;
    uint32_t p = (uint32_t)strip->v << 9;
    const uint32_t step = (uint32_t)strip->v_step << 9;
    uint8_t t;
    int passes = (n + 3) >> 2;
    // The unrolled loop keeps one pixel to a line.
    // clang-format off
    switch (n & 3) {
        case 0: do { if ((t = col[p >> 25])) *dest = shade[t]; p += step; dest += pitch; [[fallthrough]];
        case 3:      if ((t = col[p >> 25])) *dest = shade[t]; p += step; dest += pitch; [[fallthrough]];
        case 2:      if ((t = col[p >> 25])) *dest = shade[t]; p += step; dest += pitch; [[fallthrough]];
        case 1:      if ((t = col[p >> 25])) *dest = shade[t]; p += step; dest += pitch;
                } while (--passes > 0);
    }
    // clang-format on
}

void draw_wall_column_rows(uint8_t* column_base, const wall_event* strip) {
    if (strip->count == 0) return;
    draw_rows<false>(column_base + (size_t)(strip->top & WALL_TOP_ROW) * row_stride, strip, strip_rows(strip->top));
}

void draw_masked_column_rows(uint8_t* column_base, const wall_event* strip) {
    if (strip->count == 0) return;
    draw_rows<true>(column_base + (size_t)(strip->top & WALL_TOP_ROW) * row_stride, strip, strip_rows(strip->top));
}

// Every height in one function: translucent strips are few, and the
// opaque and masked loops stay as they are.
void draw_translucent_column(uint8_t* column_base, const wall_event* strip, const uint8_t* blend) {
    const int n = strip->count;
    if (n == 0) return;
    const int32_t pitch = row_stride;
    uint8_t* dest = column_base + (size_t)(strip->top & WALL_TOP_ROW) * pitch;
    const uint8_t* shade = shade_table(strip->light);
    const uint8_t* col = strip->column;
    auto draw = [&](uint8_t* to, auto r, int k) { blended_rows(to, pitch, shade, blend, col, r, k); };
    const uint32_t rows = strip_rows(strip->top);
    if (rows == 0 || rows == 128) return draw(dest, rows_by_bits<7>(strip), n);
    by_height(dest, pitch, strip, rows, n, draw);
}

// Flat column and row are bits 16..21 of the world coordinates: the steps
// are shifted left by 10 so that each is the top 6 bits of its sum. Runs of
// four pixels find their texels side by side in vector lanes (the same
// wrapping sums, four steps apart); short spans and the last few pixels go
// one at a time, unrolled by eight with a computed entry.
[[gnu::aligned(64)]] void draw_floor_span(uint8_t* row_base, const floor_event* span) {
    int n = span->count;
    if (n == 0) return;
    uint8_t* dest = row_base + span->left;
    const uint8_t* shade = shade_table(span->light);
    const uint8_t* flat = span->flat;
    uint32_t pu = (uint32_t)span->u << 10, pv = (uint32_t)span->v << 10;
    const uint32_t su = (uint32_t)span->u_step << 10, sv = (uint32_t)span->v_step << 10;
    if (n >= 8) {
        typedef uint32_t lanes __attribute__((vector_size(16)));
        lanes u = {pu, pu + su, pu + 2 * su, pu + 3 * su};
        lanes v = {pv, pv + sv, pv + 2 * sv, pv + 3 * sv};
        const lanes u4 = {4 * su, 4 * su, 4 * su, 4 * su}, v4 = {4 * sv, 4 * sv, 4 * sv, 4 * sv};
        do {
            const lanes texel = ((v >> 26) << 6) | (u >> 26);
            dest[0] = shade[flat[texel[0]]];
            dest[1] = shade[flat[texel[1]]];
            dest[2] = shade[flat[texel[2]]];
            dest[3] = shade[flat[texel[3]]];
            dest += 4;
            u += u4;
            v += v4;
            n -= 4;
        } while (n >= 4);
        pu = u[0];
        pv = v[0];
    }
    if (n == 0) return;
#define QAX_TEXEL flat[((pv >> 26) << 6) | (pu >> 26)]
    int passes = (n + 7) >> 3;
    // The unrolled loop keeps one pixel to a line.
    // clang-format off
    switch (n & 7) {
        case 0: do { *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 7:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 6:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 5:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 4:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 3:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 2:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv; [[fallthrough]];
        case 1:      *dest++ = shade[QAX_TEXEL]; pu += su; pv += sv;
                } while (--passes > 0);
    }
        // clang-format on
#undef QAX_TEXEL
}
