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

// Halfword products in 32-bit lanes, in the HI/LO words they go to:
// LO = products 0, 1, 4, 5; HI = products 2, 3, 6, 7.
inline void halfProducts(__m128i *lo, __m128i *hi)
{
    const __m128i s = _mm_load_si128((const __m128i *)&eeRegs.gpr[MMI_RS]);
    const __m128i t = _mm_load_si128((const __m128i *)&eeRegs.gpr[MMI_RT]);
    const __m128i pl = _mm_mullo_epi16(s, t), ph = _mm_mulhi_epi16(s, t);
    const __m128i p0123 = _mm_unpacklo_epi16(pl, ph), p4567 = _mm_unpackhi_epi16(pl, ph);
    *lo = _mm_unpacklo_epi64(p0123, p4567);
    *hi = _mm_unpackhi_epi64(p0123, p4567);
}

// `sign` is +1 (add to HI/LO), -1 (subtract) or 0 (set); words wrap.
inline void halfAccumulate(int sign)
{
    const u32 rd = MMI_RD;
    __m128i lo, hi;
    halfProducts(&lo, &hi);
    __m128i *const plo = (__m128i *)&eeRegs.lo, *const phi = (__m128i *)&eeRegs.hi;
    if (sign > 0) {
        lo = _mm_add_epi32(_mm_load_si128(plo), lo);
        hi = _mm_add_epi32(_mm_load_si128(phi), hi);
    } else if (sign < 0) {
        lo = _mm_sub_epi32(_mm_load_si128(plo), lo);
        hi = _mm_sub_epi32(_mm_load_si128(phi), hi);
    }
    _mm_store_si128(plo, lo);
    _mm_store_si128(phi, hi);
    if (rd) {
        // LO.w0, HI.w0, LO.w2, HI.w2
        const __m128i l = _mm_shuffle_epi32(lo, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i h = _mm_shuffle_epi32(hi, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_store_si128((__m128i *)&eeRegs.gpr[rd], _mm_unpacklo_epi32(l, h));
    }
}

// Pairwise sums (or differences h1 - h0 ...) into LO.w0, HI.w0, LO.w2, HI.w2.
inline void halfHorizontal(bool subtract)
{
    const u32 rd = MMI_RD;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u32 r[4];
    for (int i = 0; i < 4; i++) {
        const u32 p0 = (u32)((s32)s.SS[2 * i] * t.SS[2 * i]);
        const u32 p1 = (u32)((s32)s.SS[2 * i + 1] * t.SS[2 * i + 1]);
        r[i] = subtract ? p1 - p0 : p1 + p0;
    }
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
