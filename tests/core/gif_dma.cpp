// The GIF channel, its chain walk and MFIFO drain, and the GS privileged
// registers as the plugin sees them.
#include "tests/core/hw_fixture.h"

namespace {

// Each test lays out memory and channel registers, starts a transfer by writing CHCR, then checks
// what the plugin recorded and what the registers hold. The transfer is over when that write
// returns, so no test steps the machine. MADR, QWC and TADR must be set before the start. A test
// with a second scenario clears gsRecord.packets first, since the record accumulates.
class GifDma : public HwTest {
protected:
    static void startGif(u32 chcr) { setReg(DMAC_GIF, CHCR, chcr | DMA_CHCR_STR); }

    // The packets received, as "<fill byte in hex>x<quadwords>" words.
    static std::string received()
    {
        std::string s;
        char buf[16];
        for (const auto &p : gsRecord.packets) {
            // Only the first byte of a packet is shown, so this identifies blocks and their order
            // but does not verify their full contents. An empty packet would appear as 00x0.
            snprintf(buf, sizeof buf, "%s%02xx%u", s.empty() ? "" : " ", p.empty() ? 0 : p[0],
                     (unsigned)(p.size() / 16));
            s += buf;
        }
        return s;
    }
};

constexpr u32 CHAIN = 1u << 2;

TEST_F(GifDma, NormalTransferHandsThePacketOverByteForByte)
{
    // Multiplying by an odd number makes all 48 bytes differ, so a shifted or repeated quadword
    // cannot pass the comparison.
    for (u32 i = 0; i < 48; i++) eeMemRam[0x2000 + i] = (u8)(i * 7 + 3);
    setReg(DMAC_GIF, MADR, 0x2000);
    setReg(DMAC_GIF, QWC, 3);
    startGif(0);
    ASSERT_EQ(gsRecord.packets.size(), 1u);
    EXPECT_EQ(gsRecord.packets[0], std::vector<u8>(eeMemRam + 0x2000, eeMemRam + 0x2030));
    EXPECT_EQ(reg(DMAC_GIF, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 0x4);
}

TEST_F(GifDma, AnUnreachableSpanNeverReachesThePlugin)
{
    // Two quadwords from here end at 0x02000010, past the 32 MB of RAM. The first one is
    // reachable, yet it is not sent either: the span is refused whole. The channel still
    // completes, with the bus error bit 0x8000 beside its own 0x4.
    setReg(DMAC_GIF, MADR, 0x01FFFFF0);
    setReg(DMAC_GIF, QWC, 2);
    startGif(0);
    EXPECT_TRUE(gsRecord.packets.empty());
    EXPECT_EQ(dStat(), 0x8004);
}

TEST_F(GifDma, ChainCallsNestAndReturnInnermostFirst)
{
    // The return address is the quadword after the call's data: 0x1010 + 2 * 16 = 0x1030. The
    // nested call at 0x2000 likewise saves 0x2020, which the ret at 0x3000 takes first.
    putTag(0x1000, DMA_TAG_CALL, 2, 0x2000);
    putData(0x1010, 2, 0xA1);
    putTag(0x1030, DMA_TAG_CNT, 1, 0);
    putData(0x1040, 1, 0xA2);
    // A tag with no data adds no packet, so nothing stands between a2 and d1 in the result.
    putTag(0x1050, DMA_TAG_NEXT, 0, 0x4000);
    putTag(0x2000, DMA_TAG_CALL, 1, 0x3000);
    putData(0x2010, 1, 0xB1);
    putTag(0x2020, DMA_TAG_RET, 1, 0);
    putData(0x2030, 1, 0xB2);
    putTag(0x3000, DMA_TAG_RET, 1, 0);
    putData(0x3010, 1, 0xC1);
    putTag(0x4000, DMA_TAG_REF, 1, 0x5000);
    putData(0x5000, 1, 0xD1);
    putTag(0x4010, DMA_TAG_END, 1, 0);
    putData(0x4020, 1, 0xE1);

    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN);
    EXPECT_EQ(received(), "a1x2 b1x1 c1x1 b2x1 a2x1 d1x1 e1x1");
    EXPECT_EQ(reg(DMAC_GIF, TADR), 0u);
    EXPECT_EQ(reg(DMAC_GIF, QWC), 0u);
    EXPECT_EQ(reg(DMAC_GIF, ASR0), 0u);
    EXPECT_EQ(reg(DMAC_GIF, ASR1), 0u);
    EXPECT_EQ(reg(DMAC_GIF, CHCR), (DMA_TAG_END << 28) | CHAIN);
    EXPECT_EQ(dStat(), 0x4);

    // Stopped after the two calls, the return addresses are still there.
    eeHwReset();
    gsRecord.packets.clear();
    // Replacing the innermost ret with an end leaves both saved addresses unpopped.
    putTag(0x3000, DMA_TAG_END, 0, 0);
    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN);
    EXPECT_EQ(received(), "a1x2 b1x1");
    EXPECT_EQ(reg(DMAC_GIF, ASR0), 0x1030u);
    EXPECT_EQ(reg(DMAC_GIF, ASR1), 0x2020u);
}

