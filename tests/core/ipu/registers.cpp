// The IPU's registers, its bit reader, the commands other than the intra
// decode, colour conversion against libmpeg2 called directly, and the two
// DMA channels.
#include "tests/core/ipu/fixture.h"

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace {

std::vector<u8> counting(size_t n, u8 first = 0)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (u8)(first + i);
    return v;
}

TEST_F(IpuTest, FixedReadReturnsTheBitsAfterTheSkipAndMovesByTheSkipOnly)
{
    // Stream A5 3C 0F F0 81: the 32 bits after the first 5 are 0xA781FE10.
    std::vector<u8> s = {0xA5, 0x3C, 0x0F, 0xF0, 0x81, 0x00, 0x00, 0x00};
    s.resize(16);
    feed(s);
    command(4u << 28 | 5);
    EXPECT_EQ(readCmd(), 0xA781FE10u);
    EXPECT_EQ(bitPointer(), 5u);
    EXPECT_EQ(readBp() >> 16 & 3, 1u) << "the window is loaded";
    // Another read without a skip sees the same bits.
    command(4u << 28);
    EXPECT_EQ(readCmd(), 0xA781FE10u);
    EXPECT_EQ(bitPointer(), 5u);
}

TEST_F(IpuTest, TopPeeksWithoutMovingAndReadsZeroAtThirtyTwoBits)
{
    feed(counting(32, 0x10));
    u64 first = eeMemRead64(0x10002030);
    EXPECT_EQ(first, 0x10111213ull);
    EXPECT_EQ(eeMemRead64(0x10002030), first);
    EXPECT_EQ(eeMemRead32(0x10002030), 0u);
    EXPECT_EQ(bitPointer(), 0u);

    // Near the window's end the peek crosses into the next window; after
    // it the pointer stands in the look-back word and reads the same.
    command(4u << 28 | 60);  // pointer 60
    command(4u << 28 | 60);  // 120
    EXPECT_EQ(eeMemRead64(0x10002030), 0x1F202122ull);
    EXPECT_EQ(eeMemRead64(0x10002030), 0x1F202122ull);
}

TEST_F(IpuTest, FixedReadAcrossWindowsAndUnalignedPointers)
{
    struct Case {
        u32 skips[3];
        u32 want;
    } cases[] = {
        {{0, 0, 0}, 0x00010203u},
        {{8, 0, 0}, 0x01020304u},
        {{4, 0, 0}, 0x00102030u},
        {{63, 63, 2}, 0x10111213u}, // 128 bits: the second window
        {{63, 63, 0}, 0xC4044484u}, // 126 bits: across the windows' seam
        {{63, 63, 35}, 0x282A2C2Eu}, // bits 161-192, unaligned after a refill
    };
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET);
        feed(counting(64));
        for (u32 s : c.skips)
            if (s) command(4u << 28 | s);
        command(4u << 28);
        EXPECT_EQ(readCmd(), c.want) << c.skips[0] << "+" << c.skips[1] << "+" << c.skips[2];
    }
}

TEST_F(IpuTest, CtrlAndBpReportQueueFillsInQuadwords)
{
    feed(counting(40));
    std::vector<u8> out(1024);
    eeHwFifoPush(&ipuOutQueue, out.data(), 1024);
    writeCtrl(0x00A50000);
    u32 ctrl = readCtrl();
    EXPECT_EQ(ctrl & 0xF, 2u);
    EXPECT_EQ(ctrl >> 4 & 0xF, 0u);
    EXPECT_EQ(ctrl & 0xFFFFFF00, 0x00A50000u) << "other bits keep what was written";
    EXPECT_EQ(readBp(), 2u << 8) << "pointer 0, two quadwords, no window";

    // A read takes 16 bytes into the window: one quadword left.
    command(4u << 28 | 12);
    EXPECT_EQ(readBp(), 12u | 1u << 8 | 1u << 16);
}

