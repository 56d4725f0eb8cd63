// Reading the little-endian fields of WAD data from bytes of any alignment.
#pragma once
#include <cstdint>

inline uint16_t read_u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline int16_t read_s16(const uint8_t* p) { return (int16_t)read_u16(p); }
inline uint32_t read_u32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline int32_t read_s32(const uint8_t* p) { return (int32_t)read_u32(p); }
