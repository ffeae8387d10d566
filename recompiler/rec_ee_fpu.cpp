// FPU (COP1) translators. Arithmetic takes the 3DNow! road where the host
// has it (packed floats in MMX registers, only the low lane used) and the
// x87 road otherwise; moves need no floating-point unit. BC1 ends the block
// through the interpreter, and so, without 3DNow!, do MAX.S and MIN.S
// continue through it.
#include "recompiler/rec_ee_compile.h"

#include "core/r5900/fpu.h"
#include "recompiler/cpuid.h"

extern "C" {
u32 recMemRead32(u32 a);
void recMemWrite32(u32 a, u32 v);
}

namespace {

const u32 FPU_C = 0x00800000;
alignas(8) const u32 absMask[2] = {0x7FFFFFFF, 0x7FFFFFFF};

struct FpuTables {
    RecTranslator cop1[32];
    RecTranslator s[64];
    RecTranslator w[64];
};
FpuTables fpu;

u32 *fpr(u32 n) { return &eeFpuRegs.fpr[n].ul; }
u32 *fs() { return fpr(REC_RD); }
u32 *ft() { return fpr(REC_RT); }
u32 *fd() { return fpr(REC_SA); }
u32 *acc() { return &eeFpuRegs.acc.ul; }
u32 *fcr31() { return &eeFpuRegs.fcr[31]; }

// The x87 stack shares its registers with MMX: empty the MMX state first.
void beginX87()
{
    if (recMmxInUse == 1) x86Emms();
    recMmxInUse = 0;
}

// --- loads, stores and moves ---------------------------------------------

void address()
{
    recFlushMmx();
    x86MovRegMem(EAX, recLo(REC_RS));
    if (REC_IMM) x86AddRegImm(EAX, REC_SIMM);
}

void recLWC1()
{
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemRead32);
    x86MovMemReg(ft(), EAX);
    x86AddRegImm(ESP, 4);
}

void recSWC1()
{
    address();
    x86PushMem(ft());
    x86PushReg(EAX);
    x86CallAbs((const void *)recMemWrite32);
    x86AddRegImm(ESP, 8);
}

template <bool control> void moveFrom()
{
    u32 rt = REC_RT;
    if (!rt) return;
    x86MovRegMem(EAX, control ? &eeFpuRegs.fcr[REC_RD] : fs());
    x86Cdq();
    x86MovMemReg(recLo(rt), EAX);
    x86MovMemReg(recHi(rt), EDX);
}

// CTC1 writes whichever control register it names, the revision too.
template <bool control> void moveTo()
{
    x86MovRegMem(EAX, recLo(REC_RT));
    x86MovMemReg(control ? &eeFpuRegs.fcr[REC_RD] : fs(), EAX);
}

void recMOV()
{
    x86MovRegMem(EAX, fs());
    x86MovMemReg(fd(), EAX);
}

template <void (*op)(int, u32), u32 mask> void signOp()
{
    x86MovRegMem(EAX, fs());
    op(EAX, mask);
    x86MovMemReg(fd(), EAX);
}

// --- arithmetic ------------------------------------------------------------

// fs op ft into `to` (fd or ACC).
template <void (*pf)(int, const void *), void (*fop)(const void *), u32 *(*to)()> void binary()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdMemMm(to(), 0);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FldMem(fs());
        fop(ft());
        x86FstpMem(to());
    }
}

// ACC plus or minus the product. The x87 road rounds the product to single
// first, as the instruction does: its stack would otherwise keep 64 bits.
template <bool subtracts, u32 *(*to)()> void multiplyAccumulate()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        x86PfmulMmMem(0, ft());
        if (subtracts) {
            x86MovdMmMem(1, acc());
            x86PfsubMmMm(1, 0);
            x86MovdMemMm(to(), 1);
        } else {
            x86PfaddMmMem(0, acc());
            x86MovdMemMm(to(), 0);
        }
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FldMem(fs());
        x86FmulMem(ft());
        x86FstpMem(&recFpuTemp);
        x86FldMem(acc());
        if (subtracts)
            x86FsubMem(&recFpuTemp);
        else
            x86FaddMem(&recFpuTemp);
        x86FstpMem(to());
    }
}

// Only +0.0 (all bits clear) leaves fd alone.
void recDIV()
{
    x86MovRegMem(EAX, ft());
    x86OrRegReg(EAX, EAX);
    u8 *skip = x86JeRel8(0);
    if (recHas3dnow) {
        x86MovdMmReg(0, EAX);
        x86PfrcpMmMm(1, 0);
        x86Pfrcpit1MmMm(0, 1);
        x86MovdMmMem(2, fs());
        x86Pfrcpit2MmMm(0, 1);
        x86PfmulMmMm(2, 0);
        x86MovdMemMm(fd(), 2);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FldMem(fs());
        x86FdivMem(ft());
        x86FstpMem(fd());
    }
    x86PatchRel8(skip);
}

// MM1 = the refined reciprocal square root of |ft|, MM0 = |ft|.
void reciprocalSqrt3dnow()
{
    x86MovdMmMem(0, ft());
    x86PandMmMem(0, absMask);
    x86PfrsqrtMmMm(1, 0);
    x86MovqMmMm(2, 1);
    x86PfmulMmMm(1, 1);
    x86Pfrsqit1MmMm(1, 0);
    x86Pfrcpit2MmMm(1, 2);
    recMmxInUse = 1;
}

void recSQRT()
{
    if (recHas3dnow) {
        reciprocalSqrt3dnow();
        x86PfmulMmMm(0, 1);
        x86MovdMemMm(fd(), 0);
    } else {
        beginX87();
        x86FldMem(ft());
        x86Fsqrt();
        x86FstpMem(fd());
    }
}

