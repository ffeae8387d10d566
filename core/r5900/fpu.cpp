// The EE FPU (COP1): host IEEE single precision, C at FCR31 bit 23 the only
// flag. Registers are read and written through their raw bits so that
// moves keep NaN payloads and the sign of zero.
#include <cmath>

#include "core/memory.h"
#include "core/r5900/fpu.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"

namespace {

inline u32 fieldRt() { return EE_RT; }
inline u32 fieldFt() { return EE_RT; }
inline u32 fieldFs() { return EE_RD; }
inline u32 fieldFd() { return EE_SA; }

const u32 FPU_C = 0x00800000;

inline u32 bits(u32 n) { return eeFpuRegs.fpr[n].ul; }
inline void setBits(u32 n, u32 b) { eeFpuRegs.fpr[n].ul = b; }
inline float value(u32 n) { return eeFpuRegs.fpr[n].f; }
inline void setValue(u32 n, float f) { eeFpuRegs.fpr[n].f = f; }
inline float acc() { return eeFpuRegs.acc.f; }
inline void setAcc(float f) { eeFpuRegs.acc.f = f; }

inline float fs() { return value(fieldFs()); }
inline float ft() { return value(fieldFt()); }
inline void setFd(float f) { setValue(fieldFd(), f); }

// A 32-bit value sign-extended into bits 0-63.
inline u64 sext32(u32 v) { return (u64)v | ((v & 0x80000000u) ? 0xFFFFFFFF00000000ull : 0); }

// The immediate sign-extended without a narrowing cast.
inline u32 simm() { return ((eeRegs.code & 0xFFFF) ^ 0x8000u) - 0x8000u; }
inline u32 simmTarget() { return eeRegs.pc + simm() * 4; }

inline void setCondition(bool c)
{
    eeFpuRegs.fcr[31] = c ? (eeFpuRegs.fcr[31] | FPU_C) : (eeFpuRegs.fcr[31] & ~FPU_C);
}

} // namespace

// Transfers.

void eeIntLWC1()
{
    const u32 addr = eeRegs.gpr[EE_RS].UL[0] + simm();
    setBits(fieldFt(), eeMemRead32(addr));
}

void eeIntSWC1()
{
    const u32 addr = eeRegs.gpr[EE_RS].UL[0] + simm();
    eeMemWrite32(addr, bits(fieldFt()));
}

void eeIntMFC1()
{
    const u32 rt = fieldRt();
    if (rt)
        eeRegs.gpr[rt].UD[0] = sext32(bits(fieldFs()));
}

void eeIntCFC1()
{
    const u32 rt = fieldRt(), fs = fieldFs();
    if (rt && (fs == 0 || fs == 31))
        eeRegs.gpr[rt].UD[0] = sext32(eeFpuRegs.fcr[fs]);
}

void eeIntMTC1() { setBits(fieldFs(), eeRegs.gpr[fieldRt()].UL[0]); }

// Only FCR31 is writable; FCR0 is the revision word.
void eeIntCTC1()
{
    if (fieldFs() == 31)
        eeFpuRegs.fcr[31] = eeRegs.gpr[fieldRt()].UL[0];
}

// Branches on C. Not taken, the plain forms run the delay slot as the next
// instruction; the likely forms skip it.
void eeIntBC1F()
{
    if (!(eeFpuRegs.fcr[31] & FPU_C))
        eeIntCopBranch(simmTarget());
}
void eeIntBC1T()
{
    if (eeFpuRegs.fcr[31] & FPU_C)
        eeIntCopBranch(simmTarget());
}
void eeIntBC1FL()
{
    if (!(eeFpuRegs.fcr[31] & FPU_C))
        eeIntCopBranch(simmTarget());
    else
        eeRegs.pc += 4;
}
void eeIntBC1TL()
{
    if (eeFpuRegs.fcr[31] & FPU_C)
        eeIntCopBranch(simmTarget());
    else
        eeRegs.pc += 4;
}

// Arithmetic. Each operation is one float operation in SSE registers, so the
// product of the multiply-add forms is rounded to single precision before
// the add, on every host build.

void eeIntADD_S() { setFd(fs() + ft()); }
void eeIntSUB_S() { setFd(fs() - ft()); }
void eeIntMUL_S() { setFd(fs() * ft()); }

// Division by zero of either sign leaves fd unchanged.
void eeIntDIV_S()
{
    const float d = ft();
    if (d != 0.0f)
        setFd(fs() / d);
}

// Negative or NaN operands leave fd unchanged; -0 gives -0.
void eeIntSQRT_S()
{
    const float v = ft();
    if (!(v < 0.0f) && !std::isnan(v))
        setFd(std::sqrt(v));
}

void eeIntRSQRT_S()
{
    const float v = ft();
    if (v > 0.0f)
        setFd(fs() / std::sqrt(v));
}

void eeIntABS_S() { setBits(fieldFd(), bits(fieldFs()) & 0x7FFFFFFFu); }
void eeIntNEG_S() { setBits(fieldFd(), bits(fieldFs()) ^ 0x80000000u); }
void eeIntMOV_S() { setBits(fieldFd(), bits(fieldFs())); }

