// The lower-half instructions: divide unit, integer and flag instructions,
// data memory, VF/VI moves, R, the elementary functions and the links to
// VIF and the GS.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/vif/vif.h"
#include "frontend/plugins.h"
#include "vu_fixture.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Runs one lower word as the pair at address 0, with an upper word of 0. TPC is rewound but
// nothing else is reset, so successive calls on a unit build on each other's registers and memory.
void runLower(const VuUnit &unit, u32 lower)
{
    vuPutPair(*unit.state, 0, 0, lower);
    unit.state->regs.vi[VU_TPC] = 0;
    unit.execPair();
}
const VuUnit &vu0 = vuUnits[0];
const VuUnit &vu1 = vuUnits[1];

TEST(VuLower, DivideUnit)
{
    const struct {
        const char *what;
        u32 lower;
        float fs, ft; // fs lane x, ft lane y
        u32 statusBefore;
        float wantQ;
        u32 wantStatus;
    } cases[] = {
        {"DIV 1/0", VU_DIV(1, 0, 2, 1), 1, 0, VU_STATUS_I, 7, VU_STATUS_D | VU_STATUS_DS},
        {"DIV 0/-0", VU_DIV(1, 0, 2, 1), 0, -0.0f, VU_STATUS_D | VU_STATUS_DS, 7, VU_STATUS_I | VU_STATUS_IS | VU_STATUS_DS},
        {"DIV 6/3 keeps I and D", VU_DIV(1, 0, 2, 1), 6, 3, VU_STATUS_I, 2, VU_STATUS_I | VU_STATUS_IS},
        {"SQRT -4", VU_SQRT(2, 1), 0, -4, VU_STATUS_D, 2, VU_STATUS_I | VU_STATUS_IS},
        {"SQRT NaN", VU_SQRT(2, 1), 0, NaN, 0, NaN, VU_STATUS_I | VU_STATUS_IS},
        {"RSQRT 1/sqrt(0)", VU_RSQRT(1, 0, 2, 1), 1, 0, 0, Inf, 0},
        {"RSQRT 8/sqrt(4)", VU_RSQRT(1, 0, 2, 1), 8, 4, VU_STATUS_D, 4, 0},
    };
    for (const auto &c : cases) {
        vu0Reset();
        VuRegisters &r = vu0State.regs;
        r.vf[1][0] = c.fs;
        r.vf[2][1] = c.ft;
        r.vi[VU_STATUS] = c.statusBefore;
        // Q starts at 7, so the two divisions by zero show that they leave it alone.
        r.vi[VU_Q] = vuFloatBits(7.0f);
        runLower(vu0, c.lower);
        // Compared as bits, because a NaN never equals itself as a float.
        EXPECT_EQ(vuFloatBits(c.wantQ), r.vi[VU_Q]) << c.what;
        EXPECT_EQ(c.wantStatus, r.vi[VU_STATUS]) << c.what;
    }
}

