// General-purpose emitters: moves, arithmetic, shifts, jumps, calls and the
// stack.
#include <cstdio>

#include "recompiler/x86/emit.h"

// Every emitter here writes at this one shared cursor and moves it past the bytes written, so call
// order is instruction order. The public functions mostly pick an opcode and hand it to a few
// encoding helpers, where a ModRM reg field holds either a register or an opcode extension.
// Forward jumps are emitted with a provisional displacement, and the patch functions fill it in
// once the cursor has reached the landing point. The cursor starts out null, so x86SetEmitPtr must
// come before the first emitter.
u8 *x86EmitPtr;
u32 x86Rel8Overflows;

void x86SetEmitPtr(u8 *address) { x86EmitPtr = address; }

namespace {

// op /r with the register-register ModRM of the 0x89 group: (dest, src).
void regReg(u8 op, int dest, int src)
{
    x86Write8(op);
    // The source goes in the reg field and the destination in r/m, the reverse of twoByteRegReg:
    // x86MovRegReg(ECX, EDX) gives 89 D1.
    x86WriteModReg(src, dest);
}

// Serves both directions, since the opcode decides: 0x89 stores r and 0x8B loads it. For opcodes
// such as 0xF7 and 0xFF, r is the opcode extension.
void regMem(u8 op, int r, const void *addr)
{
    x86Write8(op);
    x86WriteModMem(r, addr);
}

// 0x0F-prefixed register-register form: ModRM reg = dest, r/m = src.
void twoByteRegReg(u8 op, int dest, int src)
{
    x86Write8(0x0F);
    x86Write8(op);
    x86WriteModReg(dest, src);
}

// 0x81 /n imm32, or the one-byte EAX form.
void aluRegImm(int n, u8 eaxOp, int r, u32 imm)
{
    // The EAX form saves the ModRM byte. It ignores n, so eaxOp has to name the same operation,
    // which is n * 8 + 5: AND is n = 4 and 0x25.
    if (r == EAX) {
        x86Write8(eaxOp);
    } else {
        x86Write8(0x81);
        x86WriteModReg(n, r);
    }
    x86Write32(imm);
}

void aluMemImm(int n, const void *addr, u32 imm)
{
    x86Write8(0x81);
    x86WriteModMem(n, addr);
    x86Write32(imm);
}

// F7 /n on a register.
void groupF7(int n, int r)
{
    x86Write8(0xF7);
    x86WriteModReg(n, r);
}

// The 0xD1 form implies a count of 1 and saves the immediate byte; the effect is the same either
// way.
void shiftImm(int n, bool shortForm, int r, u8 count)
{
    if (shortForm && count == 1) {
        x86Write8(0xD1);
        x86WriteModReg(n, r);
        return;
    }
    x86Write8(0xC1);
    x86WriteModReg(n, r);
    x86Write8(count);
}

// The count is read from CL at run time and the CPU keeps only its low five bits, so a count of 32
// shifts by 0.
void shiftCl(int n, int r)
{
    x86Write8(0xD3);
    x86WriteModReg(n, r);
}

u8 *jump(u8 op, u8 disp)
{
    x86Write8(op);
    u8 *at = x86EmitPtr;
    x86Write8(disp);
    return at;
}

// Writes one byte only and leaves the upper 24 bits of the register as they were, so a full-width
// result needs them cleared or extended. Numbers 4-7 would select AH, CH, DH and BH.
void setcc(u8 op, int r)
{
    x86Write8(0x0F);
    x86Write8(op);
    x86WriteModReg(0, r);
}

} // namespace

void x86MovRegReg(int dest, int src) { regReg(0x89, dest, src); }
void x86MovMemReg(const void *addr, int r) { regMem(0x89, r, addr); }
void x86MovMemReg16(const void *addr, int r)
{
    x86Write8(0x66);
    regMem(0x89, r, addr);
}
void x86MovRegMem(int r, const void *addr) { regMem(0x8B, r, addr); }
void x86MovRegImm(int r, u32 imm)
{
    x86Write8((u8)(0xB8 + r));
    x86Write32(imm);
}
void x86MovMemImm(const void *addr, u32 imm)
{
    regMem(0xC7, 0, addr);
    x86Write32(imm);
}
void x86MovsxRegReg8(int dest, int src) { twoByteRegReg(0xBE, dest, src); }
void x86MovsxRegReg16(int dest, int src) { twoByteRegReg(0xBF, dest, src); }
void x86MovzxRegReg8(int dest, int src) { twoByteRegReg(0xB6, dest, src); }
void x86MovzxRegReg16(int dest, int src) { twoByteRegReg(0xB7, dest, src); }
void x86MovzxRegMem16(int r, const void *addr)
{
    x86Write8(0x0F);
    regMem(0xB7, r, addr);
}

