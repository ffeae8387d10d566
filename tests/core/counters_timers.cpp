// EE timers and the frame clock, driven as the branch test drives them.
#include "tests/core/hw_fixture.h"

namespace {

class Counters : public HwTest {};

TEST_F(Counters, FrameClockRaisesVblankStartThenEnd)
{
    u32 start = 0, end = 0;
    ASSERT_TRUE(runUntil(3000000, [] { return (intcStat() & INTC_VBLANK_S) != 0; }));
    start = eeRegs.cycle;
    // The frame clock's rates are in half cycles: the display phase's 4498170 gives 2249085
    // cycles, and the blank's 412495 gives 206247 with the odd half dropped.
    EXPECT_EQ(start, 2249085u);
    EXPECT_EQ(gsRecord.vsyncs, 0u);
    EXPECT_EQ(eeCounters[EE_FRAME_CLOCK].mode & EE_COUNTER_IN_VBLANK, EE_COUNTER_IN_VBLANK);
    ASSERT_TRUE(runUntil(300000, [] { return (intcStat() & INTC_VBLANK_E) != 0; }));
    end = eeRegs.cycle;
    EXPECT_EQ(end - start, 206247u);
    EXPECT_EQ(gsRecord.vsyncs, 1u);
    EXPECT_EQ(eeCounters[EE_FRAME_CLOCK].mode & EE_COUNTER_IN_VBLANK, 0u);
    // The first read consumes the bit, so the order of these two reads matters.
    EXPECT_EQ(eeMemRead32(0x12001000) & 8, 8u) << "CSR shows the blank once";
    EXPECT_EQ(eeMemRead32(0x12001000) & 8, 0u);

    // The next frame is measured from the update that ended the blank.
    eeMemWrite32(0x1000F000, INTC_VBLANK_S | INTC_VBLANK_E);
    ASSERT_TRUE(runUntil(3000000, [] { return (intcStat() & INTC_VBLANK_S) != 0; }));
    EXPECT_EQ(eeRegs.cycle - end, 2249085u);
}

TEST_F(Counters, LateBranchTestsTakeTheEventAtTheirOwnCycle)
{
    // The update comes 500 cycles late, at 2249585. The blank is then measured from that cycle and
    // not from the nominal 2249085, so it ends at 2249585 + 206247 = 2455832.
    eeRegs.cycle = 2249085 + 500;
    ASSERT_GE(eeRegs.cycle - eeCounterScheduleCycle, eeCounterNextDelta);
    eeCounterUpdate();
    EXPECT_EQ(intcStat(), INTC_VBLANK_S);
    eeRegs.cycle += 206246;
    EXPECT_LT(eeRegs.cycle - eeCounterScheduleCycle, eeCounterNextDelta);
    eeRegs.cycle += 1;
    EXPECT_GE(eeRegs.cycle - eeCounterScheduleCycle, eeCounterNextDelta);
}

TEST_F(Counters, TargetWithClearAndInterrupt)
{
    eeRegs.cycle = 1000;
    eeMemWrite32(0x10000010, EE_COUNTER_CLEAR_ON_TARGET | EE_COUNTER_ENABLE | EE_COUNTER_IRQ_TARGET);
    eeMemWrite32(0x10000020, 100);
    u32 written = eeRegs.cycle;
    // At clock 0 the timer counts once per cycle, so a target of 100 is met 100 cycles after it
    // was enabled at count 0.
    ASSERT_TRUE(runUntil(1000, [] { return (intcStat() & INTC_TIM0) != 0; }));
    EXPECT_EQ(eeRegs.cycle - written, 100u);
    EXPECT_EQ(eeMemRead32(0x10000000), 0u) << "the count restarts from 0";
    EXPECT_NE(eeMemRead32(0x10000010) & EE_COUNTER_TARGET_FLAG, 0u);

    // Cleared on target, it reaches the target again 100 cycles later.
    eeMemWrite32(0x1000F000, INTC_TIM0);
    u32 again = eeRegs.cycle;
    ASSERT_TRUE(runUntil(1000, [] { return (intcStat() & INTC_TIM0) != 0; }));
    EXPECT_EQ(eeRegs.cycle - again, 100u);
}

TEST_F(Counters, TargetWithoutClearFiresOnceUntilTheModeIsWritten)
{
    eeMemWrite32(0x10000810, EE_COUNTER_ENABLE | EE_COUNTER_IRQ_TARGET);
    eeMemWrite32(0x10000820, 10);
    ASSERT_TRUE(runUntil(100, [] { return (intcStat() & INTC_TIM1) != 0; }));
    EXPECT_NE(eeMemRead32(0x10000810) & EE_COUNTER_TARGET_REACHED, 0u);
    eeMemWrite32(0x1000F000, INTC_TIM1);
    // The count has run past 10 and the reached mark is still set, so nothing fires again within
    // these 1000 cycles.
    EXPECT_FALSE(runUntil(1000, [] { return (intcStat() & INTC_TIM1) != 0; }));
}

TEST_F(Counters, AnyModeWriteClearsTheFlags)
{
    eeCounters[2].mode |= EE_COUNTER_TARGET_FLAG | EE_COUNTER_OVERFLOW_FLAG | EE_COUNTER_TARGET_REACHED;
    for (u32 v : {0u, 0xFFFFFFFFu, 0x00400C00u}) {
        eeCounters[2].mode |= EE_COUNTER_TARGET_FLAG | EE_COUNTER_OVERFLOW_FLAG;
        eeMemWrite32(0x10001010, v);
        // Only the low ten bits of a write are kept: 0xFFFFFFFF reads back as 0x3FF, and
        // 0x00400C00 as 0.
        EXPECT_EQ(eeMemRead32(0x10001010), v & 0x3FF) << std::hex << v;
    }
}

TEST_F(Counters, OverflowRaisesItsFlagAndWraps)
{
    eeMemWrite32(0x10001810, EE_COUNTER_ENABLE | EE_COUNTER_IRQ_OVERFLOW);
    eeMemWrite32(0x10001820, 0xFFFF);
    eeMemWrite32(0x10001800, 0xFFF0);
    u32 written = eeRegs.cycle;
    ASSERT_TRUE(runUntil(1000, [] { return (intcStat() & INTC_TIM3) != 0; }));
    // The event falls where the count gets to 0xFFFF, which is 0xFFFF - 0xFFF0 = 15 cycles on, and
    // the count then reads 0.
    EXPECT_EQ(eeRegs.cycle - written, 15u);
    EXPECT_NE(eeMemRead32(0x10001810) & EE_COUNTER_OVERFLOW_FLAG, 0u);
    EXPECT_EQ(eeMemRead32(0x10001800), 0u);
}

TEST_F(Counters, CountRunsAtTheSelectedClock)
{
    // Clocks 0, 1 and 2 tick every 1, 16 and 256 cycles. Clock 3 ticks every 9371.5 cycles, so its
    // case uses 18743 * 3 cycles to get a whole 6 ticks.
    struct Case {
        u32 clock, cycles, count;
    } cases[] = {
        {0, 1, 1}, {0, 7, 7}, {1, 15, 0}, {1, 16, 1}, {1, 64, 4}, {2, 1024, 4}, {3, 18743 * 3, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock);
        eeRegs.cycle = 5000;
        eeMemWrite32(0x10000010, EE_COUNTER_ENABLE | c.clock);
        // Ticks are counted from this write, not from multiples of the divider: 5000 to 5015
        // passes 5008, a multiple of 16, yet the 15-cycle case must add nothing.
        eeMemWrite32(0x10000000, 0x1234);
        EXPECT_EQ(eeMemRead32(0x10000000), 0x1234u);
        eeRegs.cycle += c.cycles;
        EXPECT_EQ(eeMemRead32(0x10000000), 0x1234u + c.count);
    }
}

TEST_F(Counters, RegistersReadTheRecords)
{
    eeMemWrite32(0x10000030, 0x55);
    eeMemWrite32(0x10000830, 0x66);
    eeMemWrite32(0x10001030, 0x77); // TIM2 has no hold: plain storage
    EXPECT_EQ(eeCounters[0].hold, 0x55u);
    EXPECT_EQ(eeMemRead32(0x10000830), 0x66u);
    EXPECT_EQ(eeCounters[2].hold, 0u);
    EXPECT_EQ(eeMemRead32(0x10001030), 0x77u);
    eeMemWrite32(0x10001820, 0x99);
    EXPECT_EQ(eeMemRead32(0x10001820), 0x99u);
}

TEST_F(Counters, DisplayPhaseCanBeForcedInsideVblank)
{
    eeRegs.cycle = 2249085;
    eeCounterUpdate();
    ASSERT_EQ(eeCounters[EE_FRAME_CLOCK].rate, 412495u);
    eeCounterSetDisplayPhase();
    EXPECT_EQ(eeCounters[EE_FRAME_CLOCK].rate, 4498170u);
}

} // namespace
