// IOP arithmetic, logic, shifts, multiply and divide, and the COP0 moves.
// Operands are loaded from iopRegs and results stored back; a destination
// of r0 emits nothing.
#include "recompiler/iop/compile.h"

#include "frontend/config.h"
#include "iop/r3000a/iop_int_ops.h"
#include "recompiler/rec_buffer.h"

namespace {

// Translates IOP computational instructions into x86 code that works through EAX, ECX and EDX and
// finishes each guest instruction with its result back in iopRegs, so translators share no
// register contents. iopRecFillAluTables enters them by primary opcode, special function and COP0
// field. Register numbers and immediates are known while translating, so cases with r0 or a zero
// immediate are folded there into constants, copies or nothing at all. Sources are read before the
// destination is written, which lets a destination be one of its own sources.
void storeEax(u32 r) { x86MovMemReg(iopRecGpr(r), EAX); }

// --- immediates -----------------------------------------------------------

// ADDI and ADDIU: neither traps on overflow.
template <bool unsignedForm> void recADDI()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT;
    if (!rt) {
        // The interpreter names import stubs (addiu $0, $0, n) on the
        // console; the same words say the same here.
        if (unsignedForm && config.PsxOut) iopRecCallInterpreter(iopIntADDIU);
        return;
    }
    // r0 plus an immediate is a constant, stored without loading anything.
    if (!rs) {
        x86MovMemImm(iopRecGpr(rt), IOPREC_SIMM);
    } else if (rs == rt) {
        // Adds in place in memory; adding 0 to the same register emits no code.
        if (IOPREC_IMM) x86AddMemImm(iopRecGpr(rt), IOPREC_SIMM);
    } else {
        x86MovRegMem(EAX, iopRecGpr(rs));
        if (IOPREC_IMM) x86AddRegImm(EAX, IOPREC_SIMM);
        storeEax(rt);
    }
}

// The immediate is sign-extended for both forms and only the condition differs: in the unsigned
// one 0xFFFF compares as 0xFFFFFFFF.
template <void (*setcc)(int)> void setLessImm()
{
    u32 rt = IOPREC_RT;
    if (!rt) return;
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    x86CmpRegImm(EAX, IOPREC_SIMM);
    setcc(EAX);
    // SETcc writes AL alone and the rest of EAX still holds rs. For rs = 0xFFFFFFFF and immediate
    // 1 the signed form leaves 0xFFFFFF01, which the mask turns into 1.
    x86AndRegImm(EAX, 0xFF);
    storeEax(rt);
}

void recANDI()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, imm = IOPREC_IMM;
    if (!rt) return;
    // The immediate is zero-extended, so bits 16-31 of the result are clear; an rs of r0 or an
    // immediate of 0 makes all of it zero.
    if (rs && imm) {
        if (rs == rt) {
            x86AndMemImm(iopRecGpr(rt), imm);
            return;
        }
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86AndRegImm(EAX, imm);
    } else {
        x86XorRegReg(EAX, EAX);
    }
    storeEax(rt);
}

void recORI()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, imm = IOPREC_IMM;
    if (!rt) return;
    if (!rs) {
        x86MovMemImm(iopRecGpr(rt), imm);
    } else if (rs == rt) {
        // The immediate is zero-extended here too, so the upper half of rt is kept, and an
        // immediate of 0 leaves nothing to do.
        if (imm) x86OrMemImm(iopRecGpr(rt), imm);
    } else {
        x86MovRegMem(EAX, iopRecGpr(rs));
        if (imm) x86OrRegImm(EAX, imm);
        storeEax(rt);
    }
}

void recXORI()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, imm = IOPREC_IMM;
    if (!rt) return;
    // rt is not r0 at this point, so neither is an equal rs, and the XOR can be done in place.
    if (rs == rt) {
        x86XorMemImm(iopRecGpr(rt), imm);
        return;
    }
    if (!rs) {
        x86MovRegImm(EAX, imm);
    } else {
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86XorRegImm(EAX, imm);
    }
    storeEax(rt);
}

void recLUI()
{
    // The shifted value is a constant: 0x8001 stores 0x80010000.
    if (IOPREC_RT) x86MovMemImm(iopRecGpr(IOPREC_RT), IOPREC_IMM << 16);
}

// --- registers ------------------------------------------------------------

