// Integer arithmetic and logic, with immediates and on registers, and the
// SA register moves. Nothing here raises an overflow: everything wraps.
#include "core/r5900/int_ops.h"

// Handlers take their operands from the current instruction's fields, compute a word or doubleword
// result, and store it in rt (immediate forms) or rd (register forms); the SA moves write
// eeRegs.sa instead. Sums and differences use unsigned types, so wrapping is well defined in C++.
void eeIntADDI() { eeSetGpr32(EE_RT, EE_UL(EE_RS) + (u32)EE_SIMM); }
void eeIntDADDI() { eeSetGpr64(EE_RT, EE_UD(EE_RS) + (u64)(s64)EE_SIMM); }
void eeIntSLTI() { eeSetGpr64(EE_RT, EE_SD(EE_RS) < (s64)EE_SIMM ? 1 : 0); }
// The immediate is sign-extended before the unsigned compare, so 0xFFFF becomes 2^64 - 1 and every
// other rs value gives 1.
void eeIntSLTIU() { eeSetGpr64(EE_RT, EE_UD(EE_RS) < (u64)(s64)EE_SIMM ? 1 : 0); }
void eeIntANDI() { eeSetGpr64(EE_RT, EE_UD(EE_RS) & EE_IMM); }
void eeIntORI() { eeSetGpr64(EE_RT, EE_UD(EE_RS) | EE_IMM); }
void eeIntXORI() { eeSetGpr64(EE_RT, EE_UD(EE_RS) ^ EE_IMM); }
void eeIntLUI() { eeSetGpr32(EE_RT, EE_IMM << 16); }

void eeIntADD() { eeSetGpr32(EE_RD, EE_UL(EE_RS) + EE_UL(EE_RT)); }
void eeIntSUB() { eeSetGpr32(EE_RD, EE_UL(EE_RS) - EE_UL(EE_RT)); }
void eeIntDADD() { eeSetGpr64(EE_RD, EE_UD(EE_RS) + EE_UD(EE_RT)); }
void eeIntDSUB() { eeSetGpr64(EE_RD, EE_UD(EE_RS) - EE_UD(EE_RT)); }
void eeIntAND() { eeSetGpr64(EE_RD, EE_UD(EE_RS) & EE_UD(EE_RT)); }
void eeIntOR() { eeSetGpr64(EE_RD, EE_UD(EE_RS) | EE_UD(EE_RT)); }
void eeIntXOR() { eeSetGpr64(EE_RD, EE_UD(EE_RS) ^ EE_UD(EE_RT)); }
void eeIntNOR() { eeSetGpr64(EE_RD, ~(EE_UD(EE_RS) | EE_UD(EE_RT))); }
void eeIntSLT() { eeSetGpr64(EE_RD, EE_SD(EE_RS) < EE_SD(EE_RT) ? 1 : 0); }
void eeIntSLTU() { eeSetGpr64(EE_RD, EE_UD(EE_RS) < EE_UD(EE_RT) ? 1 : 0); }

void eeIntMOVZ()
{
    // All 64 bits are tested: rt = 0x100000000 is not zero, and rd then keeps its old value.
    if (EE_UD(EE_RT) == 0) eeSetGpr64(EE_RD, EE_UD(EE_RS));
}
void eeIntMOVN()
{
    if (EE_UD(EE_RT) != 0) eeSetGpr64(EE_RD, EE_UD(EE_RS));
}

void eeIntMFSA() { eeSetGpr64(EE_RD, eeRegs.sa); }
void eeIntMTSA() { eeRegs.sa = EE_UL(EE_RS); }
// Byte count to bits: rs = 5, immediate 3 gives 6, so sa = 48.
void eeIntMTSAB() { eeRegs.sa = ((EE_UL(EE_RS) ^ EE_IMM) & 15) * 8; }
// Halfword count to bits: rs = 9, immediate 2 gives 11, masked to 3, so sa = 48.
void eeIntMTSAH() { eeRegs.sa = ((EE_UL(EE_RS) ^ EE_IMM) & 7) * 16; }
