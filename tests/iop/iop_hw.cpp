// IOP hardware registers: interrupt controller, DMA registers and routing.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_counters.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "iop/sio.h"
#include "platform/output.h"
#include "support/iop_guest.h"

namespace {

// Drives the IOP hardware registers through the guest memory accessors and compares what comes
// back with the emulator's own state. Each test begins with a guest reset, a saved copy of the DMA
// start table and an empty DMA log. Where a register access should reach a handler, the test
// installs a recorder that appends to a file-scope vector, then checks the order and arguments of
// the entries. The plugin table, the console hook and the output option lie outside the fixture,
// so the tests that change them put them back themselves.
struct DmaCall {
    u32 channel, madr, bcr, chcr;
};
std::vector<DmaCall> dmaCalls;

// A start handler receives only madr, bcr and chcr, so the channel number is baked in as a
// template argument. Each instantiation is its own function and logs which table slot was called.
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
    // The table is global, so recorders left in it would also be called by later tests in the same
    // process.
    void TearDown() override { memcpy(iopDmaStartTable, saved, sizeof saved); }
    IopDmaStart saved[IOP_DMA_CHANNELS];
};

TEST_F(IopHw, ReadingIctrlInvertsItsLowBit)
{
    struct Case {
        u32 held, read, after;
    };
    // The read returns the value from before the flip: holding 3, it yields 3 and leaves 2, so bit
    // 1 is untouched.
    static const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {3, 3, 2}};
    for (const Case &c : cases) {
        iopMemWrite32(0x1F801078, c.held);
        EXPECT_EQ(c.read, iopMemRead32(0xBF801078));
        // Looks at the register directly, because another 32-bit guest read would flip the bit
        // again.
        EXPECT_EQ(c.after, IOP_I_CTRL);
    }
    // Narrow reads do not toggle.
    iopMemWrite32(0x1F801078, 1);
    EXPECT_EQ(1u, iopMemRead16(0x1F801078));
    EXPECT_EQ(1u, IOP_I_CTRL);
}

TEST_F(IopHw, IstatWritesAcknowledge)
{
    // With every source enabled, the mask cannot be what clears bits in the first two checks.
    IOP_I_MASK = 0xFFFFFFFF;
    IOP_I_STAT = 0x000300FF;
    iopMemWrite16(0x1F801070, 0);
    EXPECT_EQ(0x00030000u, IOP_I_STAT);  // the 16-bit form keeps the high half

    IOP_I_STAT = 0x000300FF;
    // Zeros acknowledge and ones keep: 0x000300FF & ~0x8 gives 0x000300F7.
    iopMemWrite32(0x1F801070, ~0x8u);  // acknowledge bit 3 only
    EXPECT_EQ(0x000300F7u, IOP_I_STAT);

    // Only bits enabled in I_MASK survive a write.
    IOP_I_MASK = 0x0000000F;
    IOP_I_STAT = 0x000000FF;
    // All ones acknowledge nothing, so the drop from 0xFF to 0x0F comes from the mask alone.
    iopMemWrite32(0x1F801070, 0xFFFFFFFF);
    EXPECT_EQ(0x0000000Fu, IOP_I_STAT);
}

