// The inner loops: wall and masked columns and floor spans through a light table.
#include "render/drawers.h"

#include <cstddef>

#include "render/projection.h"
#include "surfaces/colormaps.h"

namespace {
// Light 31 and beyond use the darkest table. The tables lie on 256-byte
// boundaries, so a texel indexes its shade with one load.
inline const uint8_t* shade_table(uint16_t light) { return colormaps + ((light < 31 ? light : 31) << 8); }
}  // namespace

// Each drawer starts on a cache line, so that where its loop falls in the
// line does not change with the code placed before it (a wall loop moved
// by other changes took 11% longer on one thread).
//
// The steps are pre-shifted so that the texel row is the top 7 bits of the
// running sum: wrapping at 128 rows costs nothing. The loops are unrolled
// by eight with a computed entry for the remainder.
[[gnu::aligned(64)]] void draw_wall_column(uint8_t* column_base, const wall_event* strip) {
    int n = strip->count;
    if (n == 0) return;
    const int32_t pitch = row_stride;
    uint8_t* dest = column_base + (size_t)strip->top * pitch;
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
[[gnu::aligned(64)]] void draw_masked_column(uint8_t* column_base, const wall_event* strip) {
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
