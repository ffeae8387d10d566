// The x86 code emitter: one function per instruction form, each appending
// the bytes of exactly one instruction at x86EmitPtr. Memory operands are
// always absolute 32-bit addresses (ModRM mod 00, r/m 101); immediates are
// always 32 bits wide. There is no end check: the compile loops keep the
// position inside their buffers.
#ifndef VORNA_RECOMPILER_X86_EMIT_H
#define VORNA_RECOMPILER_X86_EMIT_H

#include "platform/types.h"

// Register numbers are the x86 encodings; MMX and SSE registers share them,
// and the byte forms use 0-3 for AL, CL, DL, BL.
enum : int { EAX = 0, ECX = 1, EDX = 2, EBX = 3, ESP = 4, EBP = 5, ESI = 6, EDI = 7 };

extern u8 *x86EmitPtr;
void x86SetEmitPtr(u8 *address);

// General-purpose moves and arithmetic.
void x86MovRegReg(int dest, int src);
void x86MovMemReg(const void *addr, int r);
void x86MovMemReg16(const void *addr, int r); // the low halfword of r
void x86MovRegMem(int r, const void *addr);
void x86MovRegImm(int r, u32 imm);
void x86MovMemImm(const void *addr, u32 imm);
void x86MovsxRegReg8(int dest, int src);
void x86MovsxRegReg16(int dest, int src);
void x86MovzxRegReg8(int dest, int src);
void x86MovzxRegReg16(int dest, int src);
void x86MovzxRegMem16(int r, const void *addr);
void x86AddRegImm(int r, u32 imm);
void x86AddMemImm(const void *addr, u32 imm);
void x86AddRegMem(int r, const void *addr);
void x86AdcRegImm(int r, u32 imm);
void x86AdcRegMem(int r, const void *addr);
void x86IncReg(int r);
void x86SubRegReg(int dest, int src);
void x86SubRegMem(int r, const void *addr);
void x86SbbRegReg(int dest, int src);
void x86SbbRegMem(int r, const void *addr);
void x86OrRegImm(int r, u32 imm);
void x86OrMemImm(const void *addr, u32 imm);
void x86OrRegReg(int dest, int src);
void x86OrRegMem(int r, const void *addr);
void x86XorRegImm(int r, u32 imm);
void x86XorMemImm(const void *addr, u32 imm);
void x86XorRegReg(int dest, int src);
void x86XorRegMem(int r, const void *addr);
void x86AndRegImm(int r, u32 imm);
void x86AndMemImm(const void *addr, u32 imm);
void x86AndRegMem(int r, const void *addr);
void x86AndRegReg(int dest, int src);
void x86CmpRegImm(int r, u32 imm);
void x86CmpMemImm(const void *addr, u32 imm);
void x86CmpRegReg(int a, int b);
void x86CmpRegMem(int r, const void *addr);
void x86TestRegImm(int r, u32 imm);
void x86NotReg(int r);
void x86NegReg(int r);
void x86ImulReg(int r);
void x86MulMem(const void *addr);
void x86ImulMem(const void *addr);
void x86DivReg(int r);
void x86IdivReg(int r);
void x86Cdq();

// Shifts.
void x86ShlRegImm(int r, u8 count);
void x86ShrRegImm(int r, u8 count);
void x86SarRegImm(int r, u8 count);
void x86ShlRegCl(int r);
void x86ShrRegCl(int r);
void x86SarRegCl(int r);

