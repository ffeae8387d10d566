// The floating-point vector operations and their MAC, status and clip
// flags, one upper word at a time. Operands: fs = VF1, ft = VF2, fd = VF3.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vu_fixture.h"

namespace {

// Drives single upper words through the pair step and compares the lanes, ACC and flag registers
// they leave with exact values. The VU0 cases reset the unit, put operands straight into its
// registers, write one pair at address 0 and step once; the reset matters because it returns TPC
// to 0 and clears what the previous case left. The last test gives VU1 two pairs instead and
// checks that VU0 keeps its own I. KEEP is preset in fd, so a lane that still holds it was not
// written.
const u32 KEEP = 0x12345678; // "lane unchanged"
const float NaN = std::numeric_limits<float>::quiet_NaN();

struct FloatCase {
    const char *what;
    u32 upper;
    float fs[4], ft[4];
    // Preset flags show which bits an operation clears, raises or leaves; a MAC preset may fill
    // the high half too, which has to survive.
    u32 macBefore, statusBefore;
    u32 want[4]; // fd's lanes as bits
    u32 wantMac, wantStatus;
};

u32 b(float f) { return vuFloatBits(f); }

// Runs one upper word on VU0 with fd preset to KEEP, ACC to (1, 2, 3, 4),
// I = 3.0 and Q = 0.5.
void runUpper(const FloatCase &c)
{
    vu0Reset();
    VuRegisters &r = vu0State.regs;
    memcpy(r.vf[1], c.fs, 16);
    memcpy(r.vf[2], c.ft, 16);
    for (int lane = 0; lane < 4; lane++) memcpy(&r.vf[3][lane], &KEEP, 4);
    const float acc[4] = {1, 2, 3, 4};
    memcpy(r.acc, acc, 16);
    r.vi[VU_I] = b(3.0f);
    r.vi[VU_Q] = b(0.5f);
    r.vi[VU_MAC] = c.macBefore;
    r.vi[VU_STATUS] = c.statusBefore;
    // The pair step skips a zero lower word, so only the upper operation can change the registers.
    vuPutPair(vu0State, 0, c.upper, 0);
    vu0ExecPair();
}

// A lane's MAC bits are shifted by x 3, y 2, z 1, w 0. In the first row the product is 2^32, above
// 2^31, so O is 0x1000 << 3 = 0x8000. In the second, Z in x and z gives 8 + 2 = 0xA under an
// untouched high half. The double MSUB row squares 1 + 2^-12 to 1 + 2^-11 + 2^-24; a product
// rounded to float would lose the 2^-24. OPMSUB gives -11, -10 and -2, so S is 0x80 + 0x40 + 0x20
// = 0xE0.
const FloatCase floatCases[] = {
    {"MUL 65536 * 65536 overflows the O test", VU_MUL(VU_X, 3, 1, 2), {65536, 0, 0, 0}, {65536, 0, 0, 0}, 0, 0,
     {0x4F800000, KEEP, KEEP, KEEP}, 0x8000, VU_STATUS_O | VU_STATUS_OS},
    {"SUB of itself is zero in each enabled lane", VU_SUB(VU_X | VU_Z, 3, 1, 1), {5, 6, 7, 8}, {}, 0xFFFF0000, 0,
     {0, KEEP, 0, KEEP}, 0xFFFF000A, VU_STATUS_Z | VU_STATUS_ZS},
    {"ADD to -3e9 is negative and below -2^31", VU_ADD(VU_X, 3, 1, 2), {-2e9f, 0, 0, 0}, {-1e9f, 0, 0, 0}, 0, 0,
     {b(-3e9f), KEEP, KEEP, KEEP}, 0x880, VU_STATUS_S | VU_STATUS_U | VU_STATUS_SS | VU_STATUS_US},
    {"a NaN result sets no MAC bit", VU_ADD(VU_W, 3, 1, 2), {0, 0, 0, NaN}, {0, 0, 0, 1}, 0xFFFF, 0,
     {KEEP, KEEP, KEEP, b(NaN)}, 0, 0},
    {"ADD to VF0 changes nothing", VU_ADD(VU_XYZW, 0, 1, 2), {1, 1, 1, 1}, {1, 1, 1, 1}, 0x1234FFFF, 0x5,
     {KEEP, KEEP, KEEP, KEEP}, 0x1234FFFF, 0x5},
    {"ADDx to VF0 clears the MAC flags", VU_ADDbc(0, VU_XYZW, 0, 1, 2), {1, 1, 1, 1}, {1, 1, 1, 1}, 0x1234FFFF, 0x5,
     {KEEP, KEEP, KEEP, KEEP}, 0x12340000, 0x5},
    {"MUL to VF0 leaves MAC", VU_MULbc(0, VU_XYZW, 0, 1, 2), {1, 1, 1, 1}, {1, 1, 1, 1}, 0xFFFF, 0,
     {KEEP, KEEP, KEEP, KEEP}, 0xFFFF, 0},
    {"status Z stays after a non-zero result", VU_ADD(VU_Y, 3, 1, 2), {0, 1, 0, 0}, {0, 1, 0, 0}, 0,
     VU_STATUS_Z, {KEEP, b(2.0f), KEEP, KEEP}, 0, VU_STATUS_Z},
    {"ADDw broadcasts ft.w", VU_ADDbc(3, VU_XYZW, 3, 1, 2), {1, 2, 3, -4}, {0, 0, 0, 4}, 0, 0,
     {b(5.0f), b(6.0f), b(7.0f), 0}, 0x1, VU_STATUS_Z | VU_STATUS_ZS},
    {"MSUB keeps the product in double", VU_MSUB(VU_X, 3, 1, 2), {1.0f + 0x1p-12f, 0, 0, 0},
     {1.0f + 0x1p-12f, 0, 0, 0}, 0, 0, {b(-(0x1p-11f + 0x1p-24f)), KEEP, KEEP, KEEP}, 0x80,
     VU_STATUS_S | VU_STATUS_SS},
    {"MSUB is ACC minus the product", VU_MSUB(VU_Y | VU_W, 3, 1, 2), {0, 2, 0, 1}, {0, 1, 0, 4}, 0, 0,
     {KEEP, 0, KEEP, 0}, 0x5, VU_STATUS_Z | VU_STATUS_ZS},
    {"MULq and MULi use Q and I", VU_MULq(VU_X, 3, 1), {8, 0, 0, 0}, {}, 0, 0, {b(4.0f), KEEP, KEEP, KEEP}, 0, 0},
    {"ADDi", VU_ADDi(VU_XYZW, 3, 1), {-3, 0, 1, 2}, {}, 0, 0, {0, b(3.0f), b(4.0f), b(5.0f)}, 0x8,
     VU_STATUS_Z | VU_STATUS_ZS},
    {"MAX picks ft on ties and NaNs, bit for bit", VU_MAX(VU_XYZW, 3, 1, 2), {2, NaN, -0.0f, 1},
     {1, 1, 0.0f, NaN}, 0, 0, {b(2.0f), b(1.0f), b(0.0f), b(NaN)}, 0, 0},
    {"MINI", VU_MINI(VU_XYZW, 3, 1, 2), {2, -5, 0.0f, 1}, {1, 1, -0.0f, 1}, 0, 0,
     {b(1.0f), b(-5.0f), b(-0.0f), b(1.0f)}, 0, 0},
    {"MAXi", VU_MAXi(VU_X | VU_Y, 3, 1), {2, 5, 0, 0}, {}, 0, 0, {b(3.0f), b(5.0f), KEEP, KEEP}, 0, 0},
    {"OPMSUB: ACC - the cross product, w untouched", VU_OPMSUB(3, 1, 2), {1, 2, 3, 9}, {4, 5, 6, 9}, 0, 0,
     {b(1.0f - 2 * 6), b(2.0f - 3 * 4), b(3.0f - 1 * 5), KEEP}, 0xE0, VU_STATUS_S | VU_STATUS_SS},
    {"FTOI0 of 3.0e9 keeps the low word", VU_FTOI(0, VU_X | VU_Y, 3, 1), {3.0e9f, -1.9f, 0, 0}, {}, 0, 0,
     {0xB2D05E00, 0xFFFFFFFF, KEEP, KEEP}, 0, 0},
    {"FTOI of NaN, infinity and 2^63 is 0", VU_FTOI(0, VU_XYZW, 3, 1),
     {NaN, std::numeric_limits<float>::infinity(), 0x1p63f, -0x1p62f}, {}, 0, 0, {0, 0, 0, 0}, 0, 0},
    {"FTOI4 and FTOI12 scale first", VU_FTOI(4, VU_X, 3, 1), {1.5f, 0, 0, 0}, {}, 0, 0, {24, KEEP, KEEP, KEEP}, 0, 0},
    {"ABS clears the sign only", VU_ABS(VU_XYZW, 3, 1), {-2, 3, -0.0f, -NaN}, {}, 0, 0,
     {b(2.0f), b(3.0f), 0, b(NaN)}, 0, 0},
    {"upper 0x2FF does nothing", VU_NOP, {1, 1, 1, 1}, {1, 1, 1, 1}, 0x77, 0x3, {KEEP, KEEP, KEEP, KEEP}, 0x77, 0x3},
    {"slot 48 does nothing", VU_UPPER(48, VU_XYZW, 3, 1, 2), {1, 1, 1, 1}, {}, 0x77, 0x3, {KEEP, KEEP, KEEP, KEEP},
     0x77, 0x3},
    {"upperSub entry 12 does nothing", VU_UPPER_SUB(12, 0, VU_XYZW, 1, 3), {1, 1, 1, 1}, {}, 0x77, 0x3,
     {KEEP, KEEP, KEEP, KEEP}, 0x77, 0x3},
};

TEST(VuUpper, FloatOperationsAndFlags)
{
    for (const FloatCase &c : floatCases) {
        runUpper(c);
        const VuRegisters &r = vu0State.regs;
        // Lanes are compared as bits because a NaN never equals itself as a float and -0.0 would
        // pass for 0.0.
        for (int lane = 0; lane < 4; lane++)
            EXPECT_EQ(c.want[lane], vuLaneBits(r, 3, lane)) << c.what << ", lane " << "xyzw"[lane];
        EXPECT_EQ(c.wantMac, r.vi[VU_MAC]) << c.what;
        EXPECT_EQ(c.wantStatus, r.vi[VU_STATUS]) << c.what;
    }
}

// ITOFn reads fs's bits as a signed integer.
TEST(VuUpper, IntegerToFloat)
{
    // The suffix is the number of fraction bits: 4096 / 2^12 is 1.0, 0x18 / 2^4 is 1.5, and
    // 0xFFFF8000, read as -32768, over 2^15 is -1.0. 0xFFFFFFFD has to come out as -3.0, where an
    // unsigned reading would give about 4.29e9.
    const struct {
        u32 upper, in, want;
    } cases[] = {
        {VU_ITOF(12, VU_X, 3, 1), 4096, 0x3F800000},
        {VU_ITOF(0, VU_X, 3, 1), 0xFFFFFFFD, 0xC0400000},
        {VU_ITOF(4, VU_X, 3, 1), 0x18, 0x3FC00000},
        {VU_ITOF(15, VU_X, 3, 1), 0xFFFF8000, 0xBF800000},
    };
    for (const auto &c : cases) {
        vu0Reset();
        memcpy(&vu0State.regs.vf[1][0], &c.in, 4);
        vuPutPair(vu0State, 0, c.upper, 0);
        vu0ExecPair();
        EXPECT_EQ(c.want, vuLaneBits(vu0State.regs, 3, 0)) << std::hex << c.in;
    }
}

// The ACC forms, by what ACC holds afterwards (ACC starts at 1, 2, 3, 4).
TEST(VuUpper, AccumulatorForms)
{
    // With I = 3, MADDAi runs from 1 + 1 * 3 = 4 to 4 + 4 * 3 = 16. MULAw multiplies by ft.w, the
    // one lane of ft that is 8, and leaves z and w at the 3 and 4 that ACC held.
    const struct {
        const char *what;
        u32 upper;
        float want[4];
    } cases[] = {
        {"ADDAi is ACC = fs + I", VU_ADDAi(VU_XYZW, 1), {4, 5, 6, 7}},
        {"MADDAi is ACC += fs * I", VU_MADDAi(VU_XYZW, 1), {4, 8, 12, 16}},
        {"MULAw", VU_MULAbc(3, VU_X | VU_Y, 1, 2), {8, 16, 3, 4}},
        {"MADDA", VU_MADDA(VU_Z, 1, 2), {1, 2, 3 + 3 * 4, 4}},
        {"OPMULA leaves w", VU_OPMULA(1, 2), {2 * 4 - 0, 3 * 4, 1 * 4, 4}},
    };
    for (const auto &c : cases) {
        vu0Reset();
        VuRegisters &r = vu0State.regs;
        const float fs[4] = {1, 2, 3, 4}, ft[4] = {4, 4, 4, 8}, acc[4] = {1, 2, 3, 4};
        memcpy(r.vf[1], fs, 16);
        memcpy(r.vf[2], ft, 16);
        memcpy(r.acc, acc, 16);
        r.vi[VU_I] = b(3.0f);
        vuPutPair(vu0State, 0, c.upper, 0);
        vu0ExecPair();
        for (int lane = 0; lane < 4; lane++) EXPECT_EQ(c.want[lane], r.acc[lane]) << c.what << " " << "xyzw"[lane];
    }
}

TEST(VuUpper, ClipShiftsItsHistoryBySix)
{
    // Each clip adds six bits: x above is 0x01 and x below 0x02, then the same pair for y from
    // 0x04 and for z from 0x10. So -2, 2, -2 against 1 gives 0x02 + 0x04 + 0x20 = 0x26. In the
    // third row 0xFFFFFF << 6 is 0x3FFFFFC0, cut to 24 bits.
    const struct {
        float fs[3], w;
        u32 before, after;
    } cases[] = {
        {{2, 0, 0}, -1, 0, 0x01},                  // |ft.w| is the bound
        {{-2, 2, -2}, 1, 0, 0x26},                 // x below, y above, z below
        {{1, -1, 0.5f}, 1, 0x00FFFFFF, 0xFFFFC0},  // equal is inside; bits above 23 fall off
        {{NaN, NaN, NaN}, 1, 0x3F, 0xFC0},         // NaN compares false
    };
    for (const auto &c : cases) {
        vu0Reset();
        VuRegisters &r = vu0State.regs;
        memcpy(r.vf[1], c.fs, 12);
        r.vf[2][3] = c.w;
        r.vi[VU_CLIP] = c.before;
        vuPutPair(vu0State, 0, VU_CLIP(1, 2), 0);
        vu0ExecPair();
        EXPECT_EQ(c.after, r.vi[VU_CLIP]) << std::hex << c.before;
    }
    // Against VF0 the bound is 1.0.
    vu0Reset();
    // The reset has put 1.0 back in VF0.w, so y = 1.5 lies above the bound and sets only bit 2; x
    // and z are zero.
    vu0State.regs.vf[1][1] = 1.5f;
    vuPutPair(vu0State, 0, VU_CLIP(1, 0), 0);
    vu0ExecPair();
    EXPECT_EQ(0x4u, vu0State.regs.vi[VU_CLIP]);
}

// Each unit's operations touch only its own registers.
TEST(VuUpper, Vu1MultipliesByItsOwnI)
{
    vu0Reset();
    vu1Reset();
    vu0State.regs.vi[VU_I] = b(5.0f);
    const float fs[4] = {1, 2, 3, 4};
    memcpy(vu1State.regs.vf[1], fs, 16);
    vuPutPair(vu1State, 0, VU_IBIT, b(2.0f));
    vuPutPair(vu1State, 8, VU_MULi(VU_X | VU_Y | VU_W, 3, 1), 0);
    vu1ExecPair();
    vu1ExecPair();
    const float want[4] = {2, 4, 0, 8};
    for (int lane = 0; lane < 4; lane++) EXPECT_EQ(want[lane], vu1State.regs.vf[3][lane]);
    EXPECT_EQ(b(5.0f), vu0State.regs.vi[VU_I]);
    EXPECT_EQ(0u, vu0State.regs.vi[VU_MAC] | vu0State.regs.vi[VU_STATUS]);
}

} // namespace
