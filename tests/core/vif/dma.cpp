// The VIF channels started through CHCR stores: normal and chain
// transfers, a code's data in the next block, stalls and their resumption,
// bus errors, and VIF1 draining the scratchpad ring.
#include "tests/core/vif/fixture.h"

namespace {

constexpr u32 CHAIN = 1u << 2;
constexpr u32 D_CTRL = 0x1000E000, D_RBOR = 0x1000E050, INTC_STAT = 0x1000F000;

class VifDma : public VifTest {
protected:
    // Two quadwords at `at`: a DIRECT of one quadword whose first word is `mark`.
    static void putPacket(u32 at, u32 mark) { putWords(at, {0, 0, 0, vifCode(DIRECT, 0, 1), mark, 0, 0, 0}); }

    // The first word of every path-2 packet, in order.
    static std::vector<u32> marks()
    {
        std::vector<u32> out;
        for (const auto &p : pathTwo) out.push_back(p.empty() ? 0 : p[0]);
        return out;
    }

    static void start(int channel, u32 chcr) { setReg(channel, CHCR, chcr | DMA_CHCR_STR); }

    static void clearStatus()
    {
        eeMemWrite32(INTC_STAT, 0xFFFFFFFF);
        eeMemWrite32(0x1000E010, 0xFFFF);
    }
};

TEST_F(VifDma, NormalTransferRunsTheBlockAsCodes)
{
    putWords(0x2000, {vifCode(STCYCL, 0, 0x0101), vifCode(UNPACK | 0xC, 1, 5), 1, 2, 3, 4, vifCode(MARK, 0, 9), 0});
    setReg(DMAC_VIF1, MADR, 0x2000);
    setReg(DMAC_VIF1, QWC, 2);
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_EQ(lanes(vu1State, 5), std::vector<u32>({1, 2, 3, 4}));
    EXPECT_EQ(vif1Regs.mark, 9u);
    EXPECT_EQ(reg(DMAC_VIF1, MADR), 0x2020u) << "past the block";
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, CHCR), DMA_CHCR_DIR);
    EXPECT_EQ(dStat(), 0x2);

    // VIF0 into VU0, with its own status bit.
    clearStatus();
    putWords(0x2000, {vifCode(ITOP, 0, 7), vifCode(UNPACK | 0xC, 1, 5), 5, 6, 7, 8, 0, 0});
    setReg(DMAC_VIF0, MADR, 0x2000);
    setReg(DMAC_VIF0, QWC, 2);
    start(DMAC_VIF0, DMA_CHCR_DIR);
    EXPECT_EQ(lanes(vu0State, 5), std::vector<u32>({5, 6, 7, 8}));
    EXPECT_EQ(vif0Regs.itops, 7u);
    EXPECT_EQ(dStat(), 0x1);

    // Direction clear: the block goes to the GS as it is, on either VIF.
    for (int ch : {DMAC_VIF0, DMAC_VIF1}) {
        pathTwo.clear();
        setReg(ch, MADR, 0x2000);
        setReg(ch, QWC, 2);
        start(ch, 0);
        ASSERT_EQ(pathTwo.size(), 1u);
        EXPECT_EQ(pathTwo[0].size(), 8u);
        EXPECT_EQ(pathTwo[0][0], vifCode(ITOP, 0, 7));
        EXPECT_EQ(reg(ch, MADR), 0x2020u);
        EXPECT_EQ(reg(ch, QWC), 0u);
    }
}