// Control flow, flags and stack. The Rel8 jumps return the address of their
// displacement byte, to be filled in by x86PatchRel8 once the landing point
// is emitted; every jump inside a block is a forward 8-bit one.
u8 *x86JmpRel8(u8 disp);
u8 *x86JeRel8(u8 disp);
u8 *x86JneRel8(u8 disp);
u8 *x86JgRel8(u8 disp);
u8 *x86JgeRel8(u8 disp);
u8 *x86JlRel8(u8 disp);
u8 *x86JleRel8(u8 disp);
u8 *x86JaeRel8(u8 disp);
u8 *x86JoRel8(u8 disp);
// Lands the jump whose displacement byte is at `at` on the current position.
// Returns false (and says so on standard output) when the distance does not
// fit in a signed byte; the low byte is written all the same.
bool x86PatchRel8(u8 *at);
// Conditional jumps with a 32-bit displacement (cc is the low nibble of
// the condition, as in 0x74 JE -> 4): returns where the displacement is,
// for x86PatchRel32 to land it on the current position.
u8 *x86JccRel32(u8 cc);
void x86PatchRel32(u8 *at);
// Patches that did not fit since program start: a translator fault.
extern u32 x86Rel8Overflows;
void x86CallRel32(u32 rel);
void x86CallAbs(const void *target);
void x86JmpAbs(const void *target);
void x86CallReg(int r);
void x86Ret();
void x86SetsReg8(int r);
void x86SetlReg8(int r);
void x86SetbReg8(int r);
void x86PushReg(int r);
void x86PopReg(int r);
void x86PushMem(const void *addr);
void x86PushImm(u32 imm);

// x87 (32-bit memory operands).
void x86FildMem(const void *addr);
void x86FistpMem(const void *addr);
void x86FldMem(const void *addr);
void x86FstpMem(const void *addr);
void x86FaddMem(const void *addr);
void x86FsubMem(const void *addr);
void x86FmulMem(const void *addr);
void x86FdivMem(const void *addr);
void x86FcompMem(const void *addr);
void x86Fsqrt();
void x86FnstswAx();

// MMX.
void x86MovqMmMem(int mm, const void *addr);
void x86MovqMemMm(const void *addr, int mm);
void x86MovqMmMm(int dest, int src);
void x86MovdMmMem(int mm, const void *addr);
void x86MovdMemMm(const void *addr, int mm);
void x86MovdMmReg(int mm, int r);
void x86MovdRegMm(int r, int mm);
void x86PunpckhdqMmMm(int dest, int src);
void x86PunpckldqMmMm(int dest, int src);
void x86PandMmMm(int dest, int src);
void x86PorMmMm(int dest, int src);
void x86PxorMmMm(int dest, int src);
void x86PandMmMem(int mm, const void *addr);
void x86PorMmMem(int mm, const void *addr);
void x86PxorMmMem(int mm, const void *addr);
void x86PaddbMmMm(int dest, int src);
void x86PaddwMmMm(int dest, int src);
void x86PadddMmMm(int dest, int src);
void x86PaddsbMmMm(int dest, int src);
void x86PaddswMmMm(int dest, int src);
void x86PaddusbMmMm(int dest, int src);
void x86PadduswMmMm(int dest, int src);
void x86PsubbMmMm(int dest, int src);
void x86PsubwMmMm(int dest, int src);
void x86PsubdMmMm(int dest, int src);
void x86PsubsbMmMm(int dest, int src);
void x86PsubswMmMm(int dest, int src);
void x86PmaxswMmMm(int dest, int src);
void x86PminswMmMm(int dest, int src);
void x86PcmpeqbMmMm(int dest, int src);
void x86PcmpeqwMmMm(int dest, int src);
void x86PcmpeqdMmMm(int dest, int src);
void x86PcmpgtbMmMm(int dest, int src);
void x86PcmpgtwMmMm(int dest, int src);
void x86PcmpgtdMmMm(int dest, int src);
void x86PsllqMmMem(int mm, const void *addr);
void x86PsrlqMmMem(int mm, const void *addr);
void x86PsllqMmImm(int mm, u8 count);
void x86PsrlqMmImm(int mm, u8 count);
void x86PsllwMmImm(int mm, u8 count);
void x86PslldMmImm(int mm, u8 count);
void x86PsrlwMmImm(int mm, u8 count);
void x86PsrldMmImm(int mm, u8 count);
void x86PsrawMmImm(int mm, u8 count);
void x86PsradMmImm(int mm, u8 count);
void x86Emms();

