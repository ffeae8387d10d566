// The pair step, slices, starts and the run to stop, on both units.
#include <gtest/gtest.h>

#include <string>

#include "frontend/config.h"
#include "platform/output.h"
#include "vu_fixture.h"

namespace {

class VuExec : public ::testing::TestWithParam<VuUnit> {
protected:
    void SetUp() override
    {
        GetParam().reset();
        s = GetParam().state;
        r = &s->regs;
    }
    VuState *s;
    VuRegisters *r;
};

INSTANTIATE_TEST_SUITE_P(Units, VuExec, ::testing::ValuesIn(vuUnits),
                         [](const ::testing::TestParamInfo<VuUnit> &info) { return std::string(info.param.name); });

TEST_P(VuExec, ResetRunsTheEmptyMemoryToTheLimitAndStops)
{
    memset(s, 0xAB, sizeof *s);
    GetParam().reset();
    EXPECT_EQ(0u, r->vi[VU_VPU_STAT]);
    EXPECT_EQ(0x3F800000u, vuLaneBits(*r, 0, 3)) << "VF0.w";
    EXPECT_EQ(GetParam().memSize - 4, r->microLimit);
    for (u32 i = 0; i < VU1_MEM_SIZE; i++) ASSERT_EQ(0, s->mem[i] | s->micro[i]) << i;

    // Sixteen pairs a branch test: VU0 stops in the 33rd, VU1 in the 129th.
    const u32 stopsIn = GetParam().memSize / 8 / 16 + 1;
    for (u32 test = 1; test < stopsIn; test++) {
        GetParam().runSlice();
        ASSERT_FALSE(vuIsStopped(*s)) << "branch test " << test;
    }
    GetParam().runSlice();
    EXPECT_TRUE(vuIsStopped(*s));
    EXPECT_EQ(GetParam().memSize, r->vi[VU_TPC]);
}

// A pair whose upper word has E, D or T runs, the next one too, then the
// unit stops; M alone stops nothing.
TEST_P(VuExec, StopBitsRunOneMorePair)
{
    const struct {
        u32 bit;
        bool stops;
    } cases[] = {{VU_EBIT, true}, {VU_DBIT, true}, {VU_TBIT, true}, {VU_MBIT, false}};
    for (const auto &c : cases) {
        GetParam().reset();
        vuPutPair(*s, 0, VU_NOP | c.bit, VU_IADDIU(1, 0, 1));
        vuPutPair(*s, 8, VU_NOP, VU_IADDIU(2, 0, 2));
        vuPutPair(*s, 16, VU_NOP | VU_EBIT, VU_IADDIU(3, 0, 3));
        vuPutPair(*s, 24, 0, 0);
        GetParam().runSlice();
        EXPECT_TRUE(vuIsStopped(*s)) << std::hex << c.bit;
        EXPECT_EQ(1u, r->vi[1]);
        EXPECT_EQ(2u, r->vi[2]) << "the pair after the stopping one runs";
        EXPECT_EQ(c.stops ? 0u : 3u, r->vi[3]) << std::hex << c.bit;
        EXPECT_EQ(c.stops ? 16u : 32u, r->vi[VU_TPC]) << std::hex << c.bit;
    }
}

// With the I bit the upper half runs with the I of before the pair and the
// lower word becomes I for the pairs after it.
TEST_P(VuExec, TheIBitPairRunsItsUpperWithTheOldIThenLoadsI)
{
    r->vf[1][0] = 1.0f;
    r->vi[VU_I] = vuFloatBits(3.0f);
    vuPutPair(*s, 0, VU_IBIT | VU_EBIT | VU_MULi(VU_X, 3, 1), vuFloatBits(2.0f));
    vuPutPair(*s, 8, VU_MULi(VU_X, 4, 1), VU_IADDIU(2, 0, 7));
    GetParam().runSlice();
    EXPECT_EQ(vuFloatBits(2.0f), r->vi[VU_I]);
    EXPECT_EQ(3.0f, r->vf[3][0]) << "the upper MULi ran with the old I";
    EXPECT_EQ(2.0f, r->vf[4][0]) << "the next pair sees the new I";
    EXPECT_EQ(7u, r->vi[2]) << "the pair after the stopping one ran";
    EXPECT_TRUE(vuIsStopped(*s));
}

// The upper half runs first and the lower sees the registers from before
// it; an all-zero pair just moves on.
TEST_P(VuExec, UpperRunsBeforeLowerAndEmptyPairsMoveOn)
{
    r->vf[1][0] = 3.0f;
    vuPutPair(*s, 0, 0, 0);
    vuPutPair(*s, 8, VU_ADD(VU_X, 1, 1, 1), VU_MTIR(4, 1, 0));
    GetParam().execPair();
    EXPECT_EQ(8u, r->vi[VU_TPC]);
    EXPECT_EQ(0u, r->vi[VU_STATUS] | r->vi[VU_MAC]);
    GetParam().execPair();
    EXPECT_EQ(6.0f, r->vf[1][0]);
    EXPECT_EQ(6u, r->vi[4]) << "MTIR runs after ADD";
}

TEST_P(VuExec, StartsAtAnAddressOrWhereTheUnitStopped)
{
    const u32 last = GetParam().memSize - 8;
    vuPutPair(*s, last, VU_NOP, VU_IADDIU(1, 1, 1));
    vuPutPair(*s, 0x40, VU_NOP | VU_EBIT, VU_IADDIU(2, 2, 1));

    GetParam().startMicro(last);
    GetParam().runToStop();
    EXPECT_EQ(1u, r->vi[1]) << "the last pair below the limit runs";
    EXPECT_EQ(GetParam().memSize, r->vi[VU_TPC]);

    GetParam().startMicro(last + 4);
    GetParam().runSlice();
    EXPECT_TRUE(vuIsStopped(*s)) << "a start at the limit runs nothing";
    EXPECT_EQ(1u, r->vi[1]);

    GetParam().startMicro(0x44); // inside the pair at 0x40
    GetParam().runToStop();
    EXPECT_EQ(1u, r->vi[2]);
    EXPECT_EQ(0x50u, r->vi[VU_TPC]) << "16 bytes past the E-bit pair";

    GetParam().startMicro(0xFFFFFFFFu);
    EXPECT_FALSE(vuIsStopped(*s));
    EXPECT_EQ(0x50u, r->vi[VU_TPC]) << "continues where it stopped";
}

// Taken branches run their delay slot themselves; a delay slot at the
// limit stops the unit at the target.
TEST_P(VuExec, BranchDelaySlots)
{
    const u32 last = GetParam().memSize - 8;
    vuPutPair(*s, last, VU_NOP, VU_B(-4));
    GetParam().startMicro(last);
    GetParam().execPair();
    EXPECT_TRUE(vuIsStopped(*s));
    EXPECT_EQ(last + 8 - 32, r->vi[VU_TPC]);

    // B whose delay slot is B: the inner one's delay slot runs, then the
    // outer target wins.
    GetParam().reset();
    vuPutPair(*s, 0x00, VU_NOP, VU_B(0x20));      // to 0x108
    vuPutPair(*s, 0x08, VU_NOP, VU_B(0x40));      // to 0x210
    vuPutPair(*s, 0x10, VU_NOP, VU_IADDIU(1, 0, 5));
    GetParam().execPair();
    EXPECT_EQ(5u, r->vi[1]);
    EXPECT_EQ(0x108u, r->vi[VU_TPC]);

    // Micro memory full of taken branches: each delay slot branches again,
    // down to the end of memory, and the first branch's target wins.
    GetParam().reset();
    for (u32 at = 0; at < GetParam().memSize; at += 8) vuPutPair(*s, at, VU_NOP, VU_B(0x10));
    GetParam().execPair();
    EXPECT_EQ(0x88u, r->vi[VU_TPC]);
    EXPECT_TRUE(vuIsStopped(*s)) << "the innermost delay slot lay at the limit";

    // Conditional branches on signed halfwords; untaken ones run nothing.
    const struct {
        u32 word;
        bool taken;
    } conds[] = {
        {VU_IBEQ(2, 3, 4), false}, {VU_IBNE(2, 3, 4), true},  {VU_IBLTZ(3, 4), true},  {VU_IBLTZ(2, 4), false},
        {VU_IBGTZ(2, 4), true},    {VU_IBGTZ(0, 4), false},  {VU_IBLEZ(0, 4), true},  {VU_IBLEZ(2, 4), false},
        {VU_IBGEZ(0, 4), true},    {VU_IBGEZ(3, 4), false},  {VU_IBEQ(4, 4, 4), true},
    };
    for (const auto &c : conds) {
        GetParam().reset();
        r->vi[2] = 0xFFFF0001; // +1 in the low halfword
        r->vi[3] = 0x0000FFFF; // -1
        r->vi[4] = 0x1234;
        vuPutPair(*s, 0, VU_NOP, c.word);
        vuPutPair(*s, 8, VU_NOP, VU_IADDIU(5, 0, 1));
        GetParam().execPair();
        EXPECT_EQ(c.taken ? 0x28u : 8u, r->vi[VU_TPC]) << std::hex << c.word;
        EXPECT_EQ(c.taken ? 1u : 0u, r->vi[5]) << std::hex << c.word;
    }
}

// Links and JR/JALR targets count pairs, as branch offsets do.
TEST_P(VuExec, LinksAndJumpTargetsArePairIndexes)
{
    vuPutPair(*s, 0xF8, VU_NOP, VU_BAL(5, 0x20));  // to 0x200
    vuPutPair(*s, 0x100, VU_NOP, VU_IADDIU(1, 0, 1));
    vuPutPair(*s, 0x200, VU_NOP, VU_JR(5));
    vuPutPair(*s, 0x108, VU_NOP | VU_EBIT, VU_IADDIU(2, 0, 2));
    GetParam().startMicro(0xF8);
    GetParam().runToStop();
    EXPECT_EQ(0x108u / 8, r->vi[5]);
    EXPECT_EQ(1u, r->vi[1]);
    EXPECT_EQ(2u, r->vi[2]) << "JR to the link lands after the delay slot";

    // JALR with is = it jumps to the old value, then links.
    GetParam().reset();
    r->vi[3] = 8;
    vuPutPair(*s, 0, VU_NOP, VU_JALR(3, 3));
    GetParam().execPair();
    EXPECT_EQ(0x40u, r->vi[VU_TPC]);
    EXPECT_EQ(2u, r->vi[3]);
}

// A program that never stops is cut off with a console line; the caller
// goes on with the unit marked stopped.
TEST_P(VuExec, ARunawayProgramIsBounded)
{
    std::string console;
    config.PsxOut = 1;
    platformSetConsoleHook([](const char *text, size_t len, void *out) { ((std::string *)out)->append(text, len); },
                           &console);
    vuPutPair(*s, 0x20, VU_NOP, VU_B(-1));
    GetParam().startMicro(0x20);
    GetParam().runToStop();
    platformSetConsoleHook(nullptr, nullptr);
    EXPECT_TRUE(vuIsStopped(*s));
    EXPECT_EQ(std::string(GetParam().name) + " micro program still running after 16777216 pairs, stopped at TPC 0x20\n",
              console);
}

} // namespace
