// GTE geometry commands: perspective transforms, matrix-vector products,
// clipping, depth averages, squares, outer products and interpolation of
// IR by IR0.
#include "iop/ps1/gte.h"

#include "iop/ps1/gte_ops.h"

// Transform of vector n by the rotation matrix and TR into MAC1-MAC3;
// returns the screen depth z = satZ(MAC3).
static double transform(u32 n)
{
    s32 x = gteVector(n, 0), y = gteVector(n, 1), z = gteVector(n, 2);
    for (u32 r = 0; r < 3; r++)
        gteSetMac(r + 1, (double)(s32)gteC[GTE_TR + r] + (double)(gteRow(GTE_ROTATION, r, x, y, z) >> 12));
    return gteSatZ((double)gteMac(3));
}

// H / divisor, capped at 2 with its FLAG bit. A zero divisor counts as the
// cap whatever H is, so 0 / 0 gives 2 too.
static double quotient(double divisor)
{
    double h = (double)(gteC[GTE_H] & 0xFFFF);
    double q = divisor > 0.0 ? h / divisor : 3.0;
    if (q > 2.0) {
        gteFlag |= GTE_FLAG_DIVIDE;
        q = 2.0;
    }
    return q;
}

static double satScreen(double v, u32 bit)
{
    if (v > 2147483648.0)
        gteFlag |= GTE_FLAG_SCREEN_POSITIVE;
    else if (v < -2147483648.0)
        gteFlag |= GTE_FLAG_SCREEN_NEGATIVE;
    return gteLimit(v, -1024.0, 1023.0, bit);
}

// Screen position of the last transform with quotient q.
static u32 screenXY(double q)
{
    s32 sx = gteTrunc(satScreen(gteSatIr(1, gteMac(1)) * q + (s32)gteC[GTE_OFX] * GTE_2_M16, GTE_FLAG_SX));
    s32 sy = gteTrunc(satScreen(gteSatIr(2, gteMac(2)) * q + (s32)gteC[GTE_OFY] * GTE_2_M16, GTE_FLAG_SY));
    return ((u32)sx & 0xFFFF) | ((u32)sy << 16);
}

// IR clamps, then MAC0 and IR0 from the depth-cue line at quotient q.
static void depthCue(double q)
{
    gteIrClamp(false);
    double t = gteLow(gteC[GTE_DQA]) * (1.0 / 256.0) * q + (s32)gteC[GTE_DQB] * GTE_2_M24;
    gteD[GTE_MAC0] = (u32)gteTrunc(t * 16777216.0);
    gteD[GTE_IR0] = (u32)gteTrunc(gteSatIr0(t * 4096.0));
}

void gteRTPS()
{
    gteFlag = 0;
    double z = transform(0);
    gteD[GTE_SZ0] = gteD[GTE_SZ1];
    gteD[GTE_SZ1] = gteD[GTE_SZ2];
    gteD[GTE_SZ2] = gteD[GTE_SZ3];
    gteD[GTE_SZ3] = (u32)gteTrunc(z) & 0xFFFF;
    double q = quotient((double)gteD[GTE_SZ3]);
    gteD[GTE_SXY0] = gteD[GTE_SXY1];
    gteD[GTE_SXY1] = gteD[GTE_SXY2];
    gteD[GTE_SXY2] = screenXY(q);
    depthCue(q);
    gteSummary();
}

void gteRTPT()
{
    gteFlag = 0;
    gteD[GTE_SZ0] = gteD[GTE_SZ3];
    double q = 0.0;
    for (u32 n = 0; n < 3; n++) {
        double z = transform(n);
        gteD[GTE_SZ1 + n] = (u32)gteTrunc(z) & 0xFFFF;
        q = quotient(z);
        gteD[GTE_SXY0 + n] = screenXY(q);
    }
    depthCue(q);
    gteSummary();
}