TEST_F(IpuTest, ResetAndClearEmptyTheQueues)
{
    feed(counting(48));
    eeHwFifoPush(&ipuOutQueue, counting(32).data(), 32);
    command(4u << 28 | 8);
    // Clear: the input queue only, the pointer from the command.
    command(0u << 28 | 0x85);
    EXPECT_EQ(ipuInQueue.count, 0u);
    EXPECT_EQ(ipuOutQueue.count, 32u);
    EXPECT_EQ(readBp(), 5u) << "pointer 5, window not loaded";
    // A second reset empties both again.
    feed(counting(16));
    writeCtrl(IPU_CTRL_RESET | IPU_CTRL_MPEG1);
    EXPECT_EQ(ipuInQueue.count, 0u);
    EXPECT_EQ(ipuOutQueue.count, 0u);
    EXPECT_EQ(readCtrl(), IPU_CTRL_MPEG1) << "the reset bit clears itself";
    EXPECT_EQ(readBp(), 0u);
}

TEST_F(IpuTest, MatrixAndTableLoadsTakeTheirBytesFromTheStream)
{
    std::vector<u8> s = {0xEE};
    std::vector<u8> m = counting(64, 100);
    s.insert(s.end(), m.begin(), m.end());
    std::vector<u8> t = counting(32, 7);
    s.insert(s.end(), t.begin(), t.end());
    s.resize(112);
    feed(s);
    command(5u << 28 | 8);                  // intra matrix after 8 skipped bits
    EXPECT_EQ(std::vector<u8>(ipuIntraMatrix, ipuIntraMatrix + 64), m);
    EXPECT_EQ(bitPointer(), (8 + 512) % 128);
    command(6u << 28 | 0x3F);               // the table load takes no skip
    EXPECT_EQ(std::vector<u8>(ipuVqTable, ipuVqTable + 32), t);

    // Bit 27 selects the non-intra matrix.
    writeCtrl(IPU_CTRL_RESET);
    feed(m);
    command(5u << 28 | 1u << 27);
    EXPECT_EQ(std::vector<u8>(ipuNonIntraMatrix, ipuNonIntraMatrix + 64), m);

    command(9u << 28 | 0x00AB00CD);
    EXPECT_EQ(ipuThresholds[0], 0xCD);
    EXPECT_EQ(ipuThresholds[1], 0xAB);
}

// libmpeg2's converter set up by hand for one 16x16 macroblock.
std::vector<u8> referenceRgb(const u8 *mb)
{
    mpeg2_sequence_t seq = {};
    seq.width = seq.height = seq.picture_width = seq.picture_height = 16;
    seq.display_width = seq.display_height = 16;
    seq.chroma_width = seq.chroma_height = 8;
    mpeg2_convert_t *convert = mpeg2convert_rgb(MPEG2CONVERT_RGB, 32);
    mpeg2_convert_init_t init = {};
    convert(MPEG2_CONVERT_SET, nullptr, &seq, 0, 0, nullptr, &init);
    std::vector<u8> state(init.id_size);
    int stride = convert(MPEG2_CONVERT_STRIDE, state.data(), &seq, 0, 0, nullptr, &init);
    convert(MPEG2_CONVERT_START, state.data(), &seq, stride, 0, nullptr, &init);
    std::vector<u8> out(1024);
    mpeg2_fbuf_t fbuf = {{out.data(), nullptr, nullptr}, nullptr};
    mpeg2_picture_t picture = {};
    picture.nb_fields = 2;
    init.start(state.data(), &fbuf, &picture, nullptr);
    u8 *planes[3] = {(u8 *)mb, (u8 *)mb + 256, (u8 *)mb + 320};
    init.copy(state.data(), planes, 0);
    return out;
}

TEST_F(IpuTest, ColourConversionMatchesLibmpeg2)
{
    // Two macroblocks: a luma ramp over strong blue-difference and
    // red-difference values, then their opposites.
    std::vector<u8> in(768);
    for (int i = 0; i < 256; i++) in[i] = (u8)i, in[384 + i] = (u8)(255 - i);
    for (int i = 0; i < 64; i++) {
        in[256 + i] = 40, in[320 + i] = 220;
        in[384 + 256 + i] = 220, in[384 + 320 + i] = 40;
    }
    feed(in);
    feed(counting(16));
    command(7u << 28 | 0);
    EXPECT_EQ(ipuOutQueue.count, 0u) << "a count of 0 does nothing";
    EXPECT_EQ(ipuInQueue.count, 784u);
    command(7u << 28 | 2);
    EXPECT_EQ(ipuInQueue.count, 16u) << "768 bytes taken, not through the window";
    std::vector<u8> out = drain();
    ASSERT_EQ(out.size(), 2048u);
    EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 1024), referenceRgb(in.data()));
    EXPECT_EQ(std::vector<u8>(out.begin() + 1024, out.end()), referenceRgb(in.data() + 384));
    // Red from the red-difference block, blue from the blue-difference one.
    u32 pixel;
    memcpy(&pixel, &out[255 * 4], 4);
    EXPECT_GT(pixel >> 16 & 0xFF, pixel & 0xFF);
    EXPECT_EQ(pixel >> 24, 0u);
    EXPECT_EQ(boxCount, 0);
}

