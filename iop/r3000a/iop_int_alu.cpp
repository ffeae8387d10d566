// R3000A ALU, shift, multiply/divide and system instructions.
#include "iop/r3000a/iop_int_ops.h"

#include "iop/r3000a/iop_int.h"
#include "iop/r3000a/iop_int_fields.h"

void iopIntNull() {}

void iopIntADDI() { iopSetGpr(IOP_RT, IOP_GPR(IOP_RS) + IOP_IMM); }
void iopIntADDIU()
{
    // The early return loses no result, because R0 must stay zero. It also means the write below
    // can go straight to the register without iopSetGpr.
    if (IOP_RT == 0) {
        iopHleTraceImport();  // import stubs carry addiu $0, $0, n
        return;
    }
    IOP_GPR(IOP_RT) = IOP_GPR(IOP_RS) + IOP_IMM;
}
void iopIntSLTI() { iopSetGpr(IOP_RT, (s32)IOP_GPR(IOP_RS) < (s32)IOP_IMM); }
// The immediate is sign-extended first and then compared unsigned, so a field of 0xFFFF tests
// against 0xFFFFFFFF, not 65535.
void iopIntSLTIU() { iopSetGpr(IOP_RT, IOP_GPR(IOP_RS) < IOP_IMM); }
// The logical forms zero-extend their immediate, so this one clears the upper half of the result.
void iopIntANDI() { iopSetGpr(IOP_RT, IOP_GPR(IOP_RS) & IOP_IMMU); }
void iopIntORI() { iopSetGpr(IOP_RT, IOP_GPR(IOP_RS) | IOP_IMMU); }
void iopIntXORI() { iopSetGpr(IOP_RT, IOP_GPR(IOP_RS) ^ IOP_IMMU); }
void iopIntLUI() { iopSetGpr(IOP_RT, IOP_IMMU << 16); }

void iopIntADDU() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) + IOP_GPR(IOP_RT)); }
void iopIntSUBU() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) - IOP_GPR(IOP_RT)); }
void iopIntAND() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) & IOP_GPR(IOP_RT)); }
void iopIntOR() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) | IOP_GPR(IOP_RT)); }
void iopIntXOR() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) ^ IOP_GPR(IOP_RT)); }
void iopIntNOR() { iopSetGpr(IOP_RD, ~(IOP_GPR(IOP_RS) | IOP_GPR(IOP_RT))); }
void iopIntSLT() { iopSetGpr(IOP_RD, (s32)IOP_GPR(IOP_RS) < (s32)IOP_GPR(IOP_RT)); }
void iopIntSLTU() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RS) < IOP_GPR(IOP_RT)); }

void iopIntSLL() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RT) << IOP_SA); }
void iopIntSRL() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RT) >> IOP_SA); }
// The signed cast makes the shift copy the sign bit downwards: 0x80000000 shifted by 4 gives
// 0xF8000000, where SRL gives 0x08000000.
void iopIntSRA() { iopSetGpr(IOP_RD, (u32)((s32)IOP_GPR(IOP_RT) >> IOP_SA)); }
// Only the low five bits of rs count, so 33 shifts by 1. Without the mask, a host shift of 32 or
// more would be undefined.
void iopIntSLLV() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RT) << (IOP_GPR(IOP_RS) & 0x1F)); }
void iopIntSRLV() { iopSetGpr(IOP_RD, IOP_GPR(IOP_RT) >> (IOP_GPR(IOP_RS) & 0x1F)); }
void iopIntSRAV() { iopSetGpr(IOP_RD, (u32)((s32)IOP_GPR(IOP_RT) >> (IOP_GPR(IOP_RS) & 0x1F))); }

void iopIntMULT()
{
    // Widening before the multiply keeps the upper half: -1 times 2 leaves 0xFFFFFFFF in hi and
    // 0xFFFFFFFE in lo.
    s64 p = (s64)(s32)IOP_GPR(IOP_RS) * (s32)IOP_GPR(IOP_RT);
    iopRegs.lo = (u32)p;
    iopRegs.hi = (u32)((u64)p >> 32);
}
void iopIntMULTU()
{
    u64 p = (u64)IOP_GPR(IOP_RS) * IOP_GPR(IOP_RT);
    iopRegs.lo = (u32)p;
    iopRegs.hi = (u32)(p >> 32);
}
void iopIntDIV()
{
    s32 n = (s32)IOP_GPR(IOP_RS), d = (s32)IOP_GPR(IOP_RT);
    if (d == 0)
        return;
    if (n == INT32_MIN && d == -1) {
        // The host would trap; the quotient wraps and nothing remains.
        iopRegs.lo = 0x80000000;
        iopRegs.hi = 0;
        return;
    }
    // Division truncates toward zero and the remainder takes the dividend's sign: -7 by 2 leaves
    // -3 in lo and -1 in hi.
    iopRegs.lo = (u32)(n / d);
    iopRegs.hi = (u32)(n % d);
}
void iopIntDIVU()
{
    u32 n = IOP_GPR(IOP_RS), d = IOP_GPR(IOP_RT);
    if (d == 0)
        return;
    iopRegs.lo = n / d;
    iopRegs.hi = n % d;
}
void iopIntMFHI() { iopSetGpr(IOP_RD, iopRegs.hi); }
void iopIntMTHI() { iopRegs.hi = IOP_GPR(IOP_RS); }
void iopIntMFLO() { iopSetGpr(IOP_RD, iopRegs.lo); }
void iopIntMTLO() { iopRegs.lo = IOP_GPR(IOP_RS); }

void iopIntSYSCALL()
{
    // pc is already past this instruction, so it steps back for the exception to start from the
    // syscall's own address.
    iopRegs.pc -= 4;
    iopException(0x20, iopIntInDelaySlot);
}

void iopIntMFC0() { iopSetGpr(IOP_RT, iopRegs.cp0[IOP_RD]); }
void iopIntMTC0() { iopRegs.cp0[IOP_RD] = IOP_GPR(IOP_RT); }
void iopIntRFE()
{
    u32 s = iopRegs.cp0[IOP_CP0_STATUS];
    // Bits 2-5 move down to bits 0-3, while bits 4 and up keep their values: low bits 0x14 become
    // 0x15.
    iopRegs.cp0[IOP_CP0_STATUS] = (s & ~0xFu) | ((s >> 2) & 0xF);
}
