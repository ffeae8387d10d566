// Integer arithmetic, logic, shifts and HI/LO. Operands are loaded from the
// register file and results stored back; 64-bit logic and shifts by
// constants go through MMX. A destination of r0 emits nothing.
#include "recompiler/ee/compile.h"

#include "core/r5900/int_ops.h"
#include "recompiler/rec_buffer.h"

namespace {

// A sign-extended 32-bit result in EAX into both words of r.
void storeSext(u32 r)
{
    // CDQ fills EDX with the sign of EAX, so whatever EDX held is lost: 0x80000000 in EAX is
    // stored with a high word of 0xFFFFFFFF.
    x86Cdq();
    x86MovMemReg(recLo(r), EAX);
    x86MovMemReg(recHi(r), EDX);
}

// Takes the value as load64 leaves it, low word in EAX and high word in EDX. Only moves are
// emitted, so the flags survive.
void store64(u32 r)
{
    x86MovMemReg(recLo(r), EAX);
    x86MovMemReg(recHi(r), EDX);
}

void load64(u32 r)
{
    x86MovRegMem(EAX, recLo(r));
    x86MovRegMem(EDX, recHi(r));
}

// Both words of r set to the same constant.
void storeConstant(u32 r, u32 word)
{
    x86MovMemImm(recLo(r), word);
    x86MovMemImm(recHi(r), word);
}

// MMX registers share the x87 register state. The flag is set while translating, not by the
// emitted code, to note that the block touches them.
void storeMm0(u32 r)
{
    x86MovqMemMm(recGpr(r), 0);
    recMmxInUse = 1;
}

// --- immediates -----------------------------------------------------------

void recADDI()
{
    u32 rt = REC_RT;
    if (!rt) return;
    x86MovRegMem(EAX, recLo(REC_RS));
    if (REC_IMM) x86AddRegImm(EAX, REC_SIMM);
    storeSext(rt);
}

// The immediate is sign-extended to 64 bits and added in two halves. With rs = 0x1_00000000 and an
// immediate of -1, the low half gives 0xFFFFFFFF without carry and the high half 1 + 0xFFFFFFFF =
// 0.
void recDADDI()
{
    u32 rt = REC_RT;
    if (!rt) return;
    load64(REC_RS);
    if (REC_IMM) {
        x86AddRegImm(EAX, REC_SIMM);
        x86AdcRegImm(EDX, (s32)REC_SIMM < 0 ? 0xFFFFFFFF : 0);
    }
    store64(rt);
}

// The immediate is zero-extended, so the high word of the result is zero whatever rs holds, and an
// immediate of 0 needs no read of rs.
void recANDI()
{
    u32 rt = REC_RT;
    if (!rt) return;
    if (REC_IMM) {
        x86MovRegMem(EAX, recLo(REC_RS));
        x86AndRegImm(EAX, REC_IMM);
        x86MovMemImm(recHi(rt), 0);
        x86MovMemReg(recLo(rt), EAX);
    } else {
        x86MovMemImm(recHi(rt), 0);
        x86MovMemImm(recLo(rt), 0);
    }
}

// op must leave its operand unchanged for a zero immediate, as OR and XOR do, because that case
// becomes a plain copy. Only the low word of the scratch is written here while 64 bits are loaded
// from it, so its high word has to stay zero.
template <void (*op)(int, int)> void logicImm()
{
    u32 rt = REC_RT;
    if (!rt) return;
    x86MovqMmMem(0, recGpr(REC_RS));
    if (REC_IMM) {
        x86MovMemImm(&recImmScratch, REC_IMM);
        x86MovqMmMem(1, &recImmScratch);
        op(0, 1);
    }
    storeMm0(rt);
}

// The 32-bit result is sign-extended at translation time: 0x8000 gives 0xFFFFFFFF_80000000.
void recLUI()
{
    u32 rt = REC_RT;
    if (!rt) return;
    x86MovMemImm(recLo(rt), REC_IMM << 16);
    x86MovMemImm(recHi(rt), (REC_IMM & 0x8000) ? 0xFFFFFFFF : 0);
}

// rt = rs < simm: the high words decide (signed for SLTI) unless equal,
// then the low words (unsigned).
template <void (*setHigh)(int)> void setLessImm()
{
    u32 rt = REC_RT;
    if (!rt) return;
    u32 simm = REC_SIMM;
    x86XorRegReg(EAX, EAX);
    x86MovRegMem(ECX, recLo(REC_RS));
    x86MovRegMem(EDX, recHi(REC_RS));
    // Both words of rs are already in registers, so rt may be the same register as rs.
    x86MovMemReg(recHi(rt), EAX);
    if ((s32)simm < 0)
        x86CmpRegImm(EDX, 0xFFFFFFFF);
    else
        x86CmpRegReg(EDX, EAX);
    // SETcc writes one byte and keeps the flags. EAX therefore had to be cleared before the
    // compare, and the JNE below still tests the high words.
    setHigh(EAX);
    u8 *equal = x86JneRel8(0);
    x86CmpRegImm(ECX, simm);
    x86SetbReg8(EAX);
    x86PatchRel8(equal);
    x86MovMemReg(recLo(rt), EAX);
}

// --- registers ------------------------------------------------------------

template <void (*op)(int, const void *)> void arith32()
{
    u32 rd = REC_RD, rt = REC_RT;
    if (!rd) return;
    x86MovRegMem(EAX, recLo(REC_RS));
    if (rt) op(EAX, recLo(rt));
    storeSext(rd);
}

// highOp takes the carry or borrow that lowOp leaves, so nothing that changes flags may come
// between them. For 0x1_00000000 - 1 the low half gives 0xFFFFFFFF with a borrow, and the high
// half 1 - 0 - 1 = 0.
template <void (*lowOp)(int, const void *), void (*highOp)(int, const void *)> void arith64()
{
    u32 rd = REC_RD, rt = REC_RT;
    if (!rd) return;
    load64(REC_RS);
    if (rt) {
        lowOp(EAX, recLo(rt));
        highOp(EDX, recHi(rt));
    }
    store64(rd);
}

void recAND()
{
    u32 rd = REC_RD;
    if (!rd) return;
    x86MovqMmMem(0, recGpr(REC_RS));
    x86MovqMmMem(1, recGpr(REC_RT));
    x86PandMmMm(0, 1);
    storeMm0(rd);
}

// r0 is treated as the neutral operand, turning the operation into a copy of the other register.
// That holds for OR and XOR but not for AND, which has its own emitter.
template <void (*op)(int, int)> void logicReg()
{
    u32 rd = REC_RD, rs = REC_RS, rt = REC_RT;
    if (!rd) return;
    if (!rs && !rt) {
        storeConstant(rd, 0);
        return;
    }
    if (rs) {
        x86MovqMmMem(0, recGpr(rs));
        if (rt) {
            x86MovqMmMem(1, recGpr(rt));
            op(0, 1);
        }
    } else {
        x86MovqMmMem(0, recGpr(rt));
    }
    storeMm0(rd);
}

// Comparing mm1 with itself sets all its bits, and the final XOR with it inverts mm0. With one
// operand r0 this is simply the complement of the other.
void recNOR()
{
    u32 rd = REC_RD, rs = REC_RS, rt = REC_RT;
    if (!rd) return;
    if (!rs && !rt) {
        storeConstant(rd, 0xFFFFFFFF);
        return;
    }
    if (rs) {
        x86MovqMmMem(0, recGpr(rs));
        x86PcmpeqdMmMm(1, 1);
        if (rt) x86PorMmMem(0, recGpr(rt));
    } else {
        x86MovqMmMem(0, recGpr(rt));
        x86PcmpeqdMmMm(1, 1);
    }
    x86PxorMmMm(0, 1);
    storeMm0(rd);
}

// Signed 64-bit rs < rt from a 64-bit subtraction's flags.
void recSLT()
{
    u32 rd = REC_RD, rs = REC_RS, rt = REC_RT;
    if (!rd) return;
    if (rs)
        x86MovRegMem(ECX, recLo(rs));
    else
        x86XorRegReg(ECX, ECX);
    // Two r0 operands also take this branch, so the other one is left with only rs < r0, where EAX
    // = 0 serves as both words of rt.
    if (rt || !rs) {
        x86MovRegMem(EAX, recLo(rt));
        // EDX is cleared ahead of the subtraction because XOR would wipe the borrow that SBB
        // needs; the moves in between keep it.
        x86XorRegReg(EDX, EDX);
        x86SubRegReg(ECX, EAX);
        x86MovRegMem(EAX, recHi(rt));
        x86MovRegMem(ECX, recHi(rs));
        // Written only after the high words of rs and rt are loaded, since rd may be either of
        // them.
        x86MovMemReg(recHi(rd), EDX);
        x86SbbRegReg(ECX, EAX);
    } else {
        x86XorRegReg(EAX, EAX);
        x86XorRegReg(EDX, EDX);
        x86SubRegReg(ECX, EAX);
        x86MovRegMem(ECX, recHi(rs));
        x86SbbRegReg(ECX, EAX);
        x86MovMemReg(recHi(rd), EDX);
    }
    x86SetlReg8(EDX);
    x86MovMemReg(recLo(rd), EDX);
}

// The high words decide unless they are equal, then the low words do, both unsigned. The moves and
// SETB between the first compare and the JNE leave its flags intact, and rd is written last
// because it may be rs or rt.
void recSLTU()
{
    u32 rd = REC_RD, rs = REC_RS, rt = REC_RT;
    if (!rd) return;
    x86XorRegReg(EAX, EAX);
    x86MovRegMem(ECX, recHi(rs));
    x86MovRegMem(EDX, recHi(rt));
    x86CmpRegReg(ECX, EDX);
    x86SetbReg8(EAX);
    x86MovRegMem(ECX, recLo(rs));
    x86MovRegMem(EDX, recLo(rt));
    u8 *decided = x86JneRel8(0);
    x86CmpRegReg(ECX, EDX);
    x86SetbReg8(EAX);
    x86PatchRel8(decided);
    x86MovMemImm(recHi(rd), 0);
    x86MovMemReg(recLo(rd), EAX);
}

// MOVZ moves when rt is zero (skip on not zero), MOVN when it is not.
template <u8 *(*skip)(u8)> void conditionalMove()
{
    u32 rd = REC_RD, rt = REC_RT, rs = REC_RS;
    if (!rd) return;
    // ORing the two words sets the zero flag only if all 64 bits of rt are zero.
    x86MovRegMem(EAX, recLo(rt));
    x86OrRegMem(EAX, recHi(rt));
    u8 *over = skip(0);
    x86MovRegMem(EAX, recLo(rs));
    x86MovRegMem(ECX, recHi(rs));
    x86MovMemReg(recLo(rd), EAX);
    x86MovMemReg(recHi(rd), ECX);
    x86PatchRel8(over);
}

// --- shifts ---------------------------------------------------------------

template <void (*shift)(int, u8)> void shift32()
{
    // A shift by 0 still sign-extends the low word, so even a logical right shift of 0x80000000 by
    // 0 yields 0xFFFFFFFF_80000000.
    u32 rd = REC_RD, sa = REC_SA;
    if (!rd) return;
    x86MovRegMem(EAX, recLo(REC_RT));
    if (sa) shift(EAX, (u8)sa);
    storeSext(rd);
}

template <void (*shift)(int)> void shift32Variable()
{
    u32 rd = REC_RD, rs = REC_RS;
    if (!rd) return;
    x86MovRegMem(EAX, recLo(REC_RT));
    if (rs) {
        x86MovRegMem(ECX, recLo(rs));
        x86AndRegImm(ECX, 31);
        shift(EAX);
    }
    storeSext(rd);
}

// by: added to sa (DSLL32, DSRL32 with sa not 0).
template <void (*shift)(int, u8), u32 by> void shift64Mmx()
{
    u32 rd = REC_RD, sa = REC_SA;
    if (!rd) return;
    x86MovqMmMem(0, recGpr(REC_RT));
    if (sa || by) shift(0, (u8)(sa + by));
    storeMm0(rd);
}

// By 32 or more: with sa 0 one word moves across and the other is zeroed.
template <void (*shift)(int, u8), bool left> void shift64By32()
{
    u32 rd = REC_RD;
    if (!rd) return;
    if (REC_SA) {
        shift64Mmx<shift, 32>();
        return;
    }
    // The word that moves is read before the other is zeroed, as rd may be rt.
    x86MovRegMem(EAX, left ? recLo(REC_RT) : recHi(REC_RT));
    x86MovMemImm(left ? recLo(rd) : recHi(rd), 0);
    x86MovMemReg(left ? recHi(rd) : recLo(rd), EAX);
}

void recDSRA()
{
    u32 rd = REC_RD, rt = REC_RT, sa = REC_SA;
    if (!rd) return;
    // A count of 0 cannot take the general path: the left shift by 32 - sa would be by 32, which
    // x86 reduces to 0, mixing the high word into the low one.
    if (!sa) {
        load64(rt);
        store64(rd);
        return;
    }
    // The low word joins its own upper bits with those falling out of the high word. For
    // 0x80000001_00000010 by 4, ECX is 0x1, EAX is 0x10000000 and EDX is 0xF8000000, giving
    // 0xF8000000_10000001.
    x86MovRegMem(EAX, recHi(rt));
    x86MovRegMem(ECX, recLo(rt));
    x86MovRegReg(EDX, EAX);
    x86ShrRegImm(ECX, (u8)sa);
    x86ShlRegImm(EAX, (u8)(32 - sa));
    x86SarRegImm(EDX, (u8)sa);
    x86AndRegImm(EAX, ~((1u << (32 - sa)) - 1));
    x86OrRegReg(EAX, ECX);
    store64(rd);
}

// Shifts by 32 + sa: the high word becomes the low one and its sign fills the rest. A high word of
// 0x80000000 with sa 4 gives 0xFFFFFFFF_F8000000.
void recDSRA32()
{
    u32 rd = REC_RD, sa = REC_SA;
    if (!rd) return;
    x86MovRegMem(EAX, recHi(REC_RT));
    x86Cdq();
    if (sa) x86SarRegImm(EAX, (u8)sa);
    store64(rd);
}

template <void (*shift)(int, const void *)> void shift64Variable()
{
    u32 rd = REC_RD, rs = REC_RS;
    if (!rd) return;
    x86MovqMmMem(0, recGpr(REC_RT));
    if (rs) {
        x86MovRegMem(EAX, recLo(rs));
        // MMX shifts give 0 for counts above 63 instead of wrapping, so the mask is needed: a
        // count of 65 must shift by 1. The shift reads a 64-bit count, so the scratch's high word
        // must be zero.
        x86AndRegImm(EAX, 63);
        x86MovMemReg(&recShiftScratch, EAX);
        shift(0, &recShiftScratch);
    }
    storeMm0(rd);
}

// --- HI and LO ------------------------------------------------------------

// EAX sign-extended into LO.
void storeLo()
{
    x86Cdq();
    x86MovMemReg(&eeRegs.lo.UL[0], EAX);
    x86MovMemReg(&eeRegs.lo.UL[1], EDX);
}

// There is no early return for r0, because HI and LO change even when rd is not written. The
// product's high word waits in ECX, as storeLo overwrites EDX. For 0x10000 * 0x10000, LO becomes 0
// and HI 1.
template <void (*multiply)(const void *)> void recMultiply()
{
    u32 rd = REC_RD;
    x86MovRegMem(EAX, recLo(REC_RS));
    multiply(recLo(REC_RT));
    x86MovRegReg(ECX, EDX);
    storeLo();
    // EAX and EDX still hold LO and its sign from storeLo, so rd receives the same 64 bits.
    if (rd) store64(rd);
    x86MovRegReg(EAX, ECX);
    x86Cdq();
    x86MovMemReg(&eeRegs.hi.UL[0], EAX);
    x86MovMemReg(&eeRegs.hi.UL[1], EDX);
}

// Quotient in EAX, remainder in EDX into LO and HI, sign-extended.
void storeQuotient()
{
    // The remainder is saved first because the sign extension in storeLo replaces EDX.
    x86MovRegReg(ECX, EDX);
    storeLo();
    x86MovRegReg(EAX, ECX);
    x86Cdq();
    x86MovMemReg(&eeRegs.hi.UL[0], ECX);
    x86MovMemReg(&eeRegs.hi.UL[1], EDX);
}

// A zero divisor leaves HI and LO alone.
template <bool isSigned> void recDivide()
{
    u8 *byZero = recEmitDivide(recLo(REC_RS), recLo(REC_RT), isSigned);
    storeQuotient();
    x86PatchRel8(byZero);
}

// Copies only the low 64 bits of the chosen register, leaving the upper half of rd as it was.
template <u128 EeRegisters::*reg> void moveFrom()
{
    u32 rd = REC_RD;
    if (!rd) return;
    x86MovqMmMem(0, &(eeRegs.*reg));
    storeMm0(rd);
}

// The target is HI or LO, so there is no r0 check. storeMm0 is not used here, so the MMX flag is
// set by hand.
template <u128 EeRegisters::*reg> void moveTo()
{
    x86MovqMmMem(0, recGpr(REC_RS));
    x86MovqMemMm(&(eeRegs.*reg), 0);
    recMmxInUse = 1;
}

} // namespace

