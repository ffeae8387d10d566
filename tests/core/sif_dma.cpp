// The EE's SIF channels: SIF1 packets written into IOP RAM by normal and
// chain transfers, the IOP run that waits for IOP code to take a packet
// (tests/guest/iop/sif_take.S), and the SIF0 and SIF2 starts.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dmac.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/memory.h"
#include "core/sif.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "support/iop_guest.h"

namespace {

// Starts SIF transfers by writing channel control registers, then checks the words in IOP RAM, the
// channel and packet state, the interrupt status and the console text. SetUp resets the machine
// and zeroes IOP RAM, so a word that nothing wrote reads 0. Most SIF1 tests go through send, and
// results are checked right after it, because the transfer has run by the time the register write
// returns. sif1Packet carries an unfinished packet from one transfer to the next, so an open
// packet changes how the following words are read until a reset closes it.
std::string console;

// EeData serves both as a DMA address and as an offset into eeMemRam, which works because EE RAM
// starts at address 0.
enum : u32 {
    Sif1Chcr = 0x1000C400,
    Sif0Chcr = 0x1000C000,
    Sif2Chcr = 0x1000C800,
    EeData = 0x00100000,
    IopBusy = 0x01000000,
};

// Word 0 of a packet header: destination and attribute.
u32 header(u32 destination, u32 attribute) { return (attribute << 24) | destination; }

class SifDma : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(0, eeMachineInit());
    }

    void SetUp() override
    {
        config.PsxOut = 1;
        console.clear();
        // Hooked before the reset, so reset output can land in the text too; tests therefore
        // search it instead of comparing it whole.
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
        eeMachineReset();
        memset(iopMemRam, 0, IOP_RAM_SIZE);
        // Set by hand so that a test can see whether a transfer cleared it.
        iopDmaChannel(10)->chcr = IopBusy;
    }

    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        // Undoes the limit of 1000 that the bounded wait test sets.
        sifIopWaitBlocks = 0x100000;
        iopDmaStartTable[10] = savedSif1Start;
    }

    // Words at EE RAM `at`, then a normal SIF1 transfer of them.
    static void send(const std::vector<u32> &words, u32 at = EeData)
    {
        // QWC counts 16-byte quadwords, so the data must be a multiple of four words: 8 words give
        // QWC 2.
        ASSERT_EQ(0u, words.size() % 4);
        memcpy(eeMemRam + at, words.data(), words.size() * 4);
        DmaChannelRegs *ch = dmaChannel(DMAC_SIF1);
        ch->madr = at;
        ch->qwc = (u32)words.size() / 4;
        // MADR and QWC must be in place first, as this write starts the channel. With STR alone
        // the mode bits are 0, a normal transfer without tags.
        eeHwWrite32(Sif1Chcr, DMA_CHCR_STR);
    }

    // The address is a plain offset into IOP RAM; mirrors are not folded here, so 0x7FFFF8 has to
    // be read as 0x1FFFF8.
    static u32 iopWord(u32 address)
    {
        u32 v;
        memcpy(&v, iopMemRam + address, 4);
        return v;
    }

    static std::vector<u32> iopWords(u32 address, u32 n)
    {
        std::vector<u32> v(n);
        memcpy(v.data(), iopMemRam + address, 4 * n);
        return v;
    }

    // GoogleTest builds a new fixture object per test, so this copy is taken before the test body
    // can replace the entry.
    IopDmaStart savedSif1Start = iopDmaStartTable[10];
};

TEST_F(SifDma, NormalTransfersCutPackets)
{
    std::vector<u32> twelve;
    for (u32 i = 0; i < 12; i++)
        twelve.push_back(0x100 + i);
    struct Case {
        const char *name;
        std::vector<u32> data;
        u32 destination;
        std::vector<u32> landed; // at the destination, then one untouched word
        u32 left;                // words the packet still expects
        bool busyCleared;
    } cases[] = {
        {"header only, last packet", {header(0x1000, 0x80), 0, 0, 0}, 0x1000, {}, 0, true},
        {"12 words in QWC 4", {}, 0x2000, twelve, 0, false},
        {"more words than the header says", {header(0x3000, 0), 4, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
         0x3000, {1, 2, 3, 4, 5, 6, 7, 8}, 0, false},
        {"a packet left open", {header(0x4000, 0), 8, 0, 0, 9, 9, 9, 9}, 0x4000, {9, 9, 9, 9}, 4, false},
    };
    // Header quadword plus twelve words makes 16 words, hence QWC 4.
    cases[1].data = {header(0x2000, 0), 12, 0, 0};
    cases[1].data.insert(cases[1].data.end(), twelve.begin(), twelve.end());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a reset machine, zeroed IOP RAM and a busy bit that is set again.
        SetUp();
        send(c.data);
        std::vector<u32> want = c.landed;
        // The extra zero catches a write that runs one word too far.
        want.push_back(0);
        EXPECT_EQ(want, iopWords(c.destination, (u32)want.size()));
        // With 4 words announced and 8 sent, the count ends at 0 instead of wrapping below it;
        // with 8 announced and 4 sent, 4 remain.
        EXPECT_EQ(c.left, sif1Packet.expected);
        EXPECT_EQ(c.busyCleared, (iopDmaChannel(10)->chcr & IopBusy) == 0);
        EXPECT_EQ(0u, dmaChannel(DMAC_SIF1)->chcr & DMA_CHCR_STR);
        // Bit 6 is the status bit of channel 6, SIF1.
        EXPECT_EQ(0x40u, eeHwReg16(EE_HW_D_STAT));
        sifReset();
    }
}

