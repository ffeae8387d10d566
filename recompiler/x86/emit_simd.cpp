// MMX, 3DNow! and SSE emitters. Register-register forms write ModRM with
// reg = dest and r/m = src; memory forms write reg = the MMX/SSE register.
#include "recompiler/x86/emit.h"

namespace {

// Appends the machine code of MMX, 3DNow! and SSE instructions to the emit stream, byte by byte
// through x86Write8 and the ModRM writers. Most emitters only pick an opcode for a shared helper:
// mmReg and mmMem write 0F, the opcode and the operand, amdReg and amdMem build on those and put
// the operation byte last, and ssReg and ssMem put F3 in front. The CPU decodes the bytes in the
// order written, so the order inside each helper must not change. For example, x86PaddbMmMm(1, 2)
// gives 0F FC CA, where CA is mod 3, reg 1, r/m 2.
void mmReg(u8 op, int dest, int src)
{
    x86Write8(0x0F);
    x86Write8(op);
    x86WriteModReg(dest, src);
}

// The register sits in the reg field for loads and stores alike; the opcode alone sets the
// direction, as with 6F to load and 7F to store a quadword.
void mmMem(u8 op, int mm, const void *addr)
{
    x86Write8(0x0F);
    x86Write8(op);
    x86WriteModMem(mm, addr);
}

// 0F 71/72/73 /n imm8: shifts by a constant.
void mmShiftImm(u8 op, int n, int mm, u8 count)
{
    // The reg field n extends the opcode: 2 shifts right logically, 4 right arithmetically, 6
    // left. The opcode gives the lane width: 71 words, 72 doublewords, 73 the quadword. So
    // x86PsllqMmImm(3, 8) writes 0F 73 F3 08.
    x86Write8(0x0F);
    x86Write8(op);
    x86WriteModReg(n, mm);
    x86Write8(count);
}

// 3DNow!: 0F 0F, ModRM, the operation byte last.
void amdReg(u8 op, int dest, int src)
{
    // With 0F as its opcode, mmReg writes 0F 0F and the ModRM, so x86PfaddMmMm(1, 2) comes out as
    // 0F 0F CA 9E.
    mmReg(0x0F, dest, src);
    x86Write8(op);
}

void amdMem(u8 op, int mm, const void *addr)
{
    mmMem(0x0F, mm, addr);
    // The operation byte follows the complete address, so it has to wait until mmMem has written
    // all of that.
    x86Write8(op);
}

} // namespace