void gteMVMVA()
{
    gteFlag = 0;
    u32 mx = gteMx(), v = gteV(), cv = gteCv();
    static const u32 matrices[3] = {GTE_ROTATION, GTE_LIGHT, GTE_LIGHT_COLOUR};
    static const u32 translations[3] = {GTE_TR, GTE_BK, GTE_FC};
    s32 vec[3];
    for (u32 i = 0; i < 3; i++)
        vec[i] = v == 3 ? gteLow(gteD[GTE_IR1 + i]) : gteVector(v, i);
    double scale = gteSf() ? GTE_2_M12 : 1.0;
    for (u32 r = 0; r < 3; r++) {
        s32 sum = mx == 3 ? 0 : gteRow(matrices[mx], r, vec[0], vec[1], vec[2]);
        double t = cv == 3 ? 0.0 : (double)(s32)gteC[translations[cv] + r];
        gteSetMac(r + 1, sum * scale + t);
    }
    gteIrClamp(gteLm());
    gteSummary();
}

void gteNCLIP()
{
    s32 x0 = gteLow(gteD[GTE_SXY0]), y0 = gteHigh(gteD[GTE_SXY0]);
    s32 x1 = gteLow(gteD[GTE_SXY1]), y1 = gteHigh(gteD[GTE_SXY1]);
    s32 x2 = gteLow(gteD[GTE_SXY2]), y2 = gteHigh(gteD[GTE_SXY2]);
    s32 sum = gteAdd(gteAdd(gteMul(x0, y1 - y2), gteMul(x1, y2 - y0)), gteMul(x2, y0 - y1));
    gteD[GTE_MAC0] = (u32)sum;
    gteFlag = 0;
}

// MAC0 = ZSF * (sum of depths) >> 12; OTZ from MAC0 read as unsigned.
static void averageDepth(s32 zsf, s32 depths)
{
    gteFlag = 0;
    s32 mac0 = gteMul(zsf, depths) >> 12;
    gteD[GTE_MAC0] = (u32)mac0;
    gteD[GTE_OTZ] = (u32)gteTrunc(gteSatZ((double)(u32)mac0));
    gteSummary();
}

void gteAVSZ3()
{
    averageDepth(gteLow(gteC[GTE_ZSF3]), (s32)(gteD[GTE_SZ1] + gteD[GTE_SZ2] + gteD[GTE_SZ3]));
}

void gteAVSZ4()
{
    averageDepth(gteLow(gteC[GTE_ZSF4]), (s32)(gteD[GTE_SZ0] + gteD[GTE_SZ1] + gteD[GTE_SZ2] + gteD[GTE_SZ3]));
}

void gteSQR()
{
    gteFlag = 0;
    double scale = gteSf() ? GTE_2_M12 : 1.0;
    for (u32 n = 1; n <= 3; n++)
        gteSetMac(n, gteMul(gteIr(n), gteIr(n)) * scale);
    gteIrClamp(true);
    gteSummary();
}

void gteOP()
{
    gteFlag = 0;
    double scale = gteSf() ? GTE_2_M12 : 1.0;
    s32 d1 = gteMatrix(GTE_ROTATION, 0), d2 = gteMatrix(GTE_ROTATION, 4), d3 = gteMatrix(GTE_ROTATION, 8);
    s32 ir1 = gteIr(1), ir2 = gteIr(2), ir3 = gteIr(3);
    gteSetMac(1, gteSub(gteMul(d2, ir3), gteMul(d3, ir2)) * scale);
    gteSetMac(2, gteSub(gteMul(d3, ir1), gteMul(d1, ir3)) * scale);
    gteSetMac(3, gteSub(gteMul(d1, ir2), gteMul(d2, ir1)) * scale);
    gteIrClamp(false);
    gteSummary();
}

// IR0 * IRn (plus the old MACn for GPL), then the IR clamps and a push.
static void generalInterpolation(bool addMac)
{
    gteFlag = 0;
    double scale = gteSf() ? GTE_2_M12 : 1.0;
    for (u32 n = 1; n <= 3; n++)
        gteSetMac(n, gteMul(gteIr(0), gteIr(n)) * scale + (addMac ? (double)gteMac(n) : 0.0));
    gteIrClamp(false);
    gtePushMacs();
    gteSummary();
}

void gteGPF() { generalInterpolation(false); }
void gteGPL() { generalInterpolation(true); }