void x86AddRegImm(int r, u32 imm) { aluRegImm(0, 0x05, r, imm); }
void x86AddMemImm(const void *addr, u32 imm) { aluMemImm(0, addr, imm); }
void x86AddRegMem(int r, const void *addr) { regMem(0x03, r, addr); }
// Adds the carry left by the previous addition, so nothing that changes the carry flag may be
// emitted between the low-word add and this.
void x86AdcRegImm(int r, u32 imm) { aluRegImm(2, 0x15, r, imm); }
void x86AdcRegMem(int r, const void *addr) { regMem(0x13, r, addr); }
// INC leaves the carry flag alone, unlike an add of 1.
void x86IncReg(int r) { x86Write8((u8)(0x40 + r)); }
void x86SubRegReg(int dest, int src) { regReg(0x29, dest, src); }
void x86SubRegMem(int r, const void *addr) { regMem(0x2B, r, addr); }
void x86SbbRegReg(int dest, int src) { regReg(0x19, dest, src); }
void x86SbbRegMem(int r, const void *addr) { regMem(0x1B, r, addr); }
void x86OrRegImm(int r, u32 imm) { aluRegImm(1, 0x0D, r, imm); }
void x86OrMemImm(const void *addr, u32 imm) { aluMemImm(1, addr, imm); }
void x86OrRegReg(int dest, int src) { regReg(0x09, dest, src); }
void x86OrRegMem(int r, const void *addr) { regMem(0x0B, r, addr); }
void x86XorRegImm(int r, u32 imm) { aluRegImm(6, 0x35, r, imm); }
void x86XorMemImm(const void *addr, u32 imm) { aluMemImm(6, addr, imm); }
void x86XorRegReg(int dest, int src) { regReg(0x31, dest, src); }
void x86XorRegMem(int r, const void *addr) { regMem(0x33, r, addr); }
void x86AndRegImm(int r, u32 imm) { aluRegImm(4, 0x25, r, imm); }
void x86AndMemImm(const void *addr, u32 imm) { aluMemImm(4, addr, imm); }
void x86AndRegMem(int r, const void *addr) { regMem(0x23, r, addr); }
void x86AndRegReg(int dest, int src) { regReg(0x21, dest, src); }
void x86CmpRegImm(int r, u32 imm) { aluRegImm(7, 0x3D, r, imm); }
void x86CmpMemImm(const void *addr, u32 imm) { aluMemImm(7, addr, imm); }
// The flags come from a - b, so a following JL is taken when a < b as signed numbers.
void x86CmpRegReg(int a, int b) { regReg(0x39, a, b); }
void x86CmpRegMem(int r, const void *addr) { regMem(0x3B, r, addr); }
void x86TestRegImm(int r, u32 imm)
{
    if (r == EAX) {
        x86Write8(0xA9);
    } else {
        x86Write8(0xF7);
        x86WriteModReg(0, r);
    }
    x86Write32(imm);
}
void x86NotReg(int r) { groupF7(2, r); }
void x86NegReg(int r) { groupF7(3, r); }
// The one-operand multiplies take EAX as the other factor and put the 64-bit product in EDX:EAX,
// overwriting EDX.
void x86ImulReg(int r) { groupF7(5, r); }
void x86MulMem(const void *addr) { regMem(0xF7, 4, addr); }
void x86ImulMem(const void *addr) { regMem(0xF7, 5, addr); }
// The dividend is EDX:EAX, so EDX must be set up first: zero for DIV, CDQ for IDIV. A zero divisor
// or a quotient over 32 bits, such as 0x80000000 / -1 in IDIV, raises a CPU exception.
void x86DivReg(int r) { groupF7(6, r); }
void x86IdivReg(int r) { groupF7(7, r); }
void x86Cdq() { x86Write8(0x99); }

