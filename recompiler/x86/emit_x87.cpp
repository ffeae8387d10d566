// x87 emitters; every memory operand is a 32-bit value.
#include "recompiler/x86/emit.h"

namespace {

// Emits x87 instructions as an opcode byte and a memory operand whose reg field n selects the
// operation, so D8 with 4 subtracts and with 6 divides.
void fpuMem(u8 op, int n, const void *addr)
{
    x86Write8(op);
    x86WriteModMem(n, addr);
}

} // namespace

void x86FildMem(const void *addr) { fpuMem(0xDB, 0, addr); }
void x86FistpMem(const void *addr) { fpuMem(0xDB, 3, addr); }
void x86FldMem(const void *addr) { fpuMem(0xD9, 0, addr); }
void x86FstpMem(const void *addr) { fpuMem(0xD9, 3, addr); }
void x86FaddMem(const void *addr) { fpuMem(0xD8, 0, addr); }
void x86FsubMem(const void *addr) { fpuMem(0xD8, 4, addr); }
void x86FmulMem(const void *addr) { fpuMem(0xD8, 1, addr); }
void x86FdivMem(const void *addr) { fpuMem(0xD8, 6, addr); }
// Compares ST(0) with memory and pops it; the result stays in the status word until x86FnstswAx
// copies it to AX.
void x86FcompMem(const void *addr) { fpuMem(0xD8, 3, addr); }
void x86Fsqrt()
{
    x86Write8(0xD9);
    x86Write8(0xFA);
}
void x86FnstswAx()
{
    x86Write8(0xDF);
    x86Write8(0xE0);
}