// 3DNow!
void x86PfaddMmMem(int mm, const void *addr);
void x86PfaddMmMm(int dest, int src);
void x86PfsubMmMem(int mm, const void *addr);
void x86PfsubMmMm(int dest, int src);
void x86PfmulMmMem(int mm, const void *addr);
void x86PfmulMmMm(int dest, int src);
void x86PfmaxMmMem(int mm, const void *addr);
void x86PfmaxMmMm(int dest, int src);
void x86PfminMmMem(int mm, const void *addr);
void x86PfminMmMm(int dest, int src);
void x86Pf2idMmMem(int mm, const void *addr);
void x86Pf2idMmMm(int dest, int src);
void x86Pi2fdMmMem(int mm, const void *addr);
void x86Pi2fdMmMm(int dest, int src);
void x86PfcmpeqMmMem(int mm, const void *addr);
void x86PfcmpgtMmMem(int mm, const void *addr);
void x86PfcmpgeMmMem(int mm, const void *addr);
void x86PfrcpMmMm(int dest, int src);
void x86Pfrcpit1MmMm(int dest, int src);
void x86Pfrcpit2MmMm(int dest, int src);
void x86PfrsqrtMmMm(int dest, int src);
void x86Pfrsqit1MmMm(int dest, int src);
void x86Femms();

// SSE (MOVAPS and MOVNTPS need 16-byte aligned memory).
void x86MovapsXmmMem(int xmm, const void *addr);
void x86MovntpsMemXmm(const void *addr, int xmm);
void x86MovapsMemXmm(const void *addr, int xmm);
void x86OrpsXmmMem(int xmm, const void *addr);
void x86XorpsXmmMem(int xmm, const void *addr);
void x86AndpsXmmMem(int xmm, const void *addr);
void x86XorpsXmmXmm(int dest, int src);
// Scalar single precision (SSE): the low lane only.
void x86MovssXmmMem(int xmm, const void *addr);
void x86MovssMemXmm(const void *addr, int xmm);
void x86AddssXmmMem(int xmm, const void *addr);
void x86SubssXmmMem(int xmm, const void *addr);
void x86MulssXmmMem(int xmm, const void *addr);
void x86DivssXmmMem(int xmm, const void *addr);
void x86SqrtssXmmMem(int xmm, const void *addr);
void x86AddssXmmXmm(int dest, int src);
void x86SubssXmmXmm(int dest, int src);
void x86DivssXmmXmm(int dest, int src);

// Register-based memory operands [base + disp32] (base is not ESP).
void x86MovRegBase(int r, int base, u32 disp);
void x86MovBaseReg(int base, u32 disp, int r);
void x86MovBaseReg8(int base, u32 disp, int r);
void x86MovBaseReg16(int base, u32 disp, int r);
void x86MovBaseImm(int base, u32 disp, u32 imm);
void x86MovzxRegBase8(int r, int base, u32 disp);
void x86MovzxRegBase16(int r, int base, u32 disp);
void x86MovsxRegBase8(int r, int base, u32 disp);
void x86MovsxRegBase16(int r, int base, u32 disp);
void x86CmpBase8Imm(int base, u32 disp, u8 imm);
void x86CmpBaseImm(int base, u32 disp, u32 imm);
// [index * 4 + disp32] and [base + index] (base not EBP, index not ESP).
void x86MovRegScaled4(int r, int index, u32 disp);
void x86MovRegBaseIndex(int r, int base, int index);

// Byte writers shared by the emitter families.
static inline void x86Write8(u8 v) { *x86EmitPtr++ = v; }
static inline void x86Write32(u32 v)
{
    for (int i = 0; i < 4; i++) *x86EmitPtr++ = (u8)(v >> (8 * i));
}
static inline void x86WriteAddr(const void *addr) { x86Write32((u32)(uintptr_t)addr); }
// ModRM for an absolute address: mod 00, r/m 101, reg field `reg`.
static inline void x86WriteModMem(int reg, const void *addr)
{
    x86Write8((u8)(0x05 | (reg << 3)));
    x86WriteAddr(addr);
}
static inline void x86WriteModReg(int reg, int rm) { x86Write8((u8)(0xC0 | (reg << 3) | rm)); }
// ModRM for [base + disp32]: mod 10.
static inline void x86WriteModBase(int reg, int base, u32 disp)
{
    x86Write8((u8)(0x80 | (reg << 3) | base));
    x86Write32(disp);
}

#endif
