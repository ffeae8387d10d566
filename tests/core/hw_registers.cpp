// The register block: D_STAT, INTC, fixed answers, the console byte, CHCR
// store widths, the FIFO windows and queues, the SIF window.
#include "tests/core/hw_fixture.h"

#include <algorithm>

#include "vu/vu.h"

namespace {

// Drives the EE hardware page through guest loads and stores and checks the effect in backing
// registers, scratchpad, GS record, console text or the IOP's SIF block. The tests start from the
// state HwTest::SetUp builds; loops whose cases would disturb one another clear the shared state
// themselves, since SetUp runs once per test. The DMA transfers here finish inside the store that
// starts them, so results are checked straight afterwards.
class HwRegisters : public HwTest {};

TEST_F(HwRegisters, DstatClearsStatusBitsAndTogglesMaskBits)
{
    for (u32 i = 0; i < 32; i++) eeMemRam[0x1000 + i] = (u8)(i + 1);
    setReg(DMAC_TO_SPR, MADR, 0x1000);
    setReg(DMAC_TO_SPR, QWC, 2);
    setReg(DMAC_TO_SPR, SADR, 0x100);
    // STR is bit 8 of CHCR, so this store starts the copy; address and count have to be in place
    // before it. QWC 2 is the 32 bytes compared below.
    setReg(DMAC_TO_SPR, CHCR, 0x100);
    EXPECT_EQ(memcmp(eeMemScratchpad + 0x100, eeMemRam + 0x1000, 32), 0);
    EXPECT_EQ(reg(DMAC_TO_SPR, CHCR) & DMA_CHCR_STR, 0u);
    EXPECT_EQ(dStat(), 0x200);

    // The high half of a D_STAT store toggles mask bits and the low half clears status bits.
    // 0x02000000 therefore flips mask bit 9 and leaves the pending status alone, while 0x00000200
    // does the reverse.
    eeMemWrite32(0x1000E010, 0x02000000);
    EXPECT_EQ(dMask(), 0x200);
    EXPECT_EQ(dStat(), 0x200);
    eeMemWrite32(0x1000E010, 0x00000200);
    EXPECT_EQ(dStat(), 0);
    EXPECT_EQ(dMask(), 0x200);
    eeMemWrite32(0x1000E010, 0x02000000);
    EXPECT_EQ(dMask(), 0);
}

TEST_F(HwRegisters, IntcMaskTogglesLowBitsAndStatClearsWrittenBits)
{
    eeMemWrite32(0x1000F010, 0x00000201);
    EXPECT_EQ(eeMemRead32(0x1000F010), 0x201u);
    eeMemWrite32(0x1000F010, 0x00000201);
    EXPECT_EQ(eeMemRead32(0x1000F010), 0u);
    // Ones in the high half must not turn up in the mask.
    eeMemWrite32(0x1000F010, 0xFFFF0000);
    EXPECT_EQ(eeMemRead32(0x1000F010), 0u);

    gsIrqHandler();
    // Set in the backing register, because a guest store to INTC_STAT clears bits instead of
    // setting them. Storing INTC_GS must leave this cause pending.
    eeHwReg32(EE_HW_INTC_STAT) |= INTC_VBLANK_S;
    eeMemWrite32(0x1000F000, INTC_GS);
    EXPECT_EQ(intcStat(), INTC_VBLANK_S);
}

TEST_F(HwRegisters, F440ReadsFollowTheFixedPattern)
{
    // The counter is never reset, so this is the only test that reads it.
    const std::vector<u32> zeroReads = {3, 6, 9, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30};
    // Going on to read 40 shows that the pattern does not start over after its last zero at read
    // 30.
    for (u32 k = 1; k <= 40; k++) {
        bool zero = std::find(zeroReads.begin(), zeroReads.end(), k) != zeroReads.end();
        EXPECT_EQ(eeMemRead32(0xB000F440), zero ? 0u : 0x1Fu) << "read " << k;
    }
}

TEST_F(HwRegisters, FixedAnswersAndEnableRegister)
{
    // Non-zero values planted in the backing registers prove that the zeros read back are fixed
    // answers and not stored contents.
    eeHwReg32(0xF130) = 0x1234;
    eeHwReg32(0xF410) = 0x1234;
    eeHwReg32(0xF430) = 0x1234;
    EXPECT_EQ(eeMemRead32(0x1000F130), 0u);
    EXPECT_EQ(eeMemRead32(0x1000F410), 0u);
    EXPECT_EQ(eeMemRead32(0x1000F430), 0u);
    EXPECT_EQ(eeMemRead32(0x1000F520), 0x1201u);
    // F590 takes the store and F520 shows it; a reset brings back 0x1201.
    eeMemWrite32(0x1000F590, 0x1234);
    EXPECT_EQ(eeMemRead32(0x1000F520), 0x1234u);
    eeHwReset();
    EXPECT_EQ(eeMemRead32(0x1000F590), 0x1201u);
}

TEST_F(HwRegisters, OnlyTheIpuRegistersGoToTheIpu)
{
    // Past 0x10002030 the page is plain storage that reads back what was
    // written; the IPU itself is not built into this block.
    struct {
        u32 address;
        bool storage;
    } cases[] = {{0x10002034, true}, {0x10002038, true}, {0x10002040, true}};
    for (const auto &c : cases) {
        eeMemWrite32(c.address, 0x55);
        EXPECT_EQ(eeMemRead32(c.address), c.storage ? 0x55u : 0u) << std::hex << c.address;
    }
}

TEST_F(HwRegisters, ConsoleByteIsPrinted)
{
    eeMemWrite8(0x1000F180, 0x41);
    eeMemWrite8(0xB000F180, 'b');
    // Both address aliases reach the console, and the text is there without a newline or a flush.
    EXPECT_EQ(consoleText, "Ab");
}

TEST_F(HwRegisters, OnlyWordAndCommandByteStoresStartAChannel)
{
    // STR lies in byte 1 of CHCR, so a byte store of 0x01 starts the channel at 0x1000D401 but not
    // at 0x1000D400. The 64-bit case holds for this channel; the GIF channel does start from one.
    struct Case {
        const char *name;
        int size;
        u32 address;
        u32 value;
        bool starts;
    } cases[] = {
        {"16-bit CHCR", 16, 0x1000D400, 0x0100, false},
        {"16-bit CHCR + 1 halfword", 16, 0x1000D402, 0x0100, false},
        {"8-bit CHCR byte 0", 8, 0x1000D400, 0x01, false},
        {"8-bit CHCR byte 1", 8, 0x1000D401, 0x01, true},
        {"32-bit CHCR", 32, 0x1000D400, 0x0100, true},
        {"32-bit CHCR without STR", 32, 0x1000D400, 0x0004, false},
        {"64-bit to-SPR CHCR", 64, 0x1000D400, 0x0100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that starts the channel leaves D_STAT at 0x200 and data in the scratchpad, which
        // would spoil the next case.
        eeHwReset();
        memset(eeMemScratchpad, 0, 16);
        putData(0x2000, 1, 0x5A);
        setReg(DMAC_TO_SPR, MADR, 0x2000);
        setReg(DMAC_TO_SPR, QWC, 1);
        switch (c.size) {
        case 8: eeMemWrite8(c.address, c.value); break;
        case 16: eeMemWrite16(c.address, c.value); break;
        case 32: eeMemWrite32(c.address, c.value); break;
        default: eeMemWrite64(c.address, c.value); break;
        }
        EXPECT_EQ(eeMemScratchpad[0], c.starts ? 0x5A : 0);
        EXPECT_EQ(dStat(), c.starts ? 0x200 : 0);
    }
}

TEST_F(HwRegisters, GifChcrStartsFromA64BitStore)
{
    putData(0x2000, 1, 0x11);
    setReg(DMAC_GIF, MADR, 0x2000);
    setReg(DMAC_GIF, QWC, 1);
    // The high word is all ones so that a store spilling into 0x1000A004 would be seen.
    eeMemWrite64(0x1000A000, 0xFFFFFFFF00000100ull);
    ASSERT_EQ(gsRecord.packets.size(), 1u);
    EXPECT_EQ(eeHwReg32(0xA004), 0u) << "only the low word is stored";
}

TEST_F(HwRegisters, OutOfBlockAndUnalignedAccessesStayInside)
{
    EXPECT_EQ(eeHwRead32(0x10010000), 0u);
    EXPECT_EQ(eeHwRead64(0x1100FFF8), 0u);
    eeHwWrite32(0x10010000, 1);
    // This is the last word of the 64 KiB block. Unaligned addresses round down to the access
    // size: 0x1000FFFE reads the word at 0xFFFC, and 0x1000FFFC reads the doubleword at 0xFFF8,
    // whose high half is this word.
    eeHwReg32(0xFFFC) = 0xCAFEF00D;
    EXPECT_EQ(eeHwRead32(0x1000FFFE), 0xCAFEF00Du);
    EXPECT_EQ(eeHwRead64(0x1000FFFC) >> 32, 0xCAFEF00Du);
    eeHwWrite16(0x1000FFFF, 0xBEEF);
    EXPECT_EQ(eeHwReg16(0xFFFE), 0xBEEF);
}

TEST_F(HwRegisters, VuWindowsWrapInsideEachUnitsMemory)
{
    // VU0's memories repeat every 4 KiB inside their windows, so 0x11001010 lands at 0x010 and
    // 0x11007000 at 0. The last case also rounds 0x00B down to 0x008.
    struct Case {
        u32 address;
        u8 *memory;
        u32 offset;
    } cases[] = {
        {0x11000008, vu0State.micro, 0x008},
        {0x11001010, vu0State.micro, 0x010},
        {0x11004FF8, vu0State.mem, 0xFF8},
        {0x11007000, vu0State.mem, 0x000},
        {0x11008FF8, vu1State.micro, 0xFF8},
        {0x1100FFF8, vu1State.mem, 0x3FF8},
        {0x1100C00B, vu1State.mem, 0x008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // Cleared for each case because they all store the same value, and an earlier one could
        // otherwise satisfy the check.
        memset(&vu0State, 0, sizeof vu0State);
        memset(&vu1State, 0, sizeof vu1State);
        eeMemWrite64(c.address, 0x8877665544332211ull);
        u64 got;
        memcpy(&got, c.memory + c.offset, 8);
        EXPECT_EQ(got, 0x8877665544332211ull);
        const u8 *unit = (c.memory == vu0State.micro || c.memory == vu0State.mem) ? c.memory : nullptr;
        if (unit) {
            u8 zero[VU1_MEM_SIZE - VU0_MEM_SIZE] = {};
            // A store that failed to wrap, such as 0x11001010 going to offset 0x1010, would show
            // up in this range.
            EXPECT_EQ(memcmp(unit + VU0_MEM_SIZE, zero, sizeof zero), 0) << "nothing past VU0's 4 KiB";
        }
    }
}

TEST_F(HwRegisters, FifoQueuePopsAcrossNodesAndZeroFills)
{
    // An empty queue has its tail on its own embedded head node.
    FifoQueue q = {{nullptr, nullptr, 0}, &q.head, 0, 0};
    const u8 a[3] = {1, 2, 3}, b[2] = {4, 5};
    // Null data and zero length are accepted and add nothing.
    EXPECT_EQ(eeHwFifoPush(&q, nullptr, 4), 0);
    EXPECT_EQ(eeHwFifoPush(&q, a, 0), 0);
    EXPECT_EQ(q.count, 0u);
    eeHwFifoPush(&q, a, 3);
    eeHwFifoPush(&q, b, 2);
    EXPECT_EQ(q.count, 5u);
    u8 out[8];
    eeHwFifoPop(&q, out, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(q.count, 3u);
    memset(out, 0xEE, sizeof out);
    // Asks for six bytes with three left: 3 comes from the first node, 4 and 5 from the second,
    // and the rest must be written as zeros over the 0xEE filling.
    eeHwFifoPop(&q, out, 6);
    const u8 want[6] = {3, 4, 5, 0, 0, 0};
    EXPECT_EQ(memcmp(out, want, 6), 0);
    EXPECT_EQ(q.count, 0u);
    // Once drained, the tail has to return to the head, or the next push would link onto a node no
    // longer in the queue.
    EXPECT_EQ(q.tail, &q.head);
    eeHwFifoPush(&q, b, 2);
    EXPECT_EQ(q.head.next, q.tail);
    eeHwFifoClear(&q);
    EXPECT_EQ(q.count, 0u);
    EXPECT_EQ(q.head.next, nullptr);
}

TEST_F(HwRegisters, FifoQueueIsBounded)
{
    FifoQueue q = {{nullptr, nullptr, 0}, &q.head, 0, 0};
    std::vector<u8> big(EE_HW_FIFO_LIMIT / 2);
    EXPECT_EQ(eeHwFifoPush(&q, big.data(), (u32)big.size()), 0);
    // Filling the queue exactly to its limit is allowed; one byte more is refused with -1 and
    // leaves the count as it was.
    EXPECT_EQ(eeHwFifoPush(&q, big.data(), (u32)big.size()), 0);
    EXPECT_EQ(eeHwFifoPush(&q, big.data(), 1), -1);
    EXPECT_EQ(q.count, EE_HW_FIFO_LIMIT);
    eeHwFifoClear(&q);
}

TEST_F(HwRegisters, FifoWindows)
{
    // Quadword stores are two doubleword stores; the IPU-in window pushes
    // after the second.
    u64 in[2] = {0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
    eeMemWrite64(0x10007010, in[0]);
    EXPECT_EQ(ipuInQueue.count, 0u);
    // The half stored above does not add to this quadword: 16 bytes are queued, not 24.
    eeMemWrite128(0x10007010, in);
    EXPECT_EQ(ipuInQueue.count, 16u);
    u8 got[16];
    eeHwFifoPop(&ipuInQueue, got, 16);
    EXPECT_EQ(memcmp(got, in, 16), 0);

    u64 out[2] = {0x1111111111111111ull, 0x2222222222222222ull};
    eeHwFifoPush(&ipuOutQueue, (const u8 *)out, 16);
    // The low half is read first and then the high half; together they use up one queued quadword.
    EXPECT_EQ(eeMemRead64(0x10007000), out[0]);
    EXPECT_EQ(eeMemRead64(0x10007008), out[1]);
    EXPECT_EQ(ipuOutQueue.count, 0u);
    EXPECT_EQ(eeMemRead64(0x10007000), 0u) << "an empty queue reads zero";

    eeMemWrite64(0x10005010, 0xABCDull);
    EXPECT_EQ(eeMemRead64(0x10005010), 0xABCDull);
    eeMemWrite64(0x10004010, 0xABCDull);
    // Offset 0x10 is doubleword 2. Unlike the window at 0x10005000, this one keeps the store but
    // reads as zero.
    EXPECT_EQ(vif0FifoWindow[2], 0xABCDull);
    EXPECT_EQ(eeMemRead64(0x10004010), 0u);
    eeMemWrite64(0x10006FF8, 0x77ull);
    EXPECT_EQ(gifFifoWindow[511], 0x77ull);
}

TEST_F(HwRegisters, SifWindowReachesTheIopSideAndSif0StopMarksIt)
{
    eeMemWrite32(0x1000F210, 0x12345678);
    EXPECT_EQ(*(u32 *)(iopMemSif + 0x10), 0x12345678u);
    *(u32 *)(iopMemSif + 0x40) = 0xAA55;
    EXPECT_EQ(eeMemRead32(0x1000F240), 0xAA55u);

    // Stopping SIF0 puts 0x00040000 at offset 0x30, for a word store of 0 and for a zero in the
    // command byte. The word is cleared in between so that each store has to set it. A store of 4
    // also lacks STR yet sets nothing.
    eeMemWrite32(0x1000C000, 0);
    EXPECT_EQ(*(u32 *)(iopMemSif + 0x30), 0x00040000u);
    *(u32 *)(iopMemSif + 0x30) = 0;
    eeMemWrite8(0x1000C001, 0);
    EXPECT_EQ(*(u32 *)(iopMemSif + 0x30), 0x00040000u);
    *(u32 *)(iopMemSif + 0x30) = 0;
    eeMemWrite32(0x1000C000, 4);
    EXPECT_EQ(*(u32 *)(iopMemSif + 0x30), 0u);
}

} // namespace
