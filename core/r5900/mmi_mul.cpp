// MMI multiply, multiply-add and divide. HI and LO change whatever rd is;
// only the write into rd is skipped for r0.
#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"

namespace {

// Word forms: lane 0 uses w0 of rs/rt and dw0 of HI/LO/rd, lane 1 uses w2 and dw1.
// `op` gives the new 64-bit accumulator from the old one (HI:LO low words) and the operands.
template <typename Op> inline void wordLanes(Op op)
{
    const u32 rd = MMI_RD;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u64 res[2];
    for (int lane = 0; lane < 2; lane++) {
        const int w = 2 * lane;
        const u64 acc = ((u64)eeRegs.hi.UL[w] << 32) | eeRegs.lo.UL[w];
        res[lane] = op(acc, s.UL[w], t.UL[w]);
        eeRegs.lo.UD[lane] = mmiSext32((u32)res[lane]);
        eeRegs.hi.UD[lane] = mmiSext32((u32)(res[lane] >> 32));
    }
    if (rd) {
        eeRegs.gpr[rd].UD[0] = res[0];
        eeRegs.gpr[rd].UD[1] = res[1];
    }
}

inline u64 signedProduct(u32 a, u32 b) { return (u64)((s64)mmiS32(a) * mmiS32(b)); }

} // namespace

void eeIntPMULTW() { wordLanes([](u64, u32 a, u32 b) { return signedProduct(a, b); }); }
void eeIntPMULTUW() { wordLanes([](u64, u32 a, u32 b) { return (u64)a * b; }); }
void eeIntPMADDW() { wordLanes([](u64 acc, u32 a, u32 b) { return acc + signedProduct(a, b); }); }
void eeIntPMADDUW() { wordLanes([](u64 acc, u32 a, u32 b) { return acc + (u64)a * b; }); }
void eeIntPMSUBW() { wordLanes([](u64 acc, u32 a, u32 b) { return acc - signedProduct(a, b); }); }

// Lanes whose divisor is 0 are skipped. -2^31 / -1 has no 32-bit quotient:
// it gives quotient -2^31 and remainder 0 instead of a host fault.
void eeIntPDIVW()
{
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    for (int lane = 0; lane < 2; lane++) {
        const s32 n = s.SL[2 * lane], d = t.SL[2 * lane];
        if (d == 0)
            continue;
        const bool overflow = n == -0x7FFFFFFF - 1 && d == -1;
        eeRegs.lo.SD[lane] = overflow ? n : n / d;
        eeRegs.hi.SD[lane] = overflow ? 0 : n % d;
    }
}

void eeIntPDIVUW()
{
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    for (int lane = 0; lane < 2; lane++) {
        const u32 n = s.UL[2 * lane], d = t.UL[2 * lane];
        if (d == 0)
            continue;
        eeRegs.lo.UD[lane] = mmiSext32(n / d);
        eeRegs.hi.UD[lane] = mmiSext32(n % d);
    }
}

// Every word of rs by the signed halfword rt.h0; the remainder is kept as a
// sign-extended halfword.
void eeIntPDIVBW()
{
    const u128 s = eeRegs.gpr[MMI_RS];
    const s32 d = eeRegs.gpr[MMI_RT].SS[0];
    if (d == 0)
        return;
    for (int i = 0; i < 4; i++) {
        const s32 n = s.SL[i];
        const bool overflow = n == -0x7FFFFFFF - 1 && d == -1;
        eeRegs.lo.SL[i] = overflow ? n : n / d;
        // |remainder| < |d| <= 0x8000: it is its own sign-extended halfword.
        eeRegs.hi.SL[i] = overflow ? 0 : n % d;
    }
}

namespace {

// Halfword products, 32 bits each; sums wrap as unsigned words.
inline void halfProducts(const u128 &s, const u128 &t, u32 p[8])
{
#pragma GCC unroll 16
    for (int i = 0; i < 8; i++)
        p[i] = (u32)((s32)s.SS[i] * t.SS[i]);
}

// The HI/LO words that products 0-7 go to: LO.w0, LO.w1, HI.w0, HI.w1,
// LO.w2, LO.w3, HI.w2, HI.w3. `sign` is +1 (add), -1 (subtract) or 0 (set).
inline void halfAccumulate(int sign)
{
    const u32 rd = MMI_RD;
    u32 p[8];
    halfProducts(eeRegs.gpr[MMI_RS], eeRegs.gpr[MMI_RT], p);
    u32 *const dst[8] = {&eeRegs.lo.UL[0], &eeRegs.lo.UL[1], &eeRegs.hi.UL[0], &eeRegs.hi.UL[1],
                         &eeRegs.lo.UL[2], &eeRegs.lo.UL[3], &eeRegs.hi.UL[2], &eeRegs.hi.UL[3]};
#pragma GCC unroll 16
    for (int i = 0; i < 8; i++)
        *dst[i] = sign > 0 ? *dst[i] + p[i] : sign < 0 ? *dst[i] - p[i] : p[i];
    if (rd) {
        u128 &d = eeRegs.gpr[rd];
        d.UL[0] = eeRegs.lo.UL[0];
        d.UL[1] = eeRegs.hi.UL[0];
        d.UL[2] = eeRegs.lo.UL[2];
        d.UL[3] = eeRegs.hi.UL[2];
    }
}

// Pairwise sums (or differences h1 - h0 ...) into LO.w0, HI.w0, LO.w2, HI.w2.
inline void halfHorizontal(bool subtract)
{
    const u32 rd = MMI_RD;
    u32 p[8];
    halfProducts(eeRegs.gpr[MMI_RS], eeRegs.gpr[MMI_RT], p);
    u32 r[4];
    for (int i = 0; i < 4; i++)
        r[i] = subtract ? p[2 * i + 1] - p[2 * i] : p[2 * i + 1] + p[2 * i];
    eeRegs.lo.UL[0] = r[0];
    eeRegs.hi.UL[0] = r[1];
    eeRegs.lo.UL[2] = r[2];
    eeRegs.hi.UL[2] = r[3];
    if (rd) {
        u128 &d = eeRegs.gpr[rd];
        for (int i = 0; i < 4; i++)
            d.UL[i] = r[i];
    }
}

} // namespace

void eeIntPMULTH() { halfAccumulate(0); }
void eeIntPMADDH() { halfAccumulate(1); }
void eeIntPMSUBH() { halfAccumulate(-1); }
void eeIntPHMADH() { halfHorizontal(false); }
void eeIntPHMSBH() { halfHorizontal(true); }
