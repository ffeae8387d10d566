// MMI packing, interleaving, copies and lane permutations. Every handler
// builds rd in a local from copies of its sources, so rd may equal either.
#include "core/r5900/mmi.h"
#include "core/r5900/mmi_lanes.h"

namespace {

// rd (when not r0) from a builder that reads copies of rs and rt.
template <typename Build> inline void build(Build f)
{
    const u32 rd = MMI_RD;
    if (!rd)
        return;
    const u128 s = eeRegs.gpr[MMI_RS], t = eeRegs.gpr[MMI_RT];
    u128 d;
    f(d, s, t);
    eeRegs.gpr[rd] = d;
}

// Words, halfwords or bytes taken alternately from rt and rs, starting at lane `from`.
inline void extendWords(u128 &d, const u128 &s, const u128 &t, int from)
{
    for (int i = 0; i < 2; i++) {
        d.UL[2 * i] = t.UL[from + i];
        d.UL[2 * i + 1] = s.UL[from + i];
    }
}
inline void extendHalves(u128 &d, const u128 &s, const u128 &t, int from)
{
#pragma GCC unroll 16
    for (int i = 0; i < 4; i++) {
        d.US[2 * i] = t.US[from + i];
        d.US[2 * i + 1] = s.US[from + i];
    }
}
inline void extendBytes(u128 &d, const u128 &s, const u128 &t, int from)
{
#pragma GCC unroll 16
    for (int i = 0; i < 8; i++) {
        d.UC[2 * i] = t.UC[from + i];
        d.UC[2 * i + 1] = s.UC[from + i];
    }
}

// rd lanes 0-3 (words) or 0-7 (halfwords) as the given lanes of rt.
inline void permuteWords(u128 &d, const u128 &t, int a, int b, int c, int e)
{
    d.UL[0] = t.UL[a];
    d.UL[1] = t.UL[b];
    d.UL[2] = t.UL[c];
    d.UL[3] = t.UL[e];
}
inline void permuteHalves(u128 &d, const u128 &t, const int (&lanes)[8])
{
#pragma GCC unroll 16
    for (int i = 0; i < 8; i++)
        d.US[i] = t.US[lanes[i]];
}

} // namespace

void eeIntPEXTLW() { build([](u128 &d, const u128 &s, const u128 &t) { extendWords(d, s, t, 0); }); }
void eeIntPEXTUW() { build([](u128 &d, const u128 &s, const u128 &t) { extendWords(d, s, t, 2); }); }
void eeIntPEXTLH() { build([](u128 &d, const u128 &s, const u128 &t) { extendHalves(d, s, t, 0); }); }
void eeIntPEXTUH() { build([](u128 &d, const u128 &s, const u128 &t) { extendHalves(d, s, t, 4); }); }
void eeIntPEXTLB() { build([](u128 &d, const u128 &s, const u128 &t) { extendBytes(d, s, t, 0); }); }
void eeIntPEXTUB() { build([](u128 &d, const u128 &s, const u128 &t) { extendBytes(d, s, t, 8); }); }

// Even lanes of rt, then the even lanes of rs.
void eeIntPPACW()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
        d.UL[0] = t.UL[0];
        d.UL[1] = t.UL[2];
        d.UL[2] = s.UL[0];
        d.UL[3] = s.UL[2];
    });
}
void eeIntPPACH()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[i] = t.US[2 * i];
            d.US[4 + i] = s.US[2 * i];
        }
    });
}
void eeIntPPACB()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 8; i++) {
            d.UC[i] = t.UC[2 * i];
            d.UC[8 + i] = s.UC[2 * i];
        }
    });
}

void eeIntPINTH()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[2 * i] = t.US[i];
            d.US[2 * i + 1] = s.US[4 + i];
        }
    });
}
void eeIntPINTEH()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; i++) {
            d.US[2 * i] = t.US[2 * i];
            d.US[2 * i + 1] = s.US[2 * i];
        }
    });
}

void eeIntPCPYLD()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
        d.UD[0] = t.UD[0];
        d.UD[1] = s.UD[0];
    });
}
void eeIntPCPYUD()
{
    build([](u128 &d, const u128 &s, const u128 &t) {
        d.UD[0] = s.UD[1];
        d.UD[1] = t.UD[1];
    });
}

void eeIntPCPYH()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        static const int lanes[8] = {0, 0, 0, 0, 4, 4, 4, 4};
        permuteHalves(d, t, lanes);
    });
}
void eeIntPEXEH()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        static const int lanes[8] = {2, 1, 0, 3, 6, 5, 4, 7};
        permuteHalves(d, t, lanes);
    });
}
void eeIntPREVH()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        static const int lanes[8] = {3, 2, 1, 0, 7, 6, 5, 4};
        permuteHalves(d, t, lanes);
    });
}
void eeIntPEXCH()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        static const int lanes[8] = {0, 2, 1, 3, 4, 6, 5, 7};
        permuteHalves(d, t, lanes);
    });
}
void eeIntPEXEW() { build([](u128 &d, const u128 &, const u128 &t) { permuteWords(d, t, 2, 1, 0, 3); }); }
void eeIntPROT3W() { build([](u128 &d, const u128 &, const u128 &t) { permuteWords(d, t, 1, 2, 0, 3); }); }
void eeIntPEXCW() { build([](u128 &d, const u128 &, const u128 &t) { permuteWords(d, t, 0, 2, 1, 3); }); }

// 1-5-5-5 pixels in the low halfword of each word, widened to 8-8-8-8 and back.
void eeIntPEXT5()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        for (int i = 0; i < 4; i++) {
            const u32 v = t.UL[i];
            d.UL[i] = ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 11) | (((v >> 10) & 0x1F) << 19) |
                      (((v >> 15) & 1) << 31);
        }
    });
}
void eeIntPPAC5()
{
    build([](u128 &d, const u128 &, const u128 &t) {
        for (int i = 0; i < 4; i++) {
            const u32 v = t.UL[i];
            d.UL[i] = ((v >> 3) & 0x1F) | (((v >> 11) & 0x1F) << 5) | (((v >> 19) & 0x1F) << 10) |
                      (((v >> 31) & 1) << 15);
        }
    });
}