// VI1 = 0xABCD0005, VI2 = 0x0000FFFF, VI3 = 0x00000003 before each word.
TEST(VuLower, IntegerInstructions)
{
    // The arithmetic works on low halfwords: 0xFFFF + 3 gives 2, 3 - 5 gives 0xFFFE, and imm5 0x1F
    // counts as -1, so 5 becomes 4. FCAND asks for any common bit (0x123456 & 6 is 6, so 1). FCOR
    // asks for all 24 bits to be set: 0x123456 | 0x000FFF is 0x123FFF, so 0.
    const struct {
        const char *what;
        u32 lower;
        u32 reg, want;
    } cases[] = {
        {"IADDI imm5 0x1F subtracts 1", VU_IADDI(4, 1, 0x1F), 4, 4},
        {"IADDI keeps the upper halfword", VU_IADDI(1, 1, 2), 1, 0xABCD0007},
        {"IADD wraps in 16 bits", VU_IADD(4, 2, 3), 4, 2},
        {"ISUB", VU_ISUB(4, 3, 1), 4, 0xFFFE},
        {"IAND", VU_IAND(4, 1, 2), 4, 5},
        {"IOR", VU_IOR(4, 1, 3), 4, 7},
        {"IADD never writes VI0", VU_IADD(0, 2, 3), 0, 0},
        {"IADDIU imm15", VU_IADDIU(4, 3, 0x7FFF), 4, 0x8002},
        {"ISUBIU", VU_ISUBIU(4, 3, 0x4004), 4, 0xBFFF},
        {"FSAND", VU_FSAND(4, 0x0F0), 4, 0x0C0},
        {"FSEQ", VU_FSEQ(4, 0x3C3), 4, 1},
        {"FSEQ differs", VU_FSEQ(4, 0x3C2), 4, 0},
        {"FSOR", VU_FSOR(4, 0x00C), 4, 0x3CF},
        {"FMAND", VU_FMAND(4, 1), 4, 0x0005 & 0x9005},
        {"FMEQ", VU_FMEQ(4, 5), 4, 1},
        {"FMOR", VU_FMOR(4, 3), 4, 0x9007},
        {"FCAND with a clip bit", VU_FCAND(0x000006), 1, 1},
        {"FCEQ", VU_FCEQ(0x123456), 1, 1},
        {"FCOR of all ones", VU_FCOR(0xFFFFFF), 1, 1},
        {"FCOR short of ones", VU_FCOR(0x000FFF), 1, 0},
        {"FCGET", VU_FCGET(4), 4, 0x456},
        {"XITOP on VU0 reads VIF0", VU_XITOP(4), 4, 0x2345},
        {"XTOP does nothing on VU0", VU_XTOP(4), 4, 0x1111},
    };
    for (const auto &c : cases) {
        vu0Reset();
        VuRegisters &r = vu0State.regs;
        r.vi[1] = 0xABCD0005;
        r.vi[2] = 0x0000FFFF;
        r.vi[3] = 3;
        // A value no other case expects, so XTOP on VU0 can be seen to leave the register
        // unchanged.
        r.vi[4] = 0x1111;
        r.vi[5] = 0x9005;
        r.vi[VU_STATUS] = 0x3C3;
        // The upper halfword differs from VI5's, so FMEQ gives 1 only if it compares the low 16
        // bits.
        r.vi[VU_MAC] = 0xFFFF9005;
        r.vi[VU_CLIP] = 0x123456;
        // The upper halfword must not reach the register: XITOP gives 0x2345.
        vif0Regs.itop = 0xFFFF2345;
        vif1Regs.top = 0x777;
        runLower(vu0, c.lower);
        EXPECT_EQ(c.want, r.vi[c.reg]) << c.what;
    }
}

TEST(VuLower, FlagSetters)
{
    vu0Reset();
    VuRegisters &r = vu0State.regs;
    r.vi[VU_STATUS] = 0xF2A;
    runLower(vu0, VU_FSSET(0xFFF));
    EXPECT_EQ(0xFCu | 0x2A, r.vi[VU_STATUS]) << "FSSET keeps the low 6 bits";
    runLower(vu0, VU_FCSET(0xABCDEF));
    EXPECT_EQ(0xABCDEFu, r.vi[VU_CLIP]);
    r.vi[VU_CLIP] = 0;
    // With CLIP at 0 no mask bit can match, so FCAND gives 0, while FCOR with a full mask gives 1
    // whatever CLIP holds.
    runLower(vu0, VU_FCAND(0xFFFFFF));
    EXPECT_EQ(0u, r.vi[1]);
    runLower(vu0, VU_FCOR(0xFFFFFF));
    EXPECT_EQ(1u, r.vi[1]);
}

TEST(VuLower, FloatToIntegerMoves)
{
    // The conversion truncates toward zero and keeps 16 bits: -1.5 becomes -1, stored as 0xFFFF,
    // and 70000 (0x11170) becomes 0x1170. NaN and values beyond the 32-bit integer range give 0.
    const struct {
        float in;
        u32 want;
    } mtir[] = {{3.7f, 3}, {-1.5f, 0xFFFF}, {70000, 70000 & 0xFFFF}, {NaN, 0}, {1e30f, 0}, {-Inf, 0}};
    for (const auto &c : mtir) {
        vu0Reset();
        // MTIR must keep this upper halfword, so 3.7 ends as 0xAAAA0003.
        vu0State.regs.vi[4] = 0xAAAA0000;
        vu0State.regs.vf[6][2] = c.in;
        runLower(vu0, VU_MTIR(4, 6, 2));
        EXPECT_EQ(0xAAAA0000u | c.want, vu0State.regs.vi[4]) << c.in;
    }
    // MFIR reads the register as a signed 32-bit integer: 0x8000 is 32768, not -32768. 0x7FFFFFFF
    // needs more bits than a float's mantissa has and rounds up to 2147483648.
    const struct {
        u32 vi;
        float want;
    } mfir[] = {{0xFFFFFFFE, -2}, {0x8000, 32768}, {0x7FFFFFFF, 2147483648.0f}};
    for (const auto &c : mfir) {
        vu0Reset();
        vu0State.regs.vi[5] = c.vi;
        runLower(vu0, VU_MFIR(VU_Y, 6, 5));
        EXPECT_EQ(c.want, vu0State.regs.vf[6][1]) << c.vi;
        EXPECT_EQ(0.0f, vu0State.regs.vf[6][0]);
    }
}

