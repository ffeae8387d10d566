// The branch test that translated branches call against the machine's own:
// from each state of the table both must leave the whole machine the same,
// on either side of every condition the short road checks.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/counters.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "recompiler/ee/rec_ee.h"
#include "support/ee_guest.h"
#include "vu/vu.h"

namespace {

// Runs one table of machine states through the full branch test and three shorter roads, and
// reports the first part of the machine in which a road's result differs. Machine copies the
// global EE, IOP, counter, hardware and VU state out and back, and difference() compares two such
// copies. A row is laid over the reset state by restore(), quiet() and its own setup, in that
// order, and the resulting start is put back before each road, so no road sees another's changes.
// The console text and config.HleBios are outside restore(), so the loop handles them itself.
struct Machine {
    EeRegisters ee;
    IopRegisters iop;
    s32 balance;
    u32 lastEe, lastIop;
    EeCounter counters[5];
    u32 schedule, delta;
    std::vector<u8> hw;
    VuRegisters vu0, vu1;
    std::string console; // printed since `from`

    static Machine capture(size_t from = 0)
    {
        Machine m;
        m.ee = eeRegs;
        m.iop = iopRegs;
        m.balance = eeIopSyncBalance;
        m.lastEe = eeIopSyncLastEeCycle;
        m.lastIop = eeIopSyncLastIopCycle;
        std::memcpy(m.counters, eeCounters, sizeof m.counters);
        m.schedule = eeCounterScheduleCycle;
        m.delta = eeCounterNextDelta;
        m.hw.assign(eeHwRegs, eeHwRegs + 0x10000);
        m.vu0 = vu0State.regs;
        m.vu1 = vu1State.regs;
        // `from` must not lie past the end of the console text, or substr throws; callers pass 0
        // or a size read earlier.
        m.console = eeGuestConsole().substr(from);
        return m;
    }

