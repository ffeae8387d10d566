// The branch test as translated branches call it. Most tests find nothing
// to do: no counter event due, no interrupt to take, the IOP owing no time
// and both VUs stopped; then the only effect of the whole test is the IOP
// balance update, made here without the test's calls.
#include "recompiler/rec_ee.h"

#include "core/counters.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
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

} // namespace

void recBranchTest()
{
    u32 cycle = eeRegs.cycle;
    s32 balance;
    if (__builtin_expect(cycle - eeCounterScheduleCycle < eeCounterNextDelta, 1) && !interruptDue() &&
        !__builtin_add_overflow(eeIopSyncBalance, (s32)(cycle - eeIopSyncLastEeCycle), &balance) &&
        balance >= -100 && balance <= 0 &&
        (vu0State.regs.vi[VU_VPU_STAT] & vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED)) {
        eeIopSyncBalance = balance;
        eeIopSyncLastEeCycle = cycle;
        return;
    }
    eeBranchTest();
}
