// MMI translators: 128-bit registers as two MMX halves, or for the moves
// and logic one SSE register where the host has SSE; the pipeline-1 HI/LO
// instructions; the rest run through the interpreter's handlers. The SSE
// road stores with MOVAPS: a non-temporal store would push the register
// file out of the cache just before the next instruction reads it.
#include "recompiler/ee/compile.h"

#include "core/r5900/mmi.h"
#include "core/r5900/tables.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/rec_buffer.h"

namespace {

// Emits host code for the MMI group, working entirely at translation time: recFillMmiTables hooks
// primary opcode 28 to mmiFunct, which picks a translator by the low six bits of eeRegs.code, and
// four of those slots lead on to a second table chosen by the sa field. A translator reads its
// register numbers, settles the r0 cases at once and emits loads from the register file, the
// operation and stores back, so no guest value stays in a host register between instructions.
// Emitted MMX code leaves recMmxInUse at 1, which makes a later recFlushMmx empty the MMX state
// before host code may use the x87 unit. The tables must be filled before the first dispatch.
struct MmiTables {
    RecTranslator mmi[64];
    RecTranslator sub[4][32]; // MMI0-MMI3 by the sa field
};
MmiTables mmi;

// The result is a host address that gets baked into the emitted code. Half 0 is bits 0-63, as the
// host is little-endian, and half 1 is bits 64-127.
u8 *half(u32 r, int h) { return (u8 *)recGpr(r) + 8 * h; }
// HI1 and LO1 are bits 64-127 of the 128-bit HI and LO, so the pipeline-1 translators address them
// through here.
u8 *upper(u128 &reg) { return (u8 *)&reg + 8; }

// Asked while translating: a block contains one road or the other, with no test at run time.
bool hostSse() { return (cpuidInfo.features & CPUID_SSE) != 0; }

// MM0 and MM1 into both halves of rd.
void storeHalves(u32 rd)
{
    x86MovqMemMm(half(rd, 0), 0);
    x86MovqMemMm(half(rd, 1), 1);
    // Records that the code emitted so far leaves the x87 tags occupied. Without it recFlushMmx
    // would emit nothing, and x87 code in a called handler would find a full register stack.
    recMmxInUse = 1;
}

// Does not set recMmxInUse itself: each caller ends in storeHalves, which does.
void loadHalves(u32 r, int mmLow, int mmHigh)
{
    x86MovqMmMem(mmLow, half(r, 0));
    x86MovqMmMem(mmHigh, half(r, 1));
}

void zeroBoth(u32 rd)
{
    x86PxorMmMm(0, 0);
    x86MovqMemMm(half(rd, 0), 0);
    x86MovqMemMm(half(rd, 1), 0);
    recMmxInUse = 1;
}

// --- packed additions and subtractions -------------------------------------

template <void (*op)(int, int), bool subtracts> void packed()
{
    // r0 is known to be zero when translating, so the shortest sequence is chosen here. With rt =
    // r0, adding or subtracting zero changes nothing and rs is simply copied.
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    if (rs) {
        loadHalves(rs, 0, 1);
        if (rt) {
            loadHalves(rt, 2, 3);
            op(0, 2);
            op(1, 3);
        }
    } else if (rt) {
        // An addition to zero is a plain copy of rt, but a subtraction must really be done. In the
        // signed saturating halfword form a lane of 0x8000 becomes 0x7FFF, which a simple negation
        // would miss.
        if (subtracts) {
            // 0 - rt, saturated where the operation saturates.
            x86PxorMmMm(0, 0);
            x86PxorMmMm(1, 1);
            loadHalves(rt, 2, 3);
            // The first operand is both minuend and result, hence zero in MM0 and MM1 and rt in
            // MM2 and MM3.
            op(0, 2);
            op(1, 3);
        } else {
            loadHalves(rt, 0, 1);
        }
    } else {
        zeroBoth(rd);
        return;
    }
    storeHalves(rd);
}

// Compares and extremes take both operands whatever they are.
template <void (*op)(int, int)> void pairwise()
{
    u32 rd = REC_RD;
    if (!rd) return;
    // An r0 operand is read from its place in the register file like any other, so that place has
    // to hold zero.
    loadHalves(REC_RS, 0, 1);
    loadHalves(REC_RT, 2, 3);
    op(0, 2);
    op(1, 3);
    storeHalves(rd);
}

// PMAXH and PMINH need the MMX extensions (present with SSE).
template <void (*op)(int, int), void (*handler)()> void extension()
{
    // Either way the block goes on afterwards; the interpreter's road flushes the MMX state first.
    if (hostSse() || recHasMmxExt)
        pairwise<op>();
    else
        recCallInterpreter(handler);
}

// The shift count is sa below the lane width: the halfword shifts take its
// low four bits, as the interpreter does.
template <void (*shift)(int, u8), u32 countMask> void shiftImm()
{
    // The mask matters because MMX does not wrap its counts: a halfword shift with sa = 20 must
    // shift by 20 & 15 = 4, while the host, given 20, would clear the lanes of a logical shift.
    u32 rd = REC_RD, sa = REC_SA & countMask;
    if (!rd) return;
    loadHalves(REC_RT, 0, 1);
    if (sa) {
        shift(0, (u8)sa);
        shift(1, (u8)sa);
    }
    storeHalves(rd);
}

// --- 128-bit logic and moves ------------------------------------------------

void recPAND()
{
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    if (hostSse()) {
        // If either source is r0 the result is zero, and neither source needs to be read.
        if (rs && rt) {
            // MOVAPS and ANDPS fault on a memory operand that is not 16-byte aligned, so the
            // register file must keep that alignment.
            x86MovapsXmmMem(0, recGpr(rs));
            x86AndpsXmmMem(0, recGpr(rt));
        } else {
            x86XorpsXmmXmm(0, 0);
        }
        x86MovapsMemXmm(recGpr(rd), 0);
        // Leaves recMmxInUse as it was: XMM registers do not share the x87 state, so there is
        // nothing to flush for them.
        return;
    }
    if (!rs || !rt) {
        zeroBoth(rd);
        return;
    }
    loadHalves(rs, 0, 1);
    x86PandMmMem(0, half(rt, 0));
    x86PandMmMem(1, half(rt, 1));
    storeHalves(rd);
}

// Only rt = r0 is singled out, to save the OR. An rs of r0 is loaded as the zero in its slot and
// gives the right result without a case of its own.
void recPOR()
{
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    if (hostSse()) {
        x86MovapsXmmMem(0, recGpr(rs));
        if (rt) x86OrpsXmmMem(0, recGpr(rt));
        x86MovapsMemXmm(recGpr(rd), 0);
        return;
    }
    loadHalves(rs, 0, 1);
    if (rt) {
        x86PorMmMem(0, half(rt, 0));
        x86PorMmMem(1, half(rt, 1));
    }
    storeHalves(rd);
}

void recPXOR()
{
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    if (hostSse()) {
        if (!rs && !rt) {
            x86XorpsXmmXmm(0, 0);
        } else {
            // With one source r0 the other is the result: rs = 0 and rt = 5 loads r5 and skips the
            // XOR. Equal sources other than r0 take the full path and cancel to zero.
            x86MovapsXmmMem(0, recGpr(rs ? rs : rt));
            if (rs && rt) x86XorpsXmmMem(0, recGpr(rt));
        }
        x86MovapsMemXmm(recGpr(rd), 0);
        return;
    }
    if (!rs && !rt) {
        zeroBoth(rd);
        return;
    }
    loadHalves(rs ? rs : rt, 0, 1);
    if (rs && rt) {
        x86PxorMmMem(0, half(rt, 0));
        x86PxorMmMem(1, half(rt, 1));
    }
    storeHalves(rd);
}

// Uses MMX whether or not the host has SSE, so recMmxInUse is set on both of its emitting paths.
void recPNOR()
{
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    if (!rs && !rt) {
        // NOT (0 OR 0) is all ones, and comparing a register with itself for equality sets every
        // bit whatever it held before.
        x86PcmpeqdMmMm(0, 0);
        x86MovqMemMm(half(rd, 0), 0);
        x86MovqMemMm(half(rd, 1), 0);
        recMmxInUse = 1;
        return;
    }
    loadHalves(rs ? rs : rt, 0, 1);
    if (rs && rt) {
        x86PorMmMem(0, half(rt, 0));
        x86PorMmMem(1, half(rt, 1));
    }
    // MMX has no NOT, so MM2 is filled with ones and XORed into both halves.
    x86PcmpeqdMmMm(2, 2);
    x86PxorMmMm(0, 2);
    x86PxorMmMm(1, 2);
    storeHalves(rd);
}

// Copies 16 bytes between places in eeRegs. Both addresses must be 16-byte aligned for the SSE
// road; the MMX road goes through two registers and has to set the flag.
void move128(void *to, void *from)
{
    if (hostSse()) {
        x86MovapsXmmMem(0, from);
        x86MovapsMemXmm(to, 0);
        return;
    }
    x86MovqMmMem(0, from);
    x86MovqMmMem(1, (u8 *)from + 8);
    x86MovqMemMm(to, 0);
    x86MovqMemMm((u8 *)to + 8, 1);
    recMmxInUse = 1;
}

template <u128 EeRegisters::*reg> void moveFrom128()
{
    if (u32 rd = REC_RD) move128(recGpr(rd), &(eeRegs.*reg));
}

// No test for r0 here: the destination is HI or LO, and an rs of r0 must still clear it.
template <u128 EeRegisters::*reg> void moveTo128() { move128(&(eeRegs.*reg), recGpr(REC_RS)); }

// --- copies and extensions --------------------------------------------------

void recPCPYLD()
{
    u32 rd = REC_RD;
    if (!rd) return;
    // Both low halves are loaded before anything is stored, so rd may be the same register as rs
    // or rt. The result has rs on top and rt below, which is why the stores are crossed and
    // storeHalves does not fit.
    x86MovqMmMem(0, half(REC_RS, 0));
    x86MovqMmMem(1, half(REC_RT, 0));
    x86MovqMemMm(half(rd, 1), 0);
    x86MovqMemMm(half(rd, 0), 1);
    recMmxInUse = 1;
}

void recPCPYUD()
{
    u32 rd = REC_RD;
    if (!rd) return;
    // Here rs supplies the lower half of rd and rt the upper, the natural order for storeHalves.
    x86MovqMmMem(0, half(REC_RS, 1));
    x86MovqMmMem(1, half(REC_RT, 1));
    storeHalves(rd);
}

// Spreads halfword 0 of rt over the lower half of rd and halfword 4 over the upper. A halfword
// 0x1234 is doubled to 0x12341234 by shift and OR, then written to two words. Both halfwords are
// read before the first write, so rd may be rt.
void recPCPYH()
{
    u32 rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    u32 *d = &eeRegs.gpr[rd].UL[0];
    // EBX is callee-saved under cdecl, unlike EAX, ECX and EDX, so its value is kept on the stack
    // around this use.
    x86PushReg(EBX);
    x86MovzxRegMem16(EAX, half(rt, 0));
    x86MovzxRegMem16(EBX, half(rt, 1));
    x86MovRegReg(ECX, EAX);
    x86MovRegReg(EDX, EBX);
    x86ShlRegImm(EAX, 16);
    x86ShlRegImm(EBX, 16);
    x86OrRegReg(EAX, ECX);
    x86OrRegReg(EBX, EDX);
    x86MovMemReg(d, EAX);
    x86MovMemReg(d + 1, EAX);
    x86MovMemReg(d + 2, EBX);
    x86MovMemReg(d + 3, EBX);
    x86PopReg(EBX);
}

// rd words = rt.wN, rs.wN, rt.wN+1, rs.wN+1 (N = 0 or 2); each pair is read
// before the words it may overwrite are written.
template <int first> void extendWords()
{
    u32 rs = REC_RS, rt = REC_RT, rd = REC_RD;
    if (!rd) return;
    u32 *s = &eeRegs.gpr[rs].UL[0], *t = &eeRegs.gpr[rt].UL[0], *d = &eeRegs.gpr[rd].UL[0];
    // The order protects sources that are also rd. For first = 0 the pairs run 1, 0: words 1 are
    // read and words 2-3 written, then words 0 are read and words 0-1 written. The other way
    // round, the first write would destroy word 1. For first = 2 the danger lies in words 2-3, so
    // pair 0 goes first.
    const int order[2] = {first ? 0 : 1, first ? 1 : 0};
    for (int pair : order) {
        x86MovRegMem(EAX, t + first + pair);
        x86MovRegMem(ECX, s + first + pair);
        x86MovMemReg(d + 2 * pair, EAX);
        x86MovMemReg(d + 2 * pair + 1, ECX);
    }
}

// --- pipeline 1: HI1 and LO1 ------------------------------------------------

template <u128 EeRegisters::*reg> void moveFrom1()
{
    u32 rd = REC_RD;
    if (!rd) return;
    x86MovqMmMem(0, upper(eeRegs.*reg));
    // Writes bits 0-63 of rd; its upper half keeps its value.
    x86MovqMemMm(recGpr(rd), 0);
    recMmxInUse = 1;
}

// Takes the low 64 bits of rs into the upper half of HI or LO and leaves the lower half, the
// pipeline-0 register, untouched.
template <u128 EeRegisters::*reg> void moveTo1()
{
    x86MovqMmMem(0, recGpr(REC_RS));
    x86MovqMemMm(upper(eeRegs.*reg), 0);
    recMmxInUse = 1;
}

// EAX sign-extended into a 64-bit half.
void storeSext(void *at)
{
    // CDQ overwrites EDX, so a caller that still needs a high word or remainder there has to move
    // it away first. On return EDX:EAX holds the extended value.
    x86Cdq();
    x86MovMemReg(at, EAX);
    x86MovMemReg((u8 *)at + 4, EDX);
}

template <void (*multiply)(const void *)> void recMULT1()
{
    u32 rd = REC_RD;
    x86MovRegMem(EAX, recLo(REC_RS));
    multiply(recLo(REC_RT));
    // Saves the product's high word from storeSext. Unsigned 0xFFFFFFFF * 2 gives EAX = 0xFFFFFFFE
    // and EDX = 1: LO1 becomes 0xFFFFFFFFFFFFFFFE, sign-extended even in the unsigned form, and
    // HI1 becomes 1.
    x86MovRegReg(ECX, EDX);
    storeSext(upper(eeRegs.lo));
    if (rd) {
        // EDX:EAX is still the sign-extended low word that went to LO1, so rd gets the same 64
        // bits. This has to precede the reload of EAX with the high word.
        x86MovMemReg(recLo(rd), EAX);
        x86MovMemReg(recHi(rd), EDX);
    }
    x86MovRegReg(EAX, ECX);
    storeSext(upper(eeRegs.hi));
}

// A zero divisor leaves HI1 and LO1 alone.
template <bool isSigned> void recDIV1()
{
    // Returns the place of a short forward jump taken for a zero divisor. The code up to
    // x86PatchRel8 must stay within a rel8's reach of 127 bytes.
    u8 *byZero = recEmitDivide(recLo(REC_RS), recLo(REC_RT), isSigned);
    x86MovRegReg(ECX, EDX);
    storeSext(upper(eeRegs.lo));
    x86MovRegReg(EAX, ECX);
    storeSext(upper(eeRegs.hi));
    x86PatchRel8(byZero);
}

// Runs while translating; the emitted code contains no dispatch.
void mmiFunct() { mmi.mmi[eeRegs.code & 0x3F](); }
template <int n> void mmiSub() { mmi.sub[n][REC_SA](); }

} // namespace

