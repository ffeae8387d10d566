// Multiply and divide on pipeline 0 (HI/LO, bits 0-63) and pipeline 1
// (HI1/LO1, bits 64-127), and the moves to and from them.
#include "core/r5900/int_ops.h"

namespace {

// Pipeline p: doubleword p of hi and lo.
inline void setHiLo(int p, u32 lo, u32 hi)
{
    eeRegs.lo.UD[p] = eeSext32(lo);
    eeRegs.hi.UD[p] = eeSext32(hi);
}

inline void mult(int p, u64 product)
{
    setHiLo(p, (u32)product, (u32)(product >> 32));
    eeSetGpr64(EE_RD, eeRegs.lo.UD[p]);
}

inline void madd(int p, u64 product)
{
    u64 acc = ((u64)eeRegs.hi.UL[p * 2] << 32) | eeRegs.lo.UL[p * 2];
    mult(p, acc + product);
}

inline u64 signedProduct() { return (u64)((s64)eeRegs.gpr[EE_RS].SL[0] * eeRegs.gpr[EE_RT].SL[0]); }
inline u64 unsignedProduct() { return (u64)EE_UL(EE_RS) * EE_UL(EE_RT); }

// A zero divisor leaves HI and LO alone. -2^31 / -1 would trap on the host:
// it gives the wrapped quotient -2^31 and remainder 0.
inline void divide(int p)
{
    s32 n = eeRegs.gpr[EE_RS].SL[0];
    s32 d = eeRegs.gpr[EE_RT].SL[0];
    if (d == 0) return;
    if (d == -1) {
        setHiLo(p, 0u - (u32)n, 0);
        return;
    }
    setHiLo(p, (u32)(n / d), (u32)(n % d));
}

inline void divideUnsigned(int p)
{
    u32 n = EE_UL(EE_RS);
    u32 d = EE_UL(EE_RT);
    if (d == 0) return;
    setHiLo(p, n / d, n % d);
}

} // namespace

void eeIntMULT() { mult(0, signedProduct()); }
void eeIntMULTU() { mult(0, unsignedProduct()); }
void eeIntMULT1() { mult(1, signedProduct()); }
void eeIntMULTU1() { mult(1, unsignedProduct()); }
void eeIntMADD() { madd(0, signedProduct()); }
void eeIntMADDU() { madd(0, unsignedProduct()); }
void eeIntMADD1() { madd(1, signedProduct()); }
void eeIntMADDU1() { madd(1, unsignedProduct()); }
void eeIntDIV() { divide(0); }
void eeIntDIVU() { divideUnsigned(0); }
void eeIntDIV1() { divide(1); }
void eeIntDIVU1() { divideUnsigned(1); }

void eeIntMFHI() { eeSetGpr64(EE_RD, eeRegs.hi.UD[0]); }
void eeIntMFLO() { eeSetGpr64(EE_RD, eeRegs.lo.UD[0]); }
void eeIntMTHI() { eeRegs.hi.UD[0] = EE_UD(EE_RS); }
void eeIntMTLO() { eeRegs.lo.UD[0] = EE_UD(EE_RS); }
void eeIntMFHI1() { eeSetGpr64(EE_RD, eeRegs.hi.UD[1]); }
void eeIntMFLO1() { eeSetGpr64(EE_RD, eeRegs.lo.UD[1]); }
void eeIntMTHI1() { eeRegs.hi.UD[1] = EE_UD(EE_RS); }
void eeIntMTLO1() { eeRegs.lo.UD[1] = EE_UD(EE_RS); }
