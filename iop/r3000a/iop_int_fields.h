// Instruction fields decoded from iopRegs.code (interpreter-internal).
#ifndef VORNA_IOP_R3000A_IOP_INT_FIELDS_H
#define VORNA_IOP_R3000A_IOP_INT_FIELDS_H

#include "iop/iop_cpu.h"

#define IOP_RS ((iopRegs.code >> 21) & 0x1F)
#define IOP_RT ((iopRegs.code >> 16) & 0x1F)
#define IOP_RD ((iopRegs.code >> 11) & 0x1F)
#define IOP_SA ((iopRegs.code >> 6) & 0x1F)
#define IOP_IMM ((u32)(s32)(s16)iopRegs.code)   // sign-extended
#define IOP_IMMU (iopRegs.code & 0xFFFF)         // zero-extended
#define IOP_GPR(n) iopRegs.gpr[n]

// Write a GPR unless it is R0.
static inline void iopSetGpr(u32 n, u32 v)
{
    if (n)
        iopRegs.gpr[n] = v;
}

// Taken branch or jump: run the delay slot, then go to target.
void iopIntBranch(u32 target);

#endif