TEST_F(SifDma, PacketContinuesAcrossTransfers)
{
    send({header(0x5000, 0x80), 8, 0, 0});
    EXPECT_EQ(8u, sif1Packet.expected);
    // The attribute acts at every piece of the packet.
    EXPECT_EQ(0u, iopDmaChannel(10)->chcr & IopBusy);
    // Set again so that the second piece has something to clear.
    iopDmaChannel(10)->chcr = IopBusy;
    send({1, 2, 3, 4, 5, 6, 7, 8}, EeData + 0x100);
    EXPECT_EQ(0u, iopDmaChannel(10)->chcr & IopBusy);
    EXPECT_EQ(std::vector<u32>({1, 2, 3, 4, 5, 6, 7, 8, 0}), iopWords(0x5000, 9));
    EXPECT_EQ(0u, sif1Packet.expected);
    // The next transfer starts with a header again.
    send({header(0x5100, 0), 4, 0, 0, 0xA, 0xB, 0xC, 0xD}, EeData + 0x200);
    EXPECT_EQ(std::vector<u32>({0xA, 0xB, 0xC, 0xD}), iopWords(0x5100, 4));
}

TEST_F(SifDma, ChainSendsTagPayloadAheadOfData)
{
    // cnt: its data is a header for two words; end: no data, its tag's
    // words 2-3 are those two words.
    u32 tags[] = {
        0x10000001, 0, 0xEEEE, 0xFFFF, // cnt, QWC 1 (payload: no packet open yet)
        header(0x6000, 0), 2, 0, 0,
        0x70000000, 0, 0xAAAA, 0xBBBB, // end, QWC 0
    };
    // The order matters: were cnt's payload sent after its quadword, 0xEEEE and 0xFFFF would fill
    // the two words the header opened at 0x6000.
    memcpy(eeMemRam + EeData, tags, sizeof tags);
    DmaChannelRegs *ch = dmaChannel(DMAC_SIF1);
    ch->qwc = 0;
    ch->tadr = EeData;
    // Bit 2 selects chain mode, and TTE sends the tag's upper two words along.
    eeHwWrite32(Sif1Chcr, DMA_CHCR_STR | DMA_CHCR_TTE | (1u << 2));
    EXPECT_EQ(std::vector<u32>({0xAAAA, 0xBBBB, 0}), iopWords(0x6000, 3));
    EXPECT_EQ(0u, sif1Packet.expected);
    EXPECT_EQ(0u, ch->tadr);
    EXPECT_EQ(0u, ch->qwc);
    // CHCR keeps the upper half of the last tag, here 0x7000 from the end tag 0x70000000.
    EXPECT_EQ(0x7000u, ch->chcr >> 16);
    EXPECT_EQ(0x40u, eeHwReg16(EE_HW_D_STAT));
}

TEST_F(SifDma, BadSourceIsABusError)
{
    DmaChannelRegs *ch = dmaChannel(DMAC_SIF1);
    // The first address past the 32 MB of EE RAM.
    ch->madr = 0x02000000;
    ch->qwc = 1;
    eeHwWrite32(Sif1Chcr, DMA_CHCR_STR);
    // Bit 15 is the bus error and bit 6 the channel's own end, so a refused transfer still
    // completes.
    EXPECT_EQ(0x8040u, eeHwReg16(EE_HW_D_STAT));
    EXPECT_EQ(0u, ch->chcr & DMA_CHCR_STR);
}