TEST(VuLower, Moves)
{
    vu0Reset();
    VuRegisters &r = vu0State.regs;
    const float v[4] = {1, 2, 3, 4};
    memcpy(r.vf[1], v, 16);
    // Source and target are the same register, so x has to be saved before it is overwritten;
    // otherwise w would receive 2 instead of 1.
    runLower(vu0, VU_MR32(VU_XYZW, 1, 1));
    const float rotated[4] = {2, 3, 4, 1};
    for (int lane = 0; lane < 4; lane++) EXPECT_EQ(rotated[lane], r.vf[1][lane]) << "MR32 with ft = fs";
    // VF1 is now 2, 3, 4, 1. Only x and w are in the mask, so y keeps the 0 from the reset.
    runLower(vu0, VU_MOVE(VU_X | VU_W, 2, 1));
    EXPECT_EQ(2.0f, r.vf[2][0]);
    EXPECT_EQ(0.0f, r.vf[2][1]);
    EXPECT_EQ(1.0f, r.vf[2][3]);
    runLower(vu0, VU_MOVE(VU_XYZW, 0, 1));
    EXPECT_EQ(1.0f, r.vf[0][3]) << "VF0 is never written";
    EXPECT_EQ(0.0f, r.vf[0][0]);
}

// Data memory: quadword n at byte n * 16; indexes past the memory wrap.
TEST(VuLower, DataMemory)
{
    for (const VuUnit &unit : vuUnits) {
        unit.reset();
        VuState &s = *unit.state;
        VuRegisters &r = s.regs;
        const u32 quads = unit.memSize / 16;
        // Word i holds i in its low half and a marker above.
        auto w = [](u32 i) { return i | 0x5A5A0000u; };
        for (u32 i = 0; i < unit.memSize / 4; i++) {
            const u32 v = w(i);
            memcpy(s.mem + i * 4, &v, 4);
        }

        // LQ with imm11 0x100 from VI0: bytes 0x1000 (wrapping to 0 on VU0).
        runLower(unit, VU_LQ(VU_XYZW, 1, 0, 0x100));
        EXPECT_EQ(w((0x100 % quads) * 4 + 3), vuLaneBits(r, 1, 3)) << unit.name;
        // The largest index, (0xFFFF + 0x7FF), stays inside.
        r.vi[2] = 0xFFFF;
        runLower(unit, VU_LQ(VU_X, 1, 2, 0x7FF));
        EXPECT_EQ(w(((0xFFFFu + 0x7FF) % quads) * 4), vuLaneBits(r, 1, 0)) << unit.name;

        // ILW with all lanes: the w word's low half wins.
        r.vi[2] = 3;
        r.vi[4] = 0xBEEF0000;
        runLower(unit, VU_ILW(VU_XYZW, 4, 2, 1));
        EXPECT_EQ(0xBEEF0000u | (4 * 4 + 3), r.vi[4]) << unit.name;
        runLower(unit, VU_ILWR(VU_XYZW, 5, 2));
        EXPECT_EQ(3u * 4 + 3, r.vi[5]) << unit.name;

        // ISW writes the whole word, VI zero-extended; ISWR the low halfword.
        r.vi[6] = 0xFFFF1234;
        runLower(unit, VU_ISW(VU_Y, 6, 2, 2));
        u32 word;
        memcpy(&word, s.mem + 5 * 16 + 4, 4);
        EXPECT_EQ(0x00001234u, word) << unit.name;
        memcpy(&word, s.mem + 5 * 16, 4);
        EXPECT_EQ(w(5 * 4), word) << unit.name << ": lanes off keep their words";
        runLower(unit, VU_ISWR(VU_Z, 6, 0));
        memcpy(&word, s.mem + 8, 4);
        EXPECT_EQ(0x5A5A1234u, word) << unit.name;

        // SQ to VI[it] + imm11.
        r.vf[7][2] = 9.0f;
        r.vi[3] = 1;
        runLower(unit, VU_SQ(VU_Z, 7, 3, 1));
        memcpy(&word, s.mem + 2 * 16 + 8, 4);
        EXPECT_EQ(vuFloatBits(9.0f), word) << unit.name;

        // LQI into VF0 does nothing at all; from VI0 it reads quadword 0.
        r.vi[2] = 7;
        runLower(unit, VU_LQI(VU_XYZW, 0, 2));
        EXPECT_EQ(7u, r.vi[2]) << unit.name;
        EXPECT_EQ(1.0f, r.vf[0][3]);
        runLower(unit, VU_LQI(VU_XYZW, 1, 2));
        EXPECT_EQ(8u, r.vi[2]);
        EXPECT_EQ(w(7 * 4), vuLaneBits(r, 1, 0));
        runLower(unit, VU_LQI(VU_X, 1, 0));
        EXPECT_EQ(0u, r.vi[0]);
        EXPECT_EQ(w(0), vuLaneBits(r, 1, 0)) << "quadword 0";

        // LQD on VI0 uses index 0xFFFF (the last quadword) and leaves VI0.
        runLower(unit, VU_LQD(VU_W, 1, 0));
        EXPECT_EQ(0u, r.vi[0]);
        EXPECT_EQ(w((quads - 1) * 4 + 3), vuLaneBits(r, 1, 3)) << unit.name;

        // SQI/SQD walk VI[it].
        r.vi[3] = 0xFFFF;
        r.vf[8][0] = 5.0f;
        runLower(unit, VU_SQI(VU_X, 8, 3));
        EXPECT_EQ(0u, r.vi[3] & 0xFFFF) << "wraps in 16 bits";
        memcpy(&word, s.mem + (quads - 1) * 16, 4);
        EXPECT_EQ(vuFloatBits(5.0f), word) << unit.name;
        runLower(unit, VU_SQD(VU_X, 8, 3));
        EXPECT_EQ(0xFFFFu, r.vi[3]);
    }
}