// primary is indexed by the instruction's main opcode and special by its function field. Entries
// not named here are left alone. Trapping and non-trapping forms, such as 8 and 9, share an
// emitter, and none of these emits an overflow check.
void recFillAluTables(EeRecTables &t)
{
    t.primary[8] = recADDI;
    t.primary[9] = recADDI;
    t.primary[10] = setLessImm<x86SetlReg8>;
    t.primary[11] = setLessImm<x86SetbReg8>;
    t.primary[12] = recANDI;
    t.primary[13] = logicImm<x86PorMmMm>;
    t.primary[14] = logicImm<x86PxorMmMm>;
    t.primary[15] = recLUI;
    t.primary[24] = recDADDI;
    t.primary[25] = recDADDI;

    t.special[0] = shift32<x86ShlRegImm>;
    t.special[2] = shift32<x86ShrRegImm>;
    t.special[3] = shift32<x86SarRegImm>;
    t.special[4] = shift32Variable<x86ShlRegCl>;
    t.special[6] = shift32Variable<x86ShrRegCl>;
    t.special[7] = shift32Variable<x86SarRegCl>;
    t.special[10] = conditionalMove<x86JneRel8>;
    t.special[11] = conditionalMove<x86JeRel8>;
    t.special[16] = moveFrom<&EeRegisters::hi>;
    t.special[17] = moveTo<&EeRegisters::hi>;
    t.special[18] = moveFrom<&EeRegisters::lo>;
    t.special[19] = moveTo<&EeRegisters::lo>;
    t.special[20] = shift64Variable<x86PsllqMmMem>;
    t.special[22] = shift64Variable<x86PsrlqMmMem>;
    // MMX has no 64-bit arithmetic right shift, so shift64Variable cannot serve this entry as it
    // does the two logical ones.
    t.special[23] = recContinuing<eeIntDSRAV>;
    t.special[24] = recMultiply<x86ImulMem>;
    t.special[25] = recMultiply<x86MulMem>;
    t.special[26] = recDivide<true>;
    t.special[27] = recDivide<false>;
    t.special[32] = arith32<x86AddRegMem>;
    t.special[33] = arith32<x86AddRegMem>;
    t.special[34] = arith32<x86SubRegMem>;
    t.special[35] = arith32<x86SubRegMem>;
    t.special[36] = recAND;
    t.special[37] = logicReg<x86PorMmMm>;
    t.special[38] = logicReg<x86PxorMmMm>;
    t.special[39] = recNOR;
    t.special[42] = recSLT;
    t.special[43] = recSLTU;
    t.special[44] = arith64<x86AddRegMem, x86AdcRegMem>;
    t.special[45] = arith64<x86AddRegMem, x86AdcRegMem>;
    t.special[46] = arith64<x86SubRegMem, x86SbbRegMem>;
    t.special[47] = arith64<x86SubRegMem, x86SbbRegMem>;
    t.special[56] = shift64Mmx<x86PsllqMmImm, 0>;
    t.special[58] = shift64Mmx<x86PsrlqMmImm, 0>;
    t.special[59] = recDSRA;
    t.special[60] = shift64By32<x86PsllqMmImm, true>;
    t.special[62] = shift64By32<x86PsrlqMmImm, false>;
    t.special[63] = recDSRA32;
}
