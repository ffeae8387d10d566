// The branch test as translated branches call it. Most tests find nothing
// to do: no counter event due, no interrupt to take, both VUs stopped and
// the IOP owing no time or parked by the built-in BIOS; then the only
// effect of the whole test is the IOP catch-up's bookkeeping, made here
// without the test's calls.
#include "recompiler/rec_ee.h"

#include <cstdint>

#include "core/counters.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "vu/vu.h"

namespace {

// What the test's interrupt step would take (any exception at all).
inline bool interruptDue()
{
    u32 status = eeRegs.cp0[EE_CP0_STATUS];
    if ((status & 0x10007) != 0x10001) return false;
    if ((status & (1u << 10)) && (eeHwReg32(EE_HW_INTC_STAT) & eeHwReg32(EE_HW_INTC_MASK))) return true;
    if ((status & (1u << 11)) && (eeHwReg16(EE_HW_D_STAT) & eeHwReg16(EE_HW_D_STAT + 2))) return true;
    return (status & (1u << 15)) && eeRegs.cp0[EE_CP0_COUNT] >= eeRegs.cp0[EE_CP0_COMPARE];
}

// The catch-up's balance arithmetic, as the full test does it.
inline s32 clampBalance(s64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (s32)v; }

} // namespace

void recBranchTest()
{
    u32 cycle = eeRegs.cycle;
    s32 balance;
    if (__builtin_expect(cycle - eeCounterScheduleCycle >= eeCounterNextDelta, 0) || interruptDue() ||
        !(vu0State.regs.vi[VU_VPU_STAT] & vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED) ||
        __builtin_add_overflow(eeIopSyncBalance, (s32)(cycle - eeIopSyncLastEeCycle), &balance) ||
        balance < -100) {
        eeBranchTest();
        return;
    }
    if (balance > 0) {
        // The IOP the built-in BIOS keeps parked moves on 2 cycles a pass
        // without running; one pass that pays the debt ends the catch-up.
        if (!config.HleBios || iopRegs.pc != 0xBFC00004) {
            eeBranchTest();
            return;
        }
        u32 iopCycle = iopRegs.cycle + 2;
        s32 after = clampBalance((s64)balance - (s64)(u32)(iopCycle - eeIopSyncLastIopCycle) * 8);
        if (after > 0) {
            eeBranchTest();
            return;
        }
        iopRegs.cycle = iopCycle;
        eeIopSyncLastIopCycle = iopCycle;
        balance = after;
    }
    eeIopSyncBalance = balance;
    eeIopSyncLastEeCycle = cycle;
}