// ADD, ADDU and OR: either source alone is the result when the other is r0.
template <void (*op)(int, const void *)> void commutative()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (rs && rt) {
        x86MovRegMem(EAX, iopRecGpr(rs));
        op(EAX, iopRecGpr(rt));
    } else if (rs || rt) {
        // One of the two numbers is 0, so their OR is the other: rs = 0 and rt = 9 loads r9.
        x86MovRegMem(EAX, iopRecGpr(rs | rt));
    } else {
        x86XorRegReg(EAX, EAX);
    }
    storeEax(rd);
}

void recSUB()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (rs || rt) {
        // Subtraction is not commutative, so an rs of r0 is loaded as zero from its slot to give
        // -rt instead of being skipped.
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86SubRegMem(EAX, iopRecGpr(rt));
    } else {
        x86XorRegReg(EAX, EAX);
    }
    storeEax(rd);
}

void recAND()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (rs && rt) {
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86AndRegMem(EAX, iopRecGpr(rt));
    } else {
        // One r0 operand is enough to make the result zero.
        x86XorRegReg(EAX, EAX);
    }
    storeEax(rd);
}

void recXOR()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (rs)
        x86MovRegMem(EAX, iopRecGpr(rs));
    else
        x86XorRegReg(EAX, EAX);
    if (rt) x86XorRegMem(EAX, iopRecGpr(rt));
    storeEax(rd);
}

void recNOR()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (rs && rt) {
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86OrRegMem(EAX, iopRecGpr(rt));
        x86NotReg(EAX);
    } else if (rs || rt) {
        x86MovRegMem(EAX, iopRecGpr(rs | rt));
        x86NotReg(EAX);
    } else {
        // With both sources r0, NOT 0 is a constant with all bits set.
        x86MovRegImm(EAX, 0xFFFFFFFF);
    }
    storeEax(rd);
}

void recSLT()
{
    u32 rd = IOPREC_RD;
    if (!rd) return;
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    x86CmpRegMem(EAX, iopRecGpr(IOPREC_RT));
    // SETL reads the signed comparison, so 0xFFFFFFFF counts as -1 and is less than 0. It has to
    // come before the AND, which changes the flags.
    x86SetlReg8(EAX);
    x86AndRegImm(EAX, 0xFF);
    storeEax(rd);
}

void recSLTU()
{
    u32 rd = IOPREC_RD;
    if (!rd) return;
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    x86CmpRegMem(EAX, iopRecGpr(IOPREC_RT));
    // CMP sets carry when rs is below rt as unsigned numbers, and SBB of a register with itself
    // yields minus that carry. For 1 and 2 that is 0xFFFFFFFF, which NEG turns into 1; for 2 and 1
    // it is 0. Nothing that alters the carry may be emitted between CMP and SBB.
    x86SbbRegReg(EAX, EAX);
    x86NegReg(EAX);
    storeEax(rd);
}

// --- shifts ---------------------------------------------------------------

template <void (*shift)(int, u8)> void shiftImm()
{
    u32 rt = IOPREC_RT, rd = IOPREC_RD, sa = IOPREC_SA;
    if (!rd) return;
    if (!rt) {
        x86XorRegReg(EAX, EAX);
    } else {
        x86MovRegMem(EAX, iopRecGpr(rt));
        // A count of 0 makes this a register copy. The all-zero word, the usual no-op, has rd = 0
        // and has already returned.
        if (sa) shift(EAX, (u8)sa);
    }
    storeEax(rd);
}

// The host masks CL to five bits, as the instruction does.
template <void (*shift)(int)> void shiftVar()
{
    u32 rs = IOPREC_RS, rt = IOPREC_RT, rd = IOPREC_RD;
    if (!rd) return;
    if (!rt) {
        x86XorRegReg(EAX, EAX);
    } else {
        x86MovRegMem(EAX, iopRecGpr(rt));
        // With rs = r0 the count is 0 and rt is copied unshifted.
        if (rs) {
            x86MovRegMem(ECX, iopRecGpr(rs));
            shift(EAX);
        }
    }
    storeEax(rd);
}

// --- HI and LO ------------------------------------------------------------

template <void (*mul)(const void *)> void multiply()
{
    // The one-operand multiply leaves 64 bits in EDX:EAX, low word to LO and high word to HI. The
    // signed and unsigned forms differ just in the instruction passed in. No r0 test is made, as
    // HI and LO must be written even when the product is zero.
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    mul(iopRecGpr(IOPREC_RT));
    x86MovMemReg(&iopRegs.lo, EAX);
    x86MovMemReg(&iopRegs.hi, EDX);
}