TEST_F(GifDma, RefeLeavesTadrPastTheTag)
{
    putTag(0x1000, DMA_TAG_REFE, 1, 0x5000);
    putData(0x5000, 1, 0xD1);
    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN);
    EXPECT_EQ(received(), "d1x1");
    // This differs from an end tag, after which the nested chain test finds TADR at zero.
    EXPECT_EQ(reg(DMAC_GIF, TADR), 0x1010u);
    EXPECT_EQ(reg(DMAC_GIF, QWC), 0u);
}

TEST_F(GifDma, TagInterruptStopsBeforeTheTagsData)
{
    putTag(0x1000, DMA_TAG_CNT, 1, 0);
    putData(0x1010, 1, 0x11);
    putTag(0x1020, DMA_TAG_CNT, 1, 0, true);
    putData(0x1030, 1, 0x22);
    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN | DMA_CHCR_TIE);
    EXPECT_EQ(received(), "11x1");
    EXPECT_EQ(reg(DMAC_GIF, TADR), 0x1020u);
    EXPECT_EQ(reg(DMAC_GIF, CHCR), (DMA_TAG_CNT << 28) | CHAIN | DMA_CHCR_TIE)
        << "the stopping tag's bits are not taken: they follow its data";
    EXPECT_EQ(dStat(), 0x4);

    // Without TIE the IRQ bit alone does not stop the walk.
    eeHwReset();
    gsRecord.packets.clear();
    // This walk goes on past 0x1030, so it needs an end tag where the second block stops.
    putTag(0x1040, DMA_TAG_END, 0, 0);
    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN);
    EXPECT_EQ(received(), "11x1 22x1");
}

TEST_F(GifDma, TagTransferOnlyPrintsThePayload)
{
    putTag(0x1000, DMA_TAG_END, 1, 0, false, 0x89ABCDEF, 0x01234567);
    putData(0x1010, 1, 0x66);
    setReg(DMAC_GIF, TADR, 0x1000);
    startGif(CHAIN | DMA_CHCR_TTE);
    EXPECT_EQ(received(), "66x1");
    // The tag's last word is printed first and without zero padding, so 0x01234567 loses its
    // leading zero.
    EXPECT_EQ(consoleText, "GIF TTE: 1234567_89abcdef\n");
}

