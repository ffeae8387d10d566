// The VIF register blocks as 32-bit guest loads see them after the codes
// that set them, a stall on a code's interrupt bit and its cancel, the
// registers a program writes, and MSKPATH3 in GIF_STAT.
#include "tests/core/vif/fixture.h"

namespace {

constexpr u32 VIF0 = 0x10003800, VIF1 = 0x10003C00;
constexpr u32 STAT = 0x00, FBRST = 0x10, ERR = 0x20, MARKR = 0x30, CYCLE = 0x40, MODE = 0x50, NUM = 0x60,
              MASK = 0x70, CODE = 0x80, ITOPS = 0x90, BASER = 0xA0, OFST = 0xB0, TOPS = 0xC0, ITOPR = 0xD0,
              TOP = 0xE0, R0 = 0x100, C0 = 0x140;
constexpr u32 GIF_STAT = 0x10003020;

class VifRegisters : public VifTest {
protected:
    // The words as one normal transfer from 0x2000 on the channel (NOPs fill
    // its last quadword).
    static void send(int channel, std::vector<u32> w)
    {
        while (w.size() % 4) w.push_back(0);
        putWords(0x2000, w);
        setReg(channel, MADR, 0x2000);
        setReg(channel, QWC, (u32)w.size() / 4);
        setReg(channel, CHCR, DMA_CHCR_DIR | DMA_CHCR_STR);
    }
};

TEST_F(VifRegisters, LoadsReadWhatTheCodesSet)
{
    const u32 lastCode = vifCode(MSKPATH3, 0, 0x8000);
    send(DMAC_VIF1, {vifCode(NOP), vifCode(STCYCL, 0, 0x0204), vifCode(STMASK), 0x12345678, vifCode(STROW), 1, 2, 3, 4,
                     vifCode(STCOL), 5, 6, 7, 8, vifCode(STMOD, 0, 2), vifCode(ITOP, 0, 0x12),
                     vifCode(BASE, 0, 0x40), vifCode(OFFSET, 0, 0x80), vifCode(MARK, 0, 0x5A), lastCode});
    vif1Regs.itop = 0x21; // what the last program start copied
    vif1Regs.top = 0x33;
    const struct {
        u32 offset, value;
    } cases[] = {
        {STAT, 0x40 /* MRK */}, {MARKR, 0x5A}, {CYCLE, 0x0204}, {MODE, 2}, {NUM, 0}, {MASK, 0x12345678},
        {CODE, lastCode}, {ITOPS, 0x12}, {BASER, 0x40}, {OFST, 0x80}, {TOPS, 0x40}, {ITOPR, 0x21}, {TOP, 0x33},
        {R0, 1}, {R0 + 0x10, 2}, {R0 + 0x20, 3}, {R0 + 0x30, 4}, {C0, 5}, {C0 + 0x10, 6}, {C0 + 0x20, 7},
        {C0 + 0x30, 8}, {FBRST, 0}, {R0 + 4, 0} /* the rest of a slot */,
    };
    for (const auto &c : cases) EXPECT_EQ(eeMemRead32(VIF1 + c.offset), c.value) << std::hex << "VIF1 +" << c.offset;
    EXPECT_EQ(eeMemRead32(GIF_STAT) & 2, 2u) << "MSKPATH3 shows as M3P";

    // VIF0 keeps its own, and has no double buffer.
    send(DMAC_VIF0, {vifCode(STCYCL, 0, 0x0101), vifCode(STROW), 9, 8, 7, 6, vifCode(ITOP, 0, 3),
                     vifCode(BASE, 0, 0x10)});
    EXPECT_EQ(eeMemRead32(VIF0 + CYCLE), 0x0101u);
    EXPECT_EQ(eeMemRead32(VIF0 + R0 + 0x30), 6u);
    EXPECT_EQ(eeMemRead32(VIF0 + ITOPS), 3u);
    EXPECT_EQ(eeMemRead32(VIF0 + BASER), 0u);
    EXPECT_EQ(eeMemRead32(VIF0 + CODE), vifCode(BASE, 0, 0x10));
    EXPECT_EQ(eeMemRead32(VIF1 + CYCLE), 0x0204u) << "VIF1 untouched";

    // The program's own writes: MARK clears MRK, ERR reads back, the rest
    // stay the VIF's.
    eeMemWrite32(VIF1 + MARKR, 0x1234);
    eeMemWrite32(VIF1 + ERR, 0x6);
    eeMemWrite32(VIF1 + CYCLE, 0xFFFF);
    EXPECT_EQ(eeMemRead32(VIF1 + MARKR), 0x1234u);
    EXPECT_EQ(eeMemRead32(VIF1 + STAT) & 0x40, 0u);
    EXPECT_EQ(eeMemRead32(VIF1 + ERR), 6u);
    EXPECT_EQ(eeMemRead32(VIF1 + CYCLE), 0x0204u);

    send(DMAC_VIF1, {vifCode(MSKPATH3)});
    EXPECT_EQ(eeMemRead32(GIF_STAT) & 2, 0u);
}

TEST_F(VifRegisters, AStallShowsInStatAndCodeUntilCancelled)
{
    const u32 stalling = vifCode(MARK, 0, 0x77) | IRQ;
    send(DMAC_VIF1, {vifCode(NOP), stalling, vifCode(UNPACK | 0xC, 2, 0), 1, 2, 3, 4});
    EXPECT_EQ(eeMemRead32(VIF1 + STAT), 0xC00u) << "VIS and INT";
    EXPECT_EQ(eeMemRead32(VIF1 + CODE), stalling);
    EXPECT_EQ(eeMemRead32(VIF1 + MARKR), 0u) << "the held code has not run";

    // Started again, the held code runs; the UNPACK then waits for the rest
    // of its data, and NUM says how many quadwords it writes.
    setReg(DMAC_VIF1, CHCR, DMA_CHCR_DIR | DMA_CHCR_STR);
    EXPECT_EQ(eeMemRead32(VIF1 + MARKR), 0x77u);
    EXPECT_EQ(eeMemRead32(VIF1 + STAT), 0x840u) << "INT and MRK stay, VIS went";
    EXPECT_EQ(eeMemRead32(VIF1 + NUM), 2u);
    EXPECT_EQ(eeMemRead32(VIF1 + CODE), vifCode(UNPACK | 0xC, 2, 0));

    eeMemWrite32(VIF1 + FBRST, 0x8); // STC
    EXPECT_EQ(eeMemRead32(VIF1 + STAT), 0x40u);
    EXPECT_EQ(eeMemRead32(VIF1 + FBRST), 0u);
}

} // namespace
