// GTE internals shared by the transfer, geometry and colour families:
// register views, the limiters, the FLAG bits and the 32-bit helpers.
#ifndef VORNA_IOP_PS1_GTE_OPS_H
#define VORNA_IOP_PS1_GTE_OPS_H

#include "iop/iop_cpu.h"

// Data registers.
enum {
    GTE_VXY0 = 0, GTE_VZ0 = 1, GTE_RGB = 6, GTE_OTZ = 7, GTE_IR0 = 8, GTE_IR1 = 9, GTE_IR2 = 10, GTE_IR3 = 11,
    GTE_SXY0 = 12, GTE_SXY1 = 13, GTE_SXY2 = 14, GTE_SXYP = 15, GTE_SZ0 = 16, GTE_SZ1 = 17, GTE_SZ2 = 18,
    GTE_SZ3 = 19, GTE_RGB0 = 20, GTE_RGB1 = 21, GTE_RGB2 = 22, GTE_MAC0 = 24, GTE_MAC1 = 25, GTE_MAC2 = 26,
    GTE_MAC3 = 27, GTE_IRGB = 28, GTE_ORGB = 29, GTE_LZCS = 30, GTE_LZCR = 31,
};

// Control registers: matrices (five words each), vectors (three words).
enum {
    GTE_ROTATION = 0, GTE_TR = 5, GTE_LIGHT = 8, GTE_BK = 13, GTE_LIGHT_COLOUR = 16, GTE_FC = 21,
    GTE_OFX = 24, GTE_OFY = 25, GTE_H = 26, GTE_DQA = 27, GTE_DQB = 28, GTE_ZSF3 = 29, GTE_ZSF4 = 30,
    GTE_FLAG = 31,
};

enum : u32 {
    GTE_FLAG_SUMMARY_MASK = 0x7F87E000,
    GTE_FLAG_SUMMARY = 1u << 31,
    GTE_FLAG_SZ = 1u << 18,
    GTE_FLAG_DIVIDE = 1u << 17,
    GTE_FLAG_SCREEN_POSITIVE = 1u << 16,
    GTE_FLAG_SCREEN_NEGATIVE = 1u << 15,
    GTE_FLAG_SX = 1u << 14,
    GTE_FLAG_SY = 1u << 13,
    GTE_FLAG_IR0 = 1u << 12,
};

#define gteD iopRegs.gteData
#define gteC iopRegs.gteControl
#define gteFlag iopRegs.gteControl[GTE_FLAG]

// Instruction fields.
static inline bool gteSf() { return (iopRegs.code >> 19) & 1; }
static inline u32 gteMx() { return (iopRegs.code >> 17) & 3; }
static inline u32 gteV() { return (iopRegs.code >> 15) & 3; }
static inline u32 gteCv() { return (iopRegs.code >> 13) & 3; }
static inline bool gteLm() { return (iopRegs.code >> 10) & 1; }

static inline s32 gteLow(u32 w) { return (s16)(w & 0xFFFF); }
static inline s32 gteHigh(u32 w) { return (s16)(w >> 16); }

// Entry i (0-8, row-major) of the matrix at control word base.
static inline s32 gteMatrix(u32 base, u32 i)
{
    u32 w = gteC[base + i / 2];
    return (i & 1) ? gteHigh(w) : gteLow(w);
}

// Vector n (0-2) component i, and IR1-IR3 as signed halfwords.
static inline s32 gteVector(u32 n, u32 i)
{
    if (i < 2)
        return i ? gteHigh(gteD[2 * n]) : gteLow(gteD[2 * n]);
    return gteLow(gteD[2 * n + 1]);
}

static inline s32 gteIr(u32 n) { return (s32)gteD[GTE_IR0 + n]; }
static inline s32 gteMac(u32 n) { return (s32)gteD[GTE_MAC0 + n]; }
static inline s32 gteColour(u32 reg, u32 n) { return (gteD[reg] >> (8 * n)) & 0xFF; }

