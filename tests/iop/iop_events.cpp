// The IOP event test: device events in their fixed order, interrupts, and
// exception entry.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/hle/bios.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

std::vector<u32> served;

template <u32 BIT>
void recordEvent()
{
    served.push_back(BIT);
}

// Event 4 schedules itself again at once, and event 16 likewise.
void dma4Again()
{
    served.push_back(4);
    iopEventSchedule(4, 0);
    iopEventSchedule(16, 0);
}

// Event 19 schedules the earlier event 7: not served before the next test.
void cdvdThenDma7()
{
    served.push_back(19);
    iopEventSchedule(7, 0);
}

class IopEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        memcpy(saved, iopEventTable, sizeof saved);
        iopEventTable[0].handler = recordEvent<4>;
        iopEventTable[1].handler = recordEvent<7>;
        iopEventTable[2].handler = recordEvent<16>;
        iopEventTable[3].handler = recordEvent<17>;
        iopEventTable[4].handler = recordEvent<18>;
        iopEventTable[5].handler = recordEvent<19>;
        served.clear();
        iopRegs.cycle = 1000;
        iopRegs.pc = 0x80001000;
    }
    void TearDown() override
    {
        memcpy(iopEventTable, saved, sizeof saved);
        config.PsxOut = 0;
        config.HleBios = 0;
    }
    IopEvent saved[IOP_EVENT_COUNT];
};

TEST_F(IopEvents, DueEventsAreServedInFixedOrder)
{
    static const u32 scheduledOrder[] = {19, 16, 4, 18, 7, 17};
    for (u32 bit : scheduledOrder)
        iopEventSchedule(bit, 0);
    iopBranchTest();
    EXPECT_EQ((std::vector<u32>{4, 7, 16, 17, 18, 19}), served);
    EXPECT_EQ(0u, iopRegs.interrupt);
}

TEST_F(IopEvents, EventWaitsForItsDelay)
{
    iopEventSchedule(16, 10);
    iopRegs.cycle += 9;
    iopBranchTest();
    EXPECT_TRUE(served.empty());
    EXPECT_EQ(1u << 16, iopRegs.interrupt);
    iopRegs.cycle += 1;
    iopBranchTest();
    EXPECT_EQ(std::vector<u32>{16}, served);
    EXPECT_EQ(0u, iopRegs.interrupt);

    // Scheduling again while pending restarts the wait.
    iopEventSchedule(17, 10);
    iopRegs.cycle += 8;
    iopEventSchedule(17, 10);
    iopRegs.cycle += 8;
    iopBranchTest();
    EXPECT_EQ(std::vector<u32>{16}, served);
}

TEST_F(IopEvents, RescheduledEventWaitsButLaterBitsRunInTheSameTest)
{
    iopEventTable[0].handler = dma4Again;
    iopEventTable[5].handler = cdvdThenDma7;
    iopEventSchedule(4, 0);
    iopEventSchedule(19, 0);
    iopBranchTest();
    // 4 once (rescheduled, kept), 16 from 4's handler, then 19; 7 from 19's
    // handler comes earlier in the order, so it waits for the next test.
    EXPECT_EQ((std::vector<u32>{4, 16, 19}), served);
    EXPECT_EQ((1u << 4) | (1u << 7), iopRegs.interrupt);
    iopBranchTest();
    EXPECT_EQ((std::vector<u32>{4, 16, 19, 4, 7, 16}), served);
}

TEST_F(IopEvents, InterruptIsTakenOnlyWhenEveryGateIsOpen)
{
    struct Case {
        u32 stat, mask, ctrl, status;
        bool taken;
    };
    static const Case cases[] = {
        {0x8, 0x8, 1, 0x401, true},
        {0x8, 0x4, 1, 0x401, false},  // masked
        {0x8, 0x8, 0, 0x401, false},  // I_CTRL off
        {0x8, 0x8, 1, 0x400, false},  // Status IEc clear
        {0x8, 0x8, 1, 0x001, false},  // Status IM2 clear
        {0x0, 0x8, 1, 0x401, false},  // nothing pending
    };
    for (const Case &c : cases) {
        IOP_I_STAT = c.stat;
        IOP_I_MASK = c.mask;
        IOP_I_CTRL = c.ctrl;
        iopRegs.cp0[IOP_CP0_STATUS] = c.status;
        iopRegs.pc = 0x80001000;
        iopBranchTest();
        if (c.taken) {
            EXPECT_EQ(0x80000080u, iopRegs.pc);
            EXPECT_EQ(0x400u, iopRegs.cp0[IOP_CP0_CAUSE]);
            EXPECT_EQ(0x80001000u, iopRegs.cp0[IOP_CP0_EPC]);
            EXPECT_EQ(0x404u, iopRegs.cp0[IOP_CP0_STATUS]);  // interrupt enable pushed
        } else {
            EXPECT_EQ(0x80001000u, iopRegs.pc) << std::hex << c.stat << " " << c.mask << " " << c.ctrl;
            EXPECT_EQ(c.stat, IOP_I_STAT);  // stays pending
        }
    }
}

