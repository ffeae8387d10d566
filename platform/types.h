// Fixed-size integer names used throughout the emulator.
#ifndef VORNA_PLATFORM_TYPES_H
#define VORNA_PLATFORM_TYPES_H

#include <cstddef>
#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;

// A 128-bit quadword as the EE sees it: little-endian lanes.
union alignas(16) u128 {
    u64 UD[2];
    s64 SD[2];
    u32 UL[4];
    s32 SL[4];
    u16 US[8];
    s16 SS[8];
    u8 UC[16];
    s8 SC[16];
    float F[4];
};

#endif