// 32-bit products and sums wrap as the hardware's do, without the signed
// overflow that C++ leaves undefined.
static inline s32 gteMul(s32 a, s32 b) { return (s32)((u32)a * (u32)b); }
static inline s32 gteAdd(s32 a, s32 b) { return (s32)((u32)a + (u32)b); }
static inline s32 gteSub(s32 a, s32 b) { return (s32)((u32)a - (u32)b); }
// Row r of matrix base times (x, y, z), a wrapping 32-bit sum.
static inline s32 gteRow(u32 base, u32 r, s32 x, s32 y, s32 z)
{
    return gteAdd(gteAdd(gteMul(gteMatrix(base, 3 * r), x), gteMul(gteMatrix(base, 3 * r + 1), y)),
                  gteMul(gteMatrix(base, 3 * r + 2), z));
}

// Truncation toward zero; out-of-range values saturate and NaN gives 0.
static inline s32 gteTrunc(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return 0x7FFFFFFF;
    if (v <= -2147483648.0)
        return (s32)0x80000000;
    return (s32)v;
}

static inline double gteLimit(double v, double lo, double hi, u32 bit)
{
    if (v < lo) {
        gteFlag |= bit;
        return lo;
    }
    if (v > hi) {
        gteFlag |= bit;
        return hi;
    }
    return v;
}

// n = 1..3 for the IR, IRp and colour limiters.
static inline double gteSatIr(u32 n, double v) { return gteLimit(v, -32768.0, 32767.0, 1u << (25 - n)); }
static inline double gteSatIrp(u32 n, double v) { return gteLimit(v, 0.0, 32767.0, 1u << (25 - n)); }
static inline double gteSatC(u32 n, double v) { return gteLimit(v, 0.0, 255.0, 1u << (22 - n)); }
static inline double gteSatZ(double v) { return gteLimit(v, 0.0, 65535.0, GTE_FLAG_SZ); }
static inline double gteSatIr0(double v) { return gteLimit(v, 0.0, 4095.0, GTE_FLAG_IR0); }

// MAC n (1-3) overflow bits for the value before its conversion.
static inline void gteMacCheck(u32 n, double v)
{
    if (v < -2147483648.0)
        gteFlag |= 1u << (30 - n);
    else if (v > 2147483647.0)
        gteFlag |= 1u << (27 - n);
}

// MAC n = the value, checked.
static inline void gteSetMac(u32 n, double v)
{
    gteMacCheck(n, v);
    gteD[GTE_MAC0 + n] = (u32)gteTrunc(v);
}

// IR1-IR3 from MAC1-MAC3, clamped with the IR saturation bits.
static inline void gteIrClamp(bool positive)
{
    s32 lo = positive ? 0 : -32768;
    for (u32 n = 1; n <= 3; n++) {
        s32 m = gteMac(n), v = m;
        if (m < lo || m > 32767) {
            v = m < lo ? lo : 32767;
            gteFlag |= 1u << (25 - n);
        }
        gteD[GTE_IR0 + n] = (u32)v;
    }
}

// RGB0 <- RGB1 <- RGB2 <- (r, g, b, CODE).
static inline void gtePush(s32 r, s32 g, s32 b)
{
    gteD[GTE_RGB0] = gteD[GTE_RGB1];
    gteD[GTE_RGB1] = gteD[GTE_RGB2];
    gteD[GTE_RGB2] = ((u32)r & 0xFF) | (((u32)g & 0xFF) << 8) | (((u32)b & 0xFF) << 16) | (gteD[GTE_RGB] & 0xFF000000);
}

// Push of MAC1-MAC3 / 16 through the colour limiters.
static inline void gtePushMacs()
{
    s32 c[3];
    for (u32 n = 1; n <= 3; n++)
        c[n - 1] = gteTrunc(gteSatC(n, gteMac(n) * 0.0625));
    gtePush(c[0], c[1], c[2]);
}

static inline void gteSummary()
{
    if (gteFlag & GTE_FLAG_SUMMARY_MASK)
        gteFlag |= GTE_FLAG_SUMMARY;
}

static const double GTE_2_M12 = 1.0 / 4096.0;
static const double GTE_2_M16 = 1.0 / 65536.0;
static const double GTE_2_M24 = 1.0 / 16777216.0;

#endif