TEST(VuLower, RandomNumbers)
{
    vu0Reset();
    VuRegisters &r = vu0State.regs;
    r.vf[1][1] = 1.25f;
    runLower(vu0, VU_RINIT(1, 1));
    EXPECT_EQ(vuFloatBits(1.25f), r.vi[VU_R]);
    runLower(vu0, VU_RGET(VU_X | VU_Z, 2));
    EXPECT_EQ(1.25f, r.vf[2][0]);
    EXPECT_EQ(1.25f, r.vf[2][2]);
    EXPECT_EQ(0.0f, r.vf[2][1]);
    // R must stay in [1, 2) after each step, and the lane written must equal the new R.
    for (int i = 0; i < 64; i++) {
        runLower(vu0, VU_RNEXT(VU_W, 3));
        const float v = vuFloatOf(r.vi[VU_R]);
        ASSERT_GE(v, 1.0f);
        ASSERT_LT(v, 2.0f);
        ASSERT_EQ(v, r.vf[3][3]);
    }
    // 6 lies outside the range RNEXT produces, so a step taken by mistake would show.
    r.vi[VU_R] = vuFloatBits(6.0f);
    runLower(vu0, VU_RNEXT(VU_W, 0));
    EXPECT_EQ(vuFloatBits(6.0f), r.vi[VU_R]) << "RNEXT to VF0 does nothing";
    // The lane is truncated to an integer before the XOR: 3.9 counts as 3, 3 ^ 6 is 5, and R then
    // holds 5 as a float.
    r.vf[1][3] = 3.9f;
    runLower(vu0, VU_RXOR(1, 3));
    EXPECT_EQ(5.0f, vuFloatOf(r.vi[VU_R])) << "3 ^ 6";
    r.vf[1][3] = NaN;
    runLower(vu0, VU_RXOR(1, 3));
    EXPECT_EQ(5.0f, vuFloatOf(r.vi[VU_R])) << "NaN counts as 0";
}

