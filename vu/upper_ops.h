// The floating-point vector operations: the upper half of a micro pair and
// the COP2 operations of the same names. Arithmetic runs in double on the
// single operands; flags come from the double result, the store rounds it.
#ifndef VORNA_VU_UPPER_OPS_H
#define VORNA_VU_UPPER_OPS_H

#include <cmath>

#include "vu/flags.h"

enum { VU_OP_ADD, VU_OP_SUB, VU_OP_MUL, VU_OP_MADD, VU_OP_MSUB };
// The second operand: ft lane by lane, one lane of ft for all (x-w), I or Q.
enum { VU_T_VEC = -1, VU_T_X = 0, VU_T_Y = 1, VU_T_Z = 2, VU_T_W = 3, VU_T_I = 4, VU_T_Q = 5 };

template <int OP> static inline double vuArithLane(double acc, double s, double t)
{
    switch (OP) {
    case VU_OP_ADD: return s + t;
    case VU_OP_SUB: return s - t;
    case VU_OP_MUL: return s * t;
    case VU_OP_MADD: return acc + s * t;
    default: return acc - s * t;
    }
}

// The second operand when it is one value for every lane.
template <int T> static inline u32 vuScalarBits(const VuRegisters &r, const float *ft)
{
    if (T == VU_T_I) return r.vi[VU_I];
    if (T == VU_T_Q) return r.vi[VU_Q];
    return vuBits(ft[T < 0 ? 0 : T]);
}

// ADD, SUB, MUL, MADD, MSUB in every form; TO_ACC for the A forms.
template <class U, int OP, int T, bool TO_ACC> void vuArith()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 fd = vuFd(code);
    if (!TO_ACC && fd == 0) {
        // The broadcast, I and Q forms of ADD still clear the MAC flags.
        if (OP == VU_OP_ADD && T != VU_T_VEC) r.vi[VU_MAC] &= 0xFFFF0000u;
        return;
    }
    const float *fs = r.vf[vuFs(code)];
    const float *ft = r.vf[vuFt(code)];
    const double t = vuFloat(vuScalarBits<T>(r, ft));
    float *d = TO_ACC ? r.acc : r.vf[fd];
    u32 mac = 0;
#pragma GCC unroll 4
    for (int lane = 0; lane < 4; lane++) {
        if (!vuLaneOn(code, lane)) continue;
        const double v = vuArithLane<OP>(r.acc[lane], fs[lane], T == VU_T_VEC ? (double)ft[lane] : t);
        mac |= vuMacBits(v) << vuMacLaneShift(lane);
        d[lane] = (float)v;
    }
    vuSetMacAndStatus(r, mac);
}

// MAX and MINI: fs where it wins the strict comparison, else the second
// operand, bit for bit (ties and NaNs give the second operand).
template <class U, bool MAX, int T> void vuMinMax()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 fd = vuFd(code);
    if (fd == 0) return;
    const float *fs = r.vf[vuFs(code)];
    const float *ft = r.vf[vuFt(code)];
    const u32 scalar = vuScalarBits<T>(r, ft);
    float *d = r.vf[fd];
    for (int lane = 0; lane < 4; lane++) {
        if (!vuLaneOn(code, lane)) continue;
        const u32 s = vuBits(fs[lane]), t = T == VU_T_VEC ? vuBits(ft[lane]) : scalar;
        const bool fsWins = MAX ? vuFloat(s) > vuFloat(t) : vuFloat(s) < vuFloat(t);
        vuSetBits(d[lane], fsWins ? s : t);
    }
}

// OPMULA: ACC.xyz = fs.yzx * ft.zxy; OPMSUB: fd.xyz = ACC.xyz - that.
// Lane w and the destination mask play no part.
template <class U, bool SUB> void vuOuter()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 fd = vuFd(code);
    if (SUB && fd == 0) return;
    const float *fs = r.vf[vuFs(code)], *ft = r.vf[vuFt(code)];
    const double p[3] = {(double)fs[1] * ft[2], (double)fs[2] * ft[0], (double)fs[0] * ft[1]};
    double v[3];
    for (int lane = 0; lane < 3; lane++) v[lane] = SUB ? r.acc[lane] - p[lane] : p[lane];
    float *d = SUB ? r.vf[fd] : r.acc;
    u32 mac = 0;
    for (int lane = 0; lane < 3; lane++) {
        mac |= vuMacBits(v[lane]) << vuMacLaneShift(lane);
        d[lane] = (float)v[lane];
    }
    vuSetMacAndStatus(r, mac);
}

// ft = f(fs) lane by lane, on raw bits; ft = VF0 is never written.
template <class U, class F> static inline void vuMapLanes(F f)
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 ft = vuFt(code);
    if (ft == 0) return;
    const float *fs = r.vf[vuFs(code)];
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) vuSetBits(r.vf[ft][lane], f(vuBits(fs[lane])));
}

// ITOFn: ft = fs's bits as a signed integer, scaled by 2^-n.
template <class U, int N> void vuItof()
{
    vuMapLanes<U>([](u32 v) { return vuBits((float)((double)(s32)v / (double)(1 << N))); });
}

// FTOIn: ft = fs * 2^n truncated toward zero, low 32 bits.
template <class U, int N> void vuFtoi()
{
    vuMapLanes<U>([](u32 v) { return vuTruncLow32((double)vuFloat(v) * (double)(1 << N)); });
}

template <class U> void vuAbs()
{
    vuMapLanes<U>([](u32 v) { return v & 0x7FFFFFFFu; });
}

// CLIP: six judgement bits of fs.xyz against |ft.w| enter the history.
template <class U> void vuClip()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const float *fs = r.vf[vuFs(code)];
    const float w = std::fabs(r.vf[vuFt(code)][3]);
    u32 bits = 0;
    for (int lane = 0; lane < 3; lane++) {
        if (fs[lane] > w) bits |= 1u << (lane * 2);
        if (fs[lane] < -w) bits |= 2u << (lane * 2);
    }
    r.vi[VU_CLIP] = ((r.vi[VU_CLIP] & 0x3FFFF) << 6) | bits;
}

#endif