TEST_F(IopHw, DicrKeepsSettingsAndClearsFlagsWrittenWithOne)
{
    IOP_DICR = 0x8F123456;
    // The low 24 bits are replaced by the written ones, here zero. In the top byte a one clears
    // the flag: 0x8F & ~0x80 leaves 0x0F.
    iopMemWrite32(0x1F8010F4, 0x80000000);
    EXPECT_EQ(0x0F000000u, IOP_DICR);
    IOP_DICR2 = 0x3C000000;
    // Same rule in the second register: 0x3C & ~0x04 leaves 0x38, and 0xABCDEF becomes the new low
    // part.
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
    // Each channel has four bits in its enable register, the top one being the enable. Channel 4
    // uses bit 4 * 4 + 3 = 19; the second register counts from channel 7, so channel 10 uses bit 4
    // * 3 + 3 = 15.
    static const Case cases[] = {
        {4, 0x1F8010C8, 0x1F8010F0, 1u << 19},
        {10, 0x1F801538, 0x1F801570, 1u << 15},
    };
    for (const Case &c : cases) {
        dmaCalls.clear();
        iopMemWrite32(c.chcrAddress - 8, 0x1000);       // madr
        iopMemWrite32(c.chcrAddress - 4, 0x00010010);   // bcr
        // Sets every enable bit but this channel's own, so testing a wrong bit would start the
        // transfer and fail the next check.
        iopMemWrite32(c.dpcrAddress, ~c.enable);
        iopMemWrite32(c.chcrAddress, 0x01000201);
        EXPECT_TRUE(dmaCalls.empty());
        EXPECT_EQ(0x01000201u, iopMemRead32(c.chcrAddress));  // stored

        iopMemWrite32(c.dpcrAddress, c.enable);  // enabling later starts nothing
        EXPECT_TRUE(dmaCalls.empty());

        // Differs from the starting value only in bit 24.
        iopMemWrite32(c.chcrAddress, 0x00000201);  // no start bit
        EXPECT_TRUE(dmaCalls.empty());

        iopMemWrite32(c.chcrAddress, 0x01000201);
        // Must be fatal, since the following lines index the first entry.
        ASSERT_EQ(1u, dmaCalls.size());
        EXPECT_EQ(c.channel, dmaCalls[0].channel);
        EXPECT_EQ(0x1000u, dmaCalls[0].madr);
        EXPECT_EQ(0x00010010u, dmaCalls[0].bcr);
        EXPECT_EQ(0x01000201u, dmaCalls[0].chcr);
    }
    // Channel 5 is only stored; narrow CHCR writes never start.
    iopMemWrite32(0x1F8010F0, 0xFFFFFFFF);
    iopMemWrite32(0x1F8010D8, 0x01000000);
    // This is the upper half of channel 4's CHCR, where 0x0100 is bit 24. The channel is enabled,
    // so only the access width prevents a start.
    iopMemWrite16(0x1F8010CA, 0x0100);
    // The one entry left is channel 10's, from the last pass of the loop.
    EXPECT_EQ(1u, dmaCalls.size());
}