TEST_F(SifDma, WordsPastMappedIopMemoryAreDropped)
{
    ASSERT_EQ(nullptr, iopMemSpan(0x800000, 4));
    // 0x7FFFF8 is the last mirror of RAM; 0x800000 has nothing behind it.
    send({header(0x7FFFF8, 0), 4, 0, 0, 0x11, 0x22, 0x33, 0x44});
    EXPECT_EQ(std::vector<u32>({0x11, 0x22}), iopWords(0x1FFFF8, 2));
    // 0x33 was bound for 0x800000; folding that address into RAM would have put it at 0.
    EXPECT_EQ(0u, iopWord(0));
    EXPECT_NE(std::string::npos, console.find("SIF1: 2 words to unmapped IOP memory at 0x7FFFF8 dropped")) << console;
}

// Stands in for the IOP's own SIF1 channel: a start with the packet mode
// ends the EE's wait.
void takeSif1Packet(u32, u32, u32 chcr)
{
    if (chcr == 0x41000300 && sif1WaitIop)
        sif1WaitIop = 0;
}

TEST_F(SifDma, InterruptPacketRunsTheIopUntilItIsTaken)
{
    IopGuestProgram iop;
    ASSERT_TRUE(iopGuestLoad("sif_take", &iop)) << iop.error;
    // The guest's start of its own channel now ends up in takeSif1Packet, which clears
    // sif1WaitIop.
    iopDmaStartTable[10] = takeSif1Packet;
    // Channel 10 is the fourth of the channels 7 and up that DICR2 covers: its enable is bit 16 +
    // 3 = 19 and its flag bit 24 + 3 = 27.
    IOP_DICR2 = 1u << 19;
    send({header(0x8000, 0x40), 4, 0, 0, 5, 6, 7, 8});
    EXPECT_EQ(1u, iopGuestWord(iopGuestSymbol(iop, "taken")));
    EXPECT_EQ(0, sif1WaitIop);
    EXPECT_EQ(0u, IOP_I_CTRL);
    EXPECT_NE(0u, IOP_DICR2 & (1u << 27));
    // Bit 3 of I_STAT is the IOP's DMA interrupt.
    EXPECT_NE(0u, IOP_I_STAT & 8);
    EXPECT_EQ(std::vector<u32>({5, 6, 7, 8}), iopWords(0x8000, 4));
    EXPECT_EQ(std::string::npos, console.find("given up")) << console;
}

TEST_F(SifDma, WaitsForAnIopThatNeverTakesAreBounded)
{
    IopGuestProgram iop;
    ASSERT_TRUE(iopGuestLoad("sif_take", &iop)) << iop.error;
    iopRegs.pc = iopGuestSymbol(iop, "parked");
    // Parked code leaves this at 1, so the wait for interrupts to go off must give up as well as
    // the wait for the packet.
    IOP_I_CTRL = 1;
    IOP_DICR2 = 0;
    sifIopWaitBlocks = 1000;
    send({header(0x8000, 0x40), 0, 0, 0});
    EXPECT_EQ(0, sif1WaitIop);
    EXPECT_EQ(0u, IOP_DICR2 & (1u << 27)) << "no flag without the enable bit";
    EXPECT_NE(std::string::npos, console.find("SIF1: the IOP did not take the packet, given up\n")) << console;
    EXPECT_NE(std::string::npos, console.find("SIF1: the IOP kept its interrupts on, given up\n")) << console;
}

TEST_F(SifDma, ResetClosesAPacketCutOff)
{
    send({header(0x9000, 0), 8, 0, 0});
    ASSERT_EQ(8u, sif1Packet.expected);
    eeMachineReset();
    EXPECT_EQ(0u, sif1Packet.expected);
    send({header(0x9100, 0), 4, 0, 0, 1, 2, 3, 4});
    EXPECT_EQ(std::vector<u32>({1, 2, 3, 4}), iopWords(0x9100, 4));
    // Had the packet stayed open, the second header would have been taken as its data and landed
    // here.
    EXPECT_EQ(0u, iopWord(0x9000));
}

TEST_F(SifDma, Sif0AndSif2StartsOnlyEnd)
{
    std::vector<u8> before(eeHwRegs, eeHwRegs + 0x10000);
    eeHwWrite32(Sif2Chcr, DMA_CHCR_STR);
    std::vector<u8> after(eeHwRegs, eeHwRegs + 0x10000);
    EXPECT_EQ(0x80u, eeHwReg16(EE_HW_D_STAT));
    // With the expected status bit masked out, equality also shows that STR was cleared again.
    after[EE_HW_D_STAT] &= ~0x80;
    EXPECT_EQ(before, after) << "SIF2 changes only STR and its status bit";

    eeHwWrite32(Sif0Chcr, 0x184);
    // 0x184 loses only STR, 0x100.
    EXPECT_EQ(0x84u, dmaChannel(DMAC_SIF0)->chcr);
    EXPECT_EQ(0x80u, eeHwReg16(EE_HW_D_STAT)) << "SIF0 sets no status bit";
}

} // namespace