TEST_F(VifDma, ChainCallsNestAndReturnInnermostFirst)
{
    putTag(0x1000, DMA_TAG_CALL, 2, 0x2000);
    putPacket(0x1010, 0xA1);
    putTag(0x1030, DMA_TAG_END, 2, 0);
    putPacket(0x1040, 0xA2);
    putTag(0x2000, DMA_TAG_CALL, 2, 0x3000);
    putPacket(0x2010, 0xB1);
    putTag(0x2030, DMA_TAG_RET, 2, 0);
    putPacket(0x2040, 0xB2);
    putTag(0x3000, DMA_TAG_RET, 2, 0);
    putPacket(0x3010, 0xC1);

    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(marks(), std::vector<u32>({0xA1, 0xB1, 0xC1, 0xB2, 0xA2}));
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, ASR0), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, ASR1), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, CHCR), (DMA_TAG_END << 28) | CHAIN);
    EXPECT_EQ(dStat(), 0x2);

    // A ret with nothing saved ends the transfer where it stands.
    pathTwo.clear();
    setReg(DMAC_VIF1, TADR, 0x3000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(marks(), std::vector<u32>({0xC1}));
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x3000u);
    EXPECT_EQ(reg(DMAC_VIF1, CHCR) & DMA_CHCR_STR, 0u);

    // refe ends after its data with TADR past the tag.
    pathTwo.clear();
    putTag(0x4000, DMA_TAG_REFE, 2, 0x1010);
    setReg(DMAC_VIF1, QWC, 0);
    setReg(DMAC_VIF1, TADR, 0x4000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(marks(), std::vector<u32>({0xA1}));
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x4010u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
}

TEST_F(VifDma, TagInterruptTakesTheTagButNotItsData)
{
    putTag(0x1000, DMA_TAG_CNT, 2, 0);
    putPacket(0x1010, 0x11);
    putTag(0x1030, DMA_TAG_REF, 2, 0x5000, true);
    putPacket(0x5000, 0x22);
    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN | DMA_CHCR_TIE);
    EXPECT_EQ(marks(), std::vector<u32>({0x11}));
    EXPECT_EQ(reg(DMAC_VIF1, CHCR), 0x80000000 | (DMA_TAG_REF << 28) | CHAIN | DMA_CHCR_TIE);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 2u);
    EXPECT_EQ(reg(DMAC_VIF1, MADR), 0x5000u);
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x1030u);
    EXPECT_EQ(dStat(), 0x2);
}

TEST_F(VifDma, CodesRunIntoTheNextBlock)
{
    // The tag payload holds a DIRECT whose quadword is the tag's data.
    putTag(0x1000, DMA_TAG_CNT, 1, 0, false, vifCode(NOP), vifCode(DIRECT, 0, 1));
    putWords(0x1010, {0x31, 0, 0, 0});
    putTag(0x1020, DMA_TAG_END, 0, 0, false, vifCode(MARK, 0, 3), vifCode(NOP));
    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN | DMA_CHCR_TTE);
    EXPECT_EQ(marks(), std::vector<u32>({0x31}));
    EXPECT_EQ(vif1Regs.mark, 3u);

    // An UNPACK in one block, its data in two referenced ones.
    putTag(0x2000, DMA_TAG_CNT, 1, 0);
    putWords(0x2010, {0, 0, vifCode(STCYCL, 0, 0x0101), vifCode(UNPACK | 0xC, 2, 0)});
    putTag(0x2020, DMA_TAG_REF, 1, 0x5000);
    putWords(0x5000, {1, 2, 3, 4});
    putTag(0x2030, DMA_TAG_REF, 1, 0x6000);
    putWords(0x6000, {5, 6, 7, 8});
    // STROW as the last word of a block: its row comes from the next one.
    putTag(0x2040, DMA_TAG_CNT, 1, 0);
    putWords(0x2050, {0, 0, 0, vifCode(STROW)});
    putTag(0x2060, DMA_TAG_END, 1, 0);
    putWords(0x2070, {9, 10, 11, 12});
    setReg(DMAC_VIF1, TADR, 0x2000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(lanes(vu1State, 0), std::vector<u32>({1, 2, 3, 4}));
    EXPECT_EQ(lanes(vu1State, 1), std::vector<u32>({5, 6, 7, 8}));
    EXPECT_EQ(std::vector<u32>(vif1Regs.row, vif1Regs.row + 4), std::vector<u32>({9, 10, 11, 12}));
}