TEST_F(IpuTest, FormsThatAreNotBuiltDeliverZerosWithOneBoxPerCommand)
{
    struct Case {
        u32 command;
        u32 takes, gives;
        const char *box;
    } cases[] = {
        {7u << 28 | 1u << 27 | 3, 3 * 384, 3 * 512, "IPU: Dither not implemented\n"},
        {8u << 28 | 1u << 27 | 2, 2 * 1024, 2 * 512, "IPU: Dither not implemented\n"},
        {8u << 28 | 2, 2 * 1024, 2 * 128, "IPU: Dither not implemented\nVQ not implemented\n"},
    };
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET);
        boxText.clear();
        boxCount = 0;
        feed(std::vector<u8>(c.takes + 16, 0x77));
        command(c.command);
        EXPECT_EQ(ipuInQueue.count, 16u) << std::hex << c.command;
        std::vector<u8> out = drain();
        EXPECT_EQ(out, std::vector<u8>(c.gives, 0)) << std::hex << c.command;
        EXPECT_EQ(boxCount, 1) << std::hex << c.command;
        EXPECT_EQ(boxText, c.box);
    }
}

TEST_F(IpuTest, FifoWindowsFeedAndDrainTheQueues)
{
    // A macroblock stored doubleword by doubleword through the input
    // window, converted, and read back through the output window.
    std::vector<u8> mb(384);
    for (int i = 0; i < 384; i++) mb[i] = (u8)(i * 7);
    for (int i = 0; i < 384; i += 8) {
        u64 v;
        memcpy(&v, &mb[i], 8);
        eeMemWrite64(0x10007010 + (i & 8), v);
    }
    EXPECT_EQ(ipuInQueue.count, 384u);
    command(7u << 28 | 1);
    std::vector<u8> out(1024);
    for (int i = 0; i < 1024; i += 8) {
        u64 v = eeMemRead64(0x10007000 + (i & 8));
        memcpy(&out[i], &v, 8);
    }
    EXPECT_EQ(out, referenceRgb(mb.data()));
    EXPECT_EQ(ipuOutQueue.count, 0u);
}

TEST_F(IpuTest, UnusedCommandsDoNothing)
{
    feed(counting(32));
    command(4u << 28 | 3);
    for (u32 code : {2u, 3u, 10u, 15u}) {
        command(code << 28 | 0x3F);
        EXPECT_EQ(bitPointer(), 3u) << code;
        EXPECT_EQ(ipuInQueue.count, 16u) << code;
    }
    // A 64-bit write of ctrl does not reach it; a 64-bit command does run.
    eeMemWrite64(0x10002010, IPU_CTRL_RESET);
    EXPECT_EQ(ipuInQueue.count, 16u);
    eeMemWrite64(0x10002000, 0x80000000ull << 32 | 4u << 28 | 1);
    EXPECT_EQ(bitPointer(), 4u);
    EXPECT_EQ(eeMemRead64(0x10002000), 0x00102030ull) << "bit 63 is cleared by a 64-bit read";
}

// DMA: channel 4 feeds the input queue, channel 3 drains the output queue.
class IpuDmaTest : public IpuTest {
protected:
    std::vector<u8> inputBytes()
    {
        std::vector<u8> v(ipuInQueue.count);
        FifoNode *n = ipuInQueue.head.next;
        size_t at = 0;
        for (u32 off = ipuInQueue.offset; n; n = n->next, off = 0) {
            memcpy(v.data() + at, n->data + off, n->length - off);
            at += n->length - off;
        }
        return v;
    }
};

