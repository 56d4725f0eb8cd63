// 16.16 fixed point and binary angles, shared by every stage of the viewer.
#pragma once
#include <cstdint>

typedef int32_t fixed;
typedef uint16_t angle_t;  // 65536 to a full turn, 0 facing east

constexpr fixed FIXED_ONE = 0x10000;

// Full 64-bit product, arithmetic shift, low 32 bits kept.
inline fixed fixed_mul(fixed a, fixed b) {
    return (fixed)(uint32_t)(uint64_t)(((int64_t)a * b) >> 16);
}

// (a * 65536) / b with a 64-bit dividend, truncated toward zero, low 32 bits
// kept. Callers keep b non-zero.
inline fixed fixed_div(fixed a, fixed b) {
    return (fixed)(uint32_t)(uint64_t)(((int64_t)a * 65536) / b);
}
