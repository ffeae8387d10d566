// GTE transfers and commands: register-sequence tables run through the
// handlers, and a guest program that projects a triangle with real COP2
// instructions through the interpreter's tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "iop/ps1/gte.h"
#include "iop/iop_cpu.h"
#include "support/iop_guest.h"

namespace {

enum : u32 { SUMMARY = 0x80000000 };

u32 xy(s32 x, s32 y) { return ((u32)y << 16) | ((u32)x & 0xFFFF); }

void clearGte()
{
    memset(iopRegs.gteData, 0, sizeof iopRegs.gteData);
    memset(iopRegs.gteControl, 0, sizeof iopRegs.gteControl);
}

// Identity rotation (1.0 = 4096), screen centre (160, 120), H = 500.
void identityCamera()
{
    iopRegs.gteControl[0] = 0x1000;
    iopRegs.gteControl[2] = 0x1000;
    iopRegs.gteControl[4] = 0x1000;
    iopRegs.gteControl[24] = 160u << 16;
    iopRegs.gteControl[25] = 120u << 16;
    iopRegs.gteControl[26] = 500;
}

void run(void (*command)(), u32 code)
{
    iopRegs.code = 0x4A000000 | code;
    command();
}

void moveTo(u32 reg, u32 value)
{
    iopRegs.gpr[8] = value;
    run(gteMTC2, (8u << 16) | (reg << 11));
}

u32 moveFrom(u32 reg)
{
    iopRegs.gpr[9] = 0xDEADBEEF;
    run(gteMFC2, (9u << 16) | (reg << 11));
    return iopRegs.gpr[9];
}

TEST(GteTransfers, DataRegisterWritesAndReads)
{
    struct Case {
        u32 reg, value, readReg, expected;
    } cases[] = {
        {9, 0x8000, 9, 0xFFFF8000},          // IR1 keeps the signed halfword
        {8, 0x12347FFF, 8, 0x7FFF},
        {17, 0x00125678, 17, 0x5678},        // SZ1 keeps 16 bits
        {30, 0x00F00000, 31, 8},             // LZCR counts the leading sign bits
        {30, 0xFFF00000, 31, 12},
        {30, 0, 31, 32},
        {30, 0xFFFFFFFF, 31, 32},
        {30, 1, 31, 31},
        {28, 0x7FFF, 29, 0x7FFF},            // IRGB spreads into IR1-IR3, ORGB packs them again
        {28, 0x7FFF, 10, 31},
        {28, 0x1234, 9, 0x14},
        {28, 0x1234, 11, 0x04},
        {6, 0xAABBCCDD, 6, 0xAABBCCDD},
    };
    for (const Case &c : cases) {
        clearGte();
        moveTo(c.reg, c.value);
        EXPECT_EQ(c.expected, moveFrom(c.readReg)) << "write " << c.reg << " = " << std::hex << c.value;
    }
}

TEST(GteTransfers, SxypPushesTheScreenFifoAndR0StaysZero)
{
    clearGte();
    moveTo(14, xy(1, 2));
    moveTo(13, xy(3, 4));
    moveTo(15, xy(5, 6));
    EXPECT_EQ(xy(3, 4), iopRegs.gteData[12]);
    EXPECT_EQ(xy(1, 2), iopRegs.gteData[13]);
    EXPECT_EQ(xy(5, 6), iopRegs.gteData[14]);

    iopRegs.gteControl[7] = 77;
    run(gteCFC2, 7u << 11); // rt = 0
    run(gteMFC2, 14u << 11);
    EXPECT_EQ(0u, iopRegs.gpr[0]);
    iopRegs.gpr[4] = 0x12345678;
    run(gteCTC2, (4u << 16) | (26u << 11));
    EXPECT_EQ(0x12345678u, iopRegs.gteControl[26]); // plain 32-bit
}

TEST(GteCommands, PerspectiveTransform)
{
    // V0 = (100, 50, 1000) with TRZ 0: q = 500 / 1000.
    clearGte();
    identityCamera();
    iopRegs.gteData[0] = xy(100, 50);
    iopRegs.gteData[1] = 1000;
    iopRegs.gteData[19] = 7;
    iopRegs.gteData[14] = xy(9, 9);
    iopRegs.gteControl[27] = (u16)-100;   // DQA
    iopRegs.gteControl[28] = 0x1400000;   // DQB = 1.25
    run(gteRTPS, 0x0180001);
    EXPECT_EQ(xy(210, 145), iopRegs.gteData[14]);
    EXPECT_EQ(xy(9, 9), iopRegs.gteData[13]);
    EXPECT_EQ(1000u, iopRegs.gteData[19]);
    EXPECT_EQ(7u, iopRegs.gteData[18]);
    EXPECT_EQ(100u, iopRegs.gteData[9]);
    EXPECT_EQ(1000u, iopRegs.gteData[11]);
    // t = -100/256 * 0.5 + 1.25 = 1.0546875: MAC0 = t * 2^24, IR0 capped.
    EXPECT_EQ(17694720u, iopRegs.gteData[24]);
    EXPECT_EQ(4095u, iopRegs.gteData[8]);
    EXPECT_EQ(0x1000u, iopRegs.gteControl[31]); // IR0 is no summary bit

    // SZ3 = 0: the quotient is capped at 2 with bit 17.
    iopRegs.gteData[1] = 0;
    run(gteRTPS, 0x0180001);
    EXPECT_EQ(0u, iopRegs.gteData[19]);
    EXPECT_EQ(xy(360, 220), iopRegs.gteData[14]);
    EXPECT_EQ(SUMMARY | 0x20000u, iopRegs.gteControl[31]);

    // H = 0 over a zero depth counts as the cap too.
    iopRegs.gteControl[26] = 0;
    run(gteRTPS, 0x0180001);
    EXPECT_EQ(SUMMARY | 0x20000u, iopRegs.gteControl[31] & ~0x1000u);

    // Far off screen: SX saturates at 1023 (bit 14), SY at -1024 (bit 13).
    iopRegs.gteControl[26] = 500;
    iopRegs.gteData[0] = xy(30000, -30000);
    iopRegs.gteData[1] = 100;
    run(gteRTPS, 0x0180001);
    EXPECT_EQ(xy(1023, -1024), iopRegs.gteData[14]);
    EXPECT_EQ(SUMMARY | 0x20000u | 0x4000u | 0x2000u, iopRegs.gteControl[31] & ~0x1000u);
}

TEST(GteCommands, ThreePointTransformFillsTheFifos)
{
    clearGte();
    identityCamera();
    iopRegs.gteControl[7] = 500;       // TRZ
    iopRegs.gteData[19] = 42;
    iopRegs.gteData[0] = xy(-10, 0);
    iopRegs.gteData[2] = xy(10, 0);
    iopRegs.gteData[4] = xy(0, 20);
    iopRegs.gteData[5] = 500;          // V2 one unit deeper: q = 0.5
    run(gteRTPT, 0x0280030);
    EXPECT_EQ(42u, iopRegs.gteData[16]);
    EXPECT_EQ(500u, iopRegs.gteData[17]);
    EXPECT_EQ(500u, iopRegs.gteData[18]);
    EXPECT_EQ(1000u, iopRegs.gteData[19]);
    EXPECT_EQ(xy(150, 120), iopRegs.gteData[12]);
    EXPECT_EQ(xy(170, 120), iopRegs.gteData[13]);
    EXPECT_EQ(xy(160, 130), iopRegs.gteData[14]);
    EXPECT_EQ(20u, iopRegs.gteData[10]);  // IR from the last MACs
}

TEST(GteCommands, DepthAverages)
{
    struct Case {
        void (*command)();
        u32 code, zsfReg;
        s16 zsf;
        u32 otz, mac0, flag;
    } cases[] = {
        {gteAVSZ3, 0x158002D, 29, 341, 49, 49, 0},                          // 341 * 600 >> 12
        {gteAVSZ3, 0x158002D, 29, -341, 65535, (u32)-50, SUMMARY | 0x40000},
        {gteAVSZ4, 0x168002E, 30, 256, 62, 62, 0},                          // 256 * 1000 >> 12
        {gteAVSZ4, 0x168002E, 30, 0x7FFF, 7999, 7999, 0},
    };
    for (const Case &c : cases) {
        clearGte();
        iopRegs.gteData[16] = 400;
        iopRegs.gteData[17] = 100;
        iopRegs.gteData[18] = 200;
        iopRegs.gteData[19] = 300;
        iopRegs.gteControl[c.zsfReg] = (u16)c.zsf;
        iopRegs.gteControl[31] = 0xFFFFFFFF;
        run(c.command, c.code);
        EXPECT_EQ(c.otz, iopRegs.gteData[7]) << c.zsf;
        EXPECT_EQ(c.mac0, iopRegs.gteData[24]) << c.zsf;
        EXPECT_EQ(c.flag, iopRegs.gteControl[31]) << c.zsf;
    }
}

TEST(GteCommands, MatrixVectorProducts)
{
    enum : u32 { MVMVA = 0x0400012, SF = 1u << 19, LM = 1u << 10 };
    auto fields = [](u32 mx, u32 v, u32 cv) { return (mx << 17) | (v << 15) | (cv << 13); };
    struct Case {
        u32 code;
        s32 trx;
        s32 mac[3];
        s32 ir[3];
        u32 flag;
    } cases[] = {
        // mx = 3: no products, the MACs are the translation.
        {MVMVA | SF | fields(3, 0, 0), 1000, {1000, -2000, 3000}, {1000, -2000, 3000}, 0},
        {MVMVA | SF | LM | fields(3, 0, 0), 1000, {1000, -2000, 3000}, {1000, 0, 3000}, SUMMARY | 0x800000},
        // Rotation (identity) times V1, scaled, no translation.
        {MVMVA | SF | fields(0, 1, 3), 0, {-7, 20000, 5}, {-7, 20000, 5}, 0},
        // Unscaled, the back colour (1, 2, 3) added: IR2 saturates.
        {MVMVA | fields(0, 1, 1), 0, {-28671, 81920002, 20483}, {-28671, 32767, 20483}, SUMMARY | 0x800000},
        // A translation at the bottom of the range: MAC1 overflows (bit 29) and saturates.
        {MVMVA | fields(0, 1, 0), INT32_MIN, {INT32_MIN, 81918000, 23480}, {-32768, 32767, 23480},
         SUMMARY | 0x20000000 | 0x1000000 | 0x800000},
        // Light matrix (all zero) times IR, plus the far colour.
        {MVMVA | SF | fields(1, 3, 2), 0, {-5, 6, -7}, {-5, 6, -7}, 0},
    };
    for (const Case &c : cases) {
        clearGte();
        identityCamera();
        iopRegs.gteControl[5] = (u32)c.trx;
        iopRegs.gteControl[6] = (u32)-2000;
        iopRegs.gteControl[7] = 3000;
        iopRegs.gteControl[13] = 1;
        iopRegs.gteControl[14] = 2;
        iopRegs.gteControl[15] = 3;
        iopRegs.gteControl[21] = (u32)-5;
        iopRegs.gteControl[22] = 6;
        iopRegs.gteControl[23] = (u32)-7;
        iopRegs.gteData[2] = xy(-7, 20000);
        iopRegs.gteData[3] = 5;
        run(gteMVMVA, c.code);
        for (int n = 0; n < 3; n++) {
            EXPECT_EQ(c.mac[n], (s32)iopRegs.gteData[25 + n]) << std::hex << c.code << " MAC" << n + 1;
            EXPECT_EQ(c.ir[n], (s32)iopRegs.gteData[9 + n]) << std::hex << c.code << " IR" << n + 1;
        }
        EXPECT_EQ(c.flag, iopRegs.gteControl[31]) << std::hex << c.code;
    }
}

TEST(GteCommands, ScreenAndIrArithmetic)
{
    // NCLIP: winding of (0,0) (10,0) (0,10), then the other way round.
    clearGte();
    iopRegs.gteData[12] = xy(0, 0);
    iopRegs.gteData[13] = xy(10, 0);
    iopRegs.gteData[14] = xy(0, 10);
    iopRegs.gteControl[31] = 0xFFFFFFFF;
    run(gteNCLIP, 0x1400006);
    EXPECT_EQ(100, (s32)iopRegs.gteData[24]);
    EXPECT_EQ(0u, iopRegs.gteControl[31]);
    iopRegs.gteData[13] = xy(0, 10);
    iopRegs.gteData[14] = xy(10, 0);
    run(gteNCLIP, 0x1400006);
    EXPECT_EQ(-100, (s32)iopRegs.gteData[24]);

    struct Case {
        void (*command)();
        u32 code;
        s32 ir0, ir[3], oldMac;
        s32 mac[3], outIr[3];
        u32 rgb2, flag;
    } cases[] = {
        {gteSQR, 0x0A80428, 0, {4096, -300, 10}, 0, {4096, 21, 0}, {4096, 21, 0}, 0, 0},
        {gteSQR, 0x0A00428, 0, {4096, -300, 10}, 0, {16777216, 90000, 100}, {32767, 32767, 100}, 0,
         SUMMARY | 0x1000000 | 0x800000},
        {gteOP, 0x170000C, 0, {1, 2, 3}, 0, {4096, -8192, 4096}, {4096, -8192, 4096}, 0, 0},
        {gteOP, 0x178000C, 0, {4096, 8192, 12288}, 0, {4096, -8192, 4096}, {4096, -8192, 4096}, 0, 0},
        // GPF: IR0 = 0.5; the push saturates green (bit 20) and blue (bit 19).
        {gteGPF, 0x198003D, 2048, {1000, -2000, 30000}, 0, {500, -1000, 15000}, {500, -1000, 15000},
         0x55FF001F, 0x180000},
        {gteGPL, 0x1A8003E, 2048, {1000, -2000, 30000}, 100, {600, -900, 15100}, {600, -900, 15100},
         0x55FF0025, 0x180000},
    };
    for (const Case &c : cases) {
        clearGte();
        identityCamera();
        iopRegs.gteData[6] = 0x55000000;
        iopRegs.gteData[8] = (u32)c.ir0;
        for (int n = 0; n < 3; n++) {
            iopRegs.gteData[9 + n] = (u32)c.ir[n];
            iopRegs.gteData[25 + n] = (u32)c.oldMac;
        }
        run(c.command, c.code);
        for (int n = 0; n < 3; n++) {
            EXPECT_EQ(c.mac[n], (s32)iopRegs.gteData[25 + n]) << std::hex << c.code << " MAC" << n + 1;
            EXPECT_EQ(c.outIr[n], (s32)iopRegs.gteData[9 + n]) << std::hex << c.code << " IR" << n + 1;
        }
        if (c.rgb2) {
            EXPECT_EQ(c.rgb2, iopRegs.gteData[22]) << std::hex << c.code;
        }
        EXPECT_EQ(c.flag, iopRegs.gteControl[31]) << std::hex << c.code;
    }
}

TEST(GteCommands, LightingAndDepthCue)
{
    // One light along x (1.0), light colours the identity, back colour
    // (0, 0.5, 0) or (0, 160, -16) by command; the colour (200, 100, 50).
    struct Case {
        const char *name;
        void (*command)();
        u32 code;
        s32 bk[3], fc[3], ir0, ir[3];
        s32 mac[3], outIr[3];
        u32 rgb2, flag;
    } cases[] = {
        // NCS: MAC = light + back colour; the push divides by 16 and saturates.
        {"NCS", gteNCS, 0x0C8041E, {0, 160, -16}, {0, 0, 0}, 0, {0, 0, 0}, {4096, 160, -16}, {4096, 160, 0},
         0x3C000AFF, 0x680000},
        // NCCS and CC: lit fractions (1, 0.5, 0) times the colour.
        {"NCCS", gteNCCS, 0x108041B, {0, 2048, 0}, {0, 0, 0}, 0, {0, 0, 0}, {3200, 800, 0}, {3200, 800, 0},
         0x3C0032C8, 0},
        {"CC", gteCC, 0x138041C, {0, 0, 0}, {0, 0, 0}, 0, {4096, 2048, 0}, {3200, 800, 0}, {3200, 800, 0},
         0x3C0032C8, 0},
        // NCDS without cue gives the lit colour, with a full cue the far colour.
        {"NCDS near", gteNCDS, 0x0E80413, {0, 2048, 0}, {1600, 3200, 0}, 0, {0, 0, 0}, {3200, 800, 0},
         {3200, 800, 0}, 0x3C0032C8, 0},
        {"NCDS far", gteNCDS, 0x0E80413, {0, 2048, 0}, {1600, 3200, 0}, 4096, {0, 0, 0}, {1600, 3200, 0},
         {1600, 3200, 0}, 0x3C00C864, 0},
        // INTPL: IR halfway to the far colour.
        {"INTPL", gteINTPL, 0x0980011, {0, 0, 0}, {5000, 2000, 0}, 2048, {1000, 2000, 3000}, {3000, 2000, 1500},
         {3000, 2000, 1500}, 0x3C5D7DBB, 0},
        // DPCS: the cue step saturates (RFC - R*16 > 32767), but FLAG restarts before the IR clamps.
        {"DPCS", gteDPCS, 0x0780010, {0, 0, 0}, {100000, 1600, 800}, 0, {0, 0, 0}, {3200, 1600, 800},
         {3200, 1600, 800}, 0x3C3264C8, 0},
        {"DPCS half", gteDPCS, 0x0780010, {0, 0, 0}, {0, 1600, 800}, 2048, {0, 0, 0}, {1600, 1600, 800},
         {1600, 1600, 800}, 0x3C326464, 0},
    };
    for (const Case &c : cases) {
        clearGte();
        iopRegs.gteControl[8] = 0x1000;               // L11
        iopRegs.gteControl[16] = 0x1000;              // LR1
        iopRegs.gteControl[18] = 0x1000;              // LG2
        iopRegs.gteControl[20] = 0x1000;              // LB3
        for (int n = 0; n < 3; n++) {
            iopRegs.gteControl[13 + n] = (u32)c.bk[n];
            iopRegs.gteControl[21 + n] = (u32)c.fc[n];
            iopRegs.gteData[9 + n] = (u32)c.ir[n];
        }
        iopRegs.gteData[0] = 0x1000;                  // V0 = (1, 0, 0)
        iopRegs.gteData[6] = 0x3C3264C8;              // (200, 100, 50), CODE 0x3C
        iopRegs.gteData[8] = (u32)c.ir0;
        iopRegs.gteControl[31] = 0x12345;
        run(c.command, c.code);
        for (int n = 0; n < 3; n++) {
            EXPECT_EQ(c.mac[n], (s32)iopRegs.gteData[25 + n]) << c.name << " MAC" << n + 1;
            EXPECT_EQ(c.outIr[n], (s32)iopRegs.gteData[9 + n]) << c.name << " IR" << n + 1;
        }
        EXPECT_EQ(c.rgb2, iopRegs.gteData[22]) << c.name;
        EXPECT_EQ(c.flag, iopRegs.gteControl[31]) << c.name;
    }
}

TEST(GteCommands, TripleCommandsPushEachVertex)
{
    // NCT with three lights of different strength on V0-V2; DPCT cues the
    // three colours of the FIFO in turn.
    clearGte();
    iopRegs.gteControl[8] = 0x1000;
    iopRegs.gteControl[16] = 0x1000;
    iopRegs.gteData[0] = 0x0800;   // 0.5
    iopRegs.gteData[2] = 0x0400;   // 0.25
    iopRegs.gteData[4] = 0xF000;   // negative: dark
    iopRegs.gteData[6] = 0x77000000;
    run(gteNCT, 0x0D80420);
    EXPECT_EQ(0x77000080u, iopRegs.gteData[20]);
    EXPECT_EQ(0x77000040u, iopRegs.gteData[21]);
    EXPECT_EQ(0x77000000u, iopRegs.gteData[22]);

    iopRegs.gteData[8] = 0;        // IR0 = 0: the colours come back unchanged
    iopRegs.gteData[20] = 0x11030201;
    iopRegs.gteData[21] = 0x22060504;
    iopRegs.gteData[22] = 0x33090807;
    run(gteDPCT, 0x0F8002A);
    EXPECT_EQ(0x77030201u, iopRegs.gteData[20]);
    EXPECT_EQ(0x77060504u, iopRegs.gteData[21]);
    EXPECT_EQ(0x77090807u, iopRegs.gteData[22]);
    EXPECT_EQ(0x70u, iopRegs.gteData[9]);
}

TEST(GteGuest, TriangleThroughCop2Instructions)
{
    IopGuestProgram p;
    ASSERT_TRUE(iopGuestLoad("gte_project", &p)) << p.error;
    clearGte();
    ASSERT_TRUE(iopGuestRun(p));
    struct {
        u32 index, expected;
    } cases[] = {
        {0, xy(220, 140)}, {1, xy(420, 140)}, {2, xy(320, 340)},  // SXY0-SXY2
        {3, 1000}, {4, 1000}, {5, 0},                             // SZ1, SZ3, FLAG
        {6, 40000},                                               // NCLIP
        {7, 999},                                                 // AVSZ3: 1365 * 3000 >> 12
        {8, 0x1234}, {9, 0x04},                                   // SWC2 of ORGB after IRGB; IR3
    };
    for (auto &c : cases)
        EXPECT_EQ(c.expected, iopGuestArray(p, "results", c.index)) << c.index;
}

} // namespace