TEST_F(VifDma, StalledChainGoesOnWhereItStoppedAtTheNextStart)
{
    putTag(0x1000, DMA_TAG_CNT, 3, 0);
    putWords(0x1010, {vifCode(MARK, 0, 1), vifCode(MARK, 0, 2) | IRQ, vifCode(MARK, 0, 3), 0, 0, 0, 0,
                      vifCode(DIRECT, 0, 1), 0xA1, 0, 0, 0});
    putTag(0x1040, DMA_TAG_END, 2, 0);
    putPacket(0x1050, 0xB1);

    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(vif1Regs.mark, 1u);
    EXPECT_TRUE(pathTwo.empty());
    EXPECT_EQ(intcStat(), INTC_VIF1);
    EXPECT_EQ(dStat(), 0x2);
    EXPECT_EQ(reg(DMAC_VIF1, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(reg(DMAC_VIF1, MADR), 0x1010u) << "the quadword holding the stalled code";
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 3u);
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x1040u) << "the tag after the stalled block";

    clearStatus();
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(vif1Regs.mark, 3u);
    EXPECT_EQ(marks(), std::vector<u32>({0xA1, 0xB1}));
    EXPECT_EQ(intcStat(), 0u) << "the held code does not raise twice";
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
    EXPECT_EQ(dStat(), 0x2);
}

TEST_F(VifDma, StallsInTheLastBlockInTheTagAndInNormalMode)
{
    // In the end tag's data: the next start finishes it and reads no tag.
    putTag(0x1000, DMA_TAG_END, 1, 0);
    putWords(0x1010, {vifCode(MARK, 0, 4) | IRQ, vifCode(MARK, 0, 5), 0, 0});
    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(vif1Regs.mark, 0u);
    clearStatus();
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(vif1Regs.mark, 5u);
    EXPECT_EQ(intcStat(), 0u) << "the end tag was not read again";
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);

    // In the tag payload: the tag is read again and its words go on.
    clearStatus();
    putTag(0x2000, DMA_TAG_END, 1, 0, false, vifCode(MARK, 0, 6) | IRQ, vifCode(DIRECT, 0, 1));
    putWords(0x2010, {0xC1, 0, 0, 0});
    setReg(DMAC_VIF1, TADR, 0x2000);
    start(DMAC_VIF1, CHAIN | DMA_CHCR_TTE);
    EXPECT_EQ(intcStat(), INTC_VIF1);
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x2000u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
    clearStatus();
    start(DMAC_VIF1, CHAIN | DMA_CHCR_TTE);
    EXPECT_EQ(vif1Regs.mark, 6u);
    EXPECT_EQ(marks(), std::vector<u32>({0xC1}));
    EXPECT_EQ(intcStat(), 0u);

    // Normal mode: MADR and QWC name what is left.
    clearStatus();
    putWords(0x3000, {0, 0, 0, 0, 0, vifCode(MARK, 0, 7) | IRQ, vifCode(MARK, 0, 8), 0});
    setReg(DMAC_VIF1, MADR, 0x3000);
    setReg(DMAC_VIF1, QWC, 2);
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_EQ(reg(DMAC_VIF1, MADR), 0x3010u);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 1u);
    EXPECT_EQ(vif1Regs.mark, 6u);
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_EQ(vif1Regs.mark, 8u);
}

// A stall is taken up only by a start that names the place it left; a
// transfer the guest sets up anew runs whole, from its first word.
TEST_F(VifDma, AFreshTransferAfterAStallStartsClean)
{
    // Stalled in the end tag's data; the next frame starts another chain.
    putTag(0x1000, DMA_TAG_END, 1, 0);
    putWords(0x1010, {vifCode(MARK, 0, 4) | IRQ, vifCode(MARK, 0, 5), 0, 0});
    setReg(DMAC_VIF1, TADR, 0x1000);
    start(DMAC_VIF1, CHAIN);
    ASSERT_EQ(reg(DMAC_VIF1, QWC), 1u);
    putTag(0x4000, DMA_TAG_END, 1, 0);
    putWords(0x4010, {vifCode(ITOP, 0, 9), vifCode(MARK, 0, 9), 0, 0});
    setReg(DMAC_VIF1, QWC, 0);
    setReg(DMAC_VIF1, TADR, 0x4000);
    clearStatus();
    start(DMAC_VIF1, CHAIN);
    EXPECT_EQ(vif1Regs.itops, 9u);
    EXPECT_EQ(vif1Regs.mark, 9u);
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0u);

    // Stalled inside a quadword; a new block elsewhere loses no words, and
    // an interrupt code at its front raises its interrupt.
    putWords(0x3000, {0, vifCode(MARK, 0, 7) | IRQ, 0, 0});
    setReg(DMAC_VIF1, MADR, 0x3000);
    setReg(DMAC_VIF1, QWC, 1);
    start(DMAC_VIF1, DMA_CHCR_DIR);
    ASSERT_EQ(reg(DMAC_VIF1, MADR), 0x3000u);
    putWords(0x5000, {vifCode(MARK, 0, 8) | IRQ, vifCode(ITOP, 0, 0x11), 0, 0});
    setReg(DMAC_VIF1, MADR, 0x5000);
    clearStatus();
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_EQ(intcStat(), INTC_VIF1);
    EXPECT_EQ(vif1Regs.mark, 9u) << "the new block's interrupt code waits";
    clearStatus();
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_EQ(vif1Regs.mark, 8u);
    EXPECT_EQ(vif1Regs.itops, 0x11u);
}