TEST(VuLower, ElementaryFunctions)
{
    // ESUM adds 1 + 2 + 3 + 4 and ESADD 1 + 4 + 9, leaving out w. ELENG(2) is the root of 9 + 16.
    // The reciprocal and root cases read lane w of VF1, which is 4, and EATANxy has x = y = 1, an
    // angle of pi/4.
    const struct {
        u32 lower;
        float want;
    } cases[] = {
        {VU_ESUM(1), 10},        {VU_ESADD(1), 14},         {VU_ELENG(2), 5},       {VU_ERSQRT(1, 3), 0.5f},
        {VU_ERCPR(1, 3), 0.25f}, {VU_ESQRT(1, 3), 2},       {VU_EEXP(2, 3), 1},     {VU_ESIN(2, 3), 0},
        {VU_EATANxy(3), (float)M_PI / 4},
    };
    for (const auto &c : cases) {
        vu0Reset();
        VuRegisters &r = vu0State.regs;
        const float v1[4] = {1, 2, 3, 4}, v2[4] = {3, 4, 0, 0}, v3[4] = {1, 1, 0, 0};
        memcpy(r.vf[1], v1, 16);
        memcpy(r.vf[2], v2, 16);
        memcpy(r.vf[3], v3, 16);
        runLower(vu0, c.lower);
        EXPECT_EQ(vuFloatBits(c.want), r.vi[VU_P]) << std::hex << c.lower;
        // These functions leave the status and MAC flags alone.
        EXPECT_EQ(0u, r.vi[VU_STATUS] | r.vi[VU_MAC]);
    }
    // Uses the state left by the last case; VF4 is still zero from its reset, so lane w shows that
    // the mask holds.
    vu0State.regs.vi[VU_P] = vuFloatBits(-3.5f);
    runLower(vu0, VU_MFP(VU_Y | VU_Z, 4));
    EXPECT_EQ(-3.5f, vu0State.regs.vf[4][1]);
    EXPECT_EQ(-3.5f, vu0State.regs.vf[4][2]);
    EXPECT_EQ(0.0f, vu0State.regs.vf[4][3]);
}

std::vector<std::vector<u32>> kicks; // the first 8 words of each packet

// Reads 8 words straight on from the pointer, so a packet that wraps in data memory matches only
// if it was handed over in one piece.
void recordKick(u32 *packet) { kicks.push_back(std::vector<u32>(packet, packet + 8)); }

// A tag of one quadword of image data (FLG 2, NLOOP 1), with EOP.
void putPacket(u32 quad, u32 marker)
{
    const u32 words[8] = {0x8001, 0x08000000, 0, 0, marker, marker + 1, marker + 2, marker + 3};
    // Each word is wrapped by itself: for quadword 0x3FF the tag goes to byte 0x3FF0 and the data
    // to byte 0.
    for (int i = 0; i < 8; i++) memcpy(vu1State.mem + ((quad * 16 + i * 4) % VU1_MEM_SIZE), &words[i], 4);
}

// What a plugin that follows the tags finds: the quadword of the first EOP
// tag, its NLOOP, and whether the quadwords before it are data memory's
// from the start on. It reads no further than one memory and one
// quadword, and gives up (QUADS + 1) when no EOP comes within that.
struct KickWalk {
    u32 eopAt = 0, eopLoop = 0;
    bool sameAsMemory = false;
};
KickWalk kickWalk;
u32 kickStart;

void walkKick(u32 *packet)
{
    constexpr u32 QUADS = VU1_MEM_SIZE / 16;
    const u8 *p = (const u8 *)packet;
    u32 q = 0;
    kickWalk = KickWalk();
    kickWalk.eopAt = QUADS + 1;
    while (q <= QUADS) {
        u64 tag;
        memcpy(&tag, p + q * 16, 8);
        const u32 nloop = tag & 0x7FFF, flg = (tag >> 58) & 3, nreg = (tag >> 60) ? (u32)(tag >> 60) : 16;
        if (tag & 0x8000) {
            kickWalk.eopAt = q;
            kickWalk.eopLoop = nloop;
            break;
        }
        q += 1 + (flg == 0 ? nloop * nreg : flg == 1 ? (nloop * nreg + 1) / 2 : nloop);
    }
    kickWalk.sameAsMemory = true;
    for (u32 i = 0; i < kickWalk.eopAt && i < QUADS; i++)
        if (memcmp(p + i * 16, vu1State.mem + ((kickStart + i) % QUADS) * 16, 16) != 0) kickWalk.sameAsMemory = false;
}