TEST_F(IopEvents, ExceptionEntry)
{
    // In a delay slot: Cause bit 31, EPC at the branch; BEV picks the ROM vector.
    iopRegs.cp0[IOP_CP0_STATUS] = (1u << 22) | 0x0D;
    iopRegs.pc = 0x80002004;
    iopException(0x20, 1);
    EXPECT_EQ(0xBFC00180u, iopRegs.pc);
    EXPECT_EQ(0x80000020u, iopRegs.cp0[IOP_CP0_CAUSE]);
    EXPECT_EQ(0x80002000u, iopRegs.cp0[IOP_CP0_EPC]);
    EXPECT_EQ((1u << 22) | 0x34, iopRegs.cp0[IOP_CP0_STATUS]);

    // A GTE command at EPC becomes a move-class word (real BIOS only).
    struct Case {
        u32 word, after;
    };
    static const Case cases[] = {
        {0x4A180001, 0x48180001},  // RTPS
        {0x4B000030, 0x49000030},  // RTPT
        {0x48020000, 0x48020000},  // MFC2 stays
        {0x00000000, 0x00000000},
    };
    for (const Case &c : cases) {
        iopMemWrite32(0x3000, c.word);
        iopRegs.cp0[IOP_CP0_STATUS] = 0;
        iopRegs.pc = 0x80003000;
        iopException(0x400, 0);
        EXPECT_EQ(c.after, iopMemRead32(0x3000)) << std::hex << c.word;
        EXPECT_EQ(0x80000080u, iopRegs.pc);
    }
    // With the HLE BIOS the host handles the exception and the word stays.
    config.HleBios = 1;
    iopMemWrite32(0x3000, 0x4A180001);
    iopRegs.pc = 0x80003000;
    iopException(0x400, 0);
    EXPECT_EQ(0x4A180001u, iopMemRead32(0x3000));
    config.HleBios = 0;

    // EPC in an unmapped page is not touched.
    iopRegs.pc = 0x30000000;
    iopException(0x400, 0);
    EXPECT_EQ(0x30000000u, iopRegs.cp0[IOP_CP0_EPC]);
}

int consoleCalls;
void fakePuts()
{
    consoleCalls++;
    iopRegs.pc = iopRegs.gpr[31];
}

TEST_F(IopEvents, RealBiosConsoleCallsGoToTheHost)
{
    IopHleHandler old = iopBiosTableA0[0x3E];
    iopBiosTableA0[0x3E] = fakePuts;
    struct Case {
        s32 psxOut, hleBios;
        u32 pc, t1;
        int calls;
    };
    static const Case cases[] = {
        {1, 0, 0xA0, 0x3E, 1},
        {1, 0, 0x800000A0, 0x13E, 1},  // t1 & 0xff, any segment
        {1, 0, 0xA0, 0x3D, 0},         // empty entry
        {0, 0, 0xA0, 0x3E, 0},         // console output off
        {1, 1, 0xA0, 0x3E, 0},         // HLE BIOS serves it otherwise
        {1, 0, 0xB0, 0x3E, 0},         // other table
    };
    for (const Case &c : cases) {
        consoleCalls = 0;
        config.PsxOut = c.psxOut;
        config.HleBios = c.hleBios;
        iopRegs.pc = c.pc;
        iopRegs.gpr[9] = c.t1;
        iopRegs.gpr[31] = 0x80004000;
        iopBranchTest();
        EXPECT_EQ(c.calls, consoleCalls) << std::hex << c.pc << " " << c.t1;
        EXPECT_EQ(c.calls ? 0x80004000u : c.pc, iopRegs.pc);
    }
    iopBiosTableA0[0x3E] = old;
}

} // namespace