void x86MovqMmMem(int mm, const void *addr) { mmMem(0x6F, mm, addr); }
void x86MovqMemMm(const void *addr, int mm) { mmMem(0x7F, mm, addr); }
void x86MovqMmMm(int dest, int src) { mmReg(0x6F, dest, src); }
void x86MovdMmMem(int mm, const void *addr) { mmMem(0x6E, mm, addr); }
void x86MovdMemMm(const void *addr, int mm) { mmMem(0x7E, mm, addr); }
void x86MovdMmReg(int mm, int r) { mmReg(0x6E, mm, r); }
// 7E is the store direction, so the source mm goes in reg and the destination r in r/m, the
// reverse of the other register forms.
void x86MovdRegMm(int r, int mm) { mmReg(0x7E, mm, r); }
// The high doubleword of dest moves to its low half and the high one of src fills the high half;
// with dest equal to src this copies the high half over the low one.
void x86PunpckhdqMmMm(int dest, int src) { mmReg(0x6A, dest, src); }
void x86PunpckldqMmMm(int dest, int src) { mmReg(0x62, dest, src); }
void x86PandMmMm(int dest, int src) { mmReg(0xDB, dest, src); }
void x86PorMmMm(int dest, int src) { mmReg(0xEB, dest, src); }
void x86PxorMmMm(int dest, int src) { mmReg(0xEF, dest, src); }
void x86PandMmMem(int mm, const void *addr) { mmMem(0xDB, mm, addr); }
void x86PorMmMem(int mm, const void *addr) { mmMem(0xEB, mm, addr); }
void x86PxorMmMem(int mm, const void *addr) { mmMem(0xEF, mm, addr); }
void x86PaddbMmMm(int dest, int src) { mmReg(0xFC, dest, src); }
void x86PaddwMmMm(int dest, int src) { mmReg(0xFD, dest, src); }
void x86PadddMmMm(int dest, int src) { mmReg(0xFE, dest, src); }
void x86PaddsbMmMm(int dest, int src) { mmReg(0xEC, dest, src); }
void x86PaddswMmMm(int dest, int src) { mmReg(0xED, dest, src); }
void x86PaddusbMmMm(int dest, int src) { mmReg(0xDC, dest, src); }
void x86PadduswMmMm(int dest, int src) { mmReg(0xDD, dest, src); }
void x86PsubbMmMm(int dest, int src) { mmReg(0xF8, dest, src); }
void x86PsubwMmMm(int dest, int src) { mmReg(0xF9, dest, src); }
void x86PsubdMmMm(int dest, int src) { mmReg(0xFA, dest, src); }
void x86PsubsbMmMm(int dest, int src) { mmReg(0xE8, dest, src); }
void x86PsubswMmMm(int dest, int src) { mmReg(0xE9, dest, src); }
// This and pminsw came after the first MMX set, with SSE and AMD's MMX extensions, so a CPU with
// plain MMX cannot run them.
void x86PmaxswMmMm(int dest, int src) { mmReg(0xEE, dest, src); }
void x86PminswMmMm(int dest, int src) { mmReg(0xEA, dest, src); }
void x86PcmpeqbMmMm(int dest, int src) { mmReg(0x74, dest, src); }
void x86PcmpeqwMmMm(int dest, int src) { mmReg(0x75, dest, src); }
void x86PcmpeqdMmMm(int dest, int src) { mmReg(0x76, dest, src); }
// The greater-than compares are signed: a byte of 80 counts as -128 and is below 0. True lanes
// become all ones, false lanes zero.
void x86PcmpgtbMmMm(int dest, int src) { mmReg(0x64, dest, src); }
void x86PcmpgtwMmMm(int dest, int src) { mmReg(0x65, dest, src); }
void x86PcmpgtdMmMm(int dest, int src) { mmReg(0x66, dest, src); }
// The count is the whole 64-bit value at addr, so eight bytes must be readable there; a count
// above 63 clears the register.
void x86PsllqMmMem(int mm, const void *addr) { mmMem(0xF3, mm, addr); }
void x86PsrlqMmMem(int mm, const void *addr) { mmMem(0xD3, mm, addr); }
void x86PsllqMmImm(int mm, u8 count) { mmShiftImm(0x73, 6, mm, count); }
void x86PsrlqMmImm(int mm, u8 count) { mmShiftImm(0x73, 2, mm, count); }
void x86PsllwMmImm(int mm, u8 count) { mmShiftImm(0x71, 6, mm, count); }
void x86PslldMmImm(int mm, u8 count) { mmShiftImm(0x72, 6, mm, count); }
void x86PsrlwMmImm(int mm, u8 count) { mmShiftImm(0x71, 2, mm, count); }
void x86PsrldMmImm(int mm, u8 count) { mmShiftImm(0x72, 2, mm, count); }
// Arithmetic shifts exist for words and doublewords only; MMX has no quadword form under 73.
void x86PsrawMmImm(int mm, u8 count) { mmShiftImm(0x71, 4, mm, count); }
void x86PsradMmImm(int mm, u8 count) { mmShiftImm(0x72, 4, mm, count); }
void x86Emms()
{
    // MMX instructions mark the x87 registers as in use, so this or x86Femms must run between MMX
    // code and x87 code.
    x86Write8(0x0F);
    x86Write8(0x77);
}