TEST_F(VifDma, BadAddressesAreBusErrors)
{
    struct Case {
        const char *name;
        u32 chcr, madr, qwc, tadr;
    } cases[] = {
        {"normal block past RAM", DMA_CHCR_DIR, 0x01FFFFF0, 2, 0},
        {"path-2 block past RAM", 0, 0x01FFFFF0, 2, 0},
        {"tag outside the scratchpad", CHAIN, 0, 0, 0x80004000},
        {"referenced data past RAM", CHAIN, 0, 0, 0x1000},
    };
    putTag(0x1000, DMA_TAG_REF, 2, 0x01FFFFF0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearStatus();
        setReg(DMAC_VIF1, MADR, c.madr);
        setReg(DMAC_VIF1, QWC, c.qwc);
        setReg(DMAC_VIF1, TADR, c.tadr);
        start(DMAC_VIF1, c.chcr);
        EXPECT_EQ(dStat(), 0x8002);
        EXPECT_EQ(reg(DMAC_VIF1, CHCR) & DMA_CHCR_STR, 0u);
        EXPECT_TRUE(pathTwo.empty());
    }
    EXPECT_EQ(reg(DMAC_VIF1, TADR), 0x1000u) << "the failing tag is not passed";
}

TEST_F(VifDma, LoopingChainIsCutWithOneLine)
{
    putTag(0x1000, DMA_TAG_NEXT, 0, 0x1000);
    setReg(DMAC_VIF0, TADR, 0x1000);
    start(DMAC_VIF0, CHAIN);
    EXPECT_EQ(consoleText, "DMA chain stopped after 65536 tags\n");
    EXPECT_EQ(reg(DMAC_VIF0, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 0x1);
}

TEST_F(VifDma, Vif1DrainsTheScratchpadRing)
{
    eeMemWrite32(D_CTRL, 2 << 2);
    eeMemWrite32(D_RBOR, 0x00300000);

    // Started as the drain, the channel itself moves nothing.
    putPacket(0x2000, 0x99);
    setReg(DMAC_VIF1, MADR, 0x2000);
    setReg(DMAC_VIF1, QWC, 2);
    setReg(DMAC_VIF1, TADR, 0x00300000);
    start(DMAC_VIF1, DMA_CHCR_DIR);
    EXPECT_TRUE(pathTwo.empty());
    EXPECT_EQ(dStat(), 0x2);

    // A cnt tag whose data wraps at the scratchpad's end, a ref, and an end
    // with an interrupt code, which raises and runs on.
    putTag(0x80003FE0, DMA_TAG_CNT, 3, 0);
    putWords(0x80003FF0, {0, 0, 0, vifCode(DIRECT, 0, 2)});
    putWords(0x80000000, {0xD1, 0, 0, 0, 0xD2, 0, 0, 0});
    putTag(0x80000020, DMA_TAG_REF, 2, 0x6000);
    putPacket(0x6000, 0xE1);
    putTag(0x80000030, DMA_TAG_END, 1, 0);
    putWords(0x80000040, {vifCode(MARK, 0, 9) | IRQ, 0, 0, 0});
    setReg(DMAC_FROM_SPR, SADR, 0x3FE0);
    setReg(DMAC_FROM_SPR, QWC, 9);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    ASSERT_EQ(pathTwo.size(), 2u);
    EXPECT_EQ(pathTwo[0], std::vector<u32>({0xD1, 0, 0, 0, 0xD2, 0, 0, 0}));
    EXPECT_EQ(marks()[1], 0xE1u);
    EXPECT_EQ(vif1Regs.mark, 9u);
    EXPECT_EQ(intcStat(), INTC_VIF1);
    EXPECT_EQ(reg(DMAC_VIF1, QWC), 0u);
    EXPECT_EQ(reg(DMAC_VIF1, MADR), 0x80000040u);
    EXPECT_EQ(dStat(), 0x102);

    // A segment that starts with next moves nothing.
    pathTwo.clear();
    putTag(0x80000100, DMA_TAG_NEXT, 2, 0x6000);
    setReg(DMAC_FROM_SPR, SADR, 0x100);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_TRUE(pathTwo.empty());

    // A bad referenced address is the from-SPR channel's bus error.
    clearStatus();
    eeHwReg32(0x9000) |= DMA_CHCR_STR; // busy, as a drained channel is
    putTag(0x80000100, DMA_TAG_REF, 1, 0x02000000);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_TRUE(pathTwo.empty());
    EXPECT_EQ(dStat(), 0x8100);
    EXPECT_EQ(reg(DMAC_VIF1, CHCR) & DMA_CHCR_STR, 0u);
}

TEST_F(VifDma, HostileStreamsAndChainsStayInsideTheirBuffers)
{
    // Random words as codes and as chains of tags that point anywhere in a
    // 64 KiB region, with every program start taken out (a random micro
    // program need not stop). Under the sanitizers nothing may read or write
    // outside guest or unit memory, and every start must return ended.
    const u32 REGION = 0x100000, QUADS = 0x1000;
    for (u32 seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        u32 x = seed * 2654435761u;
        auto next = [&x] { return x = x * 1664525u + 1013904223u; };
        std::vector<u32> words(QUADS * 4);
        for (u32 i = 0; i < words.size(); i++) {
            u32 w = next();
            u32 cmd = (w >> 24) & 0x7F;
            if (cmd == MSCAL || cmd == MSCALF || cmd == MSCNT) w &= ~0x7F000000u;
            if (i % 4 == 0) w = (w & 0xF0000000) | (w & 7);           // tag: id, IRQ, a few quadwords
            if (i % 4 == 1 && (w & 1)) w = REGION + (w & (QUADS * 16 - 16)); // half the tags stay inside
            words[i] = w;
        }
        putWords(REGION, words);
        for (size_t at = 0; at < words.size();) {
            size_t n = std::min<size_t>(words.size() - at, 1 + next() % 300);
            vif0ProcessCodes(words.data() + at, (int)n);
            vif1ProcessCodes(words.data() + at, (int)n);
            at += n;
        }
        for (int ch : {DMAC_VIF0, DMAC_VIF1}) {
            for (u32 chcr : {CHAIN, CHAIN | DMA_CHCR_TTE, (u32)DMA_CHCR_DIR}) {
                setReg(ch, QWC, next() & 0xFF);
                setReg(ch, MADR, REGION + (next() & 0xFFF0));
                setReg(ch, TADR, REGION + (next() & 0xFFF0));
                start(ch, chcr);
                EXPECT_EQ(reg(ch, CHCR) & DMA_CHCR_STR, 0u);
            }
        }
        // The same words as a scratchpad ring that VIF1 drains.
        putWords(0x80000000, std::vector<u32>(words.begin(), words.begin() + 0x1000));
        eeMemWrite32(D_CTRL, 2 << 2);
        eeMemWrite32(D_RBOR, reg(DMAC_VIF1, TADR));
        setReg(DMAC_FROM_SPR, SADR, next() & 0x3FF0);
        setReg(DMAC_FROM_SPR, QWC, next() & 0xFFFF);
        setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
        EXPECT_EQ(reg(DMAC_FROM_SPR, CHCR) & DMA_CHCR_STR, 0u);
        eeMemWrite32(D_CTRL, 0);
    }
}

} // namespace