void recRSQRT()
{
    if (recHas3dnow) {
        x86MovRegMem(EAX, ft());
        x86OrRegReg(EAX, EAX);
        u8 *skip = x86JeRel8(0);
        reciprocalSqrt3dnow();
        x86MovdMmMem(0, fs());
        x86PfmulMmMm(0, 1);
        x86MovdMemMm(fd(), 0);
        x86PatchRel8(skip);
    } else {
        beginX87();
        x86FldMem(ft());
        x86Fsqrt();
        x86FstpMem(&recFpuTemp);
        x86MovRegMem(EAX, &recFpuTemp);
        x86OrRegReg(EAX, EAX);
        u8 *skip = x86JeRel8(0);
        x86FldMem(fs());
        x86FdivMem(&recFpuTemp);
        x86FstpMem(fd());
        x86PatchRel8(skip);
    }
}

void recCVT_S_W()
{
    if (recHas3dnow) {
        x86Pi2fdMmMem(0, fs());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FildMem(fs());
        x86FstpMem(fd());
    }
}

// 3DNow! truncates and saturates. FISTP would round by the host's mode and
// give 0x80000000 for every value out of range, so without 3DNow! the
// interpreter converts.
void recCVT_W_S()
{
    if (recHas3dnow) {
        x86Pf2idMmMem(0, fs());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        recCallInterpreter(eeIntCVT_W_S);
    }
}

template <void (*pf)(int, const void *), void (*handler)()> void extreme()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdMemMm(fd(), 0);
        recMmxInUse = 1;
    } else {
        recCallInterpreter(handler);
    }
}

// --- compares ---------------------------------------------------------------

void recC_F() { x86AndMemImm(fcr31(), ~FPU_C); }

// The 3DNow! compare's all-ones or zero lane gives C (inverted for the
// greater-or-equal forms); on the x87 road a status-word mask with none of
// its bits set clears C. An unordered x87 compare sets C3, C2 and C0.
template <void (*pf)(int, const void *), bool invert, u32 mask> void compare()
{
    if (recHas3dnow) {
        x86MovdMmMem(0, fs());
        pf(0, ft());
        x86MovdRegMm(EAX, 0);
        x86AndRegImm(EAX, FPU_C);
        if (invert) x86XorRegImm(EAX, FPU_C);
        x86MovRegMem(ECX, fcr31());
        x86AndRegImm(ECX, ~FPU_C);
        x86OrRegReg(ECX, EAX);
        x86MovMemReg(fcr31(), ECX);
        recMmxInUse = 1;
    } else {
        beginX87();
        x86FldMem(fs());
        x86FcompMem(ft());
        x86FnstswAx();
        x86TestRegImm(EAX, mask);
        u8 *clear = x86JeRel8(0);
        x86OrMemImm(fcr31(), FPU_C);
        u8 *done = x86JmpRel8(0);
        x86PatchRel8(clear);
        x86AndMemImm(fcr31(), ~FPU_C);
        x86PatchRel8(done);
    }
}

void cop1() { fpu.cop1[REC_RS](); }
void single() { fpu.s[eeRegs.code & 0x3F](); }
void word() { fpu.w[eeRegs.code & 0x3F](); }

} // namespace

void recFillFpuTables(EeRecTables &t)
{
    for (RecTranslator &e : fpu.cop1) e = recNull;
    for (RecTranslator &e : fpu.s) e = recNull;
    for (RecTranslator &e : fpu.w) e = recNull;
    t.primary[17] = cop1;
    t.primary[49] = recLWC1;
    t.primary[57] = recSWC1;

    fpu.cop1[0] = moveFrom<false>;
    fpu.cop1[2] = moveFrom<true>;
    fpu.cop1[4] = moveTo<false>;
    fpu.cop1[6] = moveTo<true>;
    fpu.cop1[8] = recTerminating<eeIntBC1>;
    fpu.cop1[16] = single;
    fpu.cop1[20] = word;

    RecTranslator *s = fpu.s;
    s[0] = binary<x86PfaddMmMem, x86FaddMem, fd>;
    s[1] = binary<x86PfsubMmMem, x86FsubMem, fd>;
    s[2] = binary<x86PfmulMmMem, x86FmulMem, fd>;
    s[3] = recDIV;
    s[4] = recSQRT;
    s[5] = signOp<x86AndRegImm, 0x7FFFFFFF>;
    s[6] = recMOV;
    s[7] = signOp<x86XorRegImm, 0x80000000>;
    s[22] = recRSQRT;
    s[24] = binary<x86PfaddMmMem, x86FaddMem, acc>;
    s[25] = binary<x86PfsubMmMem, x86FsubMem, acc>;
    s[26] = binary<x86PfmulMmMem, x86FmulMem, acc>;
    s[28] = multiplyAccumulate<false, fd>;
    s[29] = multiplyAccumulate<true, fd>;
    s[30] = multiplyAccumulate<false, acc>;
    s[31] = multiplyAccumulate<true, acc>;
    s[36] = recCVT_W_S;
    s[40] = extreme<x86PfmaxMmMem, eeIntMAX_S>;
    s[41] = extreme<x86PfminMmMem, eeIntMIN_S>;
    s[48] = recC_F;
    s[50] = compare<x86PfcmpeqMmMem, false, 0x4000>;
    s[52] = compare<x86PfcmpgeMmMem, true, 0x0100>;
    s[54] = compare<x86PfcmpgtMmMem, true, 0x4100>;
    fpu.w[32] = recCVT_S_W;
}