void x86PfaddMmMem(int mm, const void *addr) { amdMem(0x9E, mm, addr); }
void x86PfaddMmMm(int dest, int src) { amdReg(0x9E, dest, src); }
void x86PfsubMmMem(int mm, const void *addr) { amdMem(0x9A, mm, addr); }
void x86PfsubMmMm(int dest, int src) { amdReg(0x9A, dest, src); }
void x86PfmulMmMem(int mm, const void *addr) { amdMem(0xB4, mm, addr); }
void x86PfmulMmMm(int dest, int src) { amdReg(0xB4, dest, src); }
void x86PfmaxMmMem(int mm, const void *addr) { amdMem(0xA4, mm, addr); }
void x86PfmaxMmMm(int dest, int src) { amdReg(0xA4, dest, src); }
void x86PfminMmMem(int mm, const void *addr) { amdMem(0x94, mm, addr); }
void x86PfminMmMm(int dest, int src) { amdReg(0x94, dest, src); }
// Converts by truncating toward zero, and floats outside the signed 32-bit range saturate.
void x86Pf2idMmMem(int mm, const void *addr) { amdMem(0x1D, mm, addr); }
void x86Pf2idMmMm(int dest, int src) { amdReg(0x1D, dest, src); }
void x86Pi2fdMmMem(int mm, const void *addr) { amdMem(0x0D, mm, addr); }
void x86Pi2fdMmMm(int dest, int src) { amdReg(0x0D, dest, src); }
void x86PfcmpeqMmMem(int mm, const void *addr) { amdMem(0xB0, mm, addr); }
void x86PfcmpgtMmMem(int mm, const void *addr) { amdMem(0xA0, mm, addr); }
void x86PfcmpgeMmMem(int mm, const void *addr) { amdMem(0x90, mm, addr); }
// Gives an estimate of 1/x from the low float of src, in both halves of dest. x86Pfrcpit1MmMm and
// then x86Pfrcpit2MmMm refine it to nearly full precision.
void x86PfrcpMmMm(int dest, int src) { amdReg(0x96, dest, src); }
void x86Pfrcpit1MmMm(int dest, int src) { amdReg(0xA6, dest, src); }
void x86Pfrcpit2MmMm(int dest, int src) { amdReg(0xB6, dest, src); }
// The same scheme for 1/sqrt(x): the estimate is squared, goes through x86Pfrsqit1MmMm with x, and
// x86Pfrcpit2MmMm finishes it.
void x86PfrsqrtMmMm(int dest, int src) { amdReg(0x97, dest, src); }
void x86Pfrsqit1MmMm(int dest, int src) { amdReg(0xA7, dest, src); }
void x86Femms()
{
    x86Write8(0x0F);
    x86Write8(0x0E);
}

// The packed SSE memory forms here need addr on a 16-byte boundary; the CPU faults otherwise.
void x86MovapsXmmMem(int xmm, const void *addr) { mmMem(0x28, xmm, addr); }
// A non-temporal store goes around the caches and is weakly ordered against other stores.
void x86MovntpsMemXmm(const void *addr, int xmm) { mmMem(0x2B, xmm, addr); }
void x86MovapsMemXmm(const void *addr, int xmm) { mmMem(0x29, xmm, addr); }
void x86OrpsXmmMem(int xmm, const void *addr) { mmMem(0x56, xmm, addr); }
void x86XorpsXmmMem(int xmm, const void *addr) { mmMem(0x57, xmm, addr); }
void x86AndpsXmmMem(int xmm, const void *addr) { mmMem(0x54, xmm, addr); }
void x86XorpsXmmXmm(int dest, int src) { mmReg(0x57, dest, src); }

// Scalar single precision: F3 0F op.
namespace {
void ssMem(u8 op, int xmm, const void *addr)
{
    // F3 has to precede 0F. Without it 0F 58 is addps, which works on four floats and reads 16
    // aligned bytes instead of 4.
    x86Write8(0xF3);
    mmMem(op, xmm, addr);
}
void ssReg(u8 op, int dest, int src)
{
    x86Write8(0xF3);
    mmReg(op, dest, src);
}
} // namespace
// The load from memory also zeroes the upper three lanes of xmm.
void x86MovssXmmMem(int xmm, const void *addr) { ssMem(0x10, xmm, addr); }
void x86MovssMemXmm(const void *addr, int xmm) { ssMem(0x11, xmm, addr); }
void x86AddssXmmMem(int xmm, const void *addr) { ssMem(0x58, xmm, addr); }
void x86SubssXmmMem(int xmm, const void *addr) { ssMem(0x5C, xmm, addr); }
void x86MulssXmmMem(int xmm, const void *addr) { ssMem(0x59, xmm, addr); }
void x86DivssXmmMem(int xmm, const void *addr) { ssMem(0x5E, xmm, addr); }
void x86SqrtssXmmMem(int xmm, const void *addr) { ssMem(0x51, xmm, addr); }
void x86AddssXmmXmm(int dest, int src) { ssReg(0x58, dest, src); }
void x86SubssXmmXmm(int dest, int src) { ssReg(0x5C, dest, src); }
void x86DivssXmmXmm(int dest, int src) { ssReg(0x5E, dest, src); }
