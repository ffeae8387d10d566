// Machine control: reset values, exception entry, interrupt priority and
// gating, the IOP catch-up, ExecuteBios and the recompiler fall-back.
#include <gtest/gtest.h>

#include <cstring>

#include "core/counters.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "core/vif/vif.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "platform/output.h"
#include "recompiler/x86/cpuid.h"
#include "support/ee_guest.h"

namespace {

// Fixture for tests that call the machine functions directly and read the global register state
// back. The tests swap processors and hooks through global pointers, so each one restores what it
// replaced before it ends. The cycle counter is set equal to the counters' scheduled cycle, so no
// time has passed for them when a test begins.
class EeMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-reset
        // machine.
        ASSERT_TRUE(eeGuestReset());
        // Keep the counters out of the branch tests below.
        eeRegs.cycle = eeCounterScheduleCycle;
    }
};

// Dirties one or more fields of each register group first, so that the zero checks prove the reset
// cleared them and did not just find them at zero.
TEST_F(EeMachine, ResetValues)
{
    for (int i = 0; i < 32; i++) eeRegs.gpr[i].UD[0] = eeRegs.gpr[i].UD[1] = 0x5555;
    eeRegs.hi.UD[1] = eeRegs.lo.UD[0] = eeRegs.sa = 7;
    eeFpuRegs.fpr[3].ul = 9;
    eeTlbWrite(5, 0, 0x40000000, 2, 2);
    vif0Regs.itop = vif1Regs.top = vif1Regs.mskpath3 = 3;
    eeMachineReset();
    EXPECT_EQ(eeRegs.pc, 0xBFC00000u);
    EXPECT_EQ(eeRegs.cp0[EE_CP0_STATUS], 0x10900000u);
    EXPECT_EQ(eeRegs.cp0[EE_CP0_PRID], 0x2E20u);
    EXPECT_EQ(eeFpuRegs.fcr[0], 0x2E00u);
    EXPECT_EQ(eeFpuRegs.fcr[31], 0x01000001u);
    // The OR of both halves is zero only if each half is, so one check covers the whole 128-bit
    // register.
    for (int i = 0; i < 32; i++) EXPECT_EQ(eeRegs.gpr[i].UD[0] | eeRegs.gpr[i].UD[1], 0u) << i;
    EXPECT_EQ(eeRegs.hi.UD[1] | eeRegs.lo.UD[0] | eeRegs.sa, 0u);
    EXPECT_EQ(eeFpuRegs.fpr[3].ul, 0u);
    EXPECT_EQ(eeTlb[5].entryHi | eeTlb[5].entryLo0, 0u);
    EXPECT_EQ(vif0Regs.itop | vif1Regs.top | vif1Regs.mskpath3, 0u);
}

// Each row enters an exception at pc 0x00100004. The syscall row expects EPC one instruction back,
// 0x00100000, while the interrupt row keeps the pc itself and uses the vector at 0x80000200. Where
// EXL (bit 1 of Status) is already set, pc and EPC must stay as they were.
TEST_F(EeMachine, ExceptionEntry)
{
    struct Case {
        const char *what;
        u32 status, code;
        u32 pc, epc, cause, statusAfter;
    } cases[] = {
        {"syscall", 0x10900001, 0x20, 0x80000180, 0x00100000, 0x20, 0x10900002},
        {"interrupt", 0x10910001, 0x00800400, 0x80000200, 0x00100004, 0x00800400, 0x10910002},
        {"with EXL only Cause and Status change", 0x10900003, 0x34, 0x00100004, 0xEEEE, 0x34, 0x10900002},
        {"interrupt with EXL", 0x10900002, 0x00808000, 0x00100004, 0xEEEE, 0x00808000, 0x10900002},
    };
    for (const Case &c : cases) {
        eeRegs.pc = 0x00100004;
        // A marker no row could produce as a return address, so an EPC that was left alone can be
        // told from one that was written.
        eeRegs.cp0[EE_CP0_EPC] = 0xEEEE;
        eeRegs.cp0[EE_CP0_STATUS] = c.status;
        eeException(c.code, 1);
        EXPECT_EQ(eeRegs.pc, c.pc) << c.what;
        EXPECT_EQ(eeRegs.cp0[EE_CP0_EPC], c.epc) << c.what;
        EXPECT_EQ(eeRegs.cp0[EE_CP0_CAUSE], c.cause) << c.what;
        EXPECT_EQ(eeRegs.cp0[EE_CP0_STATUS], c.statusAfter) << c.what;
    }
}

