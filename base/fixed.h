// 16.16 fixed point and binary angles, shared by every stage of the viewer.
#pragma once
#include <cstdint>

typedef int32_t fixed;
typedef uint16_t angle_t;  // 65536 to a full turn, 0 facing east

constexpr fixed FIXED_ONE = 0x10000;
constexpr angle_t ANGLE_EIGHTH = 8192;  // 45 degrees

// Whole map units as fixed point. The shift is done unsigned: values beyond
// the 16-bit range wrap as the 32-bit arithmetic of the renderer does.
inline fixed map_to_fixed(int32_t units) { return (fixed)((uint32_t)units << 16); }

// 32-bit sums, differences and products that wrap, as the fixed-point
// arithmetic of the renderer expects, instead of overflowing.
inline fixed wrap_add(fixed a, fixed b) { return (fixed)((uint32_t)a + (uint32_t)b); }
inline fixed wrap_sub(fixed a, fixed b) { return (fixed)((uint32_t)a - (uint32_t)b); }
inline fixed wrap_mul(int32_t a, int32_t b) { return (fixed)((uint32_t)a * (uint32_t)b); }

// Full 64-bit product, arithmetic shift, low 32 bits kept.
inline fixed fixed_mul(fixed a, fixed b) { return (fixed)(uint32_t)(uint64_t)(((int64_t)a * b) >> 16); }

// (a * 65536) / b with a 64-bit dividend, truncated toward zero. A quotient
// beyond 32 bits, or a zero divisor, gives the nearest 32-bit value of the
// right sign instead of a wrapped one.
inline fixed fixed_div(fixed a, fixed b) {
    int64_t n = (int64_t)a * 65536;
    if (b == 0) return n > 0 ? INT32_MAX : n < 0 ? INT32_MIN : 0;
    int64_t q = n / b;
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return (fixed)q;
}
