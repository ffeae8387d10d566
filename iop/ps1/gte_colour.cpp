// GTE colour commands: normal colour (NCS/NCT, NCCS/NCCT, NCDS/NCDT), colour
// colour, colour depth cue and the depth-cue interpolations.
#include "iop/ps1/gte.h"

#include "iop/ps1/gte_ops.h"

static inline s32 bk(u32 r) { return (s32)gteC[GTE_BK + r]; }
static inline s32 fc(u32 r) { return (s32)gteC[GTE_FC + r]; }
static inline s32 lightColour(u32 r, u32 i) { return gteMatrix(GTE_LIGHT_COLOUR, 3 * r + i); }
static inline void storeMac(u32 n, double v) { gteD[GTE_MAC0 + n] = (u32)gteTrunc(v); }

// Light of vector n: each light's dot product, negative ones dark; then
// through the light colours onto the back colour.
static void normalColour(u32 n)
{
    s32 x = gteVector(n, 0), y = gteVector(n, 1), z = gteVector(n, 2);
    double t[3];
    for (u32 i = 0; i < 3; i++) {
        t[i] = gteRow(GTE_LIGHT, i, x, y, z) * GTE_2_M12;
        if (t[i] < 0.0)
            t[i] = 0.0;
    }
    for (u32 r = 0; r < 3; r++)
        storeMac(r + 1, (lightColour(r, 0) * t[0] + lightColour(r, 1) * t[1] + lightColour(r, 2) * t[2]) *
                                GTE_2_M12 + bk(r));
    gtePushMacs();
}

// One lighting step for V0 (the single commands) or V0-V2 (the triple
// ones); the normal-colour commands clamp IR once at the end.
static void lightVertices(void (*light)(u32 n), u32 count, bool irClampAfter)
{
    gteFlag = 0;
    for (u32 n = 0; n < count; n++)
        light(n);
    if (irClampAfter)
        gteIrClamp(true);
    gteSummary();
}

void gteNCS() { lightVertices(normalColour, 1, true); }
void gteNCT() { lightVertices(normalColour, 3, true); }

// The lit colour of vector n as fractions u (1.0 = full), for the
// normal-colour-colour and normal-colour-depth commands.
static void litFractions(u32 n, double u[3])
{
    s32 x = gteVector(n, 0), y = gteVector(n, 1), z = gteVector(n, 2);
    double t[3];
    for (u32 i = 0; i < 3; i++)
        t[i] = gteSatIrp(i + 1, gteRow(GTE_LIGHT, i, x, y, z) * GTE_2_M24);
    for (u32 r = 0; r < 3; r++)
        u[r] = gteSatIrp(r + 1, lightColour(r, 0) * GTE_2_M12 * t[0] + lightColour(r, 1) * GTE_2_M12 * t[1] +
                                    lightColour(r, 2) * GTE_2_M12 * t[2] + bk(r) * GTE_2_M12);
}

static void normalColourColour(u32 n)
{
    double u[3];
    litFractions(n, u);
    s32 c[3];
    for (u32 r = 0; r < 3; r++) {
        storeMac(r + 1, gteColour(GTE_RGB, r) * u[r] * 16.0);
        gteD[GTE_IR1 + r] = (u32)gteTrunc(gteSatIrp(r + 1, gteMac(r + 1)));
        c[r] = gteTrunc(gteSatC(r + 1, gteMac(r + 1) >> 4));
    }
    gtePush(c[0], c[1], c[2]);
}

void gteNCCS() { lightVertices(normalColourColour, 1, false); }
void gteNCCT() { lightVertices(normalColourColour, 3, false); }

