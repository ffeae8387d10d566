// The scratchpad channels and the chain walk's limits: spans, wrapping,
// bus errors and a chain that never ends.
#include "tests/core/hw_fixture.h"

namespace {

// Runs DMA transfers between RAM and the scratchpad and checks the data, the channel registers and
// the status bits left behind. A test places tags and data in guest memory, sets the address
// registers and stores CHCR with STR last, since that store starts the channel. The whole transfer
// runs inside the store, so the results are read straight afterwards. A finished to-scratchpad
// transfer sets 0x200 in the status, a from-scratchpad one 0x100, and a bus error adds 0x8000.
class DmacScratchpad : public HwTest {
protected:
    static void startToSpr(u32 chcr) { setReg(DMAC_TO_SPR, CHCR, chcr | DMA_CHCR_STR); }
};

constexpr u32 CHAIN = 1u << 2;

TEST_F(DmacScratchpad, ChainWithTagTransferLandsTagsAndDataOneAfterAnother)
{
    putTag(0x1000, DMA_TAG_CNT, 1, 0, false, 0xAAAAAAAA, 0xBBBBBBBB);
    putData(0x1010, 1, 0x11);
    putTag(0x1020, DMA_TAG_END, 0, 0x4000, false, 0xCCCCCCCC, 0xDDDDDDDD);
    // Sets SADR through its bus address; the three quadwords sent below then take it from 0x200 to
    // 0x230.
    eeMemWrite32(0x1000D480, 0x200);
    setReg(DMAC_TO_SPR, TADR, 0x1000);
    startToSpr(CHAIN | DMA_CHCR_TTE);

    // Each tag and each data quadword takes four words, so w[4] is at 0x210 and w[8] at 0x220.
    const u32 *w = (const u32 *)(eeMemScratchpad + 0x200);
    EXPECT_EQ(w[0], 0xAAAAAAAAu) << "the cnt tag's payload";
    EXPECT_EQ(w[1], 0xBBBBBBBBu);
    EXPECT_EQ(w[4], 0x11111111u) << "the cnt data after its tag";
    EXPECT_EQ(w[8], 0xCCCCCCCCu) << "the end tag's payload after the data";
    EXPECT_EQ(w[9], 0xDDDDDDDDu);
    // STR has dropped out, and the id of the last tag stays in the top bits.
    EXPECT_EQ(reg(DMAC_TO_SPR, CHCR), (DMA_TAG_END << 28) | CHAIN | DMA_CHCR_TTE);
    EXPECT_EQ(reg(DMAC_TO_SPR, TADR), 0x1020u) << "end leaves TADR";
    // An end tag's data follows the tag itself, so MADR is 0x1020 + 0x10; the 0x4000 in its
    // address field is not used.
    EXPECT_EQ(reg(DMAC_TO_SPR, MADR), 0x1030u);
    EXPECT_EQ(reg(DMAC_TO_SPR, QWC), 0u);
    EXPECT_EQ(reg(DMAC_TO_SPR, SADR), 0x230u) << "past three quadwords";
    EXPECT_EQ(dStat(), 0x200);
}

TEST_F(DmacScratchpad, RefeClearsTadrAndQwc)
{
    // Unlike end, refe takes its data from the address in the tag and leaves TADR at 0.
    putTag(0x1000, DMA_TAG_REFE, 1, 0x3000);
    putData(0x3000, 1, 0x33);
    setReg(DMAC_TO_SPR, TADR, 0x1000);
    startToSpr(CHAIN);
    EXPECT_EQ(eeMemScratchpad[0], 0x33);
    EXPECT_EQ(reg(DMAC_TO_SPR, TADR), 0u);
    EXPECT_EQ(reg(DMAC_TO_SPR, QWC), 0u);
}

// A ret with nothing saved ends the walk where it stands, but its data has
// gone: QWC is 0 and MADR past the data.
TEST_F(DmacScratchpad, ChainEndsWithTheLastTagsDataCounted)
{
    putTag(0x1000, DMA_TAG_RET, 2, 0);
    putData(0x1010, 2, 0x44);
    setReg(DMAC_TO_SPR, TADR, 0x1000);
    setReg(DMAC_TO_SPR, SADR, 0x100);
    startToSpr(CHAIN);
    // Two quadwords from 0x100 fill up to 0x11F, so this is the last byte sent.
    EXPECT_EQ(eeMemScratchpad[0x11F], 0x44);
    EXPECT_EQ(reg(DMAC_TO_SPR, TADR), 0x1000u);
    EXPECT_EQ(reg(DMAC_TO_SPR, QWC), 0u);
    EXPECT_EQ(reg(DMAC_TO_SPR, MADR), 0x1030u);
    EXPECT_EQ(reg(DMAC_TO_SPR, SADR), 0x120u);
}

TEST_F(DmacScratchpad, SadrWrapsInsideTheScratchpad)
{
    // The bytes 1 to 32 all differ, so swapping the two quadwords or sending one twice would fail
    // the compares.
    for (u32 i = 0; i < 32; i++) eeMemRam[0x1000 + i] = (u8)(i + 1);
    setReg(DMAC_TO_SPR, MADR, 0x1000);
    setReg(DMAC_TO_SPR, QWC, 2);
    // 0x3FF0 is the last quadword of the 16 KiB, so the second one must land at 0.
    setReg(DMAC_TO_SPR, SADR, 0x3FF0);
    startToSpr(0);
    EXPECT_EQ(memcmp(eeMemScratchpad + 0x3FF0, eeMemRam + 0x1000, 16), 0);
    EXPECT_EQ(memcmp(eeMemScratchpad, eeMemRam + 0x1010, 16), 0);
    EXPECT_EQ(reg(DMAC_TO_SPR, MADR), 0x1020u);
    EXPECT_EQ(reg(DMAC_TO_SPR, QWC), 0u);
    EXPECT_EQ(reg(DMAC_TO_SPR, SADR), 0x10u) << "wrapped with the data";

    // And back out: from the scratchpad's end around to its start.
    setReg(DMAC_FROM_SPR, MADR, 0x5000);
    setReg(DMAC_FROM_SPR, QWC, 2);
    setReg(DMAC_FROM_SPR, SADR, 0x3FF0);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_EQ(memcmp(eeMemRam + 0x5000, eeMemRam + 0x1000, 32), 0);
    EXPECT_EQ(reg(DMAC_FROM_SPR, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(reg(DMAC_FROM_SPR, MADR), 0x5020u);
    EXPECT_EQ(reg(DMAC_FROM_SPR, QWC), 0u);
    EXPECT_EQ(reg(DMAC_FROM_SPR, SADR), 0x10u);
    // The status bits add up: 0x200 from the first transfer and 0x100 from the second.
    EXPECT_EQ(dStat(), 0x300);

    // SADR keeps only its quadword bits inside the scratchpad.
    setReg(DMAC_TO_SPR, MADR, 0x1000);
    setReg(DMAC_TO_SPR, QWC, 1);
    // Masked with 0x3FF0 this is 0x7F0, and one quadword later 0x800.
    setReg(DMAC_TO_SPR, SADR, 0xFFFFC7F8);
    startToSpr(0);
    EXPECT_EQ(reg(DMAC_TO_SPR, SADR), 0x800u);
}

TEST_F(DmacScratchpad, SpansThatLeaveTheirBlockAreBusErrors)
{
    // RAM ends at 0x02000000, and a span may end exactly there: 0x01FFFFE0 plus 0x20 is accepted.
    // Bit 31 selects the scratchpad, which ends at 0x80004000. A QWC of 0x10000000 is 2^32 bytes,
    // which would look like an empty span in 32-bit arithmetic.
    struct Case {
        const char *name;
        u32 madr, qwc, tadr;
        u32 chcr;
        bool error;
    } cases[] = {
        {"last two quadwords of RAM", 0x01FFFFE0, 2, 0, 0, false},
        {"past the end of RAM", 0x01FFFFF0, 2, 0, 0, true},
        {"above RAM", 0x02000000, 1, 0, 0, true},
        {"neither RAM nor scratchpad", 0x40000000, 1, 0, 0, true},
        {"last quadword of the scratchpad", 0x80003FF0, 1, 0, 0, false},
        {"past the end of the scratchpad", 0x80003FF0, 2, 0, 0, true},
        {"a QWC whose byte count wraps 32 bits", 0, 0x10000000, 0, 0, true},
        {"tag outside the scratchpad", 0, 0, 0x80004000, CHAIN, true},
        {"tag across the end of RAM", 0, 0, 0x01FFFFF8, CHAIN, true},
        {"ref data past the end of RAM", 0, 0, 0x1000, CHAIN, true},
    };
    // Only the last row follows this tag, so it has to outlive the eeHwReset calls in the loop.
    putTag(0x1000, DMA_TAG_REF, 2, 0x01FFFFF0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the status bits of the case before, which would otherwise mix into this one's.
        eeHwReset();
        setReg(DMAC_TO_SPR, MADR, c.madr);
        setReg(DMAC_TO_SPR, QWC, c.qwc);
        setReg(DMAC_TO_SPR, TADR, c.tadr);
        startToSpr(c.chcr);
        // A failed transfer still sets the channel's own bit and clears STR, so a guest waiting on
        // either goes on.
        EXPECT_EQ(dStat(), c.error ? 0x8200 : 0x200);
        EXPECT_EQ(reg(DMAC_TO_SPR, CHCR) & DMA_CHCR_STR, 0u);
    }

    eeHwReset();
    setReg(DMAC_FROM_SPR, MADR, 0x01FFFFF0);
    setReg(DMAC_FROM_SPR, QWC, 2);
    setReg(DMAC_FROM_SPR, CHCR, DMA_CHCR_STR);
    EXPECT_EQ(dStat(), 0x8100);
}

TEST_F(DmacScratchpad, ATagThatPointsAtItselfEndsTheStore)
{
    // With no data and its own address as the next tag, the walk never advances. The tag limit
    // stops it, and the channel then finishes as usual, without the bus error bit.
    putTag(0x1000, DMA_TAG_NEXT, 0, 0x1000);
    setReg(DMAC_TO_SPR, TADR, 0x1000);
    startToSpr(CHAIN);
    EXPECT_EQ(reg(DMAC_TO_SPR, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 0x200);
    EXPECT_EQ(consoleText, "DMA chain stopped after 65536 tags\n");
}

} // namespace