TEST_F(IopHw, Word1450ReleasesTheSifHandshake)
{
    struct Case {
        u32 value, w20, w30, new20, new30;
    };
    // Both words become 0x10000 only if 1 is written while the word at 0x20 holds 0x20000 and the
    // one at 0x30 holds 0x20000 or 0x40000. The last three rows each break one condition and
    // change nothing.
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
    // Plants a nonzero word behind the register, so the 0 read next cannot be the stored content.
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

struct SpuAccess {
    bool write;
    u32 address;
    u16 value;
};
std::vector<SpuAccess> spuAccesses;
void spuWrite(u32 address, u16 value) { spuAccesses.push_back({true, address, value}); }
u16 spuRead(u32 address)
{
    spuAccesses.push_back({false, address, 0});
    // A recognisable value, so a matching read must have come from the plugin.
    return 0x5150;
}

TEST_F(IopHw, SoundRegistersGoToTheSpu2Plugin)
{
    Spu2PluginEntryPoints saved = spu2Plugin;
    spu2Plugin.SPU2write = spuWrite;
    spu2Plugin.SPU2read = spuRead;
    spuAccesses.clear();

    // The segment bits are stripped before the plugin is called: 0xBF801C10 is logged as
    // 0x1F801C10.
    iopMemWrite16(0xBF801C10, 0x1234);
    EXPECT_EQ(0x5150u, iopMemRead16(0x1F801DFE));
    iopMemWrite16(0xBF900020, 0x4321);  // the SPU2 page beyond the hardware page
    EXPECT_EQ(0x5150u, iopMemRead16(0x1F900400));
    // Other widths stay in the block.
    iopMemWrite32(0x1F801C00, 0xAAAA5555);
    EXPECT_EQ(0xAAAA5555u, iopMemRead32(0x1F801C00));
    iopMemWrite8(0x1F801C04, 0x99);
    EXPECT_EQ(0x99u, iopMemRead8(0x1F801C04));

    // Exactly four entries also proves that the 32-bit and 8-bit accesses above bypassed the
    // plugin.
    ASSERT_EQ(4u, spuAccesses.size());
    EXPECT_TRUE(spuAccesses[0].write);
    EXPECT_EQ(0x1F801C10u, spuAccesses[0].address);
    EXPECT_EQ(0x1234u, spuAccesses[0].value);
    EXPECT_FALSE(spuAccesses[1].write);
    EXPECT_EQ(0x1F801DFEu, spuAccesses[1].address);
    EXPECT_EQ(0x1F900020u, spuAccesses[2].address);
    EXPECT_EQ(0x4321u, spuAccesses[2].value);
    EXPECT_EQ(0x1F900400u, spuAccesses[3].address);

    // Without a plugin the accesses read 0 and are dropped.
    spu2Plugin.SPU2write = nullptr;
    spu2Plugin.SPU2read = nullptr;
    iopMemWrite16(0x1F801C10, 1);
    EXPECT_EQ(0u, iopMemRead16(0x1F801C10));
    EXPECT_EQ(0u, iopMemRead16(0x1F900000));
    spu2Plugin = saved;
}

TEST_F(IopHw, CounterReadsComeFromTheCounterRecords)
{
    iopCounters[1].mode = 0x1C5A;
    // Wider than 16 bits on purpose: the narrow read gives 0x2345, the wide one all of 0x12345.
    iopCounters[1].target = 0x12345;
    iopCounters[4].mode = 0x00401C08;
    iopCounters[4].target = 0x89ABCDEF;
    EXPECT_EQ(0x1C5Au, iopMemRead16(0x1F801114));
    EXPECT_EQ(0x005Au, iopCounters[1].mode);  // reading clears bits 10-12
    EXPECT_EQ(0x2345u, iopMemRead16(0x1F801118));
    EXPECT_EQ(0x12345u, iopMemRead32(0x1F801118));
    // Even a 32-bit mode read returns just the low half. Bit 22 stays in the record, while the
    // read clears bits 10-12, turning 0x00401C08 into 0x00400008.
    EXPECT_EQ(0x1C08u, iopMemRead32(0x1F801494));
    EXPECT_EQ(0x00400008u, iopCounters[4].mode);
    EXPECT_EQ(0x89ABCDEFu, iopMemRead32(0x1F801498));
    EXPECT_EQ(0xCDEFu, iopMemRead16(0x1F801498));
}

TEST_F(IopHw, SioControlRegistersLiveInTheSioState)
{
    sioMode = 0x000D;
    sioBaud = 0x0088;
    EXPECT_EQ(sioStatus, iopMemRead16(0x1F801044));
    EXPECT_EQ(0x000Du, iopMemRead16(0x1F801048));
    EXPECT_EQ(0x0088u, iopMemRead16(0x1F80104E));
    iopMemWrite16(0x1F801048, 0x004D);
    iopMemWrite16(0x1F80104E, 0x0044);
    EXPECT_EQ(0x004Du, sioMode);
    EXPECT_EQ(0x0044u, sioBaud);
    u16 status = sioStatus;
    iopMemWrite16(0x1F801044, 0xFFFF);  // status is read-only
    EXPECT_EQ(status, sioStatus);
}

void appendText(const char *text, size_t len, void *user)
{
    static_cast<std::string *>(user)->append(text, len);
}

TEST_F(IopHw, LoggedWrites)
{
    std::string out;
    platformSetConsoleHook(appendText, &out);
    config.PsxOut = 1;
    iopMemWrite8(0xBD000041, 0x7F);
    iopMemWrite32(0x1F8014C0, 0xDEAD);
    config.PsxOut = 0;
    // The hook holds a pointer to the local string, so it is removed before that string goes away.
    platformSetConsoleHook(nullptr, nullptr);
    // The byte store is logged with the address as the guest gave it, segment included, and its
    // value padded to eight digits.
    EXPECT_EQ("sw8 [0xBD000041]=0x0000007F\nRTC_HOLDMODE 32bit write dead\n", out);
    // Logging does not replace the store: both values still reach their memory.
    EXPECT_EQ(0x7Fu, iopMemSif[0x41]);
    EXPECT_EQ(0xDEADu, iopHwWord(0x14C0));
}

} // namespace
