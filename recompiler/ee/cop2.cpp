// COP2 (VU0 macro mode) translators. With 3DNow! the vector arithmetic
// keeps x and y of a vector in one MMX register and z and w in another;
// without it those instructions run through the VU0 macro handlers. The
// transfers, most VI operations and the moves are translated on every
// host; the loads and stores through VI, VCLIP, BC2 and the R generator's
// draws always fall back.
#include "recompiler/ee/compile.h"

#include "frontend/console.h"
#include "recompiler/x86/cpuid.h"
#include "vu/macro.h"

namespace {

struct Cop2Tables {
    RecTranslator byRs[32];
    RecTranslator special1[64];
    RecTranslator special2[128];
};
Cop2Tables cop2;

// Pairs of equal words for the packed operations.
struct alignas(8) Pair {
    u32 v[2];
};
const Pair absMask = {{0x7FFFFFFF, 0x7FFFFFFF}};
const Pair fixedFrom[4] = {{{0, 0}}, {{0x3D800000, 0x3D800000}}, {{0x39800000, 0x39800000}}, {{0x38000000, 0x38000000}}};
const Pair fixedTo[4] = {{{0, 0}}, {{0x41800000, 0x41800000}}, {{0x45800000, 0x45800000}}, {{0x47000000, 0x47000000}}};

enum : u32 { LANE_X = 1u << 24, LANE_Y = 1u << 23, LANE_Z = 1u << 22, LANE_W = 1u << 21 };

VuRegisters &vu() { return vu0State.regs; }
float *vf(u32 n) { return vu().vf[n]; }
float *accumulator() { return vu().acc; }
u32 *vi(u32 n) { return &vu().vi[n]; }

u32 mask() { return eeRegs.code & (LANE_X | LANE_Y | LANE_Z | LANE_W); }
u32 fieldFt() { return (eeRegs.code >> 16) & 31; }
u32 fieldFs() { return (eeRegs.code >> 11) & 31; }
u32 fieldFd() { return (eeRegs.code >> 6) & 31; }
u32 fsf() { return (eeRegs.code >> 21) & 3; }
u32 ftf() { return (eeRegs.code >> 23) & 3; }

bool lowPair() { return mask() & (LANE_X | LANE_Y); }
bool highPair() { return mask() & (LANE_Z | LANE_W); }

// The vector's halves into two MMX registers, each only when a lane of it
// is in the mask.
void loadVector(const float *v, int mmA, int mmB)
{
    if (lowPair()) x86MovqMmMem(mmA, v);
    if (highPair()) x86MovqMmMem(mmB, v + 2);
    recMmxInUse = 1;
}

// mmA (x, y) and mmB (z, w) into the lanes of the mask.
void storeVector(float *v, int mmA, int mmB)
{
    u32 m = mask();
    if ((m & LANE_X) && (m & LANE_Y))
        x86MovqMemMm(v, mmA);
    else if (m & LANE_X)
        x86MovdMemMm(v, mmA);
    if ((m & LANE_Z) && (m & LANE_W))
        x86MovqMemMm(v + 2, mmB);
    else if (m & LANE_Z)
        x86MovdMemMm(v + 2, mmB);
    if ((m & LANE_Y) && !(m & LANE_X)) {
        x86PunpckhdqMmMm(mmA, mmA);
        x86MovdMemMm(v + 1, mmA);
    }
    if ((m & LANE_W) && !(m & LANE_Z)) {
        x86PunpckhdqMmMm(mmB, mmB);
        x86MovdMemMm(v + 3, mmB);
    }
    recMmxInUse = 1;
}

// The MAC flag rebuilt from the stored lanes: one bit per lane of the mask
// whose 32 bits are all zero (w bit 0 up to x bit 3); the whole word is
// replaced.
void macFlags(const float *v)
{
    static const u32 lanes[4] = {LANE_W, LANE_Z, LANE_Y, LANE_X};
    x86XorRegReg(ECX, ECX);
    x86XorRegReg(EDX, EDX);
    x86XorRegReg(EAX, EAX);
    for (int bit = 0; bit < 4; bit++) {
        if (!(mask() & lanes[bit])) continue;
        x86MovRegMem(EAX, v + 3 - bit);
        x86NegReg(EAX);
        x86SbbRegReg(EAX, EAX);
        x86IncReg(EAX);
        if (bit) x86ShlRegImm(EAX, (u8)bit);
        x86OrRegReg(EDX, EAX);
    }
    x86MovMemReg(vi(VU_MAC), EDX);
}

// --- vector arithmetic (3DNow!) -------------------------------------------

enum Op { ADD, SUB, MUL, MAX, MIN, MADD, MSUB };
enum Second { VECTOR, FIELD_X, FIELD_Y, FIELD_Z, FIELD_W, REG_I, REG_Q };

typedef void (*PfMem)(int, const void *);
typedef void (*PfReg)(int, int);

struct PfPair {
    PfMem mem;
    PfReg reg;
};
const PfPair pfOps[5] = {
    {x86PfaddMmMem, x86PfaddMmMm}, {x86PfsubMmMem, x86PfsubMmMm}, {x86PfmulMmMem, x86PfmulMmMm},
    {x86PfmaxMmMem, x86PfmaxMmMm}, {x86PfminMmMem, x86PfminMmMm},
};

// The pair op'ed with the second operand: VF[ft] from memory, or MM2 with
// one value in both lanes.
void withSecond(int pf, Second second)
{
    if (second == VECTOR) {
        const float *t = vf(fieldFt());
        if (lowPair()) pfOps[pf].mem(0, t);
        if (highPair()) pfOps[pf].mem(1, t + 2);
    } else {
        if (lowPair()) pfOps[pf].reg(0, 2);
        if (highPair()) pfOps[pf].reg(1, 2);
    }
}

template <Op op, Second second, bool toAcc> void vectorArith3dnow()
{
    loadVector(vf(fieldFs()), 0, 1);
    if (second != VECTOR) {
        const void *from = second == REG_I ? (const void *)vi(VU_I)
                         : second == REG_Q ? (const void *)vi(VU_Q)
                                           : (const void *)(vf(fieldFt()) + (second - FIELD_X));
        x86MovdMmMem(2, from);
        x86PunpckldqMmMm(2, 2);
    }
    if (op == MADD || op == MSUB) {
        withSecond(MUL, second);
        const float *a = accumulator();
        if (op == MADD) {
            if (lowPair()) x86PfaddMmMem(0, a);
            if (highPair()) x86PfaddMmMem(1, a + 2);
        } else {
            // ACC minus the product.
            if (lowPair()) {
                x86MovqMmMem(3, a);
                x86PfsubMmMm(3, 0);
                x86MovqMmMm(0, 3);
            }
            if (highPair()) {
                x86MovqMmMem(4, a + 2);
                x86PfsubMmMm(4, 1);
                x86MovqMmMm(1, 4);
            }
        }
    } else {
        withSecond(op, second);
    }
    float *to = toAcc ? accumulator() : vf(fieldFd());
    storeVector(to, 0, 1);
    if (op != MAX && op != MIN) macFlags(to);
}

// Nothing but the flags when the destination is VF0, on either road: the
// broadcast, I and Q forms of ADD clear the MAC flags' low half, as the
// interpreter does; the rest leave everything.
template <Op op, Second second, bool toAcc, void (*handler)()> void vectorArith()
{
    if (!toAcc && !fieldFd()) {
        if (op == ADD && second != VECTOR) x86AndMemImm(vi(VU_MAC), 0xFFFF0000);
        return;
    }
    if (recHas3dnow)
        vectorArith3dnow<op, second, toAcc>();
    else
        recCallInterpreter(handler);
}

// --- conversions, outer products, division ----------------------------------

// VITOF converts, then scales down by 2^-4, 2^-12 or 2^-15; VFTOI scales
// up, then converts.
template <bool toFloat, int shift, void (*handler)()> void convert()
{
    u32 ft = fieldFt();
    if (!ft) return;
    if (!recHas3dnow) {
        recCallInterpreter(handler);
        return;
    }
    const float *s = vf(fieldFs());
    PfMem direct = toFloat ? x86Pi2fdMmMem : x86Pf2idMmMem;
    PfReg inPlace = toFloat ? x86Pi2fdMmMm : x86Pf2idMmMm;
    const Pair *scale = toFloat ? &fixedFrom[shift] : &fixedTo[shift];
    if (shift == 0) {
        if (lowPair()) direct(0, s);
        if (highPair()) direct(1, s + 2);
    } else {
        loadVector(s, 0, 1);
        for (int mm = 0; mm < 2; mm++) {
            if (!(mm ? highPair() : lowPair())) continue;
            if (toFloat) inPlace(mm, mm);
            x86PfmulMmMem(mm, scale);
            if (!toFloat) inPlace(mm, mm);
        }
    }
    storeVector(vf(ft), 0, 1);
}

// The three products of the outer product: MM0 = (a.y * b.z, a.z * b.x),
// MM4 = a.x * b.y.
void outerProducts(const float *a, const float *b)
{
    x86MovdMmMem(2, a + 2);
    x86MovdMmMem(3, b + 0);
    x86PsllqMmImm(2, 32);
    x86PsllqMmImm(3, 32);
    x86MovdMmMem(0, a + 1);
    x86MovdMmMem(1, b + 2);
    x86PorMmMm(0, 2);
    x86PorMmMm(1, 3);
    x86PfmulMmMm(0, 1);
    x86MovdMmMem(4, b + 1);
    x86PfmulMmMem(4, a + 0);
    recMmxInUse = 1;
}

void recVOPMULA()
{
    if (!recHas3dnow) {
        recCallInterpreter(vu0MacroVOPMULA);
        return;
    }
    outerProducts(vf(fieldFs()), vf(fieldFt()));
    x86MovqMemMm(accumulator(), 0);
    x86MovdMemMm(accumulator() + 2, 4);
}

void recVOPMSUB()
{
    u32 fd = fieldFd();
    if (!fd) return;
    if (!recHas3dnow) {
        recCallInterpreter(vu0MacroVOPMSUB);
        return;
    }
    outerProducts(vf(fieldFs()), vf(fieldFt()));
    x86MovqMmMem(2, accumulator());
    x86MovqMmMem(3, accumulator() + 2);
    x86PfsubMmMm(2, 0);
    x86PfsubMmMm(3, 4);
    x86MovqMemMm(vf(fd), 2);
    x86MovdMemMm(vf(fd) + 2, 3);
}

// MM1 = the refined reciprocal square root of |VF[ft].ftf|, MM0 = |it|.
void reciprocalSqrt()
{
    x86MovdMmMem(0, vf(fieldFt()) + ftf());
    x86PandMmMem(0, &absMask);
    x86PfrsqrtMmMm(1, 0);
    x86MovqMmMm(2, 1);
    x86PfmulMmMm(1, 1);
    x86Pfrsqit1MmMm(1, 0);
    x86Pfrcpit2MmMm(1, 2);
    recMmxInUse = 1;
}

void recVDIV()
{
    if (!recHas3dnow) {
        recCallInterpreter(vu0MacroVDIV);
        return;
    }
    x86MovdMmMem(0, vf(fieldFt()) + ftf());
    x86PfrcpMmMm(1, 0);
    x86Pfrcpit1MmMm(0, 1);
    x86MovdMmMem(2, vf(fieldFs()) + fsf());
    x86Pfrcpit2MmMm(0, 1);
    x86PfmulMmMm(2, 0);
    x86MovdMemMm(vi(VU_Q), 2);
    recMmxInUse = 1;
}

void recVSQRT()
{
    if (!recHas3dnow) {
        recCallInterpreter(vu0MacroVSQRT);
        return;
    }
    reciprocalSqrt();
    x86PfmulMmMm(0, 1);
    x86MovdMemMm(vi(VU_Q), 0);
}

void recVRSQRT()
{
    if (!recHas3dnow) {
        recCallInterpreter(vu0MacroVRSQRT);
        return;
    }
    reciprocalSqrt();
    x86MovdMmMem(0, vf(fieldFs()) + fsf());
    x86PfmulMmMm(0, 1);
    x86MovdMemMm(vi(VU_Q), 0);
}

// --- moves on every host ----------------------------------------------------

void recVMOVE()
{
    u32 ft = fieldFt();
    if (!ft) return;
    loadVector(vf(fieldFs()), 0, 1);
    storeVector(vf(ft), 0, 1);
}

void recVABS()
{
    u32 ft = fieldFt();
    if (!ft) return;
    x86MovqMmMem(0, &absMask);
    loadVector(vf(fieldFs()), 1, 2);
    if (lowPair()) x86PandMmMm(1, 0);
    if (highPair()) x86PandMmMm(2, 0);
    storeVector(vf(ft), 1, 2);
}

// x from y, y from z, z from w, w from x: every load before any store.
void recVMR32()
{
    u32 ft = fieldFt(), m = mask();
    if (!ft) return;
    const float *s = vf(fieldFs());
    float *d = vf(ft);
    static const u32 lanes[4] = {LANE_X, LANE_Y, LANE_Z, LANE_W};
    static const int regs[4] = {EAX, ECX, EDX, EDI};
    x86PushReg(EDI);
    for (int i = 0; i < 4; i++)
        if (m & lanes[i]) x86MovRegMem(regs[i], s + (i + 1) % 4);
    for (int i = 0; i < 4; i++)
        if (m & lanes[i]) x86MovMemReg(d + i, regs[i]);
    x86PopReg(EDI);
}

// With the interlock bit VU0's micro program first runs to its stop.
void interlock()
{
    if (eeRegs.code & 1) recCallInterpreter(vu0MacroInterlock);
}

void recQMFC2()
{
    interlock();
    u32 rt = REC_RT;
    if (!rt) return;
    const float *s = vf(REC_RD);
    x86MovqMmMem(0, s);
    x86MovqMmMem(1, s + 2);
    x86MovqMemMm(recGpr(rt), 0);
    x86MovqMemMm((u8 *)recGpr(rt) + 8, 1);
    recMmxInUse = 1;
}

void recQMTC2()
{
    interlock();
    u32 rd = REC_RD;
    if (!rd) return;
    x86MovqMmMem(0, recGpr(REC_RT));
    x86MovqMmMem(1, (u8 *)recGpr(REC_RT) + 8);
    x86MovqMemMm(vf(rd), 0);
    x86MovqMemMm(vf(rd) + 2, 1);
    recMmxInUse = 1;
}

// The slot sign-extended into bits 0-63 of rt.
void recCFC2()
{
    interlock();
    u32 rt = REC_RT;
    if (!rt) return;
    x86MovRegMem(EAX, vi(REC_RD));
    x86Cdq();
    x86MovMemReg(recLo(rt), EAX);
    x86MovMemReg(recHi(rt), EDX);
}

// The 16-bit integer registers, CMSAR1's VU1 start and the interlock run
// as under the interpreter.
void recCTC2()
{
    u32 rd = REC_RD;
    if (rd < 16 || rd == VU_CMSAR1 || (eeRegs.code & 1)) {
        recCallInterpreter(vu0MacroCTC2);
        return;
    }
    x86MovRegMem(EAX, recLo(REC_RT));
    x86MovMemReg(vi(rd), EAX);
}

// --- VI operations (16-bit results) -----------------------------------------

u32 fieldId() { return (eeRegs.code >> 6) & 31; }
u32 fieldIs() { return (eeRegs.code >> 11) & 31; }
u32 fieldIt() { return (eeRegs.code >> 16) & 31; }

// The low halfword of EAX into VI[n]; the slot's upper half keeps what a
// CTC2 left there, as under the interpreter.
void storeVi16(u32 n) { x86MovMemReg16(vi(n), EAX); }

template <bool subtracts> void recVIADD()
{
    u32 id = fieldId(), is = fieldIs(), it = fieldIt();
    if (!id) return;
    if (is && it) {
        x86MovRegMem(EAX, vi(is));
        if (subtracts)
            x86SubRegMem(EAX, vi(it));
        else
            x86AddRegMem(EAX, vi(it));
    } else if (is) {
        x86MovRegMem(EAX, vi(is));
    } else {
        x86MovRegMem(EAX, vi(it));
        if (subtracts) x86NegReg(EAX);
    }
    storeVi16(id);
}

void recVIAND()
{
    u32 id = fieldId(), is = fieldIs(), it = fieldIt();
    if (!id) return;
    if (is && it) {
        x86MovRegMem(EAX, vi(is));
        x86AndRegMem(EAX, vi(it));
    } else {
        x86XorRegReg(EAX, EAX);
    }
    storeVi16(id);
}

void recVIOR()
{
    u32 id = fieldId(), is = fieldIs(), it = fieldIt();
    if (!id) return;
    x86MovRegMem(EAX, vi(is ? is : it));
    if (is && it) x86OrRegMem(EAX, vi(it));
    storeVi16(id);
}

void recVIADDI()
{
    u32 it = fieldIt();
    if (!it) return;
    u32 imm = (u32)((s32)(eeRegs.code << 21) >> 27);
    x86MovRegMem(EAX, vi(fieldIs()));
    if (imm) x86AddRegImm(EAX, imm);
    storeVi16(it);
}

// --- the random generator -----------------------------------------------------

// R takes the field's bits as they are. VRXOR (integers of both, the XOR
// back to a float) and VRNEXT (the generator's next draw) are rare enough
// to run through the VU0 macro handlers.
void recVRINIT()
{
    x86MovRegMem(EAX, vf(fieldFs()) + fsf());
    x86MovMemReg(vi(VU_R), EAX);
}

// EAX into each field of the mask of VF[ft].
void storeFields(u32 ft)
{
    static const u32 lanes[4] = {LANE_X, LANE_Y, LANE_Z, LANE_W};
    for (int i = 0; i < 4; i++)
        if (mask() & lanes[i]) x86MovMemReg(vf(ft) + i, EAX);
}

void recVRGET()
{
    u32 ft = fieldFt();
    if (!ft) return;
    x86MovRegMem(EAX, vi(VU_R));
    storeFields(ft);
}

void recUnknown() { conPrintf("Cop2 bad opcode:%x", eeRegs.code); }


void cop2ByRs() { cop2.byRs[REC_RS](); }
void special1() { cop2.special1[eeRegs.code & 0x3F](); }
void special2() { cop2.special2[((eeRegs.code >> 4) & 0x7C) | (eeRegs.code & 3)](); }
// By the whole rt field: 4-31 are no branch and do nothing.
void bc2()
{
    static const RecTranslator forms[4] = {recTerminating<vu0MacroBC2F>, recTerminating<vu0MacroBC2T>, recTerminating<vu0MacroBC2FL>,
                                           recTerminating<vu0MacroBC2TL>};
    if (REC_RT < 4) forms[REC_RT]();
}

} // namespace

