// IOP DMA channels: the SPU2 channels finishing through their events, the
// ordering-table clear, SIF0 tag chains into EE memory (also received by
// an EE program) and SIF1's ready signal; lengths cut where memory ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/memory.h"
#include "core/sif.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_dma.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "support/ee_guest.h"
#include "support/iop_guest.h"
#include "support/paths.h"

namespace {

// Bit 24 of a channel's CHCR. The tests write it to start a channel and read it back to tell a
// running channel from a finished one.
enum : u32 { Busy = 0x01000000 };

// Registers of channel n in the hardware page.
u32 chanReg(u32 n, u32 r) { return (n < 7 ? 0x1F801080 + 16 * n : 0x1F801500 + 16 * (n - 7)) + r; }

// Each channel owns four bits of its DPCR and the top one enables it: channel 4 is bit 19 of the
// first register, channel 9 is bit 4 * 2 + 3 = 11 of the second. The old value is ORed in so that
// the other channels keep their settings.
void enable(u32 n)
{
    u32 dpcr = n < 7 ? 0x1F8010F0 : 0x1F801570;
    iopMemWrite32(dpcr, iopMemRead32(dpcr) | (1u << (4 * (n % 7) + 3)));
}

// The CHCR write must come last, because it sets the transfer going and the address and count have
// to be in place by then. TADR, at offset 12, is left alone, so a chain test writes it before
// calling this.
void start(u32 n, u32 madr, u32 bcr, u32 chcr)
{
    enable(n);
    iopMemWrite32(chanReg(n, 0), madr);
    iopMemWrite32(chanReg(n, 4), bcr);
    iopMemWrite32(chanReg(n, 8), chcr);
}

// One call into the sound plugin. The memory pointer is a host address inside IOP RAM; interrupt
// calls record null and 0.
struct SpuCall {
    std::string entry;
    const u8 *memory;
    s32 halfwords;
};
std::vector<SpuCall> spuCalls;

// The entry points are given no hint of which one was called, so each gets its own instantiation,
// and CORE supplies the digit that ends names such as "write4".
template <char CORE, bool TO_SOUND>
void recordDma(u16 *memory, s32 halfwords)
{
    spuCalls.push_back({std::string(TO_SOUND ? "write" : "read") + CORE, (const u8 *)memory, halfwords});
    // A read must leave something visible in IOP memory, so the buffer is filled with a known
    // byte; the count is in halfwords, hence the doubling.
    if (!TO_SOUND)
        memset(memory, 0xA5, (size_t)halfwords * 2);
}
template <char CORE>
void recordInterrupt()
{
    spuCalls.push_back({std::string("interrupt") + CORE, nullptr, 0});
}

std::string console;

class IopDma : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        saved = spu2Plugin;
        spu2Plugin.SPU2writeDMA4Mem = recordDma<'4', true>;
        spu2Plugin.SPU2readDMA4Mem = recordDma<'4', false>;
        spu2Plugin.SPU2writeDMA7Mem = recordDma<'7', true>;
        spu2Plugin.SPU2readDMA7Mem = recordDma<'7', false>;
        spu2Plugin.SPU2interruptDMA4 = recordInterrupt<'4'>;
        spu2Plugin.SPU2interruptDMA7 = recordInterrupt<'7'>;
        spuCalls.clear();
        iopRegs.cycle = 5000;
        IOP_I_STAT = 0;
        console.clear();
        config.PsxOut = 1;
        // A lambda without captures converts to the plain function pointer the hook takes, which
        // is why the text goes to a global string.
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
    }
    void TearDown() override
    {
        spu2Plugin = saved;
        platformSetConsoleHook(nullptr, nullptr);
    }
    Spu2PluginEntryPoints saved;
};