// One branch test may deliver one interrupt. Cause shows which source won: bit 10 for INTC, bit 11
// for DMAC, bit 15 for the timer.
TEST_F(EeMachine, InterruptPriorityAndGating)
{
    // The enabling Status: EIE (bit 16), the three interrupt mask bits 10, 11 and 15, and IE (bit
    // 0). The rows remove one enable or add EXL or ERL to it.
    const u32 ALL = 0x10000 | (1 << 10) | (1 << 11) | (1 << 15) | 1;
    struct Case {
        const char *what;
        u32 status;
        bool intc, dmac;
        u32 count, compare;
        u32 cause; // 0: no exception
    } cases[] = {
        {"INTC before DMAC and timer", ALL, true, true, 5, 5, 0x00800400},
        {"DMAC before timer", ALL, false, true, 5, 5, 0x00800800},
        {"timer at Count == Compare", ALL, false, false, 5, 5, 0x00808000},
        {"timer not yet", ALL, false, false, 4, 5, 0},
        {"INTC masked off in Status falls through to DMAC", ALL & ~(1u << 10), true, true, 0, 1, 0x00800800},
        {"ERL blocks everything", ALL | 4, true, true, 5, 5, 0},
        {"EXL blocks everything", ALL | 2, true, true, 5, 5, 0},
        {"EIE clear blocks everything", ALL & ~0x10000u, true, true, 5, 5, 0},
        {"IE clear blocks everything", ALL & ~1u, true, true, 5, 5, 0},
    };
    for (const Case &c : cases) {
        // A known pc and a zero Cause let the rows without an exception check that neither was
        // touched.
        eeRegs.pc = 0x00100000;
        eeRegs.cp0[EE_CP0_CAUSE] = 0;
        eeRegs.cp0[EE_CP0_STATUS] = c.status;
        eeRegs.cp0[EE_CP0_COUNT] = c.count;
        eeRegs.cp0[EE_CP0_COMPARE] = c.compare;
        // A request counts only where the status and mask bits meet, so the mask stays set and the
        // row switches just the status bit. D_STAT holds its status in the low half and its mask
        // in the high half.
        eeHwReg32(EE_HW_INTC_STAT) = c.intc ? 4 : 0;
        eeHwReg32(EE_HW_INTC_MASK) = 4;
        eeHwReg16(EE_HW_D_STAT) = c.dmac ? 2 : 0;
        eeHwReg16(EE_HW_D_STAT + 2) = 2;
        eeBranchTest();
        EXPECT_EQ(eeRegs.cp0[EE_CP0_CAUSE], c.cause) << c.what;
        EXPECT_EQ(eeRegs.pc, c.cause ? 0x80000200u : 0x00100000u) << c.what;
    }
    // The last rows leave requests raised, so they are dropped here.
    eeHwReg32(EE_HW_INTC_STAT) = 0;
    eeHwReg16(EE_HW_D_STAT) = 0;
}

// A stand-in IOP whose blocks each take a fixed number of IOP cycles.
u32 iopBlockCycles, iopBlocksRun;
// Moving iopRegs.cycle is how the catch-up learns what a block cost, and the count shows how many
// blocks it asked for.
void iopStandInBlock()
{
    iopRegs.cycle += iopBlockCycles;
    iopBlocksRun++;
}

// The balance is in EE cycles, eight to one IOP cycle, and blocks run while it is positive. With
// 85 owed, a block of 10 costs 80 and leaves 5, so a second runs and leaves -75. The next 85 raise
// that to 10, which buys one block and leaves -70.
TEST_F(EeMachine, IopCatchUpBalance)
{
    // Copying the whole interface keeps its other entries working; just executeBlock is replaced.
    IopCpuInterface standIn = *iopCpu;
    standIn.executeBlock = iopStandInBlock;
    IopCpuInterface *saved = iopCpu;
    iopCpu = &standIn;

    struct Case {
        const char *what;
        s32 balance;
        u32 eeCycles, blockCycles, iopPc;
        u32 blocks, iopCyclesAfter;
        s32 balanceAfter;
    } cases[] = {
        {"800 EE cycles, blocks of 10", 0, 800, 10, 0x1000, 10, 100, 0},
        {"overshoot carried as debt", 0, 85, 10, 0x1000, 2, 20, -75},
        {"debt paid first", -75, 85, 10, 0x1000, 1, 10, -70},
        {"nothing owed", -50, 40, 10, 0x1000, 0, 0, -10},
        {"deep debt clamped, IOP idle", -5000, 10, 10, 0x1000, 0, 0, -100},
        {"parked IOP advances by 2 per pass", 0, 32, 10, 0xBFC00004, 0, 4, 0},
    };
    config.HleBios = 1;
    for (const Case &c : cases) {
        iopBlockCycles = c.blockCycles;
        iopBlocksRun = 0;
        iopRegs.pc = c.iopPc;
        iopRegs.cycle = 1000;
        eeIopSyncLastIopCycle = 1000;
        eeIopSyncBalance = c.balance;
        // Elapsed time is made by moving the last sync point back, because moving eeRegs.cycle
        // would bring the counters into play.
        eeIopSyncLastEeCycle = eeRegs.cycle - c.eeCycles;
        // With IE clear no interrupt can be taken during the branch test.
        eeRegs.cp0[EE_CP0_STATUS] = 0;
        eeBranchTest();
        EXPECT_EQ(iopBlocksRun, c.blocks) << c.what;
        EXPECT_EQ(iopRegs.cycle - 1000, c.iopCyclesAfter) << c.what;
        EXPECT_EQ(eeIopSyncBalance, c.balanceAfter) << c.what;
        EXPECT_EQ(eeIopSyncLastEeCycle, eeRegs.cycle) << c.what;
        EXPECT_EQ(eeIopSyncLastIopCycle, iopRegs.cycle) << c.what;
    }
    // standIn is a local, so the global pointer must not outlive it.
    iopCpu = saved;
}

