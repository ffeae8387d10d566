// Emitters with a register-based memory operand, for the host pointers
// that translated loads and stores compute.
#include "recompiler/x86/emit.h"

namespace {

// Builds each instruction from an opcode, a ModRM byte and a displacement that takes four bytes
// even when it is zero. Most emitters go through based(), with twoByteBased() adding the 0x0F
// prefix; the two indexed forms at the end write their own SIB byte. For example,
// x86MovRegBase(EAX, ECX, 0x10) gives 8B 81 10 00 00 00.
void based(u8 op, int reg, int base, u32 disp)
{
    x86Write8(op);
    x86WriteModBase(reg, base, disp);
}

void twoByteBased(u8 op, int reg, int base, u32 disp)
{
    x86Write8(0x0F);
    based(op, reg, base, disp);
}

} // namespace

void x86MovRegBase(int r, int base, u32 disp) { based(0x8B, r, base, disp); }
void x86MovBaseReg(int base, u32 disp, int r) { based(0x89, r, base, disp); }
void x86MovBaseReg8(int base, u32 disp, int r) { based(0x88, r, base, disp); }
void x86MovBaseReg16(int base, u32 disp, int r)
{
    // The operand-size prefix must precede the opcode; it turns the 32-bit store into a 16-bit
    // one.
    x86Write8(0x66);
    based(0x89, r, base, disp);
}
void x86MovBaseImm(int base, u32 disp, u32 imm)
{
    based(0xC7, 0, base, disp);
    x86Write32(imm);
}
void x86MovzxRegBase8(int r, int base, u32 disp) { twoByteBased(0xB6, r, base, disp); }
void x86MovzxRegBase16(int r, int base, u32 disp) { twoByteBased(0xB7, r, base, disp); }
void x86MovsxRegBase8(int r, int base, u32 disp) { twoByteBased(0xBE, r, base, disp); }
void x86MovsxRegBase16(int r, int base, u32 disp) { twoByteBased(0xBF, r, base, disp); }
void x86CmpBase8Imm(int base, u32 disp, u8 imm)
{
    // Here 7 is no register: in the ModRM reg field it selects CMP within the 0x80 group.
    based(0x80, 7, base, disp);
    x86Write8(imm);
}
void x86CmpBaseImm(int base, u32 disp, u32 imm)
{
    based(0x81, 7, base, disp);
    x86Write32(imm);
}
void x86MovRegScaled4(int r, int index, u32 disp)
{
    x86Write8(0x8B);
    x86Write8((u8)(0x04 | (r << 3)));
    // With mod 00, SIB base 5 means a bare disp32 and no base register. Index ECX gives 0x8D:
    // scale 4, index 1, base 5.
    x86Write8((u8)(0x80 | (index << 3) | 5));
    x86Write32(disp);
}
void x86MovRegBaseIndex(int r, int base, int index)
{
    x86Write8(0x8B);
    x86Write8((u8)(0x04 | (r << 3)));
    // Scale 1 and no displacement. EBP as base would be decoded as a disp32, and ESP as index as
    // no index at all.
    x86Write8((u8)((index << 3) | base));
}
