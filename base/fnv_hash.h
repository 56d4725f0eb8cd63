// The 64-bit FNV-1a hash: how frames and WAD directories are known by a
// number (the golden frames, the walks' file checks).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

inline uint64_t fnv1a(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * FNV_PRIME;
    return h;
}
