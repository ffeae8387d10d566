// The emitter's bytes, one instruction per call: each case is checked
// against the bytes the instruction must have and, as an oracle of its own,
// against binutils' disassembly of those bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "recompiler/x86/cpuid.h"
#include "recompiler/x86/emit.h"
#include "support/x86_disasm.h"

namespace {

// Stands for an absolute memory operand. It is only encoded and never read through, because no
// test here runs the bytes it emits. Its four bytes all differ, so a swapped or dropped byte
// shows: the little-endian form in the table is 78 56 34 12.
const void *const A = (const void *)0x12345678;
// The 32-bit immediate, or the displacement in the base-register forms, with four distinct bytes
// for the same reason. It appears as 44 33 22 11, so in cases that use both constants the address
// and the immediate can't be confused.
const u32 I = 0x11223344;

// One row of the table that both table-driven tests read. The same call is judged twice, by the
// exact bytes and by the text a disassembler gives for them, so a wrong expectation in one column
// does not agree with the other by accident.
struct EmitCase {
    const char *name;
    // Writes at the emitter's global position, so x86SetEmitPtr must have been called with a live
    // buffer before this runs.
    std::function<void()> emit;
    std::vector<u8> bytes;
    // Compared as a whole string, so it follows the disassembler's own habits: the
    // one-byte-shorter D1 shift by one reads "shl ecx,1", while the C1 form with an immediate byte
    // reads "sar ecx,0x1".
    const char *disassembly; // objdump -M intel, spaces collapsed
};

#define C(call, disasm, ...) {#call, [] { call; }, {__VA_ARGS__}, disasm}

// Where the encoding depends on the operand, the table has a row for each choice. With EAX an
// immediate ADD is the short 05 form, with ECX it is 81 C1, and even an immediate of 2 takes four
// bytes. In register pairs the ModRM byte shows which operand is which: mov ecx,edx is 89 D1,
// where D1 is 11 010 001, source EDX (2) in the middle and destination ECX (1) at the end. A new
// row must not depend on where it is emitted, since the buffer's address isn't fixed.
const EmitCase cases[] = {
    C(x86MovRegReg(ECX, EDX), "mov ecx,edx", 0x89, 0xD1),
    C(x86MovMemReg(A, EBX), "mov DWORD PTR ds:0x12345678,ebx", 0x89, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86MovRegMem(ESI, A), "mov esi,DWORD PTR ds:0x12345678", 0x8B, 0x35, 0x78, 0x56, 0x34, 0x12),
    C(x86MovRegImm(EDI, I), "mov edi,0x11223344", 0xBF, 0x44, 0x33, 0x22, 0x11),
    C(x86MovMemImm(A, I), "mov DWORD PTR ds:0x12345678,0x11223344", 0xC7, 0x05, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33,
      0x22, 0x11),
    C(x86MovsxRegReg8(ECX, EDX), "movsx ecx,dl", 0x0F, 0xBE, 0xCA),
    C(x86MovsxRegReg16(ECX, EDX), "movsx ecx,dx", 0x0F, 0xBF, 0xCA),
    C(x86MovzxRegReg8(EAX, EBX), "movzx eax,bl", 0x0F, 0xB6, 0xC3),
    C(x86MovzxRegReg16(EAX, EBX), "movzx eax,bx", 0x0F, 0xB7, 0xC3),
    C(x86MovzxRegMem16(EDX, A), "movzx edx,WORD PTR ds:0x12345678", 0x0F, 0xB7, 0x15, 0x78, 0x56, 0x34, 0x12),
    C(x86AddRegImm(EAX, 100), "add eax,0x64", 0x05, 0x64, 0x00, 0x00, 0x00),
    C(x86AddRegImm(ECX, 2), "add ecx,0x2", 0x81, 0xC1, 0x02, 0x00, 0x00, 0x00),
    C(x86AddMemImm(A, I), "add DWORD PTR ds:0x12345678,0x11223344", 0x81, 0x05, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33,
      0x22, 0x11),
    C(x86AddRegMem(EBP, A), "add ebp,DWORD PTR ds:0x12345678", 0x03, 0x2D, 0x78, 0x56, 0x34, 0x12),
    C(x86AdcRegImm(EAX, I), "adc eax,0x11223344", 0x15, 0x44, 0x33, 0x22, 0x11),
    C(x86AdcRegImm(EDX, I), "adc edx,0x11223344", 0x81, 0xD2, 0x44, 0x33, 0x22, 0x11),
    C(x86AdcRegMem(EDX, A), "adc edx,DWORD PTR ds:0x12345678", 0x13, 0x15, 0x78, 0x56, 0x34, 0x12),
    C(x86IncReg(ESI), "inc esi", 0x46),
    C(x86SubRegReg(ECX, EDX), "sub ecx,edx", 0x29, 0xD1),
    C(x86SubRegMem(EAX, A), "sub eax,DWORD PTR ds:0x12345678", 0x2B, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86SbbRegReg(ECX, EDX), "sbb ecx,edx", 0x19, 0xD1),
    C(x86SbbRegMem(EDX, A), "sbb edx,DWORD PTR ds:0x12345678", 0x1B, 0x15, 0x78, 0x56, 0x34, 0x12),
    C(x86OrRegImm(EAX, I), "or eax,0x11223344", 0x0D, 0x44, 0x33, 0x22, 0x11),
    C(x86OrRegImm(EBX, I), "or ebx,0x11223344", 0x81, 0xCB, 0x44, 0x33, 0x22, 0x11),
    C(x86OrMemImm(A, I), "or DWORD PTR ds:0x12345678,0x11223344", 0x81, 0x0D, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33, 0x22,
      0x11),
    C(x86OrRegReg(ECX, ECX), "or ecx,ecx", 0x09, 0xC9),
    C(x86OrRegMem(EAX, A), "or eax,DWORD PTR ds:0x12345678", 0x0B, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86XorRegImm(EAX, I), "xor eax,0x11223344", 0x35, 0x44, 0x33, 0x22, 0x11),
    C(x86XorRegImm(ESI, I), "xor esi,0x11223344", 0x81, 0xF6, 0x44, 0x33, 0x22, 0x11),
    C(x86XorMemImm(A, I), "xor DWORD PTR ds:0x12345678,0x11223344", 0x81, 0x35, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33,
      0x22, 0x11),
    C(x86XorRegReg(EDX, EAX), "xor edx,eax", 0x31, 0xC2),
    C(x86XorRegMem(ECX, A), "xor ecx,DWORD PTR ds:0x12345678", 0x33, 0x0D, 0x78, 0x56, 0x34, 0x12),
    C(x86AndRegImm(EAX, I), "and eax,0x11223344", 0x25, 0x44, 0x33, 0x22, 0x11),
    C(x86AndRegImm(ECX, 31), "and ecx,0x1f", 0x81, 0xE1, 0x1F, 0x00, 0x00, 0x00),
    C(x86AndMemImm(A, I), "and DWORD PTR ds:0x12345678,0x11223344", 0x81, 0x25, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33,
      0x22, 0x11),
    C(x86AndRegMem(EDI, A), "and edi,DWORD PTR ds:0x12345678", 0x23, 0x3D, 0x78, 0x56, 0x34, 0x12),
    C(x86AndRegReg(EAX, EDX), "and eax,edx", 0x21, 0xD0),
    C(x86CmpRegImm(EAX, I), "cmp eax,0x11223344", 0x3D, 0x44, 0x33, 0x22, 0x11),
    C(x86CmpRegImm(ECX, I), "cmp ecx,0x11223344", 0x81, 0xF9, 0x44, 0x33, 0x22, 0x11),
    C(x86CmpMemImm(A, I), "cmp DWORD PTR ds:0x12345678,0x11223344", 0x81, 0x3D, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33,
      0x22, 0x11),
    C(x86CmpRegReg(ECX, EDX), "cmp ecx,edx", 0x39, 0xD1),
    C(x86CmpRegMem(EBX, A), "cmp ebx,DWORD PTR ds:0x12345678", 0x3B, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86TestRegImm(EAX, I), "test eax,0x11223344", 0xA9, 0x44, 0x33, 0x22, 0x11),
    C(x86TestRegImm(EDX, I), "test edx,0x11223344", 0xF7, 0xC2, 0x44, 0x33, 0x22, 0x11),
    C(x86NotReg(ECX), "not ecx", 0xF7, 0xD1),
    C(x86NegReg(EDX), "neg edx", 0xF7, 0xDA),
    C(x86ImulReg(ECX), "imul ecx", 0xF7, 0xE9),
    C(x86MulMem(A), "mul DWORD PTR ds:0x12345678", 0xF7, 0x25, 0x78, 0x56, 0x34, 0x12),
    C(x86ImulMem(A), "imul DWORD PTR ds:0x12345678", 0xF7, 0x2D, 0x78, 0x56, 0x34, 0x12),
    C(x86DivReg(ECX), "div ecx", 0xF7, 0xF1),
    C(x86IdivReg(EBX), "idiv ebx", 0xF7, 0xFB),
    C(x86Cdq(), "cdq", 0x99),

    C(x86ShlRegImm(ECX, 1), "shl ecx,1", 0xD1, 0xE1),
    C(x86ShlRegImm(ECX, 2), "shl ecx,0x2", 0xC1, 0xE1, 0x02),
    C(x86ShrRegImm(EDX, 1), "shr edx,1", 0xD1, 0xEA),
    C(x86ShrRegImm(EDX, 31), "shr edx,0x1f", 0xC1, 0xEA, 0x1F),
    C(x86SarRegImm(ECX, 1), "sar ecx,0x1", 0xC1, 0xF9, 0x01),
    C(x86SarRegImm(EAX, 7), "sar eax,0x7", 0xC1, 0xF8, 0x07),
    C(x86ShlRegCl(EAX), "shl eax,cl", 0xD3, 0xE0),
    C(x86ShrRegCl(EDX), "shr edx,cl", 0xD3, 0xEA),
    C(x86SarRegCl(EBX), "sar ebx,cl", 0xD3, 0xFB),

    C(x86SetsReg8(EAX), "sets al", 0x0F, 0x98, 0xC0),
    C(x86SetlReg8(EDX), "setl dl", 0x0F, 0x9C, 0xC2),
    C(x86SetbReg8(ECX), "setb cl", 0x0F, 0x92, 0xC1),
    C(x86PushReg(EBP), "push ebp", 0x55),
    C(x86PopReg(EDI), "pop edi", 0x5F),
    C(x86PushMem(A), "push DWORD PTR ds:0x12345678", 0xFF, 0x35, 0x78, 0x56, 0x34, 0x12),
    C(x86PushImm(I), "push 0x11223344", 0x68, 0x44, 0x33, 0x22, 0x11),
    C(x86CallReg(EAX), "call eax", 0xFF, 0xD0),
    C(x86Ret(), "ret", 0xC3),

    C(x86FildMem(A), "fild DWORD PTR ds:0x12345678", 0xDB, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86FistpMem(A), "fistp DWORD PTR ds:0x12345678", 0xDB, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86FldMem(A), "fld DWORD PTR ds:0x12345678", 0xD9, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86FstpMem(A), "fstp DWORD PTR ds:0x12345678", 0xD9, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86FaddMem(A), "fadd DWORD PTR ds:0x12345678", 0xD8, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86FsubMem(A), "fsub DWORD PTR ds:0x12345678", 0xD8, 0x25, 0x78, 0x56, 0x34, 0x12),
    C(x86FmulMem(A), "fmul DWORD PTR ds:0x12345678", 0xD8, 0x0D, 0x78, 0x56, 0x34, 0x12),
    C(x86FdivMem(A), "fdiv DWORD PTR ds:0x12345678", 0xD8, 0x35, 0x78, 0x56, 0x34, 0x12),
    C(x86FcompMem(A), "fcomp DWORD PTR ds:0x12345678", 0xD8, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86Fsqrt(), "fsqrt", 0xD9, 0xFA),
    C(x86FnstswAx(), "fnstsw ax", 0xDF, 0xE0),

    C(x86MovqMmMem(3, A), "movq mm3,QWORD PTR ds:0x12345678", 0x0F, 0x6F, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86MovqMemMm(A, 4), "movq QWORD PTR ds:0x12345678,mm4", 0x0F, 0x7F, 0x25, 0x78, 0x56, 0x34, 0x12),
    C(x86MovqMmMm(1, 2), "movq mm1,mm2", 0x0F, 0x6F, 0xCA),
    C(x86MovdMmMem(5, A), "movd mm5,DWORD PTR ds:0x12345678", 0x0F, 0x6E, 0x2D, 0x78, 0x56, 0x34, 0x12),
    C(x86MovdMemMm(A, 6), "movd DWORD PTR ds:0x12345678,mm6", 0x0F, 0x7E, 0x35, 0x78, 0x56, 0x34, 0x12),
    C(x86MovdMmReg(1, EDX), "movd mm1,edx", 0x0F, 0x6E, 0xCA),
    C(x86MovdRegMm(ECX, 2), "movd ecx,mm2", 0x0F, 0x7E, 0xD1),
    C(x86PunpckhdqMmMm(1, 2), "punpckhdq mm1,mm2", 0x0F, 0x6A, 0xCA),
    C(x86PunpckldqMmMm(1, 2), "punpckldq mm1,mm2", 0x0F, 0x62, 0xCA),
    C(x86PandMmMm(1, 2), "pand mm1,mm2", 0x0F, 0xDB, 0xCA),
    C(x86PorMmMm(1, 2), "por mm1,mm2", 0x0F, 0xEB, 0xCA),
    C(x86PxorMmMm(1, 2), "pxor mm1,mm2", 0x0F, 0xEF, 0xCA),
    C(x86PandMmMem(7, A), "pand mm7,QWORD PTR ds:0x12345678", 0x0F, 0xDB, 0x3D, 0x78, 0x56, 0x34, 0x12),
    C(x86PorMmMem(0, A), "por mm0,QWORD PTR ds:0x12345678", 0x0F, 0xEB, 0x05, 0x78, 0x56, 0x34, 0x12),
    C(x86PxorMmMem(1, A), "pxor mm1,QWORD PTR ds:0x12345678", 0x0F, 0xEF, 0x0D, 0x78, 0x56, 0x34, 0x12),
    C(x86PaddbMmMm(1, 2), "paddb mm1,mm2", 0x0F, 0xFC, 0xCA),
    C(x86PaddwMmMm(1, 2), "paddw mm1,mm2", 0x0F, 0xFD, 0xCA),
    C(x86PadddMmMm(1, 2), "paddd mm1,mm2", 0x0F, 0xFE, 0xCA),
    C(x86PaddsbMmMm(1, 2), "paddsb mm1,mm2", 0x0F, 0xEC, 0xCA),
    C(x86PaddswMmMm(1, 2), "paddsw mm1,mm2", 0x0F, 0xED, 0xCA),
    C(x86PaddusbMmMm(1, 2), "paddusb mm1,mm2", 0x0F, 0xDC, 0xCA),
    C(x86PadduswMmMm(1, 2), "paddusw mm1,mm2", 0x0F, 0xDD, 0xCA),
    C(x86PsubbMmMm(1, 2), "psubb mm1,mm2", 0x0F, 0xF8, 0xCA),
    C(x86PsubwMmMm(1, 2), "psubw mm1,mm2", 0x0F, 0xF9, 0xCA),
    C(x86PsubdMmMm(1, 2), "psubd mm1,mm2", 0x0F, 0xFA, 0xCA),
    C(x86PsubsbMmMm(1, 2), "psubsb mm1,mm2", 0x0F, 0xE8, 0xCA),
    C(x86PsubswMmMm(1, 2), "psubsw mm1,mm2", 0x0F, 0xE9, 0xCA),
    C(x86PmaxswMmMm(1, 2), "pmaxsw mm1,mm2", 0x0F, 0xEE, 0xCA),
    C(x86PminswMmMm(1, 2), "pminsw mm1,mm2", 0x0F, 0xEA, 0xCA),
    C(x86PcmpeqbMmMm(1, 2), "pcmpeqb mm1,mm2", 0x0F, 0x74, 0xCA),
    C(x86PcmpeqwMmMm(1, 2), "pcmpeqw mm1,mm2", 0x0F, 0x75, 0xCA),
    C(x86PcmpeqdMmMm(1, 1), "pcmpeqd mm1,mm1", 0x0F, 0x76, 0xC9),
    C(x86PcmpgtbMmMm(1, 2), "pcmpgtb mm1,mm2", 0x0F, 0x64, 0xCA),
    C(x86PcmpgtwMmMm(1, 2), "pcmpgtw mm1,mm2", 0x0F, 0x65, 0xCA),
    C(x86PcmpgtdMmMm(1, 2), "pcmpgtd mm1,mm2", 0x0F, 0x66, 0xCA),
    C(x86PsllqMmMem(2, A), "psllq mm2,QWORD PTR ds:0x12345678", 0x0F, 0xF3, 0x15, 0x78, 0x56, 0x34, 0x12),
    C(x86PsrlqMmMem(3, A), "psrlq mm3,QWORD PTR ds:0x12345678", 0x0F, 0xD3, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86PsllqMmImm(1, 40), "psllq mm1,0x28", 0x0F, 0x73, 0xF1, 0x28),
    C(x86PsrlqMmImm(1, 40), "psrlq mm1,0x28", 0x0F, 0x73, 0xD1, 0x28),
    C(x86PsllwMmImm(1, 2), "psllw mm1,0x2", 0x0F, 0x71, 0xF1, 0x02),
    C(x86PslldMmImm(1, 2), "pslld mm1,0x2", 0x0F, 0x72, 0xF1, 0x02),
    C(x86PsrlwMmImm(1, 2), "psrlw mm1,0x2", 0x0F, 0x71, 0xD1, 0x02),
    C(x86PsrldMmImm(1, 2), "psrld mm1,0x2", 0x0F, 0x72, 0xD1, 0x02),
    C(x86PsrawMmImm(1, 2), "psraw mm1,0x2", 0x0F, 0x71, 0xE1, 0x02),
    C(x86PsradMmImm(1, 2), "psrad mm1,0x2", 0x0F, 0x72, 0xE1, 0x02),
    C(x86Emms(), "emms", 0x0F, 0x77),

    C(x86PfaddMmMem(1, A), "pfadd mm1,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x0D, 0x78, 0x56, 0x34, 0x12, 0x9E),
    C(x86PfaddMmMm(1, 2), "pfadd mm1,mm2", 0x0F, 0x0F, 0xCA, 0x9E),
    C(x86PfsubMmMem(2, A), "pfsub mm2,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x15, 0x78, 0x56, 0x34, 0x12, 0x9A),
    C(x86PfsubMmMm(1, 2), "pfsub mm1,mm2", 0x0F, 0x0F, 0xCA, 0x9A),
    C(x86PfmulMmMem(3, A), "pfmul mm3,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x1D, 0x78, 0x56, 0x34, 0x12, 0xB4),
    C(x86PfmulMmMm(1, 2), "pfmul mm1,mm2", 0x0F, 0x0F, 0xCA, 0xB4),
    C(x86PfmaxMmMem(4, A), "pfmax mm4,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x25, 0x78, 0x56, 0x34, 0x12, 0xA4),
    C(x86PfmaxMmMm(1, 2), "pfmax mm1,mm2", 0x0F, 0x0F, 0xCA, 0xA4),
    C(x86PfminMmMem(5, A), "pfmin mm5,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x2D, 0x78, 0x56, 0x34, 0x12, 0x94),
    C(x86PfminMmMm(1, 2), "pfmin mm1,mm2", 0x0F, 0x0F, 0xCA, 0x94),
    C(x86Pf2idMmMem(6, A), "pf2id mm6,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x35, 0x78, 0x56, 0x34, 0x12, 0x1D),
    C(x86Pf2idMmMm(1, 2), "pf2id mm1,mm2", 0x0F, 0x0F, 0xCA, 0x1D),
    C(x86Pi2fdMmMem(7, A), "pi2fd mm7,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x3D, 0x78, 0x56, 0x34, 0x12, 0x0D),
    C(x86Pi2fdMmMm(1, 2), "pi2fd mm1,mm2", 0x0F, 0x0F, 0xCA, 0x0D),
    C(x86PfcmpeqMmMem(0, A), "pfcmpeq mm0,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x05, 0x78, 0x56, 0x34, 0x12, 0xB0),
    C(x86PfcmpgtMmMem(1, A), "pfcmpgt mm1,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x0D, 0x78, 0x56, 0x34, 0x12, 0xA0),
    C(x86PfcmpgeMmMem(2, A), "pfcmpge mm2,QWORD PTR ds:0x12345678", 0x0F, 0x0F, 0x15, 0x78, 0x56, 0x34, 0x12, 0x90),
    C(x86PfrcpMmMm(1, 2), "pfrcp mm1,mm2", 0x0F, 0x0F, 0xCA, 0x96),
    C(x86Pfrcpit1MmMm(1, 2), "pfrcpit1 mm1,mm2", 0x0F, 0x0F, 0xCA, 0xA6),
    C(x86Pfrcpit2MmMm(1, 2), "pfrcpit2 mm1,mm2", 0x0F, 0x0F, 0xCA, 0xB6),
    C(x86PfrsqrtMmMm(1, 2), "pfrsqrt mm1,mm2", 0x0F, 0x0F, 0xCA, 0x97),
    C(x86Pfrsqit1MmMm(1, 2), "pfrsqit1 mm1,mm2", 0x0F, 0x0F, 0xCA, 0xA7),
    C(x86Femms(), "femms", 0x0F, 0x0E),

    C(x86MovRegBase(EAX, ECX, I), "mov eax,DWORD PTR [ecx+0x11223344]", 0x8B, 0x81, 0x44, 0x33, 0x22, 0x11),
    C(x86MovBaseReg(EDX, I, EBX), "mov DWORD PTR [edx+0x11223344],ebx", 0x89, 0x9A, 0x44, 0x33, 0x22, 0x11),
    C(x86MovBaseReg8(ECX, I, EDX), "mov BYTE PTR [ecx+0x11223344],dl", 0x88, 0x91, 0x44, 0x33, 0x22, 0x11),
    C(x86MovBaseReg16(ECX, I, EDX), "mov WORD PTR [ecx+0x11223344],dx", 0x66, 0x89, 0x91, 0x44, 0x33, 0x22, 0x11),
    C(x86MovBaseImm(EAX, I, 0x55), "mov DWORD PTR [eax+0x11223344],0x55", 0xC7, 0x80, 0x44, 0x33, 0x22, 0x11, 0x55,
      0x00, 0x00, 0x00),
    C(x86MovzxRegBase8(EAX, ECX, I), "movzx eax,BYTE PTR [ecx+0x11223344]", 0x0F, 0xB6, 0x81, 0x44, 0x33, 0x22, 0x11),
    C(x86MovzxRegBase16(EDX, EBP, I), "movzx edx,WORD PTR [ebp+0x11223344]", 0x0F, 0xB7, 0x95, 0x44, 0x33, 0x22,
      0x11),
    C(x86MovsxRegBase8(EAX, EDI, I), "movsx eax,BYTE PTR [edi+0x11223344]", 0x0F, 0xBE, 0x87, 0x44, 0x33, 0x22, 0x11),
    C(x86MovsxRegBase16(ECX, ESI, I), "movsx ecx,WORD PTR [esi+0x11223344]", 0x0F, 0xBF, 0x8E, 0x44, 0x33, 0x22,
      0x11),
    C(x86CmpBase8Imm(ECX, I, 0), "cmp BYTE PTR [ecx+0x11223344],0x0", 0x80, 0xB9, 0x44, 0x33, 0x22, 0x11, 0x00),
    C(x86CmpBaseImm(EAX, I, 0x55), "cmp DWORD PTR [eax+0x11223344],0x55", 0x81, 0xB8, 0x44, 0x33, 0x22, 0x11, 0x55,
      0x00, 0x00, 0x00),
    C(x86MovRegScaled4(ECX, ECX, I), "mov ecx,DWORD PTR [ecx*4+0x11223344]", 0x8B, 0x0C, 0x8D, 0x44, 0x33, 0x22, 0x11),
    C(x86MovRegBaseIndex(EAX, ECX, EAX), "mov eax,DWORD PTR [ecx+eax*1]", 0x8B, 0x04, 0x01),

    C(x86MovapsXmmMem(1, A), "movaps xmm1,XMMWORD PTR ds:0x12345678", 0x0F, 0x28, 0x0D, 0x78, 0x56, 0x34, 0x12),
    C(x86MovntpsMemXmm(A, 2), "movntps XMMWORD PTR ds:0x12345678,xmm2", 0x0F, 0x2B, 0x15, 0x78, 0x56, 0x34, 0x12),
    C(x86MovapsMemXmm(A, 3), "movaps XMMWORD PTR ds:0x12345678,xmm3", 0x0F, 0x29, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86OrpsXmmMem(3, A), "orps xmm3,XMMWORD PTR ds:0x12345678", 0x0F, 0x56, 0x1D, 0x78, 0x56, 0x34, 0x12),
    C(x86XorpsXmmMem(4, A), "xorps xmm4,XMMWORD PTR ds:0x12345678", 0x0F, 0x57, 0x25, 0x78, 0x56, 0x34, 0x12),
    C(x86AndpsXmmMem(5, A), "andps xmm5,XMMWORD PTR ds:0x12345678", 0x0F, 0x54, 0x2D, 0x78, 0x56, 0x34, 0x12),
    C(x86XorpsXmmXmm(1, 2), "xorps xmm1,xmm2", 0x0F, 0x57, 0xCA),
};

#undef C

// Runs one case into a fresh buffer and returns what it wrote. The emit pointer still refers to
// this local buffer after the return, so each user sets it again before emitting.
std::vector<u8> emitted(const EmitCase &c)
{
    // Far more than the longest row needs, which is ten bytes for a store of an immediate to
    // memory.
    u8 buffer[64] = {};
    x86SetEmitPtr(buffer);
    c.emit();
    // The end is wherever the emitter stopped, so a missing or surplus byte changes the vector's
    // length and not just its contents.
    return std::vector<u8>(buffer, x86EmitPtr);
}

TEST(X86Emitter, EveryFormWritesItsBytes)
{
    // Vector equality covers length and contents. EXPECT lets the loop go on, so one run lists
    // every form that is wrong.
    for (const EmitCase &c : cases) EXPECT_EQ(c.bytes, emitted(c)) << c.name;
}

// Joins the output of all cases into one stream and has it disassembled in one go. The decoder
// finds the instruction borders by itself, so a form that is too long or too short also disturbs
// what follows it and tends to change the number of lines.
TEST(X86Emitter, BinutilsReadsEachFormAsTheInstructionMeant)
{
    std::vector<u8> all;
    for (const EmitCase &c : cases) {
        // The bytes come from the emitter and not from the expected column, so this test holds
        // even where that column is mistaken.
        std::vector<u8> b = emitted(c);
        all.insert(all.end(), b.begin(), b.end());
    }
    std::vector<std::string> lines = x86Disassemble(all);
    // Has to stop the test on a mismatch: the loop below pairs line i with row i, and with more
    // lines than rows it would index past the end of the table.
    ASSERT_EQ(sizeof cases / sizeof cases[0], lines.size()) << "every form decodes as exactly one instruction";
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(cases[i].disassembly, lines[i]) << cases[i].name;
}

// The jumps and calls: the displacement written, the address returned for
// patching, and the patch's range.
TEST(X86Emitter, JumpsPatchForwardWithinASignedByte)
{
    // Each function takes the displacement to write at first and returns the address of that
    // displacement byte, which is what x86PatchRel8 later needs.
    struct {
        u8 *(*jump)(u8);
        u8 opcode;
    } const jumps[] = {
        {x86JmpRel8, 0xEB}, {x86JeRel8, 0x74}, {x86JneRel8, 0x75}, {x86JgRel8, 0x7F},
        {x86JgeRel8, 0x7D}, {x86JlRel8, 0x7C}, {x86JleRel8, 0x7E}, {x86JaeRel8, 0x73}, {x86JoRel8, 0x70},
    };
    // Leaves room for the farthest position set below, 130 bytes in (the two-byte jump plus 0x80).
    // The space between is only skipped over, never written.
    u8 buffer[512];
    for (const auto &j : jumps) {
        x86SetEmitPtr(buffer);
        // Any nonzero displacement would do; it shows that the argument reaches the second byte
        // unchanged.
        u8 *at = j.jump(0x12);
        // The opcode takes byte 0, so the patch address is byte 1 and the next instruction starts
        // at byte 2.
        EXPECT_EQ(buffer + 1, at);
        EXPECT_EQ(j.opcode, buffer[0]);
        EXPECT_EQ(0x12, buffer[1]);
        EXPECT_EQ(buffer + 2, x86EmitPtr);
    }

    // The counter is global and carries over from earlier emitting, so the checks compare against
    // this snapshot and not against zero.
    u32 overflows = x86Rel8Overflows;
    x86SetEmitPtr(buffer);
    u8 *at = x86JmpRel8(0);
    // A short jump counts from the byte after its displacement, which is at + 1. Moving the emit
    // position 0x7F beyond that gives 127, the largest forward distance a signed byte can hold.
    x86SetEmitPtr(at + 1 + 0x7F);
    EXPECT_TRUE(x86PatchRel8(at));
    EXPECT_EQ(0x7F, *at);
    EXPECT_EQ(overflows, x86Rel8Overflows);

    // Capturing starts only now because the patch that fits is not expected to print; the failing
    // one reports on stdout and its text is compared below.
    testing::internal::CaptureStdout();
    // One byte farther gives 128. As a signed byte 0x80 means -128, so the jump would go
    // backwards, and the patch has to report failure.
    x86SetEmitPtr(at + 1 + 0x80);
    EXPECT_FALSE(x86PatchRel8(at));
    EXPECT_EQ("j8 greater than 0x7f!!\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0x80, *at) << "the byte is still written";
    EXPECT_EQ(overflows + 1, x86Rel8Overflows) << "and counted, so that the compile loop refuses the block";
}

TEST(X86Emitter, LongConditionalJumpsPatchToTheCurrentPosition)
{
    // Must reach past offset 0x206, the position the jump is patched to below.
    u8 buffer[0x300];
    x86SetEmitPtr(buffer);
    // The argument is the x86 condition code, which goes into the low half of the second opcode
    // byte: 0x4 (equal) turns 0F 80 into 0F 84.
    u8 *at = x86JccRel32(0x4);
    EXPECT_EQ((std::vector<u8>{0x0F, 0x84}), std::vector<u8>(buffer, buffer + 2));
    // The opcode is two bytes long here, so the four displacement bytes begin at offset 2, not 1
    // as with the short jumps.
    EXPECT_EQ(buffer + 2, at);
    // The displacement ends at offset 6, so landing at 0x206 must store 0x206 - 6 = 0x200,
    // little-endian 00 02 00 00. Counting from the jump's start or from the patch address would
    // give 0x206 or 0x204 instead.
    x86SetEmitPtr(buffer + 0x206);
    x86PatchRel32(at);
    EXPECT_EQ((std::vector<u8>{0x00, 0x02, 0x00, 0x00}), std::vector<u8>(at, at + 4)) << "past the jump's own end";
}

TEST(X86Emitter, CallsAreRelativeToTheirOwnEnd)
{
    u8 buffer[0x200];
    // Starting in the middle of the buffer leaves a target behind the call, so the displacement
    // comes out negative.
    x86SetEmitPtr(buffer + 0x100);
    x86CallAbs(buffer);
    // The call starts at 0x100 and is five bytes long, so it counts from 0x105. Reaching offset 0
    // takes -0x105, which is 0xFFFFFEFB, stored as FB FE FF FF. Only the difference of the two
    // addresses matters, so the result is the same wherever the stack places the buffer.
    EXPECT_EQ((std::vector<u8>{0xE8, 0xFB, 0xFE, 0xFF, 0xFF}), std::vector<u8>(buffer + 0x100, x86EmitPtr));
    x86SetEmitPtr(buffer + 0x100);
    x86JmpAbs(buffer);
    // The jump is also five bytes long, so only the opcode differs from the call above.
    EXPECT_EQ((std::vector<u8>{0xE9, 0xFB, 0xFE, 0xFF, 0xFF}), std::vector<u8>(buffer + 0x100, x86EmitPtr));
    x86SetEmitPtr(buffer);
    // This form takes a finished displacement and writes it as given, with no regard to the
    // current position.
    x86CallRel32(0x11223344);
    EXPECT_EQ((std::vector<u8>{0xE8, 0x44, 0x33, 0x22, 0x11}), std::vector<u8>(buffer, x86EmitPtr));
}

// CPUID answers scripted per leaf; a missing leaf answers -1.
struct ScriptedCpu {
    // When false, every leaf fails, as on a processor without the instruction.
    bool available = true;
    // Each array holds EAX, EBX, ECX and EDX in that order, the order in which the query fills its
    // output.
    u32 leaf0[4], leaf1[4], ext0[4], ext1[4];
};
// The query receives just a leaf number and an output array, so its answers have to come from a
// global that the test fills beforehand.
ScriptedCpu script;

int scriptedQuery(u32 leaf, u32 out[4])
{
    // The output array stays untouched on failure, so the caller must go by the return value.
    if (!script.available) return -1;
    // Leaves 0, 1 and 0x80000000 have answers of their own, and any other number gets ext1. The
    // highest-leaf values are not enforced here: a query beyond them still receives scripted data,
    // which is how an unwanted read becomes visible in the results.
    const u32 *r = leaf == 0 ? script.leaf0 : leaf == 1 ? script.leaf1 : leaf == 0x80000000 ? script.ext0 : script.ext1;
    for (int i = 0; i < 4; i++) out[i] = r[i];
    return 0;
}

// Feeds cpuidDetect scripted answers whose highest-leaf values rule some leaves out, while those
// leaves still hold nonzero data. If detection read one anyway, a field expected to be zero would
// show that data.
TEST(Cpuid, DetectReadsOnlyTheLeavesThatExist)
{
    // "GenuineIntel": EBX "Genu", EDX "ineI", ECX "ntel".
    const u32 vendor[3] = {0x756E6547, 0x6C65746E, 0x49656E69}; // EBX, ECX, EDX
    // The first row of fields is what the script answers, the second what cpuidInfo must hold. In
    // the first case leaf 1's EAX of 0x2F6A splits from the low end into stepping 0xA, model 6,
    // family 0xF and, in the two bits above, type 2. In the second case the same value is
    // scripted, but with a highest leaf of 0 those fields stay 0, while the extended features are
    // still read: the two ranges are limited separately.
    struct Case {
        const char *what;
        u32 maxLeaf, leaf1Eax, leaf1Edx, maxExt, extEdx;
        u32 family, model, stepping, type, features, extFeatures;
    } const cases[] = {
        {"all leaves", 1, 0x00002F6A, 0x02800000, 0x80000001, 0x80400000, 0xF, 0x6, 0xA, 2, 0x02800000, 0x80400000},
        {"highest leaf 0", 0, 0x00002F6A, 0x02800000, 0x80000001, 0x80400000, 0, 0, 0, 0, 0, 0x80400000},
        {"no extended leaf 1", 1, 0x00000635, 0x00800000, 0x80000000, 0x80400000, 6, 3, 5, 0, 0x00800000, 0},
    };
    for (const Case &c : cases) {
        // Value-initialization zeroes all the registers, so nothing from the previous case remains
        // in those the lines below leave out.
        script = ScriptedCpu();
        script.leaf0[0] = c.maxLeaf;
        // The array follows register order, but the text runs EBX, EDX, ECX. Detection therefore
        // has to join elements 1, 3 and 2; taking them in index order would swap the last two
        // groups of four letters.
        script.leaf0[1] = vendor[0];
        script.leaf0[2] = vendor[1];
        script.leaf0[3] = vendor[2];
        script.leaf1[0] = c.leaf1Eax;
        script.leaf1[3] = c.leaf1Edx;
        // EAX of leaf 0x80000000 is the highest extended leaf. The third case sets it to
        // 0x80000000 itself, so the feature bits scripted in leaf 0x80000001 must not turn up.
        script.ext0[0] = c.maxExt;
        script.ext1[3] = c.extEdx;
        cpuidSource = scriptedQuery;
        cpuidDetect();
        // Put back right after the detection and before any check, so later users of cpuidDetect,
        // such as the host test below, query the real processor again.
        cpuidSource = cpuidQuery;
        EXPECT_STREQ("GenuineIntel", cpuidInfo.vendor) << c.what;
        EXPECT_EQ(c.family, cpuidInfo.family) << c.what;
        EXPECT_EQ(c.model, cpuidInfo.model) << c.what;
        EXPECT_EQ(c.stepping, cpuidInfo.stepping) << c.what;
        EXPECT_EQ(c.type, cpuidInfo.type) << c.what;
        EXPECT_EQ(c.features, cpuidInfo.features) << c.what;
        EXPECT_EQ(c.extFeatures, cpuidInfo.extFeatures) << c.what;
    }

    // The loop's last case left a vendor and nonzero features in cpuidInfo, so this also proves
    // that a failing query clears old results instead of keeping them.
    script.available = false;
    cpuidSource = scriptedQuery;
    cpuidDetect();
    cpuidSource = cpuidQuery;
    EXPECT_STREQ("", cpuidInfo.vendor);
    // The OR is zero only if all three values are, so one comparison covers them.
    EXPECT_EQ(0u, cpuidInfo.features | cpuidInfo.extFeatures | cpuidInfo.family);
}

// This host has CPUID and MMX; the real query agrees with itself.
TEST(Cpuid, TheHostReportsMmx)
{
    u32 r[4];
    // Ends the test at once where the instruction is missing, since the checks below would have
    // nothing to go on.
    ASSERT_EQ(0, cpuidQuery(0, r));
    // Goes through cpuidSource, which the scripted test has set back to cpuidQuery.
    cpuidDetect();
    EXPECT_NE(0u, cpuidInfo.features & CPUID_MMX);
    // Three registers of four characters make twelve. The string conversion stops at the first
    // zero byte, so a register left out or a missing terminator would most likely change the
    // length.
    EXPECT_EQ(12u, std::string(cpuidInfo.vendor).size());
}

} // namespace
