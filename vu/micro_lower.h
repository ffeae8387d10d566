// The lower instructions that only micro mode has: loads and stores with
// an offset, the immediate integer forms, the flag instructions, branches,
// the elementary functions (EFU) and the VIF/GS links.
#ifndef VORNA_VU_MICRO_LOWER_H
#define VORNA_VU_MICRO_LOWER_H

#include "vu/exec.h"
#include "vu/lower_ops.h"

static inline u32 vuImm11(u32 code) { return code & 0x7FF; }
static inline u32 vuImm15(u32 code) { return ((code >> 10) & 0x7800) | (code & 0x7FF); }
static inline s32 vuSimm11(u32 code) { return (s32)(code << 21) >> 21; }
static inline s16 vuViSigned(const VuRegisters &r, u32 n) { return (s16)r.vi[n]; }

// The quadword of LQ/SQ/ILW/ISW: base register + the unsigned imm11.
template <class U> static inline u8 *vuOffsetQuad(u32 base)
{
    const VuRegisters &r = U::regs();
    return vuQuad<U>((r.vi[base] & 0xFFFF) + vuImm11(U::code()));
}

template <class U> void vuLq()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 ft = vuFt(code);
    if (ft == 0) return;
    vuLoadLanes(code, r.vf[ft], vuOffsetQuad<U>(vuFs(code)));
}

template <class U> void vuSq()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    vuStoreLanes(code, vuOffsetQuad<U>(vuFt(code)), r.vf[vuFs(code)]);
}

template <class U> void vuIlw() { vuLoadHalf<U>(vuOffsetQuad<U>(vuFs(U::code()))); }
// ISW writes each enabled lane's whole word: VI[it] zero-extended.
template <class U> void vuIsw()
{
    const u32 code = U::code();
    const u32 w = U::regs().vi[vuFt(code)] & 0xFFFF;
    u8 *q = vuOffsetQuad<U>(vuFs(code));
    for (int lane = 0; lane < 4; lane++)
        if (vuLaneOn(code, lane)) memcpy(q + lane * 4, &w, 4);
}

template <class U, bool SUB> void vuIaddiu()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 s = r.vi[vuFs(code)];
    vuSetVi16(r, vuFt(code), SUB ? s - vuImm15(code) : s + vuImm15(code));
}

// Flag instructions. Status and clip results fill the whole slot; MAC
// results and FCGET are 16-bit writes.
enum { VU_FLAG_AND, VU_FLAG_EQ, VU_FLAG_OR };

template <class U, int OP> void vuFsFlag()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 it = vuFt(code), status = r.vi[VU_STATUS], imm = code & 0xFFF;
    if (it == 0) return;
    r.vi[it] = OP == VU_FLAG_AND ? status & imm : OP == VU_FLAG_EQ ? (u32)(status == imm) : (status | imm) & 0xFFF;
}

template <class U> void vuFsset()
{
    VuRegisters &r = U::regs();
    r.vi[VU_STATUS] = (U::code() & 0xFC) | (r.vi[VU_STATUS] & 0x3F);
}

template <class U, int OP> void vuFmFlag()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 s = r.vi[vuFs(code)] & 0xFFFF, mac = r.vi[VU_MAC] & 0xFFFF;
    if (vuFt(code) == 0) return;
    vuSetVi16(r, vuFt(code), OP == VU_FLAG_AND ? s & mac : OP == VU_FLAG_EQ ? (u32)(s == mac) : s | mac);
}

template <class U, int OP> void vuFcFlag()
{
    VuRegisters &r = U::regs();
    const u32 clip = r.vi[VU_CLIP], imm = U::code() & 0xFFFFFF;
    r.vi[1] = OP == VU_FLAG_AND ? (clip & imm) != 0 : OP == VU_FLAG_EQ ? clip == imm : ((clip | imm) & 0xFFFFFF) == 0xFFFFFF;
}

