// 32- and 64-bit shifts. 32-bit results are sign-extended into bits 0-63.
#include "core/r5900/int_ops.h"

// Each handler shifts rt, by the 5-bit shift field or by the low bits of rs, and writes rd through
// eeSetGpr32 or eeSetGpr64.
void eeIntSLL() { eeSetGpr32(EE_RD, EE_UL(EE_RT) << EE_SA); }
void eeIntSRL() { eeSetGpr32(EE_RD, EE_UL(EE_RT) >> EE_SA); }
void eeIntSRA() { eeSetGpr32(EE_RD, (u32)(eeRegs.gpr[EE_RT].SL[0] >> EE_SA)); }
// Only the low five bits of rs count, since a C++ shift by 32 or more is undefined: 33 shifts by
// 1.
void eeIntSLLV() { eeSetGpr32(EE_RD, EE_UL(EE_RT) << (EE_UL(EE_RS) & 31)); }
void eeIntSRLV() { eeSetGpr32(EE_RD, EE_UL(EE_RT) >> (EE_UL(EE_RS) & 31)); }
void eeIntSRAV() { eeSetGpr32(EE_RD, (u32)(eeRegs.gpr[EE_RT].SL[0] >> (EE_UL(EE_RS) & 31))); }

void eeIntDSLL() { eeSetGpr64(EE_RD, EE_UD(EE_RT) << EE_SA); }
void eeIntDSRL() { eeSetGpr64(EE_RD, EE_UD(EE_RT) >> EE_SA); }
void eeIntDSRA() { eeSetGpr64(EE_RD, (u64)(EE_SD(EE_RT) >> EE_SA)); }
// The field holds 0-31, so adding 32 reaches shifts of 32-63: a field of 4 shifts by 36.
void eeIntDSLL32() { eeSetGpr64(EE_RD, EE_UD(EE_RT) << (EE_SA + 32)); }
void eeIntDSRL32() { eeSetGpr64(EE_RD, EE_UD(EE_RT) >> (EE_SA + 32)); }
void eeIntDSRA32() { eeSetGpr64(EE_RD, (u64)(EE_SD(EE_RT) >> (EE_SA + 32))); }
void eeIntDSLLV() { eeSetGpr64(EE_RD, EE_UD(EE_RT) << (EE_UL(EE_RS) & 63)); }
void eeIntDSRLV() { eeSetGpr64(EE_RD, EE_UD(EE_RT) >> (EE_UL(EE_RS) & 63)); }
void eeIntDSRAV() { eeSetGpr64(EE_RD, (u64)(EE_SD(EE_RT) >> (EE_UL(EE_RS) & 63))); }
