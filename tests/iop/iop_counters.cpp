// IOP root counters driven by setting the IOP cycle counter: targets,
// overflows, their interrupts, the clock rates and the vertical blank.
#include <gtest/gtest.h>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_counters.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

enum : u32 {
    Count0 = 0x1F801100, Mode0 = 0x1F801104, Target0 = 0x1F801108,
    Count2 = 0x1F801120, Mode2 = 0x1F801124,
    Count3 = 0x1F801480, Mode3 = 0x1F801484, Target3 = 0x1F801488,
};

// Counter register of counter i (0-5): reg 0 count, 4 mode, 8 target.
u32 reg(u32 i, u32 r) { return (i < 3 ? 0x1F801100 + 16 * i : 0x1F801480 + 16 * (i - 3)) + r; }

class IopCounters : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.VideoMode = 0;
        iopGuestReset();
        iopRegs.cycle = 1000;
        iopCounterInit();
        IOP_I_STAT = 0;
    }
    void TearDown() override { config.VideoMode = 0; }

    // Advances the IOP clock and runs the branch test as a branch would.
    static void run(u32 cycles)
    {
        iopRegs.cycle += cycles;
        iopBranchTest();
    }
    static u32 ack(u32 bits)
    {
        u32 seen = IOP_I_STAT & bits;
        IOP_I_STAT &= ~bits;
        return seen;
    }
};

TEST_F(IopCounters, TargetInterruptsRepeatOrComeOnceUntilAModeWrite)
{
    // Target 100 at two counts per cycle: 50 cycles a period.
    struct Case {
        u32 mode;
        u32 raised[3];  // I_STAT bit 4 after each of three periods
        u32 countAfter; // count read 10 cycles into the fourth
    };
    static const Case cases[] = {
        {0x58, {0x10, 0x10, 0x10}, 20},  // reset on target, repeat
        {0x18, {0x10, 0, 0}, 20},        // one shot
    };
    for (const Case &c : cases) {
        SetUp();
        iopMemWrite16(Mode0, (u16)c.mode);
        iopMemWrite16(Target0, 100);
        run(25);
        EXPECT_EQ(50u, iopMemRead16(Count0));
        run(24);
        EXPECT_EQ(0u, ack(0x10)) << "one cycle early";
        run(1);
        for (u32 k = 0; k < 3; k++) {
            if (k)
                run(50);
            EXPECT_EQ(c.raised[k], ack(0x10)) << std::hex << c.mode << " period " << k;
            EXPECT_EQ(0u, iopMemRead16(Count0)) << "the count restarts from 0";
        }
        run(10);
        EXPECT_EQ(c.countAfter, iopMemRead16(Count0));
        EXPECT_EQ(0x0800u, iopMemRead16(Mode0) & 0x0800) << "target reached";
        EXPECT_EQ(0u, iopMemRead16(Mode0) & 0x1C00) << "the read cleared bits 10-12";
    }
    // A mode write clears the one-shot state: the next target interrupts again.
    iopMemWrite16(Mode0, 0x18);
    iopMemWrite16(Count0, 0);
    run(50);
    EXPECT_EQ(0x10u, ack(0x10));
}

TEST_F(IopCounters, WritesKeepTheCountSoFar)
{
    iopMemWrite16(Mode0, 0);
    iopMemWrite16(Count0, 1000);
    run(100);
    iopMemWrite16(Target0, 5000);  // starts new periods from the count of 1200
    EXPECT_EQ(1200u, iopMemRead16(Count0));
    iopMemWrite16(Mode0, 0x100);   // rate 3: two counts every three cycles
    run(30);
    EXPECT_EQ(1220u, iopMemRead16(Count0));
}

TEST_F(IopCounters, OverflowInterruptsAndTheStoppedCounterTwo)
{
    struct Case {
        u32 counter, mode, cycles;
        u32 irq;
    };
    static const Case cases[] = {
        {0, 0x20, 32767, 0x10},
        {0, 0x20, 32766, 0},
        {0, 0x00, 32767, 0},      // no overflow interrupt asked for
        {2, 0x20, 32767, 0x40},
        {2, 0x21, 100000, 0},     // stopped: never overflows
    };
    for (const Case &c : cases) {
        SetUp();
        iopMemWrite16(reg(c.counter, 4), (u16)c.mode);
        iopMemWrite16(reg(c.counter, 8), 0xFFFF);
        iopMemWrite16(reg(c.counter, 0), 0);
        iopRegs.cycle += c.cycles;
        iopCounterUpdate();
        SCOPED_TRACE(testing::Message() << c.counter << " mode " << std::hex << c.mode << " after " << std::dec
                                        << c.cycles);
        EXPECT_EQ(c.irq, ack(0x70));
        bool overflowed = c.cycles >= 32767 && !(c.mode & 1);
        EXPECT_EQ(overflowed ? 0x1000u : 0u, iopCounters[c.counter].mode & 0x1000);
    }
}