template <class U> void vuFcset() { U::regs().vi[VU_CLIP] = U::code() & 0xFFFFFF; }
template <class U> void vuFcget() { vuSetVi16(U::regs(), vuFt(U::code()), U::regs().vi[VU_CLIP] & 0xFFF); }

template <class U> void vuMfp() { vuFillLanes<U>(U::regs().vi[VU_P]); }

template <class U> void vuXitop() { vuSetVi16(U::regs(), vuFt(U::code()), U::itop()); }
void vu1Xtop();
void vu1Xgkick();

// The elementary functions, in extended precision, to P; no flags.
enum {
    VU_EFU_ESADD, VU_EFU_ERSADD, VU_EFU_ELENG, VU_EFU_ERLENG, VU_EFU_EATANXY, VU_EFU_EATANXZ, VU_EFU_ESUM,
    VU_EFU_ERCPR, VU_EFU_ESQRT, VU_EFU_ERSQRT, VU_EFU_ESIN, VU_EFU_EATAN, VU_EFU_EEXP,
};

template <class U, int OP> void vuEfu()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const float *v = r.vf[vuFs(code)];
    const long double x = v[0], y = v[1], z = v[2], w = v[3], f = v[vuFsf(code)];
    const long double sq = x * x + y * y + z * z;
    long double p;
    switch (OP) {
    case VU_EFU_ESADD: p = sq; break;
    case VU_EFU_ERSADD: p = 1.0L / sq; break;
    case VU_EFU_ELENG: p = sqrtl(sq); break;
    case VU_EFU_ERLENG: p = 1.0L / sqrtl(sq); break;
    case VU_EFU_EATANXY: p = atanl(x / y); break;
    case VU_EFU_EATANXZ: p = atanl(x / z); break;
    case VU_EFU_ESUM: p = w + z + y + x; break;
    case VU_EFU_ERCPR: p = 1.0L / f; break;
    case VU_EFU_ESQRT: p = sqrtl(f); break;
    case VU_EFU_ERSQRT: p = 1.0L / sqrtl(f); break;
    case VU_EFU_ESIN: p = sinl(f); break;
    case VU_EFU_EATAN: p = atanl(f); break;
    default: p = expl(-f); break;
    }
    r.vi[VU_P] = vuBits((float)p);
}

// Branches. Conditions compare the low halfwords as signed numbers; B, BAL
// and the conditional forms jump to TPC + imm11 pairs, JR and JALR to the
// pair whose index VI[is] holds. Links are the index of the pair after the
// delay slot, so a link and a jump table of pair indexes meet JR alike.
enum { VU_B_ALWAYS, VU_B_EQ, VU_B_NE, VU_B_LTZ, VU_B_GTZ, VU_B_LEZ, VU_B_GEZ };

template <class U, int COND> void vuBranch()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const s16 s = vuViSigned(r, vuFs(code)), t = vuViSigned(r, vuFt(code));
    bool taken;
    switch (COND) {
    case VU_B_EQ: taken = t == s; break;
    case VU_B_NE: taken = t != s; break;
    case VU_B_LTZ: taken = s < 0; break;
    case VU_B_GTZ: taken = s > 0; break;
    case VU_B_LEZ: taken = s <= 0; break;
    case VU_B_GEZ: taken = s >= 0; break;
    default: taken = true; break;
    }
    if (taken) vuTakeBranch<U>(r.vi[VU_TPC] + (u32)vuSimm11(code) * 8);
}

template <class U> void vuBal()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 target = r.vi[VU_TPC] + (u32)vuSimm11(code) * 8;
    vuSetVi16(r, vuFt(code), (r.vi[VU_TPC] + 8) / 8);
    vuTakeBranch<U>(target);
}

template <class U, bool LINK> void vuJump()
{
    VuRegisters &r = U::regs();
    const u32 code = U::code();
    const u32 target = (r.vi[vuFs(code)] & 0xFFFF) * 8; // before the link: is may be it
    if (LINK) vuSetVi16(r, vuFt(code), (r.vi[VU_TPC] + 8) / 8);
    vuTakeBranch<U>(target);
}

#endif
