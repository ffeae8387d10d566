// Field decoding and lane helpers shared by the MMI handler files.
#ifndef VORNA_CORE_R5900_MMI_LANES_H
#define VORNA_CORE_R5900_MMI_LANES_H

#include <emmintrin.h>

#include "core/r5900/r5900.h"

#define MMI_RS ((eeRegs.code >> 21) & 0x1F)
#define MMI_RT ((eeRegs.code >> 16) & 0x1F)
#define MMI_RD ((eeRegs.code >> 11) & 0x1F)
#define MMI_SA ((eeRegs.code >> 6) & 0x1F)

// Saturating narrowings: the value is clamped first, so every cast is in range.
static inline s32 mmiClampS32(s64 v)
{
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1 : (s32)v;
}
static inline s16 mmiClampS16(s32 v) { return v > 0x7FFF ? 0x7FFF : v < -0x8000 ? -0x8000 : (s16)v; }
static inline s8 mmiClampS8(s32 v) { return v > 0x7F ? 0x7F : v < -0x80 ? -0x80 : (s8)v; }

// A u64 viewed as signed without an implementation-defined conversion.
static inline s64 mmiS64(u64 v)
{
    u128 q;
    q.UD[0] = v;
    return q.SD[0];
}
static inline s32 mmiS32(u32 v)
{
    u128 q;
    q.UL[0] = v;
    return q.SL[0];
}

// A 32-bit value sign-extended to 64 bits, as an unsigned doubleword.
static inline u64 mmiSext32(u32 v) { return (u64)(s64)mmiS32(v); }

// rd (when not r0) = op(rs, rt) on whole registers, for the lane forms that
// are one SSE2 operation with exactly their semantics (the host build always
// has SSE2). Both sources are loaded before rd is stored.
template <typename Op> inline void mmiVector(Op op)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const __m128i s = _mm_load_si128((const __m128i *)&eeRegs.gpr[MMI_RS]);
    const __m128i t = _mm_load_si128((const __m128i *)&eeRegs.gpr[MMI_RT]);
    _mm_store_si128((__m128i *)&eeRegs.gpr[rd], op(s, t));
}

// rd (when not r0) from a builder that reads copies of rs and rt, so rd may
// equal either; for the forms that are no single SSE2 operation.
template <typename Build> inline void mmiBuild(Build f)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
    f(d, s, t);
    eeRegs.gpr[rd] = d;
}

#define MMI_VECTOR_OP(name, expr)                                                                            \
    void eeInt##name()                                                                                      \
    {                                                                                                        \
        mmiVector([](__m128i s, __m128i t) {                                                                 \
            (void)s;                                                                                         \
            return expr;                                                                                     \
        });                                                                                                  \
    }

#endif
