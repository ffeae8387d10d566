// The VIF's waits for a micro program to stop (MSCAL, MPG, the FLUSH codes)
// share one bound per transfer, so a program that never stops costs one
// start no more than one run to stop.
#include "tests/core/vif/fixture.h"

#include "guest/lib/vu_micro.h"

namespace {

class VifWaits : public VifTest {
protected:
    // VU1, stopped, holds a loop that never ends and adds VF2 to VF1 once
    // every four pairs the waits count (the delay slot is not counted).
    void SetUp() override
    {
        VifTest::SetUp();
        const u32 loop[] = {
            0, VU_ADD(VU_X, 1, 1, 2),
            0, VU_NOP,
            0, VU_NOP,
            VU_B(-4), VU_NOP,
            0, VU_NOP,
        };
        memcpy(vu1State.micro, loop, sizeof loop);
        vu1State.regs.vf[2][0] = 1.0f;
        vu1State.regs.vi[VU_VPU_STAT] = VU_STOPPED;
    }

    static size_t lines(const std::string &text)
    {
        size_t n = 0;
        for (size_t at = consoleText.find(text); at != std::string::npos; at = consoleText.find(text, at + 1)) n++;
        return n;
    }
};

const char spentLine[] = "VIF1: VU1 micro program still running after 16777216 pairs in one transfer, no longer waited for\n";

TEST_F(VifWaits, TheWaitsOfOneTransferShareOneBound)
{
    struct Case {
        const char *what;
        std::vector<u32> codes;
    } cases[] = {
        {"MSCALs", {vifCode(MSCAL), vifCode(MSCAL), vifCode(MSCALF), vifCode(MSCNT)}},
        {"FLUSH codes and MPG", {vifCode(MSCAL), vifCode(FLUSH), vifCode(FLUSHE), vifCode(FLUSHA), vifCode(MPG, 1, 0x100), 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        run1(c.codes);
        // One bound is 2^24 counted pairs: 2^22 times round the loop.
        EXPECT_EQ(4194304.0f, vu1State.regs.vf[1][0]);
        EXPECT_FALSE(vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED) << "the program goes on in the slices";
        EXPECT_EQ(1u, lines(spentLine)) << consoleText;
        consoleText.clear();
    }
}

TEST_F(VifWaits, EachTransferHasItsOwnBound)
{
    run1({vifCode(MSCAL), vifCode(MSCAL)});
    run1({vifCode(MSCAL)});
    EXPECT_EQ(8388608.0f, vu1State.regs.vf[1][0]);
    EXPECT_EQ(2u, lines(spentLine)) << consoleText;
}

// Programs that stop are still waited for, however many a transfer starts.
TEST_F(VifWaits, ProgramsThatStopAreWaitedFor)
{
    const u32 counted[] = {
        0, VU_ADD(VU_X, 1, 1, 2) | VU_EBIT,
        0, VU_NOP,
    };
    memcpy(vu1State.micro + 0x100, counted, sizeof counted);
    std::vector<u32> codes;
    for (int i = 0; i < 100; i++) codes.push_back(vifCode(MSCAL, 0, 0x20));
    codes.push_back(vifCode(FLUSH));
    run1(codes);
    EXPECT_EQ(100.0f, vu1State.regs.vf[1][0]);
    EXPECT_TRUE(vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED);
    EXPECT_EQ("", consoleText);
}

} // namespace