TEST_F(IpuDmaTest, ToIpuNormalAndChainTransfers)
{
    putData(0x1000, 2, 0xAA);
    setReg(DMAC_TO_IPU, MADR, 0x1000);
    setReg(DMAC_TO_IPU, QWC, 2);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR);
    EXPECT_EQ(inputBytes(), std::vector<u8>(32, 0xAA));
    EXPECT_EQ(reg(DMAC_TO_IPU, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 1u << DMAC_TO_IPU);
    EXPECT_EQ(reg(DMAC_TO_IPU, MADR), 0x1020u) << "past the data";
    EXPECT_EQ(reg(DMAC_TO_IPU, QWC), 0u);

    // cnt (1 quadword of 0xB1), ref to the scratchpad, refe, then data
    // that must not be taken.
    eeHwFifoClear(&ipuInQueue);
    eeHwReg16(EE_HW_D_STAT) = 0;
    putTag(0x2000, DMA_TAG_CNT, 1, 0);
    putData(0x2010, 1, 0xB1);
    putTag(0x2020, DMA_TAG_REF, 1, 0x80000100);
    putData(0x80000100, 1, 0xB2);
    putTag(0x2030, DMA_TAG_REFE, 2, 0x3000, false, 0x11, 0x22);
    putData(0x3000, 2, 0xB3);
    putTag(0x2040, DMA_TAG_END, 1, 0);
    setReg(DMAC_TO_IPU, QWC, 0);
    setReg(DMAC_TO_IPU, TADR, 0x2000);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | DMA_CHCR_TTE | 1u << 2);
    std::vector<u8> want(16, 0xB1);
    want.resize(32, 0xB2);
    want.resize(64, 0xB3);
    EXPECT_EQ(inputBytes(), want);
    EXPECT_EQ(reg(DMAC_TO_IPU, TADR), 0x2040u) << "refe steps over its tag";
    EXPECT_EQ(reg(DMAC_TO_IPU, QWC), 0u);
    EXPECT_EQ(reg(DMAC_TO_IPU, CHCR) >> 16, 0u) << "the upper bits of the last tag, refe";
    EXPECT_EQ(dStat(), 1u << DMAC_TO_IPU);
    EXPECT_NE(consoleText.find("IPU1 TTE: 22_11\n"), std::string::npos) << consoleText;

    // end: its data moves, then TADR and QWC are zero.
    eeHwFifoClear(&ipuInQueue);
    putData(0x2050, 1, 0xB4);
    setReg(DMAC_TO_IPU, TADR, 0x2040);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | 1u << 2);
    EXPECT_EQ(inputBytes(), std::vector<u8>(16, 0xB4));
    EXPECT_EQ(reg(DMAC_TO_IPU, TADR), 0u);
    EXPECT_EQ(reg(DMAC_TO_IPU, QWC), 0u);
}

TEST_F(IpuDmaTest, CallAndRetTagsNestAsOnTheOtherChainChannels)
{
    // call (1 quadword) to a cnt and a ret, back to an end: C1, then the
    // called C2 and C3, then the end's C4.
    putTag(0x2000, DMA_TAG_CALL, 1, 0x2100);
    putData(0x2010, 1, 0xC1);
    putTag(0x2020, DMA_TAG_END, 1, 0);
    putData(0x2030, 1, 0xC4);
    putTag(0x2100, DMA_TAG_CNT, 1, 0);
    putData(0x2110, 1, 0xC2);
    putTag(0x2120, DMA_TAG_RET, 1, 0);
    putData(0x2130, 1, 0xC3);
    setReg(DMAC_TO_IPU, QWC, 0);
    setReg(DMAC_TO_IPU, TADR, 0x2000);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | 1u << 2);
    std::vector<u8> want;
    for (u8 b : {0xC1, 0xC2, 0xC3, 0xC4}) want.insert(want.end(), 16, b);
    EXPECT_EQ(inputBytes(), want);
    EXPECT_EQ(reg(DMAC_TO_IPU, ASR0), 0u);
    EXPECT_EQ(reg(DMAC_TO_IPU, TADR), 0u);
    EXPECT_EQ(dStat(), 1u << DMAC_TO_IPU);
}

TEST_F(IpuDmaTest, ATagThatPointsAtItselfEnds)
{
    putTag(0x2000, DMA_TAG_NEXT, 1, 0x2000);
    setReg(DMAC_TO_IPU, QWC, 0);
    setReg(DMAC_TO_IPU, TADR, 0x2000);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | 1u << 2);
    EXPECT_EQ(ipuInQueue.count, DMA_CHAIN_TAG_LIMIT * 16);
    EXPECT_EQ(reg(DMAC_TO_IPU, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 1u << DMAC_TO_IPU);
    EXPECT_NE(consoleText.find("DMA chain stopped after 65536 tags\n"), std::string::npos);
}

