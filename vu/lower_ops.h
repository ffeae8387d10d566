// The lower-half operations that COP2 macro mode has too: moves, the data
// memory walks through a VI register, the divide unit, VF/VI moves, the
// random-number register and the 16-bit integer operations.
#ifndef VORNA_VU_LOWER_OPS_H
#define VORNA_VU_LOWER_OPS_H

#include <cmath>
#include <cstdlib>

#include "vu/upper_ops.h"

// Quadword `index` of data memory; indexes past the unit's memory wrap.
template <class U> static inline u8 *vuQuad(u32 index) { return U::state().mem + ((index << 4) & U::memMask); }

template <class U> void vuMove()
{
    vuMapLanes<U>([](u32 v) { return v; });
}

// The enabled lanes of ft = one value; ft = VF0 is never written.
template <class U> static inline void vuFillLanes(u32 bits)
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 ft = vuFt(code);
    if (ft == 0) return;
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) vuSetBits(r.vf[ft][lane], bits);
}

// ft.xyzw = fs.yzwx, from the old values when ft is fs.
template <class U> void vuMr32()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 ft = vuFt(code);
    if (ft == 0) return;
    const float *fs = r.vf[vuFs(code)];
    const u32 src[4] = {vuBits(fs[1]), vuBits(fs[2]), vuBits(fs[3]), vuBits(fs[0])};
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) vuSetBits(r.vf[ft][lane], src[lane]);
}

static inline void vuLoadLanes(u32 code, float *dst, const u8 *src)
{
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) memcpy(&dst[lane], src + lane * 4, 4);
}
static inline void vuStoreLanes(u32 code, u8 *dst, const float *src)
{
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) memcpy(dst + lane * 4, &src[lane], 4);
}

// LQI/LQD: ft from the quadword at VI[is], with a post-increment or a
// pre-decrement; ft = VF0 does nothing at all.
template <class U, bool DEC> void vuLoadStep()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 ft = vuFt(code), is = vuFs(code);
    if (ft == 0) return;
    u32 index = r.vi[is] & 0xFFFF;
    if (DEC) {
        index = (index - 1) & 0xFFFF;
        vuSetVi16(r, is, index);
    }
    vuLoadLanes(code, r.vf[ft], vuQuad<U>(index));
    if (!DEC) vuSetVi16(r, is, index + 1);
}

// SQI/SQD: fs to the quadword at VI[it], post-increment or pre-decrement.
template <class U, bool DEC> void vuStoreStep()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 it = vuFt(code);
    u32 index = r.vi[it] & 0xFFFF;
    if (DEC) {
        index = (index - 1) & 0xFFFF;
        vuSetVi16(r, it, index);
    }
    vuStoreLanes(code, vuQuad<U>(index), r.vf[vuFs(code)]);
    if (!DEC) vuSetVi16(r, it, index + 1);
}

// VI[it] = the low halfword of the last enabled lane's word of `q`.
template <class U> static inline void vuLoadHalf(const u8 *q)
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    for (int lane = 0; lane < 4; lane++) {
        if (!vuLaneOn(code, lane)) continue;
        u16 h;
        memcpy(&h, q + lane * 4, 2);
        vuSetVi16(r, vuFt(code), h);
    }
}

// Each enabled lane's low halfword in `q` = VI[it]; ISWR keeps the upper
// halfword of each word (ISW's whole-word store is in micro_lower.h).
template <class U> static inline void vuStoreHalf(u8 *q)
{
    const u32 code = U::code();
    const u16 h = (u16)U::regs().vi[vuFt(code)];
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) memcpy(q + lane * 4, &h, 2);
}

template <class U> void vuIlwr() { vuLoadHalf<U>(vuQuad<U>(U::regs().vi[vuFs(U::code())] & 0xFFFF)); }
template <class U> void vuIswr() { vuStoreHalf<U>(vuQuad<U>(U::regs().vi[vuFs(U::code())] & 0xFFFF)); }

// The divide unit: Q, with I and D reporting invalid and zero divisors.
static inline void vuSetQ(VuRegisters &r, double q) { r.vi[VU_Q] = vuBits((float)q); }

template <class U> void vuDiv()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const float n = r.vf[vuFs(code)][vuFsf(code)];
    const float d = r.vf[vuFt(code)][vuFtf(code)];
    u32 &status = r.vi[VU_STATUS];
    if (d == 0) {
        status &= ~(VU_STATUS_I | VU_STATUS_D);
        status |= n == 0 ? VU_STATUS_I : VU_STATUS_D;
    } else {
        vuSetQ(r, (double)n / d);
    }
    vuStatusSticky(r);
}

// SQRT and RSQRT: of |x|, I set for a negative or NaN x, D cleared.
template <class U, bool RECIPROCAL> void vuSqrt()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const float x = r.vf[vuFt(code)][vuFtf(code)];
    u32 &status = r.vi[VU_STATUS];
    status &= ~(VU_STATUS_I | VU_STATUS_D);
    if (x < 0 || std::isnan(x)) status |= VU_STATUS_I;
    const double root = std::sqrt(std::fabs((double)x));
    vuSetQ(r, RECIPROCAL ? (double)r.vf[vuFs(code)][vuFsf(code)] / root : root);
    vuStatusSticky(r);
}

// MTIR: VI[bits 11-15] = ft lane ftf (ft at bits 16-20) truncated, low 16.
template <class U> void vuMtir()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    vuSetVi16(r, vuFs(code), vuTruncLow32(r.vf[vuFt(code)][vuFtf(code)]));
}

// MFIR: the whole VI[is] slot as a signed integer, to the nearest float.
template <class U> void vuMfir() { vuFillLanes<U>(vuBits((float)(s32)U::regs().vi[vuFs(U::code())])); }

// The random-number register R.
template <class U> void vuRinit()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    r.vi[VU_R] = vuBits(r.vf[vuFs(code)][vuFsf(code)]);
}

template <class U> void vuRget() { vuFillLanes<U>(U::regs().vi[VU_R]); }

// RNEXT: R = 1 + n / 32768 for the runtime generator's next 15 bits.
template <class U> void vuRnext()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    if (vuFt(code) == 0) return;
    r.vi[VU_R] = vuBits((float)(1.0 + (double)(rand() & 0x7FFF) / 32768.0));
    vuRget<U>();
}

template <class U> void vuRxor()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const s32 a = (s32)vuTruncLow32(r.vf[vuFs(code)][vuFsf(code)]);
    const s32 b = (s32)vuTruncLow32(vuFloat(r.vi[VU_R]));
    r.vi[VU_R] = vuBits((float)(a ^ b));
}

// The 16-bit integer operations; VI0 is never written.
enum { VU_INT_ADD, VU_INT_SUB, VU_INT_AND, VU_INT_OR };

template <class U, int OP> void vuIntOp()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 s = r.vi[vuFs(code)], t = r.vi[vuFt(code)];
    const u32 v = OP == VU_INT_ADD ? s + t : OP == VU_INT_SUB ? s - t : OP == VU_INT_AND ? s & t : s | t;
    vuSetVi16(r, vuFd(code), v);
}

// IADDI: VI[it] = VI[is] + the 5-bit signed immediate at bits 6-10.
template <class U> void vuIaddi()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const s32 imm = (s32)(vuFd(code) << 27) >> 27;
    vuSetVi16(r, vuFt(code), r.vi[vuFs(code)] + (u32)imm);
}

#endif