    void restore() const
    {
        eeRegs = ee;
        iopRegs = iop;
        eeIopSyncBalance = balance;
        eeIopSyncLastEeCycle = lastEe;
        eeIopSyncLastIopCycle = lastIop;
        std::memcpy(eeCounters, counters, sizeof counters);
        eeCounterScheduleCycle = schedule;
        eeCounterNextDelta = delta;
        std::memcpy(eeHwRegs, hw.data(), hw.size());
        vu0State.regs = vu0;
        vu1State.regs = vu1;
    }
};

// The first difference, or "".
std::string difference(const Machine &a, const Machine &b)
{
    // Registers are compared as raw bytes, so a NaN equals itself and -0 differs from +0. The pc
    // in the message is that of the second machine, the road under test.
    if (std::memcmp(&a.ee, &b.ee, sizeof a.ee)) return "EE registers (pc " + std::to_string(b.ee.pc) + ")";
    if (std::memcmp(&a.iop, &b.iop, sizeof a.iop)) return "IOP registers";
    // The balance as of the machine's cycle: a road may leave it and the
    // cycle of its last update unsettled while no IOP time is due.
    s64 owedA = (s64)a.balance + (s32)(a.ee.cycle - a.lastEe);
    // The cycle difference is taken as signed 32 bits, so a last update ahead of the cycle counts
    // as negative, and the sum is 64 bits wide so it can't overflow. A road that leaves -50 at
    // cycle 4990 and one that settles to -40 at cycle 5000 both come to -40.
    s64 owedB = (s64)b.balance + (s32)(b.ee.cycle - b.lastEe);
    if (owedA != owedB) return "balance " + std::to_string(owedA) + " vs " + std::to_string(owedB);
    if (a.lastIop != b.lastIop) return "catch-up cycles";
    if (std::memcmp(a.counters, b.counters, sizeof a.counters) || a.schedule != b.schedule || a.delta != b.delta)
        return "counters";
    if (a.hw != b.hw) return "hardware registers";
    if (std::memcmp(&a.vu0, &b.vu0, sizeof a.vu0) || std::memcmp(&a.vu1, &b.vu1, sizeof a.vu1)) return "VU registers";
    if (a.console != b.console) return "console";
    return "";
}

const u32 INTERRUPTS_ON = 0x10010001; // EIE, IE

TEST(EeRecBranchTest, LeavesTheMachineAsTheFullTestDoes)
{
    // The recompiler brought up once writes the stub.
    ASSERT_TRUE(eeGuestUseCpu(0) && eeGuestUseCpu(1) && eeGuestReset());
    // The stub is cast to a function pointer and called below, so a null one has to end the test
    // here.
    ASSERT_NE(nullptr, recBranchTestStub);
    const Machine reset = Machine::capture();
    // Kept apart because Machine doesn't hold the configuration, and one row changes it.
    const s32 hleBios = config.HleBios;
    // Every case starts from a quiet machine: nothing due, a balance of -50
    // that a test 10 cycles on leaves at -40, both VUs stopped.
    auto quiet = [] {
        // With 4000 as the schedule and 2000 as the delta, 1000 of 2000 cycles have passed at
        // cycle 5000. A row that sets the delta to 1001 is therefore one cycle early, and 1000 is
        // exactly due.
        eeRegs.cycle = 5000;
        eeIopSyncLastEeCycle = 4990;
        eeIopSyncBalance = -50;
        eeIopSyncLastIopCycle = iopRegs.cycle;
        eeCounterScheduleCycle = 4000;
        eeCounterNextDelta = 2000;
        vu0State.regs.vi[VU_VPU_STAT] |= VU_STOPPED;
        vu1State.regs.vi[VU_VPU_STAT] |= VU_STOPPED;
    };
    // A row changes only what sets it apart from the quiet machine. The 10 cycles since the last
    // update are still to be added, so a starting balance of -9 reaches 1, -10 reaches 0 and -111
    // falls to -101.
    const struct {
        const char *what;
        std::function<void()> setup;
    } cases[] = {
        {"nothing due", [] {}},
        {"the balance reaches 0", [] { eeIopSyncBalance = -10; }},
        {"the balance reaches 1: the IOP runs", [] { eeIopSyncBalance = -9; }},
        {"the balance stays at -100", [] { eeIopSyncBalance = -110; }},
        {"the balance falls to -101: clamped", [] { eeIopSyncBalance = -111; }},
        {"an IOP far ahead", [] { eeIopSyncBalance = -5000; }},
        {"the parked IOP pays in one pass", [] { eeIopSyncBalance = 5; }},
        {"the parked IOP needs two passes", [] { eeIopSyncBalance = 7; }},
        {"the parked IOP's last cycle far behind: clamped", [] {
             eeIopSyncBalance = -9;
             // The distance to the last cycle becomes 0x90000000, which is negative when read as a
             // signed 32-bit number.
             eeIopSyncLastIopCycle = iopRegs.cycle - 0x90000000;
         }},
        {"the parked IOP's last cycle ahead", [] {
             eeIopSyncBalance = -9;
             eeIopSyncLastIopCycle = iopRegs.cycle + 1;
         }},
        {"the IOP at the parking address without the built-in BIOS runs", [] {
             eeIopSyncBalance = -9;
             // This stays 0 for the full test and all three roads, since restoring the start
             // doesn't touch it; the end of the loop puts it back.
             config.HleBios = 0;
         }},
        {"the IOP owes a thousand cycles", [] { eeIopSyncBalance = 1000; }},
        {"the sum leaves 32 bits downwards", [] {
             // The last update is 100 cycles ahead, so the sum is INT_MIN + 5 - 100 = INT_MIN -
             // 95, which 32 bits can't hold.
             eeIopSyncBalance = INT_MIN + 5;
             eeIopSyncLastEeCycle = eeRegs.cycle + 100;
         }},
        {"the IOP not parked runs its code", [] {
             eeIopSyncBalance = -9;
             iopRegs.pc = 0xBFC00100;
         }},
        {"the counter event one cycle early", [] { eeCounterNextDelta = 1001; }},
        {"the counter event due", [] { eeCounterNextDelta = 1000; }},
        {"the counter event long past (wrapped)", [] { eeCounterScheduleCycle = 6000; }},
        {"interrupts on, nothing pending", [] { eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x8C00; }},
        {"INTC pending and enabled", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x400;
             eeHwReg32(EE_HW_INTC_STAT) = 4;
             eeHwReg32(EE_HW_INTC_MASK) = 4;
         }},
        {"INTC pending but masked", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x400;
             eeHwReg32(EE_HW_INTC_STAT) = 4;
             // 4 & 2 is 0, so no cause is both pending and enabled.
             eeHwReg32(EE_HW_INTC_MASK) = 2;
         }},
        {"INTC pending, its Status bit clear", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON;
             eeHwReg32(EE_HW_INTC_STAT) = 1;
             eeHwReg32(EE_HW_INTC_MASK) = 1;
         }},
        {"DMAC pending and enabled", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x800;
             // Status is the low halfword and the mask the high one, two bytes on; 0x20 stands in
             // both, while the next row's mask of 0x10 misses it.
             eeHwReg16(EE_HW_D_STAT) = 0x20;
             eeHwReg16(EE_HW_D_STAT + 2) = 0x20;
         }},
        {"DMAC status without its mask", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x800;
             eeHwReg16(EE_HW_D_STAT) = 0x20;
             eeHwReg16(EE_HW_D_STAT + 2) = 0x10;
         }},
        {"timer: Count equal to Compare", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x8000;
             eeRegs.cp0[EE_CP0_COUNT] = 777;
             eeRegs.cp0[EE_CP0_COMPARE] = 777;
         }},
        {"timer: Count below Compare", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x8000;
             eeRegs.cp0[EE_CP0_COUNT] = 776;
             eeRegs.cp0[EE_CP0_COMPARE] = 777;
         }},
        {"timer: Count past Compare, its Status bit clear", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x400;
             eeRegs.cp0[EE_CP0_COUNT] = 778;
             eeRegs.cp0[EE_CP0_COMPARE] = 777;
         }},
        {"INTC pending under ERL", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x400 | 4;
             eeHwReg32(EE_HW_INTC_STAT) = 1;
             eeHwReg32(EE_HW_INTC_MASK) = 1;
         }},
        {"INTC pending under EXL", [] {
             eeRegs.cp0[EE_CP0_STATUS] = INTERRUPTS_ON | 0x400 | 2;
             eeHwReg32(EE_HW_INTC_STAT) = 1;
             eeHwReg32(EE_HW_INTC_MASK) = 1;
         }},
        {"INTC pending without EIE", [] {
             // INTERRUPTS_ON | 0x400 with bit 16, EIE, taken out.
             eeRegs.cp0[EE_CP0_STATUS] = 0x10000401;
             eeHwReg32(EE_HW_INTC_STAT) = 1;
             eeHwReg32(EE_HW_INTC_MASK) = 1;
         }},
        {"VU0 running", [] { vu0State.regs.vi[VU_VPU_STAT] &= ~VU_STOPPED; }},
        {"VU1 running", [] { vu1State.regs.vi[VU_VPU_STAT] &= ~VU_STOPPED; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset.restore();
        quiet();
        c.setup();
        // Taken after the setup, so the full test and the roads all begin from this very state.
        const Machine start = Machine::capture();
        // The console only has its new part compared, so its length is read again before each run.
        size_t from = eeGuestConsole().size();
        eeBranchTestFull();
        // The reference result that each road is measured against.
        const Machine full = Machine::capture(from);
        // The machine's own test with its quick road, its road for a test
        // with something due, then the recompiler's host-code stub.
        for (void (*road)() : {eeBranchTest, eeBranchTestDue, (void (*)())recBranchTestStub}) {
            start.restore();
            from = eeGuestConsole().size();
            road();
            // EXPECT rather than ASSERT lets the remaining roads and rows run after a difference,
            // and the loop still reaches the line that resets HleBios.
            EXPECT_EQ("", difference(full, Machine::capture(from)))
                << (road == eeBranchTest ? "machine" : road == eeBranchTestDue ? "due" : "stub");
        }
        config.HleBios = hleBios;
    }
}

} // namespace