// A packet with no end in VU1 memory reaches the plugin closed by an empty
// EOP tag after its last whole tag.
TEST(VuLower, XgkickClosesAPacketWithoutAnEnd)
{
    GsPluginEntryPoints saved = gsPlugin;
    gsPlugin.GSgifTransfer1 = walkKick;
    struct Case {
        const char *what;
        u32 start;
        u64 tag; // at `start`, before zeroed memory (zero tags: one quadword each, no EOP)
        u32 eopAt;
    } cases[] = {
        {"memory of empty tags", 0x10, 0, 0x400},
        {"a tag whose data wraps, then empty tags", 0x3F0, 0x1000000000000020ull, 0x400},
        {"a tag longer than the memory, EOP and all", 0x20, 0x0800000000007FFFull | 0x8000, 0},
    };
    for (const Case &c : cases) {
        vu1Reset();
        memcpy(vu1State.mem + c.start * 16, &c.tag, 8);
        vu1State.regs.vi[1] = c.start;
        kickStart = c.start;
        runLower(vu1, VU_XGKICK(1));
        EXPECT_EQ(c.eopAt, kickWalk.eopAt) << c.what;
        EXPECT_EQ(0u, kickWalk.eopLoop) << c.what << ": the closing tag has no data";
        EXPECT_TRUE(kickWalk.sameAsMemory) << c.what;
    }
    gsPlugin = saved;
}

TEST(VuLower, XgkickHandsTheGsOnlyDataMemory)
{
    // The plugin table is global, so it is put back at the end for the tests that follow.
    GsPluginEntryPoints saved = gsPlugin;
    gsPlugin.GSgifTransfer1 = recordKick;
    kicks.clear();
    vu1Reset();
    VuRegisters &r = vu1State.regs;

    putPacket(0x10, 0xA0);
    r.vi[1] = 0x10;
    // Without captures the lambda converts to the plain function pointer the table holds. It also
    // checks that a packet which does not wrap is passed in place, not as a copy.
    gsPlugin.GSgifTransfer1 = [](u32 *p) {
        recordKick(p);
        EXPECT_EQ((u8 *)p, vu1State.mem + 0x100) << "VI 0x10 is data memory + 0x100";
    };
    runLower(vu1, VU_XGKICK(1));

    // The last quadword holds the tag, its data is quadword 0: the plugin
    // gets a copy that runs on from the start.
    gsPlugin.GSgifTransfer1 = recordKick;
    putPacket(0x3FF, 0xB0);
    r.vi[1] = 0x3FF;
    runLower(vu1, VU_XGKICK(1));
    // An index past the memory wraps.
    r.vi[1] = 0x1410;
    // 0x1410 modulo 0x400 quadwords is 0x10, so the first packet is sent again.
    runLower(vu1, VU_XGKICK(1));

    const std::vector<std::vector<u32>> want = {
        {0x8001, 0x08000000, 0, 0, 0xA0, 0xA1, 0xA2, 0xA3},
        {0x8001, 0x08000000, 0, 0, 0xB0, 0xB1, 0xB2, 0xB3},
        {0x8001, 0x08000000, 0, 0, 0xA0, 0xA1, 0xA2, 0xA3},
    };
    EXPECT_EQ(want, kicks);

    // VU0 has no XGKICK and no XTOP.
    kicks.clear();
    vu0Reset();
    // VU0 must ignore the word, leaving the list empty.
    runLower(vu0, VU_XGKICK(0));
    EXPECT_TRUE(kicks.empty());
    vif1Regs.top = 0xFFFF0321;
    vif1Regs.itop = 0x54;
    // Run on VU1, which reads VIF1's registers; the upper halfword of top is dropped, giving
    // 0x321.
    runLower(vu1, VU_XTOP(5));
    runLower(vu1, VU_XITOP(6));
    EXPECT_EQ(0x321u, r.vi[5]);
    EXPECT_EQ(0x54u, r.vi[6]);
    gsPlugin = saved;
}

} // namespace