TEST_F(IpuDmaTest, TagInterruptStopsBeforeTheTagsData)
{
    putTag(0x2000, DMA_TAG_CNT, 3, 0x5550, true);
    putData(0x2010, 3, 0xCC);
    setReg(DMAC_TO_IPU, QWC, 0);
    setReg(DMAC_TO_IPU, TADR, 0x2000);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | DMA_CHCR_TIE | 1u << 2 | 0xABCD0000);
    EXPECT_EQ(ipuInQueue.count, 0u);
    EXPECT_EQ(reg(DMAC_TO_IPU, QWC), 3u);
    EXPECT_EQ(reg(DMAC_TO_IPU, MADR), 0x5550u);
    EXPECT_EQ(reg(DMAC_TO_IPU, CHCR) >> 16, 0xABCDu);
    EXPECT_EQ(reg(DMAC_TO_IPU, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 1u << DMAC_TO_IPU);
}

TEST_F(IpuDmaTest, BadSpansAreBusErrorsAndMoveNothing)
{
    struct Case {
        int channel;
        u32 madr, qwc;
    } cases[] = {
        {DMAC_TO_IPU, 0x02000000, 1},
        {DMAC_TO_IPU, 0x01FFFFF0, 2}, // the span runs past the end of RAM
        {DMAC_TO_IPU, 0x80003FF0, 2}, // past the scratchpad
        {DMAC_FROM_IPU, 0x80004000, 1},
        {DMAC_FROM_IPU, 0x01FFFFF0, 2},
    };
    for (const Case &c : cases) {
        eeHwReg16(EE_HW_D_STAT) = 0;
        eeHwFifoPush(&ipuOutQueue, counting(32).data(), 32);
        setReg(c.channel, MADR, c.madr);
        setReg(c.channel, QWC, c.qwc);
        setReg(c.channel, CHCR, DMA_CHCR_STR);
        EXPECT_EQ(dStat(), DMA_STAT_BUS_ERROR | 1u << c.channel) << std::hex << c.madr;
        EXPECT_EQ(ipuInQueue.count, 0u);
        EXPECT_EQ(ipuOutQueue.count, 32u) << "nothing drained";
        EXPECT_EQ(reg(c.channel, CHCR) & DMA_CHCR_STR, 0u);
        eeHwFifoClear(&ipuOutQueue);
    }
    // A bad tag address ends a chain the same way.
    eeHwReg16(EE_HW_D_STAT) = 0;
    setReg(DMAC_TO_IPU, QWC, 0);
    setReg(DMAC_TO_IPU, TADR, 0x80004000);
    setReg(DMAC_TO_IPU, CHCR, DMA_CHCR_STR | 1u << 2);
    EXPECT_EQ(dStat(), DMA_STAT_BUS_ERROR | 1u << DMAC_TO_IPU);
}

TEST_F(IpuDmaTest, FromIpuDrainsTheOutputQueueWithZerosPastItsEnd)
{
    eeHwFifoPush(&ipuOutQueue, counting(24, 1).data(), 24);
    putData(0x4000, 3, 0xEE);
    setReg(DMAC_FROM_IPU, MADR, 0x4000);
    setReg(DMAC_FROM_IPU, QWC, 2);
    setReg(DMAC_FROM_IPU, CHCR, DMA_CHCR_STR);
    std::vector<u8> want = counting(24, 1);
    want.resize(32, 0);
    want.resize(48, 0xEE);
    EXPECT_EQ(std::vector<u8>(eeMemRam + 0x4000, eeMemRam + 0x4030), want);
    EXPECT_EQ(dStat(), 1u << DMAC_FROM_IPU);
    EXPECT_EQ(reg(DMAC_FROM_IPU, MADR), 0x4020u) << "past the data";
    EXPECT_EQ(reg(DMAC_FROM_IPU, QWC), 0u);

    // With TTE or TIE set nothing moves, yet the channel ends.
    eeHwFifoPush(&ipuOutQueue, counting(16).data(), 16);
    setReg(DMAC_FROM_IPU, QWC, 1);
    setReg(DMAC_FROM_IPU, CHCR, DMA_CHCR_STR | DMA_CHCR_TIE);
    EXPECT_EQ(ipuOutQueue.count, 16u);
    EXPECT_EQ(reg(DMAC_FROM_IPU, CHCR) & DMA_CHCR_STR, 0u);
}

} // namespace