// Data moves when CHCR is written; only the end of the transfer waits for the event. The length is
// blocks times words: 0x00010010 is 1 * 16 words, or 32 halfwords. The delay is one cycle per
// word, with 32768 more on channel 4, so 16 words give 32784 there and 16 on channel 7. The cut
// case keeps 4 words: 8 halfwords and 32772 cycles.
TEST_F(IopDma, SoundChannelsFinishThroughTheirEvents)
{
    struct Case {
        u32 channel, madr, bcr, chcr;
        const char *entry;
        s32 halfwords;
        u32 delay;
    };
    static const Case cases[] = {
        {4, 0x2000, 0x00010010, 0x01000201, "write4", 32, 32784},
        {4, 0x2000, 0x00020010, 0x01000200, "read4", 64, 32800},
        {7, 0x2000, 0x00010010, 0x01000201, "write7", 32, 16},
        {7, 0x3000, 0x00040008, 0x01000200, "read7", 64, 32},
        // Cut where RAM ends: 16 bytes are left after 0x1FFFF0.
        {4, 0x801FFFF0, 0x00010010, 0x01000201, "write4", 8, 32772},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        SetUp();
        // Interrupt enables start at bit 16 of each DICR and the matching flags at bit 24, so
        // channel 4 uses bits 20 and 28, and channel 7 uses bits 16 and 24 of the second register.
        iopMemWrite32(c.channel < 7 ? 0x1F8010F4 : 0x1F801574, 1u << (16 + c.channel % 7));
        start(c.channel, c.madr, c.bcr, c.chcr);
        ASSERT_EQ(1u, spuCalls.size());
        EXPECT_EQ(c.entry, spuCalls[0].entry);
        EXPECT_EQ(c.halfwords, spuCalls[0].halfwords);
        EXPECT_EQ(iopMemRam + (c.madr & 0x1FFFFF), spuCalls[0].memory);
        if (c.chcr == 0x01000200) {
            EXPECT_EQ(0xA5A5A5A5u, iopMemRead32(c.madr)) << "sound memory landed in IOP memory";
        }
        // Stops one cycle short of the delay first, so that an event that comes early fails as
        // well as one that comes late.
        iopRegs.cycle += c.delay - 1;
        iopBranchTest();
        EXPECT_EQ(Busy, iopMemRead32(chanReg(c.channel, 8)) & Busy) << "busy until the event";
        EXPECT_EQ(1u, spuCalls.size());
        iopRegs.cycle += 1;
        iopBranchTest();
        EXPECT_EQ(0u, iopMemRead32(chanReg(c.channel, 8)) & Busy);
        ASSERT_EQ(2u, spuCalls.size());
        // Picks the channel digit out of the entry name: index 4 in "read4", index 5 in "write4".
        EXPECT_EQ(std::string("interrupt") + c.entry[c.entry[0] == 'r' ? 4 : 5], spuCalls[1].entry);
        u32 dicr = iopMemRead32(c.channel < 7 ? 0x1F8010F4 : 0x1F801574);
        EXPECT_EQ(1u << (24 + c.channel % 7), dicr & 0xFF000000);
        EXPECT_EQ(8u, IOP_I_STAT & 8);
    }
    if (HasFailure())
        return;
    // SetUp empties the console for each case, so this sees only the last case's text. The case
    // that is cut has to stay last in the table.
    EXPECT_NE(std::string::npos, console.find("cut to 16")) << console;
}

TEST_F(IopDma, SoundChannelRefusesOtherModesAndReadOnlyMemory)
{
    // Mode bits 0x100 are neither the write (0x201) nor the read (0x200), so no plugin call is
    // made and no event becomes pending.
    start(4, 0x2000, 0x00010010, 0x01000100);
    EXPECT_TRUE(spuCalls.empty());
    EXPECT_EQ(0u, iopRegs.interrupt & (1u << IOP_EVENT_DMA4));
    EXPECT_EQ(Busy, iopMemRead32(chanReg(4, 8)) & Busy) << "an unknown mode stays busy";

    // Sound memory is never written over the BIOS image.
    start(7, 0xBFC00000, 0x00010010, 0x01000200);
    EXPECT_TRUE(spuCalls.empty());
    iopRegs.cycle += 1;
    iopBranchTest();
    EXPECT_EQ(0u, iopMemRead32(chanReg(7, 8)) & Busy) << "the channel still ends";
}