TEST_F(EeMachine, ResetStartsTheIopCatchUpAfresh)
{
    // A long run leaves the sync words far from the cycle counters' reset
    // values; the first branch test after a reset must owe the IOP nothing.
    eeIopSyncLastEeCycle = 0x90000000;
    eeIopSyncLastIopCycle = 0x12345678;
    eeIopSyncBalance = 5000;
    eeMachineReset();
    EXPECT_EQ(eeIopSyncBalance, 0);
    EXPECT_EQ(eeIopSyncLastEeCycle, eeRegs.cycle);
    EXPECT_EQ(eeIopSyncLastIopCycle, iopRegs.cycle);

    IopCpuInterface standIn = *iopCpu;
    standIn.executeBlock = iopStandInBlock;
    IopCpuInterface *saved = iopCpu;
    iopCpu = &standIn;
    iopBlockCycles = 10;
    iopBlocksRun = 0;
    iopRegs.pc = 0x1000;
    // 80 EE cycles are 10 IOP cycles, exactly one block; leftover balance or a stale sync point
    // would change the count.
    eeRegs.cycle += 80;
    eeRegs.cp0[EE_CP0_STATUS] = 0;
    eeBranchTest();
    iopCpu = saved;
    EXPECT_EQ(iopBlocksRun, 1u);
}

u32 blocksRun;
// The third block moves the pc to 0x00200008, the address that ends the ExecuteBios loop.
void standInBlock()
{
    if (++blocksRun == 3) eeRegs.pc = 0x00200008;
}

// A pc already at 0x00100008 counts as started, so no block runs. From the reset vector blocks run
// until the pc arrives.
TEST_F(EeMachine, ExecuteBiosRunsUntilTheKernelIsInPlace)
{
    CpuInterface standIn = *eeCpu;
    standIn.executeBlock = standInBlock;
    CpuInterface *saved = eeCpu;
    eeCpu = &standIn;

    blocksRun = 0;
    eeRegs.pc = 0x00100008;
    ExecuteBios();
    EXPECT_EQ(blocksRun, 0u);

    eeRegs.pc = 0xBFC00000;
    ExecuteBios();
    EXPECT_EQ(blocksRun, 3u);
    eeCpu = saved;
    EXPECT_NE(eeGuestConsole().find("* VORNA *: ExecuteBios\n* VORNA *: ExecuteBios Complete\n"), std::string::npos);
}

TEST_F(EeMachine, ExecuteBiosWithTheBuiltInKernelTakesOneBlock)
{
    std::strcpy(config.Bios, "HLE");
    // The reset comes after the name is set, so that it sets up the built-in kernel.
    eeMachineReset();
    u32 cycle = eeRegs.cycle;
    ExecuteBios();
    EXPECT_EQ(eeRegs.pc, 0x00200008u);
    EXPECT_EQ(eeRegs.cycle, cycle + 1) << "the bootstrap word alone";
}

std::string boxText;
void captureBox(const char *text, size_t len, void *) { boxText.assign(text, len); }

TEST_F(EeMachine, RecompilerInitFailureFallsBackToTheInterpreter)
{
    // The machine is taken down first so that the init below chooses its processors again.
    eeMachineShutdown();
    config.Cpu = 0;
    boxText.clear();
    platformSetMessageBoxHook(captureBox, nullptr);
    // A host without MMX: the recompiler's init refuses.
    cpuidSource = [](u32, u32 out[4]) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return 0;
    };
    // Falling back still counts as success, so the init returns 0.
    EXPECT_EQ(eeMachineInit(), 0);
    cpuidSource = cpuidQuery;
    platformSetMessageBoxHook(nullptr, nullptr);
    EXPECT_EQ(config.Cpu, 1);
    EXPECT_EQ(eeCpu, &eeCpuInterpreter);
    EXPECT_EQ(iopCpu, &iopCpuInterpreter); // both processors, as the setting now says
    EXPECT_EQ(boxText, "Error initializing Recompiler, switching to Interpreter");
}

} // namespace