TEST_F(IopCounters, ThirtyTwoBitCountersStepTheirUpperHalf)
{
    iopMemWrite32(Mode3, 0x20);  // overflow interrupt, count from 0
    iopRegs.cycle += 32767;
    iopCounterUpdate();
    EXPECT_EQ(0u, ack(0x4000)) << "passing 0x10000 is no overflow";
    EXPECT_EQ(0x10000u, iopMemRead32(Count3));
    iopRegs.cycle += 32767;
    iopCounterUpdate();
    EXPECT_EQ(0x20000u, iopMemRead32(Count3));

    // From a count with a low half, the step still lands on the next 0x10000
    // rather than going back to the low half it started from.
    iopMemWrite32(Count3, 0x21234);
    iopRegs.cycle += (0xFFFF - 0x1234) / 2;
    iopCounterUpdate();
    EXPECT_EQ(0x30000u, iopMemRead32(Count3));

    iopMemWrite32(Count3, 0xFFFF0000);
    iopRegs.cycle += 32767;
    iopCounterUpdate();
    EXPECT_EQ(0x4000u, ack(0x4000)) << "the overflow comes from 0xFFFF0000 up";
    EXPECT_EQ(0u, iopMemRead32(Count3));

    // A target above 16 bits: 0x30000 counts are 0x18000 cycles.
    iopMemWrite32(Mode3, 0x50);
    iopMemWrite32(Target3, 0x30000);
    for (u32 k = 0; k < 6; k++) {
        iopRegs.cycle += 0x4000;
        iopCounterUpdate();
        EXPECT_EQ(k == 5 ? 0x4000u : 0u, ack(0x4000)) << k;
    }
}

TEST_F(IopCounters, ClockSelectionAndPrescaler)
{
    struct Case {
        u32 counter, mode, cycles, count;
        u32 videoMode;
    };
    static const Case cases[] = {
        {0, 0x000, 3000, 6000, 0},
        {0, 0x100, 3000, 2000, 0},     // rate 3
        {1, 0x100, 23420, 20, 0},      // rate 2342
        {1, 0x100, 23590, 20, 1},      // rate 2359 at 50 Hz
        {2, 0x200, 4000, 1000, 0},     // rate 8
        {4, 0x0000, 4000, 8000, 0},
        {4, 0x2000, 4000, 1000, 0},    // prescaler 8
        {5, 0x4000, 4000, 500, 0},     // 16
        {4, 0x6000, 12800, 100, 0},    // 256
    };
    for (const Case &c : cases) {
        SetUp();
        config.VideoMode = c.videoMode;
        if (c.counter >= 3)
            iopMemWrite32(reg(c.counter, 0), 0x1234);  // the mode write zeroes it
        iopMemWrite32(reg(c.counter, 4), c.mode);
        iopRegs.cycle += c.cycles;
        u32 count = c.counter < 3 ? iopMemRead16(reg(c.counter, 0)) : iopMemRead32(reg(c.counter, 0));
        EXPECT_EQ(c.count, count) << c.counter << " mode " << std::hex << c.mode;
    }
}

TEST_F(IopCounters, VerticalBlankStartAndEnd)
{
    struct Case {
        u32 videoMode, display, blank;
    };
    static const Case cases[] = {{0, 281030, 25771}, {1, 337091, 30912}};
    for (const Case &c : cases) {
        config.VideoMode = c.videoMode;
        SetUp();
        config.VideoMode = c.videoMode;
        iopCounterInit();
        // Each phase raises its bit on its last cycle, not one earlier.
        const struct {
            u32 cycles, bit;
        } phases[2] = {{c.display, 0x1}, {c.blank, 0x800}};
        for (u32 frame = 0; frame < 2; frame++) {
            for (const auto &p : phases) {
                iopRegs.cycle += p.cycles - 1;
                iopCounterUpdate();
                EXPECT_EQ(0u, ack(0x801));
                iopRegs.cycle += 1;
                iopCounterUpdate();
                EXPECT_EQ(p.bit, ack(0x801)) << "frame " << frame;
            }
        }
    }
}

TEST_F(IopCounters, BranchTestUpdatesOnlyWhenTheNextPeriodEnds)
{
    iopCounterUpdate();  // the idle counters take their targets of 0
    iopMemWrite16(Mode0, 0x58);
    iopMemWrite16(Target0, 100);
    EXPECT_EQ(50u, iopCounterNextDelta);
    u32 scheduled = iopCounterScheduleCycle;
    run(49);
    EXPECT_EQ(scheduled, iopCounterScheduleCycle) << "no update yet";
    run(1);
    EXPECT_EQ(iopRegs.cycle, iopCounterScheduleCycle);
    EXPECT_EQ(0x10u, ack(0x10));
    // Half-way through the next period a write reschedules for what is left.
    run(20);
    iopMemWrite16(0x1F801114, 0);
    EXPECT_EQ(30u, iopCounterNextDelta);
}

u32 asyncCalls, asyncCycles;
void recordAsync(u32 cycles)
{
    asyncCalls++;
    asyncCycles = cycles;
}

TEST_F(IopCounters, SoundPluginTickWhenExported)
{
    void (*saved)(u32) = spu2Plugin.SPU2async;
    spu2Plugin.SPU2async = nullptr;
    iopCounterInit();
    EXPECT_EQ(7u, iopCounterCount);
    spu2Plugin.SPU2async = recordAsync;
    iopCounterInit();
    EXPECT_EQ(8u, iopCounterCount);
    asyncCalls = 0;
    iopRegs.cycle += 0x6000 - 1;
    iopCounterUpdate();
    EXPECT_EQ(0u, asyncCalls);
    iopRegs.cycle += 1;
    iopCounterUpdate();
    EXPECT_EQ(1u, asyncCalls);
    EXPECT_EQ(0xC000u, asyncCycles);
    iopRegs.cycle += 0x6000;
    iopCounterUpdate();
    EXPECT_EQ(2u, asyncCalls);
    spu2Plugin.SPU2async = saved;
    iopCounterInit();
}

} // namespace