TEST_F(IopDma, OrderingTableClearLinksWordsDownwards)
{
    struct Case {
        u32 madr, bcr;
        std::vector<std::pair<u32, u32>> words;  // address, value
    };
    // Each word holds the 24-bit address of the word below it, and the last holds the end mark
    // 0xFFFFFF. From 0x100C with a count of 4, the links run down to 0x1000, and 0x0FFC must stay
    // 0. A count of 0 writes just the end mark, one word above the start address.
    const Case cases[] = {
        {0x100C, 4, {{0x100C, 0x1008}, {0x1008, 0x1004}, {0x1004, 0x1000}, {0x1000, 0xFFFFFF}, {0x0FFC, 0}}},
        {0x80201004, 2, {{0x1004, 0x201000}, {0x1000, 0xFFFFFF}}},  // a mirror keeps its own links
        {0x1000, 0, {{0x1004, 0xFFFFFF}, {0x1000, 0}}},
        // A count past the bottom of memory stops at address 0.
        {0x0008, 0xFFFFFFFF, {{0x0008, 0x000004}, {0x0004, 0x000000}, {0x0000, 0xFFFFFF}}},
    };
    for (const Case &c : cases) {
        SetUp();
        iopMemWrite32(0x1F8010F4, 1u << 22);
        start(6, c.madr, c.bcr, 0x11000002);
        for (const auto &w : c.words)
            EXPECT_EQ(w.second, iopMemRead32(w.first)) << std::hex << c.madr << " " << c.bcr << " at " << w.first;
        EXPECT_EQ(0u, iopMemRead32(chanReg(6, 8)) & Busy);
        EXPECT_EQ(1u << 30, IOP_DICR & (1u << 30));
    }
    // Another mode only completes.
    SetUp();
    start(6, 0x100C, 4, 0x11000000);
    EXPECT_EQ(0u, iopMemRead32(0x100C));
    EXPECT_EQ(0u, iopMemRead32(chanReg(6, 8)) & Busy);
}

class IopDmaSif : public IopDma {
protected:
    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(0, eeMachineInit());
    }
    // The machine reset goes first, so the cycle count, plugin entries and console hook set by the
    // base class are the ones the test sees. The EE area is zeroed so that a word that never
    // arrived reads as 0.
    void SetUp() override
    {
        eeMachineReset();
        IopDma::SetUp();
        eeHwReg16(EE_HW_D_STAT) = 0;
        memset(eeMemRam + 0x300000, 0, 0x1000);
    }
    // The words are the IOP source address with flags in its top bits, the word count, the EE tag
    // word and the EE destination. A failed assertion here returns from this helper only, not from
    // the test.
    static void tag(u32 at, u32 w0, u32 w1, u32 w2, u32 w3)
    {
        u32 t[4] = {w0, w1, w2, w3};
        ASSERT_TRUE(iopMemCopyTo(at, t, sizeof t));
    }
    static u32 ee(u32 address)
    {
        u32 v;
        memcpy(&v, eeMemRam + address, 4);
        return v;
    }
};

