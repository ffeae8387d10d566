// MMI packing, interleaving, copies and lane permutations. Every handler
// builds rd in a local from copies of its sources, so rd may equal either.
#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"

// Halfwords a, b, c, d of each 64-bit half (as _MM_SHUFFLE lists them, highest first).
#define HALVES(a, b, c, d) _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(a, b, c, d)), _MM_SHUFFLE(a, b, c, d))

MMI_VECTOR_OP(PEXTLW, _mm_unpacklo_epi32(t, s))
MMI_VECTOR_OP(PEXTUW, _mm_unpackhi_epi32(t, s))
MMI_VECTOR_OP(PEXTLH, _mm_unpacklo_epi16(t, s))
MMI_VECTOR_OP(PEXTUH, _mm_unpackhi_epi16(t, s))
MMI_VECTOR_OP(PEXTLB, _mm_unpacklo_epi8(t, s))
MMI_VECTOR_OP(PEXTUB, _mm_unpackhi_epi8(t, s))
MMI_VECTOR_OP(PCPYLD, _mm_unpacklo_epi64(t, s))
MMI_VECTOR_OP(PCPYUD, _mm_unpackhi_epi64(s, t))
MMI_VECTOR_OP(PCPYH, HALVES(0, 0, 0, 0))
MMI_VECTOR_OP(PEXEH, HALVES(3, 0, 1, 2))
MMI_VECTOR_OP(PREVH, HALVES(0, 1, 2, 3))
MMI_VECTOR_OP(PEXCH, HALVES(3, 1, 2, 0))
MMI_VECTOR_OP(PEXEW, _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 0, 1, 2)))
MMI_VECTOR_OP(PROT3W, _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 0, 2, 1)))
MMI_VECTOR_OP(PEXCW, _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0)))


// Even lanes of rt, then the even lanes of rs.
void eeIntPPACW()
{
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
        d.UL[0] = t.UL[0];
        d.UL[1] = t.UL[2];
        d.UL[2] = s.UL[0];
        d.UL[3] = s.UL[2];
    });
}
void eeIntPPACH()
{
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[i] = t.US[2 * i];
            d.US[4 + i] = s.US[2 * i];
        }
    });
}
void eeIntPPACB()
{
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 8; i++) {
            d.UC[i] = t.UC[2 * i];
            d.UC[8 + i] = s.UC[2 * i];
        }
    });
}

void eeIntPINTH()
{
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[2 * i] = t.US[i];
            d.US[2 * i + 1] = s.US[4 + i];
        }
    });
}
void eeIntPINTEH()
{
    mmiBuild([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[2 * i] = t.US[2 * i];
            d.US[2 * i + 1] = s.US[2 * i];
        }
    });
}


// 1-5-5-5 pixels in the low halfword of each word, widened to 8-8-8-8 and back.
void eeIntPEXT5()
{
    mmiBuild([](u128 &d, const u128 &, const u128 &t) {
        for (int i = 0; i < 4; i++) {
            const u32 v = t.UL[i];
            d.UL[i] = ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 11) | (((v >> 10) & 0x1F) << 19) |
                      (((v >> 15) & 1) << 31);
        }
    });
}
void eeIntPPAC5()
{
    mmiBuild([](u128 &d, const u128 &, const u128 &t) {
        for (int i = 0; i < 4; i++) {
            const u32 v = t.UL[i];
            d.UL[i] = ((v >> 3) & 0x1F) | (((v >> 11) & 0x1F) << 5) | (((v >> 19) & 0x1F) << 10) |
                      (((v >> 31) & 1) << 15);
        }
    });
}
