// MMI lane arithmetic, saturation, compares, logic and shifts.
#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"

namespace {

// Lanes of s where s > t (signed words), else lanes of t.
inline __m128i maxWords(__m128i s, __m128i t)
{
    const __m128i m = _mm_cmpgt_epi32(s, t);
    return _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, t));
}
inline __m128i minWords(__m128i s, __m128i t)
{
    const __m128i m = _mm_cmpgt_epi32(t, s);
    return _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, t));
}

} // namespace

// Each lane of rd (the u128 field UL, US or UC) from the same lanes of rs and rt.
#define LANE_OP(field, name, expr)                                                                       \
    void eeInt##name()                                                                                   \
    {                                                                                                    \
        mmiBuild([](u128 &d, const u128 &s, const u128 &t) {                                             \
            (void)s;                                                                                     \
            _Pragma("GCC unroll 16")                                                                     \
            for (int i = 0; i < (int)(sizeof d.field / sizeof d.field[0]); i++)                          \
                d.field[i] = expr;                                                                       \
        });                                                                                              \
    }

// Wrapping sums and differences.
MMI_VECTOR_OP(PADDW, _mm_add_epi32(s, t))
MMI_VECTOR_OP(PSUBW, _mm_sub_epi32(s, t))
MMI_VECTOR_OP(PADDH, _mm_add_epi16(s, t))
MMI_VECTOR_OP(PSUBH, _mm_sub_epi16(s, t))
MMI_VECTOR_OP(PADDB, _mm_add_epi8(s, t))
MMI_VECTOR_OP(PSUBB, _mm_sub_epi8(s, t))
LANE_OP(US, PADSBH, i < 4 ? s.US[i] - t.US[i] : s.US[i] + t.US[i])

// Signed saturation: the exact result in a wider type, then clamped.
LANE_OP(UL, PADDSW, (u32)mmiClampS32((s64)s.SL[i] + t.SL[i]))
LANE_OP(UL, PSUBSW, (u32)mmiClampS32((s64)s.SL[i] - t.SL[i]))
MMI_VECTOR_OP(PADDSH, _mm_adds_epi16(s, t))
MMI_VECTOR_OP(PSUBSH, _mm_subs_epi16(s, t))
MMI_VECTOR_OP(PADDSB, _mm_adds_epi8(s, t))
MMI_VECTOR_OP(PSUBSB, _mm_subs_epi8(s, t))

// Unsigned saturation.
LANE_OP(UL, PADDUW, (u64)s.UL[i] + t.UL[i] > 0xFFFFFFFFu ? 0xFFFFFFFFu : s.UL[i] + t.UL[i])
MMI_VECTOR_OP(PADDUH, _mm_adds_epu16(s, t))
MMI_VECTOR_OP(PADDUB, _mm_adds_epu8(s, t))
LANE_OP(UL, PSUBUW, s.UL[i] > t.UL[i] ? s.UL[i] - t.UL[i] : 0u)
MMI_VECTOR_OP(PSUBUH, _mm_subs_epu16(s, t))
MMI_VECTOR_OP(PSUBUB, _mm_subs_epu8(s, t))

// Compares give all ones or zero.
MMI_VECTOR_OP(PCGTW, _mm_cmpgt_epi32(s, t))
MMI_VECTOR_OP(PCGTH, _mm_cmpgt_epi16(s, t))
MMI_VECTOR_OP(PCGTB, _mm_cmpgt_epi8(s, t))
MMI_VECTOR_OP(PCEQW, _mm_cmpeq_epi32(s, t))
MMI_VECTOR_OP(PCEQH, _mm_cmpeq_epi16(s, t))
MMI_VECTOR_OP(PCEQB, _mm_cmpeq_epi8(s, t))

MMI_VECTOR_OP(PMAXW, maxWords(s, t))
MMI_VECTOR_OP(PMAXH, _mm_max_epi16(s, t))
MMI_VECTOR_OP(PMINW, minWords(s, t))
MMI_VECTOR_OP(PMINH, _mm_min_epi16(s, t))

// Absolute value of rt; the most negative value has none and stays.
LANE_OP(UL, PABSW, t.SL[i] < 0 ? 0u - t.UL[i] : t.UL[i])
LANE_OP(US, PABSH, t.SS[i] < 0 ? 0 - t.US[i] : t.US[i])

MMI_VECTOR_OP(PAND, _mm_and_si128(s, t))
MMI_VECTOR_OP(POR, _mm_or_si128(s, t))
MMI_VECTOR_OP(PXOR, _mm_xor_si128(s, t))
MMI_VECTOR_OP(PNOR, _mm_xor_si128(_mm_or_si128(s, t), _mm_set1_epi32(-1)))

// Immediate shifts of rt by the sa field (halfwords: sa & 15), one SSE2
// shift each; the count is below the lane width.
#define SHIFT_OP(name, intrinsic, mask)                                                                      \
    void eeInt##name()                                                                                      \
    {                                                                                                        \
        const u32 rd = MMI_RD;                                                                               \
        if (!rd)                                                                                             \
            return;                                                                                          \
        const __m128i t = _mm_load_si128((const __m128i *)&eeRegs.gpr[MMI_RT]);                              \
        const __m128i n = _mm_cvtsi32_si128((int)(MMI_SA & (mask)));                                         \
        _mm_store_si128((__m128i *)&eeRegs.gpr[rd], intrinsic(t, n));                                        \
    }

SHIFT_OP(PSLLH, _mm_sll_epi16, 15)
SHIFT_OP(PSRLH, _mm_srl_epi16, 15)
SHIFT_OP(PSRAH, _mm_sra_epi16, 15)
SHIFT_OP(PSLLW, _mm_sll_epi32, 31)
SHIFT_OP(PSRLW, _mm_srl_epi32, 31)
SHIFT_OP(PSRAW, _mm_sra_epi32, 31)

// Variable shifts: words 0 and 2 of rt, each result sign-extended into its
// doubleword.
namespace {
template <typename Op> inline void variableShift(Op op)
{
    mmiBuild([op](u128 &d, const u128 &s, const u128 &t) {
        d.UD[0] = mmiSext32(op(t, 0, s.UL[0] & 31));
        d.UD[1] = mmiSext32(op(t, 2, s.UL[2] & 31));
    });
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
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
        const u64 w[4] = {t.UD[0], t.UD[1], s.UD[0], s.UD[1]};
        const u32 sa = eeRegs.sa;
        const u32 q = sa >= 256 ? 4 : sa / 64;
        const u32 r = sa % 64;
        for (u32 i = 0; i < 2; i++) {
            const u64 lo = i + q < 4 ? w[i + q] : 0;
            const u64 hi = i + q + 1 < 4 ? w[i + q + 1] : 0;
            d.UD[i] = r ? (lo >> r) | (hi << (64 - r)) : lo;
        }
    });
}
