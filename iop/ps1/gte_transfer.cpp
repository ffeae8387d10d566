// GTE register transfers: MFC2, CFC2, MTC2, CTC2, LWC2 and SWC2, with the
// side effects of the data-register writes.
#include "iop/ps1/gte.h"

#include "iop/ps1/gte_ops.h"
#include "iop/iop_memory.h"

static inline u32 rt() { return (iopRegs.code >> 16) & 0x1F; }
static inline u32 rd() { return (iopRegs.code >> 11) & 0x1F; }

// Data register n as a read sees it: ORGB is packed from IR1-IR3 first.
static u32 readData(u32 n)
{
    if (n == GTE_ORGB)
        gteD[GTE_ORGB] = gteD[GTE_IR1] | (gteD[GTE_IR2] << 5) | (gteD[GTE_IR3] << 10);
    return gteD[n];
}

// Leading bits equal to the sign bit (32 for 0 and -1).
static u32 leadingSignBits(u32 v)
{
    if (v & 0x80000000)
        v = ~v;
    return v ? (u32)__builtin_clz(v) : 32;
}

static void writeData(u32 value, u32 n)
{
    switch (n) {
    case GTE_IR0: case GTE_IR1: case GTE_IR2: case GTE_IR3:
        gteD[n] = (u32)gteLow(value);
        break;
    case GTE_SXYP:
        gteD[GTE_SXY0] = gteD[GTE_SXY1];
        gteD[GTE_SXY1] = gteD[GTE_SXY2];
        gteD[GTE_SXY2] = value;
        gteD[GTE_SXYP] = value;
        break;
    case GTE_SZ0: case GTE_SZ1: case GTE_SZ2: case GTE_SZ3:
        gteD[n] = value & 0xFFFF;
        break;
    case GTE_IRGB:
        gteD[GTE_IRGB] = value;
        gteD[GTE_IR1] = value & 0x1F;
        gteD[GTE_IR2] = (value >> 5) & 0x1F;
        gteD[GTE_IR3] = (value >> 10) & 0x1F;
        break;
    case GTE_LZCS:
        gteD[GTE_LZCS] = value;
        gteD[GTE_LZCR] = leadingSignBits(value);
        break;
    default:
        gteD[n] = value;
        break;
    }
}

void gteMFC2()
{
    if (rt())
        iopRegs.gpr[rt()] = readData(rd());
}

void gteCFC2()
{
    if (rt())
        iopRegs.gpr[rt()] = gteC[rd()];
}

void gteMTC2() { writeData(iopRegs.gpr[rt()], rd()); }
void gteCTC2() { gteC[rd()] = iopRegs.gpr[rt()]; }

static inline u32 address()
{
    return iopRegs.gpr[(iopRegs.code >> 21) & 0x1F] + (u32)(s32)(s16)(iopRegs.code & 0xFFFF);
}

void gteLWC2() { writeData(iopMemRead32(address()), rt()); }
void gteSWC2() { iopMemWrite32(address(), readData(rt())); }
