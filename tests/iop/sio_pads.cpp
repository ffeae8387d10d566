// Pads through SIO: the test PAD plugins' scripted bytes answer the poll
// exchange byte by byte, with the SIO interrupt after every byte but the
// last; the digital pad's own answers; port 2 and the control resets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "iop/sio.h"
#include "support/iop_guest.h"
#include "support/paths.h"

namespace {

enum : u32 { SioData = 0x1F801040, SioStat = 0x1F801044, SioCtrl = 0x1F80104A };

class SioPads : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0, pluginLoadPAD1(testPlugin("test_pad.so").c_str()));
        ASSERT_EQ(0, pluginLoadPAD2(testPlugin("test_pad_b.so").c_str()));
    }
    static void TearDownTestSuite()
    {
        pluginFreeLibrary(pad1Plugin.handle);
        pluginFreeLibrary(pad2Plugin.handle);
        pad1Plugin = PadPluginEntryPoints();
        pad2Plugin = PadPluginEntryPoints();
    }
    void SetUp() override
    {
        unsetenv("VORNA_TEST_PLUGIN_LOG");
        setenv("VORNA_TEST_PAD_BYTES", "41 5A 12 34", 1);
        setenv("VORNA_TEST_PADB_BYTES", "73 5A 01 02 03 04 05 06", 1);
        iopGuestReset();
        IOP_I_STAT = 0;
        iopMemWrite16(SioCtrl, 0x0040);  // SIO keeps its state across machine resets
        iopMemWrite16(SioCtrl, 0x0002);
    }
    void TearDown() override
    {
        unsetenv("VORNA_TEST_PAD_BYTES");
        unsetenv("VORNA_TEST_PADB_BYTES");
    }

    // Sends each byte and reads its reply; after every byte the SIO event
    // is served, and whether it came is noted.
    static std::vector<u8> exchange(const std::vector<u8> &bytes, std::vector<bool> *interrupts = nullptr)
    {
        std::vector<u8> replies;
        for (u8 b : bytes) {
            iopMemWrite8(SioData, b);
            replies.push_back(iopMemRead8(SioData));
            iopRegs.cycle += 200;
            iopBranchTest();
            bool irq = (iopMemRead16(SioStat) & 0x200) != 0;
            if (interrupts)
                interrupts->push_back(irq && (IOP_I_STAT & 0x80));
            IOP_I_STAT = 0;
            iopMemWrite16(SioCtrl, iopMemRead16(SioCtrl) | 0x10);  // acknowledge
        }
        return replies;
    }
};

TEST_F(SioPads, DigitalPadExchangeOnPortOne)
{
    std::vector<bool> irqs;
    EXPECT_EQ((std::vector<u8>{0xFF, 0x41, 0x5A, 0x12, 0x34}), exchange({0x01, 0x42, 0x00, 0x00, 0x00}, &irqs));
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false}), irqs) << "no event after the last byte";
    EXPECT_EQ(0x4u, iopMemRead16(SioStat) & 0x6u) << "done, no reply byte left";
    EXPECT_EQ(0u, iopMemRead8(SioData));
    // The next exchange starts afresh.
    EXPECT_EQ((std::vector<u8>{0xFF, 0x41, 0x5A, 0x12, 0x34}), exchange({0x01, 0x42, 0x00, 0x00, 0x00}));
}

TEST_F(SioPads, CommandsADigitalPadAnswersItself)
{
    struct Case {
        u8 command;
        std::vector<u8> replies;
    };
    const Case cases[] = {
        {0x43, {0xFF, 0x43, 0x5A, 0x12, 0x34}},
        {0x44, {0xFF, 0xF3, 0x00, 0x00, 0x00}},
        {0x45, {0xFF, 0xF3, 0x00, 0x00, 0x00}},  // the start poll's 0xFF silences it too
        {0x4D, {0xFF, 0xF3, 0x00, 0x00, 0x00}},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(c.replies, exchange({0x01, c.command, 0x00, 0x00, 0x00})) << std::hex << (int)c.command;
    }
}

TEST_F(SioPads, ReplyLengthFollowsThePadIdOnEitherPort)
{
    // Port 2 (PADB): id 0x73 has 3 halfwords of data, 8 bytes after the select.
    iopMemWrite16(SioCtrl, 0x2002);
    std::vector<bool> irqs;
    std::vector<u8> sent = {0x01, 0x42, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ((std::vector<u8>{0xFF, 0x73, 0x5A, 1, 2, 3, 4, 5, 6}), exchange(sent, &irqs));
    EXPECT_FALSE(irqs.back());
    EXPECT_TRUE(irqs[7]);

    // An id with no length nibble: 32 data bytes (the script runs out: 0xFF).
    setenv("VORNA_TEST_PAD_BYTES", "40 5A 01", 1);
    iopMemWrite16(SioCtrl, 0x0002);
    std::vector<u8> longSent(35, 0);
    longSent[0] = 0x01;
    longSent[1] = 0x42;
    irqs.clear();
    std::vector<u8> replies = exchange(longSent, &irqs);
    EXPECT_EQ(0x40, replies[1]);
    EXPECT_EQ(0x01, replies[3]);
    EXPECT_EQ(0xFF, replies[34]);
    EXPECT_FALSE(irqs[34]);
    EXPECT_TRUE(irqs[33]);
}

TEST_F(SioPads, ExchangeEndsEarlyOrNotAtAll)
{
    // A command byte without bit 6 ends the exchange after the select; the
    // reply byte stays readable until a reset.
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 0xFF}), exchange({0x01, 0x00, 0x42}));
    EXPECT_EQ(0u, iopRegs.interrupt & (1u << IOP_EVENT_SIO)) << "the third byte was ignored";
    iopMemWrite16(SioCtrl, 0x0040);
    iopMemWrite16(SioCtrl, 0x0002);
    // Other select bytes, and a port setting with no device, are ignored.
    EXPECT_EQ((std::vector<u8>{0x00}), exchange({0x42}));
    iopMemWrite16(SioCtrl, 0x1000);
    exchange({0x01});
    EXPECT_EQ(5u, iopMemRead16(SioStat)) << "no device behind the port";
    // A control write of 0x40 in mid-exchange: back to idle, event cancelled.
    iopMemWrite16(SioCtrl, 0x0002);
    iopMemWrite8(SioData, 0x01);
    iopMemWrite8(SioData, 0x42);
    iopMemWrite16(SioCtrl, 0x0040);
    EXPECT_EQ(5u, iopMemRead16(SioStat));
    EXPECT_EQ(0u, iopRegs.interrupt & (1u << IOP_EVENT_SIO));
    iopMemWrite16(SioCtrl, 0x0002);
    EXPECT_EQ((std::vector<u8>{0xFF, 0x41, 0x5A, 0x12, 0x34}), exchange({0x01, 0x42, 0x00, 0x00, 0x00}));
}

TEST_F(SioPads, SharedPollsWithoutAPlugin)
{
    EXPECT_EQ(0xFF, padStartPoll(1));
    EXPECT_EQ(0x41, padPoll(1, 0x42));
    PadPluginEntryPoints saved = pad2Plugin;
    pad2Plugin = PadPluginEntryPoints();
    EXPECT_EQ(0xFF, padStartPoll(2));
    EXPECT_EQ(0xFF, padPoll(2, 0x42));
    pad2Plugin = saved;
}

} // namespace