TEST_F(GifDma, DrainSelectedLeavesTheChannelToTheMfifo)
{
    eeMemWrite32(0x1000E000, 0xC);
    putData(0x2000, 1, 0x11);
    setReg(DMAC_GIF, MADR, 0x2000);
    setReg(DMAC_GIF, QWC, 1);
    startGif(0);
    EXPECT_TRUE(gsRecord.packets.empty());
    EXPECT_EQ(reg(DMAC_GIF, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 0x4);

    // Only CHCR is written again, so this packet also shows that the refused start left MADR and
    // QWC as they were.
    startGif(DMA_CHCR_DIR);
    EXPECT_EQ(received(), "11x1");
}

TEST_F(GifDma, FromScratchpadDrainsTheRingToTheGs)
{
    eeMemWrite32(0x1000E000, 0xC);
    eeMemWrite32(0x1000E050, 0x00300000);
    setReg(DMAC_GIF, TADR, 0x00300000);
    putTag(0x80000100, DMA_TAG_CNT, 1, 0);
    putData(0x80000110, 1, 0x31);
    // The ref's data lies in main RAM, so the next tag follows directly at 0x80000130.
    putTag(0x80000120, DMA_TAG_REF, 1, 0x6000);
    putData(0x6000, 1, 0x41);
    putTag(0x80000130, DMA_TAG_END, 1, 0);
    putData(0x80000140, 1, 0x51);
    setReg(DMAC_FROM_SPR, SADR, 0x100);
    setReg(DMAC_FROM_SPR, QWC, 6);
    setReg(DMAC_FROM_SPR, MADR, 0x7000);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_EQ(received(), "31x1 41x1 51x1");
    EXPECT_EQ(reg(DMAC_GIF, QWC), 0u);
    EXPECT_EQ(eeMemRam[0x7000], 0) << "nothing copied to MADR";
    // Only the from-SPR channel's bit is raised; the GIF's 0x4 stays clear although its data was
    // sent.
    EXPECT_EQ(dStat(), 0x100);

    // A segment that starts with next moves nothing.
    gsRecord.packets.clear();
    putTag(0x80000100, DMA_TAG_NEXT, 1, 0x6000);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_TRUE(gsRecord.packets.empty());

    // A bad data address is the from-SPR channel's bus error.
    eeHwReset();
    eeMemWrite32(0x1000E000, 0xC);
    setReg(DMAC_GIF, CHCR, DMA_CHCR_DIR);
    // Set directly in the register, because setting STR through setReg would start a transfer.
    eeHwReg32(0xA000) |= DMA_CHCR_STR; // busy, as a drained channel is
    putTag(0x80000100, DMA_TAG_REF, 1, 0x02000000);
    setReg(DMAC_FROM_SPR, SADR, 0x100);
    setReg(DMAC_FROM_SPR, QWC, 2);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_TRUE(gsRecord.packets.empty());
    EXPECT_EQ(dStat(), 0x8100);
    EXPECT_EQ(reg(DMAC_GIF, CHCR) & DMA_CHCR_STR, 0u);

    // So is a ring whose tag would run past the scratchpad's end.
    eeHwReset();
    eeMemWrite32(0x1000E000, 0xC);
    // A 16-byte tag here would end at 0x4008, beyond the 16 KB scratchpad.
    setReg(DMAC_FROM_SPR, SADR, 0x3FF8);
    setReg(DMAC_FROM_SPR, QWC, 2);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_TRUE(gsRecord.packets.empty());
    EXPECT_EQ(dStat(), 0x8100);
}

TEST_F(GifDma, PrivilegedRegistersGoToThePluginUnmasked)
{
    eeMemWrite32(0xB2000010, 5);
    eeMemWrite64(0x12000020, 0x1122334455667788ull);
    u64 q[2] = {1, 2};
    eeMemWrite128(0x12000040, q);
    // The plugin gets the address without its upper segment bits, so 0xB2000010 arrives as
    // 0x12000010. The 128-bit write arrives as two 64-bit writes, low half first.
    std::vector<std::pair<u32, u64>> want = {
        {0x12000010, 5}, {0x12000020, 0x1122334455667788ull}, {0x12000040, 1}, {0x12000048, 2}};
    EXPECT_EQ(gsRecord.writes, want);
}

TEST_F(GifDma, CsrReportsOneVerticalBlankOnce)
{
    gsRecord.readValue = 0x40;
    gsCsrVsyncPending = 1;
    EXPECT_EQ(eeMemRead32(0x12001010), 0x40u) << "only CSR takes the flag";
    // The pending flag adds 0x8 to the plugin's 0x40 and is used up by this read, so the next one
    // returns 0x40. The earlier read of another register left it pending.
    EXPECT_EQ(eeMemRead32(0xB2001000), 0x48u) << "masked address still gets the rule";
    EXPECT_EQ(eeMemRead32(0xB2001000), 0x40u);
    // Set again because the 64-bit read must apply and consume the flag too.
    gsCsrVsyncPending = 1;
    EXPECT_EQ(eeMemRead64(0x12001000), 0x48ull);
    EXPECT_EQ(eeMemRead64(0x12001000), 0x40ull);
}

TEST_F(GifDma, PluginInterruptRaisesIntcGs)
{
    gsIrqHandler();
    EXPECT_EQ(intcStat(), INTC_GS);
}

} // namespace