void recFillMmiTables(EeRecTables &t)
{
    // Encodings without an entry below translate to nothing. Clearing first also means that a
    // second fill starts from the same state.
    for (RecTranslator &e : mmi.mmi) e = recNull;
    for (auto &table : mmi.sub)
        for (RecTranslator &e : table) e = recNull;
    t.primary[28] = mmiFunct;

    RecTranslator *m = mmi.mmi;
    m[0] = recContinuing<eeIntMADD>;
    m[1] = recContinuing<eeIntMADDU>;
    m[4] = recContinuing<eeIntPLZCW>;
    // The second-level tables are not in numeric order: slots 8, 9, 40 and 41 lead to tables 0, 2,
    // 1 and 3.
    m[8] = mmiSub<0>;
    m[9] = mmiSub<2>;
    m[16] = moveFrom1<&EeRegisters::hi>;
    m[17] = moveTo1<&EeRegisters::hi>;
    m[18] = moveFrom1<&EeRegisters::lo>;
    m[19] = moveTo1<&EeRegisters::lo>;
    m[24] = recMULT1<x86ImulMem>;
    m[25] = recMULT1<x86MulMem>;
    m[26] = recDIV1<true>;
    m[27] = recDIV1<false>;
    m[32] = recContinuing<eeIntMADD1>;
    m[33] = recContinuing<eeIntMADDU1>;
    m[40] = mmiSub<1>;
    m[41] = mmiSub<3>;
    m[48] = recContinuing<eeIntPMFHL>;
    m[49] = recContinuing<eeIntPMTHL>;
    m[52] = shiftImm<x86PsllwMmImm, 15>;
    m[54] = shiftImm<x86PsrlwMmImm, 15>;
    m[55] = shiftImm<x86PsrawMmImm, 15>;
    m[60] = shiftImm<x86PslldMmImm, 31>;
    m[62] = shiftImm<x86PsrldMmImm, 31>;
    m[63] = shiftImm<x86PsradMmImm, 31>;

    RecTranslator *m0 = mmi.sub[0];
    m0[0] = packed<x86PadddMmMm, false>;
    // The second argument has to be true for each subtraction; with false, 0 - rt would be
    // translated as a copy of rt.
    m0[1] = packed<x86PsubdMmMm, true>;
    m0[2] = pairwise<x86PcmpgtdMmMm>;
    m0[3] = recContinuing<eeIntPMAXW>;
    m0[4] = packed<x86PaddwMmMm, false>;
    m0[5] = packed<x86PsubwMmMm, true>;
    m0[6] = pairwise<x86PcmpgtwMmMm>;
    m0[7] = extension<x86PmaxswMmMm, eeIntPMAXH>;
    m0[8] = packed<x86PaddbMmMm, false>;
    m0[9] = packed<x86PsubbMmMm, true>;
    m0[10] = pairwise<x86PcmpgtbMmMm>;
    // MMX has no saturating addition or subtraction on 32-bit lanes, so the word forms go to the
    // interpreter.
    m0[16] = recContinuing<eeIntPADDSW>;
    m0[17] = recContinuing<eeIntPSUBSW>;
    m0[18] = extendWords<0>;
    m0[19] = recContinuing<eeIntPPACW>;
    m0[20] = packed<x86PaddswMmMm, false>;
    m0[21] = packed<x86PsubswMmMm, true>;
    m0[22] = recContinuing<eeIntPEXTLH>;
    m0[23] = recContinuing<eeIntPPACH>;
    m0[24] = packed<x86PaddsbMmMm, false>;
    m0[25] = packed<x86PsubsbMmMm, true>;
    m0[26] = recContinuing<eeIntPEXTLB>;
    m0[27] = recContinuing<eeIntPPACB>;
    m0[30] = recContinuing<eeIntPEXT5>;
    m0[31] = recContinuing<eeIntPPAC5>;

    RecTranslator *m1 = mmi.sub[1];
    m1[1] = recContinuing<eeIntPABSW>;
    m1[2] = pairwise<x86PcmpeqdMmMm>;
    m1[3] = recContinuing<eeIntPMINW>;
    m1[4] = recContinuing<eeIntPADSBH>;
    m1[5] = recContinuing<eeIntPABSH>;
    m1[6] = pairwise<x86PcmpeqwMmMm>;
    m1[7] = extension<x86PminswMmMm, eeIntPMINH>;
    m1[10] = pairwise<x86PcmpeqbMmMm>;
    m1[16] = recContinuing<eeIntPADDUW>;
    m1[17] = recContinuing<eeIntPSUBUW>;
    m1[18] = extendWords<2>;
    m1[20] = packed<x86PadduswMmMm, false>;
    m1[21] = recContinuing<eeIntPSUBUH>;
    m1[22] = recContinuing<eeIntPEXTUH>;
    m1[24] = packed<x86PaddusbMmMm, false>;
    m1[25] = recContinuing<eeIntPSUBUB>;
    m1[26] = recContinuing<eeIntPEXTUB>;
    m1[27] = recContinuing<eeIntQFSRV>;

    RecTranslator *m2 = mmi.sub[2];
    m2[0] = recContinuing<eeIntPMADDW>;
    m2[2] = recContinuing<eeIntPSLLVW>;
    m2[3] = recContinuing<eeIntPSRLVW>;
    m2[4] = recContinuing<eeIntPMSUBW>;
    // These move the whole 128-bit HI and LO, unlike slots 16-19 of the first table, which deal
    // with the upper halves.
    m2[8] = moveFrom128<&EeRegisters::hi>;
    m2[9] = moveFrom128<&EeRegisters::lo>;
    m2[10] = recContinuing<eeIntPINTH>;
    m2[12] = recContinuing<eeIntPMULTW>;
    m2[13] = recContinuing<eeIntPDIVW>;
    m2[14] = recPCPYLD;
    m2[16] = recContinuing<eeIntPMADDH>;
    m2[17] = recContinuing<eeIntPHMADH>;
    m2[18] = recPAND;
    m2[19] = recPXOR;
    m2[20] = recContinuing<eeIntPMSUBH>;
    m2[21] = recContinuing<eeIntPHMSBH>;
    m2[26] = recContinuing<eeIntPEXEH>;
    m2[27] = recContinuing<eeIntPREVH>;
    m2[28] = recContinuing<eeIntPMULTH>;
    m2[29] = recContinuing<eeIntPDIVBW>;
    m2[30] = recContinuing<eeIntPEXEW>;
    m2[31] = recContinuing<eeIntPROT3W>;

    RecTranslator *m3 = mmi.sub[3];
    m3[0] = recContinuing<eeIntPMADDUW>;
    m3[3] = recContinuing<eeIntPSRAVW>;
    m3[8] = moveTo128<&EeRegisters::hi>;
    m3[9] = moveTo128<&EeRegisters::lo>;
    m3[10] = recContinuing<eeIntPINTEH>;
    m3[12] = recContinuing<eeIntPMULTUW>;
    m3[13] = recContinuing<eeIntPDIVUW>;
    m3[14] = recPCPYUD;
    m3[18] = recPOR;
    m3[19] = recPNOR;
    m3[26] = recContinuing<eeIntPEXCH>;
    m3[27] = recPCPYH;
    m3[30] = recContinuing<eeIntPEXCW>;
}