static void normalColourDepth(u32 n)
{
    double u[3];
    litFractions(n, u);
    s32 c[3];
    for (u32 r = 0; r < 3; r++) {
        double colour = gteColour(GTE_RGB, r);
        double d = gteSatIr(r + 1, fc(r) / 16.0 - colour * u[r]);
        double x = d * gteIr(0) * GTE_2_M12 + u[r] * colour;
        storeMac(r + 1, x * 16.0);
        gteD[GTE_IR1 + r] = (u32)gteTrunc(gteSatIrp(r + 1, x * 16.0));
        c[r] = gteTrunc(gteSatC(r + 1, x));
    }
    gtePush(c[0], c[1], c[2]);
}

void gteNCDS() { lightVertices(normalColourDepth, 1, false); }
void gteNCDT() { lightVertices(normalColourDepth, 3, false); }

void gteCC()
{
    gteFlag = 0;
    s32 ir1 = gteIr(1), ir2 = gteIr(2), ir3 = gteIr(3);
    for (u32 r = 0; r < 3; r++) {
        double c = gteAdd(gteAdd(gteMul(lightColour(r, 0), ir1), gteMul(lightColour(r, 1), ir2)),
                          gteMul(lightColour(r, 2), ir3)) * GTE_2_M12 + bk(r);
        gteMacCheck(r + 1, c);
        storeMac(r + 1, c * gteColour(GTE_RGB, r) * (1.0 / 256.0));
    }
    gteIrClamp(true);
    gtePushMacs();
    gteSummary();
}

void gteCDP()
{
    gteFlag = 0;
    s64 ir1 = gteIr(1), ir2 = gteIr(2), ir3 = gteIr(3);
    for (u32 r = 0; r < 3; r++) {
        s64 exact = lightColour(r, 0) * ir1 + lightColour(r, 1) * ir2 + lightColour(r, 2) * ir3 + bk(r);
        gteMacCheck(r + 1, (double)exact);
        double lit = (double)(s32)(u32)exact * gteColour(GTE_RGB, r);
        storeMac(r + 1, gteSatIr(r + 1, fc(r) - lit) * gteIr(0) + lit);
    }
    gteIrClamp(true);
    gtePushMacs();
    gteSummary();
}

// The last steps of the depth cues: FLAG restarts, so the cue limiters
// leave no trace; then the IR clamps and a push.
static void cueDone()
{
    gteFlag = 0;
    gteIrClamp(false);
    gtePushMacs();
    gteSummary();
}

// Cue step of one colour toward the far colour; k is the limited
// difference as a signed halfword.
static inline s32 cueDifference(u32 r, double difference) { return (s16)gteTrunc(gteSatIr(r + 1, difference)); }

void gteDCPL()
{
    for (u32 r = 0; r < 3; r++) {
        s32 colour = gteColour(GTE_RGB, r), ir = gteIr(r + 1);
        s32 k = cueDifference(r, (double)fc(r) - (gteMul(colour, ir) >> 12));
        gteD[GTE_MAC1 + r] = (u32)(gteAdd(gteMul(k, gteIr(0)), gteMul(colour, ir)) >> 8);
    }
    cueDone();
}

// Depth cue of the colour in register reg into MAC1-MAC3.
static void depthCueColour(u32 reg)
{
    for (u32 r = 0; r < 3; r++) {
        s32 colour16 = gteColour(reg, r) * 16;
        s32 k = cueDifference(r, (double)fc(r) - colour16);
        gteD[GTE_MAC1 + r] = (u32)gteAdd(gteMul(k, gteIr(0)) >> 12, colour16);
    }
}

void gteDPCS()
{
    depthCueColour(GTE_RGB);
    cueDone();
}

void gteDPCT()
{
    for (u32 n = 0; n < 3; n++) {
        depthCueColour(GTE_RGB0);
        gteFlag = 0;
        gtePushMacs();
    }
    gteIrClamp(false);
    gteSummary();
}

void gteINTPL()
{
    for (u32 r = 0; r < 3; r++) {
        s32 ir = gteIr(r + 1);
        s32 k = cueDifference(r, (double)fc(r) - ir);
        gteD[GTE_MAC1 + r] = (u32)gteAdd(ir, gteMul(k, gteIr(0)) >> 12);
    }
    cueDone();
}
