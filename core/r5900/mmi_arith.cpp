// MMI lane arithmetic, saturation, compares, logic and shifts.
#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"

namespace {

// Each lane of rd from the same lanes of rs and rt. Both sources are copied
// before rd is written, so rd may equal either.
template <typename Op> inline void words(Op op)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
#pragma GCC unroll 16
    for (int i = 0; i < 4; i++)
        d.UL[i] = op(s, t, i);
    eeRegs.gpr[rd] = d;
}

template <typename Op> inline void halves(Op op)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
#pragma GCC unroll 16
    for (int i = 0; i < 8; i++)
        d.US[i] = (u16)op(s, t, i);
    eeRegs.gpr[rd] = d;
}

template <typename Op> inline void bytes(Op op)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
        d.UC[i] = (u8)op(s, t, i);
    eeRegs.gpr[rd] = d;
}

} // namespace

#define LANE_OP(kind, name, expr)                                                                            \
    void eeInt##name()                                                                                      \
    {                                                                                                        \
        kind([](const u128 &s, const u128 &t, int i) {                                                       \
            (void)s;                                                                                         \
            (void)t;                                                                                         \
            return expr;                                                                                     \
        });                                                                                                  \
    }

// Wrapping sums and differences (unsigned lanes, so overflow is defined).
LANE_OP(words, PADDW, s.UL[i] + t.UL[i])
LANE_OP(words, PSUBW, s.UL[i] - t.UL[i])
LANE_OP(halves, PADDH, s.US[i] + t.US[i])
LANE_OP(halves, PSUBH, s.US[i] - t.US[i])
LANE_OP(bytes, PADDB, s.UC[i] + t.UC[i])
LANE_OP(bytes, PSUBB, s.UC[i] - t.UC[i])
LANE_OP(halves, PADSBH, i < 4 ? s.US[i] - t.US[i] : s.US[i] + t.US[i])

// Signed saturation: the exact result in a wider type, then clamped.
LANE_OP(words, PADDSW, (u32)mmiClampS32((s64)s.SL[i] + t.SL[i]))
LANE_OP(words, PSUBSW, (u32)mmiClampS32((s64)s.SL[i] - t.SL[i]))
LANE_OP(halves, PADDSH, mmiClampS16(s.SS[i] + t.SS[i]))
LANE_OP(halves, PSUBSH, mmiClampS16(s.SS[i] - t.SS[i]))
LANE_OP(bytes, PADDSB, mmiClampS8(s.SC[i] + t.SC[i]))
LANE_OP(bytes, PSUBSB, mmiClampS8(s.SC[i] - t.SC[i]))

// Unsigned saturation.
LANE_OP(words, PADDUW, (u64)s.UL[i] + t.UL[i] > 0xFFFFFFFFu ? 0xFFFFFFFFu : s.UL[i] + t.UL[i])
LANE_OP(halves, PADDUH, s.US[i] + t.US[i] > 0xFFFF ? 0xFFFF : s.US[i] + t.US[i])
LANE_OP(bytes, PADDUB, s.UC[i] + t.UC[i] > 0xFF ? 0xFF : s.UC[i] + t.UC[i])
LANE_OP(words, PSUBUW, s.UL[i] > t.UL[i] ? s.UL[i] - t.UL[i] : 0u)
LANE_OP(halves, PSUBUH, s.US[i] > t.US[i] ? s.US[i] - t.US[i] : 0)
LANE_OP(bytes, PSUBUB, s.UC[i] > t.UC[i] ? s.UC[i] - t.UC[i] : 0)

// Compares give all ones or zero.
LANE_OP(words, PCGTW, s.SL[i] > t.SL[i] ? 0xFFFFFFFFu : 0u)
LANE_OP(halves, PCGTH, s.SS[i] > t.SS[i] ? 0xFFFF : 0)
LANE_OP(bytes, PCGTB, s.SC[i] > t.SC[i] ? 0xFF : 0)
LANE_OP(words, PCEQW, s.UL[i] == t.UL[i] ? 0xFFFFFFFFu : 0u)
LANE_OP(halves, PCEQH, s.US[i] == t.US[i] ? 0xFFFF : 0)
LANE_OP(bytes, PCEQB, s.UC[i] == t.UC[i] ? 0xFF : 0)