// A zero divisor leaves HI and LO alone.
template <bool isSigned> void divide()
{
    // Leaves the quotient in EAX and the remainder in EDX. The returned short jump must be patched
    // after both stores, so that a zero divisor skips the two together.
    u8 *byZero = recEmitDivide(iopRecGpr(IOPREC_RS), iopRecGpr(IOPREC_RT), isSigned);
    x86MovMemReg(&iopRegs.lo, EAX);
    x86MovMemReg(&iopRegs.hi, EDX);
    x86PatchRel8(byZero);
}

template <u32 IopRegisters::*reg> void moveFrom()
{
    u32 rd = IOPREC_RD;
    if (!rd) return;
    x86MovRegMem(EAX, &(iopRegs.*reg));
    storeEax(rd);
}

// An rs of r0 still emits the store, since HI or LO has to become zero.
template <u32 IopRegisters::*reg> void moveTo()
{
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    x86MovMemReg(&(iopRegs.*reg), EAX);
}

// --- COP0 -----------------------------------------------------------------

void recMFC0()
{
    u32 rt = IOPREC_RT;
    if (!rt) return;
    // The rd field is an index into cp0 here, so a value of 0 is a valid source; the test for r0
    // applies to rt.
    x86MovRegMem(EAX, &iopRegs.cp0[IOPREC_RD]);
    storeEax(rt);
}

// Index 0 is a COP0 register and not r0, so no destination is skipped.
void recMTC0()
{
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RT));
    x86MovMemReg(&iopRegs.cp0[IOPREC_RD], EAX);
}

// Pops the interrupt-enable and mode stack by one level.
void recRFE()
{
    u32 *status = &iopRegs.cp0[IOP_CP0_STATUS];
    x86MovRegMem(EAX, status);
    x86MovRegReg(ECX, EAX);
    // Bits 2-5 are copied down to bits 0-3 while bits 4-5 also stay where they are. A status of
    // 0x14 leaves 0x10 in EAX and 0x14 >> 2 = 5 in ECX, giving 0x15.
    x86AndRegImm(EAX, 0xFFFFFFF0);
    x86AndRegImm(ECX, 0x3C);
    x86ShrRegImm(ECX, 2);
    x86OrRegReg(EAX, ECX);
    x86MovMemReg(status, EAX);
}

} // namespace

void iopRecFillAluTables(IopRecTables &t)
{
    // Fills just the slots listed; the others keep what the caller put there.
    t.primary[8] = recADDI<false>;
    t.primary[9] = recADDI<true>;
    t.primary[10] = setLessImm<x86SetlReg8>;
    t.primary[11] = setLessImm<x86SetbReg8>;
    t.primary[12] = recANDI;
    t.primary[13] = recORI;
    t.primary[14] = recXORI;
    t.primary[15] = recLUI;

    t.special[0] = shiftImm<x86ShlRegImm>;
    t.special[2] = shiftImm<x86ShrRegImm>;
    t.special[3] = shiftImm<x86SarRegImm>;
    t.special[4] = shiftVar<x86ShlRegCl>;
    t.special[6] = shiftVar<x86ShrRegCl>;
    t.special[7] = shiftVar<x86SarRegCl>;
    t.special[16] = moveFrom<&IopRegisters::hi>;
    t.special[17] = moveTo<&IopRegisters::hi>;
    t.special[18] = moveFrom<&IopRegisters::lo>;
    t.special[19] = moveTo<&IopRegisters::lo>;
    t.special[24] = multiply<x86ImulMem>;
    t.special[25] = multiply<x86MulMem>;
    t.special[26] = divide<true>;
    t.special[27] = divide<false>;
    // ADD and ADDU share one translator, as do SUB and SUBU, because overflow does not trap here.
    t.special[32] = commutative<x86AddRegMem>;
    t.special[33] = commutative<x86AddRegMem>;
    t.special[34] = recSUB;
    t.special[35] = recSUB;
    t.special[36] = recAND;
    t.special[37] = commutative<x86OrRegMem>;
    t.special[38] = recXOR;
    t.special[39] = recNOR;
    t.special[42] = recSLT;
    t.special[43] = recSLTU;

    t.cop0[0] = recMFC0;
    // Fields 0 and 2 share the plain read of cp0, and 4 and 6 the plain write.
    t.cop0[2] = recMFC0;
    t.cop0[4] = recMTC0;
    t.cop0[6] = recMTC0;
    t.cop0[16] = recRFE;
}
