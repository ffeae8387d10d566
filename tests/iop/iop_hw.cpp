// IOP hardware registers: interrupt controller, DMA registers and routing.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

struct DmaCall {
    u32 channel, madr, bcr, chcr;
};
std::vector<DmaCall> dmaCalls;

template <u32 N>
void recordDma(u32 madr, u32 bcr, u32 chcr)
{
    dmaCalls.push_back({N, madr, bcr, chcr});
}

class IopHw : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        memcpy(saved, iopDmaStartTable, sizeof saved);
        dmaCalls.clear();
    }
    void TearDown() override { memcpy(iopDmaStartTable, saved, sizeof saved); }
    IopDmaStart saved[IOP_DMA_CHANNELS];
};

TEST_F(IopHw, ReadingIctrlInvertsItsLowBit)
{
    struct Case {
        u32 held, read, after;
    };
    static const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {3, 3, 2}};
    for (const Case &c : cases) {
        iopMemWrite32(0x1F801078, c.held);
        EXPECT_EQ(c.read, iopMemRead32(0xBF801078));
        EXPECT_EQ(c.after, IOP_I_CTRL);
    }
    // Narrow reads do not toggle.
    iopMemWrite32(0x1F801078, 1);
    EXPECT_EQ(1u, iopMemRead16(0x1F801078));
    EXPECT_EQ(1u, IOP_I_CTRL);
}

TEST_F(IopHw, IstatWritesAcknowledge)
{
    IOP_I_MASK = 0xFFFFFFFF;
    IOP_I_STAT = 0x000300FF;
    iopMemWrite16(0x1F801070, 0);
    EXPECT_EQ(0x00030000u, IOP_I_STAT);  // the 16-bit form keeps the high half

    IOP_I_STAT = 0x000300FF;
    iopMemWrite32(0x1F801070, ~0x8u);  // acknowledge bit 3 only
    EXPECT_EQ(0x000300F7u, IOP_I_STAT);

    // Only bits enabled in I_MASK survive a write.
    IOP_I_MASK = 0x0000000F;
    IOP_I_STAT = 0x000000FF;
    iopMemWrite32(0x1F801070, 0xFFFFFFFF);
    EXPECT_EQ(0x0000000Fu, IOP_I_STAT);
}

TEST_F(IopHw, DicrKeepsSettingsAndClearsFlagsWrittenWithOne)
{
    IOP_DICR = 0x8F123456;
    iopMemWrite32(0x1F8010F4, 0x80000000);
    EXPECT_EQ(0x0F000000u, IOP_DICR);
    IOP_DICR2 = 0x3C000000;
    iopMemWrite32(0x1F801574, 0x04ABCDEF);
    EXPECT_EQ(0x38ABCDEFu, IOP_DICR2);
}

TEST_F(IopHw, ChcrStartsAChannelOnlyWithItsEnableBit)
{
    iopDmaStartTable[4] = recordDma<4>;
    iopDmaStartTable[10] = recordDma<10>;
    struct Case {
        u32 channel, chcrAddress, dpcrAddress, enable;
    };
    static const Case cases[] = {
        {4, 0x1F8010C8, 0x1F8010F0, 1u << 19},
        {10, 0x1F801538, 0x1F801570, 1u << 15},
    };
    for (const Case &c : cases) {
        dmaCalls.clear();
        iopMemWrite32(c.chcrAddress - 8, 0x1000);       // madr
        iopMemWrite32(c.chcrAddress - 4, 0x00010010);   // bcr
        iopMemWrite32(c.dpcrAddress, ~c.enable);
        iopMemWrite32(c.chcrAddress, 0x01000201);
        EXPECT_TRUE(dmaCalls.empty());
        EXPECT_EQ(0x01000201u, iopMemRead32(c.chcrAddress));  // stored

        iopMemWrite32(c.dpcrAddress, c.enable);  // enabling later starts nothing
        EXPECT_TRUE(dmaCalls.empty());

        iopMemWrite32(c.chcrAddress, 0x00000201);  // no start bit
        EXPECT_TRUE(dmaCalls.empty());

        iopMemWrite32(c.chcrAddress, 0x01000201);
        ASSERT_EQ(1u, dmaCalls.size());
        EXPECT_EQ(c.channel, dmaCalls[0].channel);
        EXPECT_EQ(0x1000u, dmaCalls[0].madr);
        EXPECT_EQ(0x00010010u, dmaCalls[0].bcr);
        EXPECT_EQ(0x01000201u, dmaCalls[0].chcr);
    }
    // Channel 5 is only stored; narrow CHCR writes never start.
    iopMemWrite32(0x1F8010F0, 0xFFFFFFFF);
    iopMemWrite32(0x1F8010D8, 0x01000000);
    iopMemWrite16(0x1F8010CA, 0x0100);
    EXPECT_EQ(1u, dmaCalls.size());
}

TEST_F(IopHw, Word1450ReleasesTheSifHandshake)
{
    struct Case {
        u32 value, w20, w30, new20, new30;
    };
    static const Case cases[] = {
        {1, 0x20000, 0x20000, 0x10000, 0x10000},
        {1, 0x20000, 0x40000, 0x10000, 0x10000},
        {1, 0x20000, 0x30000, 0x20000, 0x30000},
        {1, 0x10000, 0x20000, 0x10000, 0x20000},
        {0, 0x20000, 0x20000, 0x20000, 0x20000},
    };
    for (const Case &c : cases) {
        memcpy(iopMemSif + 0x20, &c.w20, 4);
        memcpy(iopMemSif + 0x30, &c.w30, 4);
        iopMemWrite32(0x1F801450, c.value);
        u32 a, b;
        memcpy(&a, iopMemSif + 0x20, 4);
        memcpy(&b, iopMemSif + 0x30, 4);
        EXPECT_EQ(c.new20, a);
        EXPECT_EQ(c.new30, b);
        EXPECT_EQ(c.value, iopHwWord(0x1450));  // stored, though reads give 0
        EXPECT_EQ(0u, iopMemRead32(0x1F801450));
    }
}

TEST_F(IopHw, FixedAnswers)
{
    EXPECT_EQ(0x10u, iopMemRead8(0x1F803100));
    iopHwWord(0x1608) = 0x77;
    EXPECT_EQ(0u, iopMemRead32(0x1F801608));
    // SIO2 registers with constant answers.
    EXPECT_EQ(0x1000u, iopMemRead32(0x1F80826C));
    EXPECT_EQ(0u, iopMemRead32(0x1F808270));
    iopMemWrite32(0x1F808278, 0xABCD);
    EXPECT_EQ(0xABCDu, iopMemRead32(0x1F808278));
}

TEST_F(IopHw, ResetClearsTheHardwarePage)
{
    IOP_I_MASK = 0xFF;
    iopMemWrite8(0x1F800004, 9);
    iopGuestReset();
    EXPECT_EQ(0u, IOP_I_MASK);
    EXPECT_EQ(0u, iopMemRead8(0x1F800004));
}

} // namespace