LANE_OP(words, PMAXW, s.SL[i] > t.SL[i] ? s.UL[i] : t.UL[i])
LANE_OP(halves, PMAXH, s.SS[i] > t.SS[i] ? s.US[i] : t.US[i])
LANE_OP(words, PMINW, s.SL[i] < t.SL[i] ? s.UL[i] : t.UL[i])
LANE_OP(halves, PMINH, s.SS[i] < t.SS[i] ? s.US[i] : t.US[i])

// Absolute value of rt; the most negative value has none and stays.
LANE_OP(words, PABSW, t.SL[i] < 0 ? 0u - t.UL[i] : t.UL[i])
LANE_OP(halves, PABSH, t.SS[i] < 0 ? 0 - t.US[i] : t.US[i])

LANE_OP(words, PAND, s.UL[i] & t.UL[i])
LANE_OP(words, POR, s.UL[i] | t.UL[i])
LANE_OP(words, PXOR, s.UL[i] ^ t.UL[i])
LANE_OP(words, PNOR, ~(s.UL[i] | t.UL[i]))

// Immediate shifts of rt; left shifts work on unsigned lanes. The count is
// below the lane width, so no shift is undefined.
#define SHIFT_OP(kind, name, expr)                                                                           \
    void eeInt##name()                                                                                      \
    {                                                                                                        \
        const u32 n = MMI_SA;                                                                                \
        kind([n](const u128 &, const u128 &t, int i) { return expr; });                                      \
    }

SHIFT_OP(halves, PSLLH, t.US[i] << (n & 15))
SHIFT_OP(halves, PSRLH, t.US[i] >> (n & 15))
SHIFT_OP(halves, PSRAH, t.SS[i] >> (n & 15))
SHIFT_OP(words, PSLLW, t.UL[i] << n)
SHIFT_OP(words, PSRLW, t.UL[i] >> n)
SHIFT_OP(words, PSRAW, (u32)(t.SL[i] >> n))

// Variable shifts: words 0 and 2 of rt, each result sign-extended into its
// doubleword.
namespace {
template <typename Op> inline void variableShift(Op op)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
    d.UD[0] = mmiSext32(op(t, 0, s.UL[0] & 31));
    d.UD[1] = mmiSext32(op(t, 2, s.UL[2] & 31));
    eeRegs.gpr[rd] = d;
}
} // namespace

void eeIntPSLLVW() { variableShift([](const u128 &t, int i, u32 n) { return t.UL[i] << n; }); }
void eeIntPSRLVW() { variableShift([](const u128 &t, int i, u32 n) { return t.UL[i] >> n; }); }
void eeIntPSRAVW() { variableShift([](const u128 &t, int i, u32 n) { return (u32)(t.SL[i] >> n); }); }

// Bits below the sign bit that equal it, for rs words 0 and 1.
void eeIntPLZCW()
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS];
    for (int i = 0; i < 2; i++) {
        const u32 v = s.UL[i] ^ ((s.UL[i] & 0x80000000u) ? 0xFFFFFFFFu : 0u);
        eeRegs.gpr[rd].UL[i] = v ? (u32)__builtin_clz(v) - 1 : 31;
    }
}

// Bits SA..SA+127 of the 256-bit value rs:rt. Counts of 128 and more (only
// MTSA stores them) keep following that rule: zeros come in from above, and
// from 256 on the result is 0. Every 64-bit shift is kept below 64.
void eeIntQFSRV()
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    const u64 w[4] = {t.UD[0], t.UD[1], s.UD[0], s.UD[1]};
    const u32 sa = eeRegs.sa;
    const u32 q = sa >= 256 ? 4 : sa / 64;
    const u32 r = sa % 64;
    u128 d;
    for (u32 i = 0; i < 2; i++) {
        const u64 lo = i + q < 4 ? w[i + q] : 0;
        const u64 hi = i + q + 1 < 4 ? w[i + q + 1] : 0;
        d.UD[i] = r ? (lo >> r) | (hi << (64 - r)) : lo;
    }
    eeRegs.gpr[rd] = d;
}