// Only SHL and SHR take the count-1 form.
void x86ShlRegImm(int r, u8 count) { shiftImm(4, true, r, count); }
void x86ShrRegImm(int r, u8 count) { shiftImm(5, true, r, count); }
void x86SarRegImm(int r, u8 count) { shiftImm(7, false, r, count); }
void x86ShlRegCl(int r) { shiftCl(4, r); }
void x86ShrRegCl(int r) { shiftCl(5, r); }
void x86SarRegCl(int r) { shiftCl(7, r); }

u8 *x86JmpRel8(u8 disp) { return jump(0xEB, disp); }
u8 *x86JeRel8(u8 disp) { return jump(0x74, disp); }
u8 *x86JneRel8(u8 disp) { return jump(0x75, disp); }
u8 *x86JgRel8(u8 disp) { return jump(0x7F, disp); }
u8 *x86JgeRel8(u8 disp) { return jump(0x7D, disp); }
u8 *x86JlRel8(u8 disp) { return jump(0x7C, disp); }
u8 *x86JleRel8(u8 disp) { return jump(0x7E, disp); }
u8 *x86JaeRel8(u8 disp) { return jump(0x73, disp); }
u8 *x86JoRel8(u8 disp) { return jump(0x70, disp); }

bool x86PatchRel8(u8 *at)
{
    // Distances count from the byte after the displacement: at = 0x100 with the cursor at 0x10A
    // gives 9. A cursor behind that byte wraps to a huge unsigned value and so fails the check
    // too.
    u32 d = (u32)(x86EmitPtr - at - 1);
    bool fits = d <= 0x7F;
    if (!fits) {
        std::printf("j8 greater than 0x7f!!\n");
        std::fflush(stdout);
        x86Rel8Overflows++;
    }
    *at = (u8)d;
    return fits;
}

u8 *x86JccRel32(u8 cc)
{
    x86Write8(0x0F);
    // Masking lets the caller pass 4 or the short opcode 0x74; both give 0F 84.
    x86Write8((u8)(0x80 | (cc & 15)));
    u8 *at = x86EmitPtr;
    x86Write32(0);
    return at;
}

void x86PatchRel32(u8 *at)
{
    // The displacement is four bytes long and counts from its end: at = 0x200 with the cursor at
    // 0x300 gives 0xFC.
    u32 d = (u32)(x86EmitPtr - at - 4);
    at[0] = (u8)d;
    at[1] = (u8)(d >> 8);
    at[2] = (u8)(d >> 16);
    at[3] = (u8)(d >> 24);
}

void x86CallRel32(u32 rel)
{
    x86Write8(0xE8);
    x86Write32(rel);
}
void x86CallAbs(const void *target)
{
    // Taken before any byte is written, so the cursor is still the start of the instruction and 5
    // is its length. A target of 0x5000 called from 0x1000 gives 0x3FFB; lower targets work
    // through wraparound. The bytes hold good only at the address where they were emitted.
    u32 rel = (u32)(uintptr_t)target - (u32)(uintptr_t)x86EmitPtr - 5;
    x86CallRel32(rel);
}
void x86JmpAbs(const void *target)
{
    u32 rel = (u32)(uintptr_t)target - (u32)(uintptr_t)x86EmitPtr - 5;
    x86Write8(0xE9);
    x86Write32(rel);
}
void x86CallReg(int r)
{
    x86Write8(0xFF);
    x86WriteModReg(2, r);
}
void x86Ret() { x86Write8(0xC3); }
void x86SetsReg8(int r) { setcc(0x98, r); }
void x86SetlReg8(int r) { setcc(0x9C, r); }
void x86SetbReg8(int r) { setcc(0x92, r); }
void x86PushReg(int r) { x86Write8((u8)(0x50 + r)); }
void x86PopReg(int r) { x86Write8((u8)(0x58 + r)); }
// Pushes the 32-bit value stored at addr when the code runs, not the address itself; x86PushImm
// does that.
void x86PushMem(const void *addr) { regMem(0xFF, 6, addr); }
void x86PushImm(u32 imm)
{
    x86Write8(0x68);
    x86Write32(imm);
}