// BCR counts the words of the tags, four each, not the data they describe: a count of 8 ends the
// chain after two tags. The third is then never read, so neither its EE status bit nor an IOP
// interrupt flag appears.
TEST_F(IopDmaSif, Sif0ChainCopiesEachTagsWords)
{
    struct Case {
        const char *name;
        u32 bcr, lastW0, lastW2, dicr2;
        u32 copies;  // tags whose words arrived
        bool eeStatus, iopFlag;
    };
    static const Case cases[] = {
        {"last tag marked, EE status asked", 0x100, 0xC0000000, 0x80000000, 1u << 18, 3, true, true},
        {"no EE status bit", 0x100, 0xC0000000, 0, 1u << 18, 3, false, true},
        {"interrupt bit without the enable", 0x100, 0xC0000000, 0x80000000, 0, 3, true, false},
        {"count ends the chain", 8, 0, 0x80000000, 1u << 18, 2, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (u32 i = 0; i < 64; i++)
            iopMemWrite32(0x4000 + 4 * i, 0x90000000 + i);
        tag(0x8000, 0x4000, 4, 0, 0x300000);
        tag(0x8010, 0x4010, 2, 0, 0x300100);
        tag(0x8020, 0x4020 | c.lastW0, 3, c.lastW2, 0x300200);
        tag(0x8030, 0x4030 | 0x80000000, 1, 0, 0x300300);  // after the end
        IOP_DICR2 = c.dicr2;
        iopMemWrite32(chanReg(9, 12), 0x8000);
        start(9, 0, c.bcr, 0x01000701);
        static const u32 counts[3] = {4, 2, 3};
        for (u32 t = 0; t < 3; t++) {
            // The source words are numbered from 0x4000 on and tag t starts 4 * t words in, so the
            // first word of tag 1 must be 0x90000004.
            for (u32 k = 0; k < counts[t]; k++)
                EXPECT_EQ(t < c.copies ? 0x90000000 + 4 * t + k : 0u, ee(0x300000 + 0x100 * t + 4 * k)) << t;
            EXPECT_EQ(0u, ee(0x300000 + 0x100 * t + 4 * counts[t])) << "past tag " << t;
        }
        EXPECT_EQ(0u, ee(0x300300));
        EXPECT_EQ(c.eeStatus ? 0x20u : 0u, eeHwReg16(EE_HW_D_STAT) & 0x20);
        EXPECT_EQ(0u, iopMemRead32(chanReg(9, 8)) & Busy);
        EXPECT_EQ(0x8000u, iopMemRead32(chanReg(9, 12))) << "TADR is not advanced";
        EXPECT_EQ(c.iopFlag ? 1u << 26 : 0u, IOP_DICR2 & (1u << 26));
        EXPECT_EQ(c.iopFlag ? 8u : 0u, IOP_I_STAT & 8);
    }
}

TEST_F(IopDmaSif, Sif0StopsAtTheEndOfEitherMemory)
{
    struct Case {
        u32 source, words, destination;
        u32 arrived;  // words found at the destination
    };
    // The last count is 0x40000000 words, which is 2^32 bytes and becomes 0 in 32 bits, so the
    // length must be limited before it is turned into bytes.
    static const Case cases[] = {
        {0x1FFFF8, 4, 0x300000, 2},     // RAM ends after two words (the next mirror is not followed)
        {0x7FFFF8, 4, 0x300000, 2},     // so does its last mirror
        {0x4000, 4, 0x1FFFFF8, 2},      // EE RAM ends after two
        {0x4000, 0x40000000, 0x300000, 0x400},  // a count far past both: cut, no crash
    };
    for (const Case &c : cases) {
        SetUp();
        for (u32 i = 0; i < 0x400; i++)
            iopMemWrite32(0x4000 + 4 * i, 0x77000000 + i);
        iopMemWrite32(0x1FFFF8, 0x77000000);
        iopMemWrite32(0x1FFFFC, 0x77000001);
        // This continues the numbering of the two words at the end of RAM. A copy that wrapped
        // round would deliver it as a third match and the count would be 3 instead of 2.
        iopMemWrite32(0, 0x77000002);  // RAM's start, which must not follow
        memset(eeMemRam + 0x1FFFFF0, 0, 16);
        tag(0x8000, c.source | 0x80000000, c.words, 0, c.destination);
        iopMemWrite32(chanReg(9, 12), 0x8000);
        start(9, 0, 4, 0x01000701);
        u32 found = 0;
        // Looks four words past the expected end to catch extra matches, and stops at the end of
        // EE RAM because ee() does no bounds check. For the huge count, 0x400 is the number of
        // numbered words laid down, not the point where the copy is cut.
        for (u32 i = 0; i < c.arrived + 4 && c.destination + 4 * i < EE_RAM_SIZE; i++)
            found += ee(c.destination + 4 * i) == 0x77000000 + i;
        EXPECT_EQ(c.arrived, found) << std::hex << c.source << " " << c.destination;
        if (c.destination + 4 * c.arrived < EE_RAM_SIZE) {
            EXPECT_EQ(0u, ee(c.destination + 4 * c.arrived)) << "nothing past the end";
        }
        EXPECT_EQ(0u, iopMemRead32(chanReg(9, 8)) & Busy);
    }
    // Fewer than four words of count: nothing moves, the channel stays busy.
    SetUp();
    start(9, 0, 3, 0x01000701);
    EXPECT_EQ(Busy, iopMemRead32(chanReg(9, 8)) & Busy);
}

TEST_F(IopDmaSif, Sif1StartTellsTheWaitingEe)
{
    // The first start finds the EE waiting, clears the flag and stays busy. The second finds the
    // flag already 0 and completes at once.
    sif1WaitIop = 1;
    start(10, 0, 0, 0x41000300);
    EXPECT_EQ(0, sif1WaitIop);
    EXPECT_EQ(Busy, iopMemRead32(chanReg(10, 8)) & Busy) << "busy until the EE's last packet";
    start(10, 0, 0, 0x41000300);
    EXPECT_EQ(0u, iopMemRead32(chanReg(10, 8)) & Busy) << "nobody waiting: done at once";
}

TEST_F(IopDmaSif, Sif1PacketIsTakenByIopCodeStartingItsChannel)
{
    // The IOP program waits for the DMA interrupt, then starts channel 10:
    // the EE's wait for it ends without running into its bound.
    IopGuestProgram iop;
    ASSERT_TRUE(iopGuestLoad("sif_take", &iop)) << iop.error;
    IOP_DICR2 = 1u << 19;
    // Set directly in the channel's state, so the channel looks busy without the start that a
    // register write would run.
    iopDmaChannel(10)->chcr = Busy;
    // The first four words are the tag, with destination 0x9000 and a count of 4; the data
    // follows, so 5 is the word expected at 0x9000.
    u32 packet[8] = {0x40000000 | 0x9000, 4, 0, 0, 5, 6, 7, 8};
    sif1WriteIop(packet, 8);
    EXPECT_EQ(1u, iopGuestWord(iopGuestSymbol(iop, "taken")));
    EXPECT_EQ(0, sif1WaitIop);
    EXPECT_EQ(5u, iopMemRead32(0x9000));
    EXPECT_EQ(std::string::npos, console.find("given up")) << console;
}

TEST_F(IopDmaSif, EeProgramReceivesAThreeTagChain)
{
    ASSERT_TRUE(eeGuestReset());
    // This local hides the fixture's ee() function, so results are read through eeGuestRead32
    // instead.
    EeGuestProgram ee;
    std::string error;
    ASSERT_TRUE(eeGuestLoad(guestProgram("ee", "sif0_receive"), &ee, &error)) << error;
    IopGuestProgram iop;
    ASSERT_TRUE(iopGuestLoad("sif0_send", &iop)) << iop.error;
    // Running the EE program is enough to run the IOP sender too, since the EE's branch test
    // drives the IOP.
    ASSERT_TRUE(eeGuestRun(ee, 20000000));
    EXPECT_EQ(18u, eeGuestRead32(eeGuestSymbol(ee, "matched")));
    EXPECT_EQ(3u, eeGuestRead32(eeGuestSymbol(ee, "untouched")));
    EXPECT_EQ(1u, iopGuestWord(iopGuestSymbol(iop, "sent")));
    EXPECT_EQ(1u << 26, IOP_DICR2 & (1u << 26));
}

} // namespace