void eeIntADDA_S() { setAcc(fs() + ft()); }
void eeIntSUBA_S() { setAcc(fs() - ft()); }
void eeIntMULA_S() { setAcc(fs() * ft()); }

void eeIntMADD_S()
{
    const float p = fs() * ft();
    setFd(acc() + p);
}
void eeIntMSUB_S()
{
    const float p = fs() * ft();
    setFd(acc() - p);
}
void eeIntMADDA_S()
{
    const float p = fs() * ft();
    setAcc(acc() + p);
}
void eeIntMSUBA_S()
{
    const float p = fs() * ft();
    setAcc(acc() - p);
}

// The chosen register's bits; ties (+0/-0 too) and NaNs give ft.
void eeIntMAX_S() { setBits(fieldFd(), fs() > ft() ? bits(fieldFs()) : bits(fieldFt())); }
void eeIntMIN_S() { setBits(fieldFd(), fs() < ft() ? bits(fieldFs()) : bits(fieldFt())); }

// Conversions.

void eeIntCVT_S_W()
{
    setFd((float)eeFpuRegs.fpr[fieldFs()].sl);
}

// Out-of-range values, infinities and NaNs are decided on the exponent bits,
// so the host conversion only ever sees values that fit.
void eeIntCVT_W_S()
{
    const u32 b = bits(fieldFs());
    u32 r;
    if ((b & 0x7F800000u) > 0x4E800000u) {
        r = (b & 0x80000000u) ? 0x80000000u : 0x7FFFFFFFu;
    } else {
        const s32 i = (s32)fs();
        r = (u32)i;
    }
    setBits(fieldFd(), r);
}

// Compares set or clear C and leave the rest of FCR31.
void eeIntC_F_S() { setCondition(false); }
void eeIntC_EQ_S() { setCondition(fs() == ft()); }
void eeIntC_LT_S() { setCondition(fs() < ft()); }
void eeIntC_LE_S() { setCondition(fs() <= ft()); }

namespace {

// Filled slot by slot at start-up: every slot not named runs eeIntNull.
struct Cop1Tables {
    EeIntHandler cop1[32]; // by rs
    EeIntHandler bc1[32];  // by rt
    EeIntHandler s[64];    // by funct
    EeIntHandler w[64];    // by funct
    // rs and funct together, so that S and W instructions need one look-up
    // below the main table.
    EeIntHandler flat[32][64];
    Cop1Tables()
    {
        for (EeIntHandler &h : cop1)
            h = eeIntNull;
        for (EeIntHandler &h : bc1)
            h = eeIntNull;
        for (EeIntHandler &h : s)
            h = eeIntNull;
        for (EeIntHandler &h : w)
            h = eeIntNull;
        cop1[0] = eeIntMFC1;
        cop1[2] = eeIntCFC1;
        cop1[4] = eeIntMTC1;
        cop1[6] = eeIntCTC1;
        cop1[8] = eeIntBC1;
        cop1[16] = eeIntCOP1_S;
        cop1[20] = eeIntCOP1_W;
        bc1[0] = eeIntBC1F;
        bc1[1] = eeIntBC1T;
        bc1[2] = eeIntBC1FL;
        bc1[3] = eeIntBC1TL;
        s[0] = eeIntADD_S;
        s[1] = eeIntSUB_S;
        s[2] = eeIntMUL_S;
        s[3] = eeIntDIV_S;
        s[4] = eeIntSQRT_S;
        s[5] = eeIntABS_S;
        s[6] = eeIntMOV_S;
        s[7] = eeIntNEG_S;
        s[22] = eeIntRSQRT_S;
        s[24] = eeIntADDA_S;
        s[25] = eeIntSUBA_S;
        s[26] = eeIntMULA_S;
        s[28] = eeIntMADD_S;
        s[29] = eeIntMSUB_S;
        s[30] = eeIntMADDA_S;
        s[31] = eeIntMSUBA_S;
        s[36] = eeIntCVT_W_S;
        s[40] = eeIntMAX_S;
        s[41] = eeIntMIN_S;
        s[48] = eeIntC_F_S;
        s[50] = eeIntC_EQ_S;
        s[52] = eeIntC_LT_S;
        s[54] = eeIntC_LE_S;
        w[32] = eeIntCVT_S_W;
        for (int rs = 0; rs < 32; rs++)
            for (int f = 0; f < 64; f++)
                flat[rs][f] = rs == 16 ? s[f] : rs == 20 ? w[f] : cop1[rs];
    }
};
const Cop1Tables tables;

} // namespace

void eeIntCOP1() { tables.flat[EE_RS][eeRegs.code & 0x3F](); }
void eeIntBC1() { tables.bc1[EE_RT](); }
void eeIntCOP1_S() { tables.s[eeRegs.code & 0x3F](); }
void eeIntCOP1_W() { tables.w[eeRegs.code & 0x3F](); }