void recFillCop2Tables(EeRecTables &t)
{
    for (RecTranslator &e : cop2.byRs) e = recUnknown;
    for (RecTranslator &e : cop2.special1) e = recUnknown;
    for (RecTranslator &e : cop2.special2) e = recUnknown;
    t.primary[18] = cop2ByRs;

    RecTranslator *r = cop2.byRs;
    r[1] = recQMFC2;
    r[2] = recCFC2;
    r[5] = recQMTC2;
    r[6] = recCTC2;
    r[8] = bc2;
    for (int i = 16; i < 32; i++) r[i] = special1;

#define BC_FORMS(slot, op, acc, name)                                                                              \
    s[slot] = vectorArith<op, FIELD_X, acc, vu0Macro##name##x>;                                                    \
    s[slot + 1] = vectorArith<op, FIELD_Y, acc, vu0Macro##name##y>;                                                \
    s[slot + 2] = vectorArith<op, FIELD_Z, acc, vu0Macro##name##z>;                                                \
    s[slot + 3] = vectorArith<op, FIELD_W, acc, vu0Macro##name##w>;
    RecTranslator *s = cop2.special1;
    BC_FORMS(0, ADD, false, VADD)
    BC_FORMS(4, SUB, false, VSUB)
    BC_FORMS(8, MADD, false, VMADD)
    BC_FORMS(12, MSUB, false, VMSUB)
    BC_FORMS(16, MAX, false, VMAX)
    BC_FORMS(20, MIN, false, VMINI)
    BC_FORMS(24, MUL, false, VMUL)
    s[28] = vectorArith<MUL, REG_Q, false, vu0MacroVMULq>;
    s[29] = vectorArith<MAX, REG_I, false, vu0MacroVMAXi>;
    s[30] = vectorArith<MUL, REG_I, false, vu0MacroVMULi>;
    s[31] = vectorArith<MIN, REG_I, false, vu0MacroVMINIi>;
    s[32] = vectorArith<ADD, REG_Q, false, vu0MacroVADDq>;
    s[33] = vectorArith<MADD, REG_Q, false, vu0MacroVMADDq>;
    s[34] = vectorArith<ADD, REG_I, false, vu0MacroVADDi>;
    s[35] = vectorArith<MADD, REG_I, false, vu0MacroVMADDi>;
    s[36] = vectorArith<SUB, REG_Q, false, vu0MacroVSUBq>;
    s[37] = vectorArith<MSUB, REG_Q, false, vu0MacroVMSUBq>;
    s[38] = vectorArith<SUB, REG_I, false, vu0MacroVSUBi>;
    s[39] = vectorArith<MSUB, REG_I, false, vu0MacroVMSUBi>;
    s[40] = vectorArith<ADD, VECTOR, false, vu0MacroVADD>;
    s[41] = vectorArith<MADD, VECTOR, false, vu0MacroVMADD>;
    s[42] = vectorArith<MUL, VECTOR, false, vu0MacroVMUL>;
    s[43] = vectorArith<MAX, VECTOR, false, vu0MacroVMAX>;
    s[44] = vectorArith<SUB, VECTOR, false, vu0MacroVSUB>;
    s[45] = vectorArith<MSUB, VECTOR, false, vu0MacroVMSUB>;
    s[46] = recVOPMSUB;
    s[47] = vectorArith<MIN, VECTOR, false, vu0MacroVMINI>;
    s[48] = recVIADD<false>;
    s[49] = recVIADD<true>;
    s[50] = recVIADDI;
    s[52] = recVIAND;
    s[53] = recVIOR;
    // The micro programs start as under the interpreter.
    s[56] = recContinuing<vu0MacroVCALLMS>;
    s[57] = recContinuing<vu0MacroVCALLMSR>;
    for (int i = 60; i < 64; i++) s[i] = special2;

    s = cop2.special2;
    BC_FORMS(0, ADD, true, VADDA)
    BC_FORMS(4, SUB, true, VSUBA)
    BC_FORMS(8, MADD, true, VMADDA)
    BC_FORMS(12, MSUB, true, VMSUBA)
    BC_FORMS(24, MUL, true, VMULA)
#undef BC_FORMS
    s[16] = convert<true, 0, vu0MacroVITOF0>;
    s[17] = convert<true, 1, vu0MacroVITOF4>;
    s[18] = convert<true, 2, vu0MacroVITOF12>;
    s[19] = convert<true, 3, vu0MacroVITOF15>;
    s[20] = convert<false, 0, vu0MacroVFTOI0>;
    s[21] = convert<false, 1, vu0MacroVFTOI4>;
    s[22] = convert<false, 2, vu0MacroVFTOI12>;
    s[23] = convert<false, 3, vu0MacroVFTOI15>;
    s[28] = vectorArith<MUL, REG_Q, true, vu0MacroVMULAq>;
    s[29] = recVABS;
    s[30] = vectorArith<MUL, REG_I, true, vu0MacroVMULAi>;
    s[31] = recContinuing<vu0MacroVCLIP>;
    s[32] = vectorArith<ADD, REG_Q, true, vu0MacroVADDAq>;
    s[33] = vectorArith<MADD, REG_Q, true, vu0MacroVMADDAq>;
    s[34] = vectorArith<ADD, REG_I, true, vu0MacroVADDAi>;
    s[35] = vectorArith<MADD, REG_I, true, vu0MacroVMADDAi>;
    s[36] = vectorArith<SUB, REG_Q, true, vu0MacroVSUBAq>;
    s[37] = vectorArith<MSUB, REG_Q, true, vu0MacroVMSUBAq>;
    s[38] = vectorArith<SUB, REG_I, true, vu0MacroVSUBAi>;
    s[39] = vectorArith<MSUB, REG_I, true, vu0MacroVMSUBAi>;
    s[40] = vectorArith<ADD, VECTOR, true, vu0MacroVADDA>;
    s[41] = vectorArith<MADD, VECTOR, true, vu0MacroVMADDA>;
    s[42] = vectorArith<MUL, VECTOR, true, vu0MacroVMULA>;
    s[44] = vectorArith<SUB, VECTOR, true, vu0MacroVSUBA>;
    s[45] = vectorArith<MSUB, VECTOR, true, vu0MacroVMSUBA>;
    s[46] = recVOPMULA;
    s[47] = recNull; // VNOP
    s[48] = recVMOVE;
    s[49] = recVMR32;
    s[52] = recContinuing<vu0MacroVLQI>;
    s[53] = recContinuing<vu0MacroVSQI>;
    s[54] = recContinuing<vu0MacroVLQD>;
    s[55] = recContinuing<vu0MacroVSQD>;
    s[56] = recVDIV;
    s[57] = recVSQRT;
    s[58] = recVRSQRT;
    s[59] = recNull; // VWAITQ
    s[60] = recContinuing<vu0MacroVMTIR>;
    s[61] = recContinuing<vu0MacroVMFIR>;
    s[62] = recContinuing<vu0MacroVILWR>;
    s[63] = recContinuing<vu0MacroVISWR>;
    s[64] = recContinuing<vu0MacroVRNEXT>;
    s[65] = recVRGET;
    s[66] = recVRINIT;
    s[67] = recContinuing<vu0MacroVRXOR>;
}
