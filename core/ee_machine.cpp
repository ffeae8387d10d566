// EE machine control: choosing the back end, whole-machine init, reset and
// shutdown, exception entry and the per-branch event test.
#include "core/ee_machine.h"

#include <cstdint>
#include <cstring>
#include <libintl.h>

#include "core/counters.h"
#include "core/hle/hle.h"
#include "core/hw.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "core/sif.h"
#include "core/vif/vif.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "iop/iop_cpu.h"
#include "recompiler/ee/rec_ee.h"
#include "vu/vu.h"

s32 eeIopSyncBalance;
u32 eeIopSyncLastEeCycle;
u32 eeIopSyncLastIopCycle;
u32 eeLogFlag;
s32 eeProgramEnded;
s32 eeProgramExitStatus;

int eeMachineInit()
{
    eeCpu = config.Cpu ? &eeCpuInterpreter : &eeCpuRecompiler;
    if (eeMemInit() == -1 || eeHwInit() == -1 || iopCpuInit() == -1) return -1;
    eeLogFlag = 0;
    int result = eeCpu->init();
    if (result == -1 && eeCpu == &eeCpuRecompiler) {
        guiMsgPrintf("%s", dgettext("vorna", "Error initializing Recompiler, switching to Interpreter"));
        config.Cpu = 1;
        eeCpu = &eeCpuInterpreter;
        result = eeCpu->init();
        // The IOP started on its recompiler before the EE's failed.
        iopCpu->shutdown();
        iopCpu = &iopCpuInterpreter;
    }
    return result;
}

void eeMachineReset()
{
    eeCpu->reset();
    eeMemReset();
    std::memset(&eeRegs, 0, sizeof(eeRegs));
    std::memset(&eeFpuRegs, 0, sizeof(eeFpuRegs));
    vifReset();
    std::memset(eeTlb, 0, sizeof(eeTlb));
    eeRegs.pc = 0xBFC00000;
    eeRegs.cp0[EE_CP0_STATUS] = 0x10900000;
    eeRegs.cp0[EE_CP0_PRID] = 0x00002E20;
    eeFpuRegs.fcr[0] = 0x00002E00;
    eeFpuRegs.fcr[31] = 0x01000001;
    vu0Reset();
    vu1Reset();
    eeHwReset();
    sifReset();
    eeCounterInit();
    hleInstall();
    iopCpuReset();
    // Both cycle counters start again from their reset values: the catch-up
    // starts from there too, or the first branch test would see the whole
    // previous run as a debt of IOP time and stall for seconds.
    eeIopSyncBalance = 0;
    eeIopSyncLastEeCycle = eeRegs.cycle;
    eeIopSyncLastIopCycle = iopRegs.cycle;
    eeProgramEnded = 0;
    eeProgramExitStatus = 0;
}

void eeMachineShutdown()
{
    eeMemShutdown();
    eeHwShutdown();
    iopCpuShutdown();
    symClear();
    eeCpu->shutdown();
}

void eeException(u32 code, u32 inDelaySlot)
{
    (void)inDelaySlot; // Cause.BD is never set
    u32 &status = eeRegs.cp0[EE_CP0_STATUS];
    eeRegs.cp0[EE_CP0_CAUSE] = code;
    if (!(status & 2)) {
        if (code & 0x00800000) {
            eeRegs.cp0[EE_CP0_EPC] = eeRegs.pc;
            eeRegs.pc = 0x80000200;
        } else {
            eeRegs.cp0[EE_CP0_EPC] = eeRegs.pc - 4;
            eeRegs.pc = 0x80000180;
        }
    }
    status = (status & ~1u) | 2;
}

namespace {

// Whether testInterrupts would take anything.
inline bool interruptDue()
{
    u32 status = eeRegs.cp0[EE_CP0_STATUS];
    if ((status & 0x10007) != 0x10001) return false;
    if ((status & (1u << 10)) && (eeHwReg32(EE_HW_INTC_STAT) & eeHwReg32(EE_HW_INTC_MASK))) return true;
    if ((status & (1u << 11)) && (eeHwReg16(EE_HW_D_STAT) & eeHwReg16(EE_HW_D_STAT + 2))) return true;
    return (status & (1u << 15)) && eeRegs.cp0[EE_CP0_COUNT] >= eeRegs.cp0[EE_CP0_COMPARE];
}

// Taken in this order, one per test, only while EIE and IE are set and
// neither EXL nor ERL.
void testInterrupts()
{
    u32 status = eeRegs.cp0[EE_CP0_STATUS];
    if ((status & 0x10007) != 0x10001) return;
    if ((status & (1u << 10)) && (eeHwReg32(EE_HW_INTC_STAT) & eeHwReg32(EE_HW_INTC_MASK))) {
        eeException(EE_EXC_INTC, 0);
        return;
    }
    if ((status & (1u << 11)) && (eeHwReg16(EE_HW_D_STAT) & eeHwReg16(EE_HW_D_STAT + 2))) {
        eeException(EE_EXC_DMAC, 0);
        return;
    }
    u32 count = eeRegs.cp0[EE_CP0_COUNT];
    u32 compare = eeRegs.cp0[EE_CP0_COMPARE];
    if ((status & (1u << 15)) && count >= compare) {
        conPrintf("timr intr: %x, %x\n", count, compare);
        eeException(EE_EXC_TIMER, 0);
    }
}

// The balance is kept in 64 bits while it is adjusted: a long stretch on
// either side (the first boot, an idling IOP) must not overflow it.
s32 clampBalance(s64 v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (s32)v;
}

// One IOP cycle for every 8 EE cycles; the IOP runs whole blocks and its
// overshoot is carried to the next test.
void iopCatchUp()
{
    eeIopSyncBalance = clampBalance((s64)eeIopSyncBalance + (s32)(eeRegs.cycle - eeIopSyncLastEeCycle));
    eeIopSyncLastEeCycle = eeRegs.cycle;
    if (eeIopSyncBalance < -100) {
        eeIopSyncLastIopCycle = iopRegs.cycle;
        eeIopSyncBalance = -100;
        return;
    }
    while (eeIopSyncBalance > 0) {
        if (config.HleBios && iopRegs.pc == 0xBFC00004)
            iopRegs.cycle += 2;
        else
            iopCpu->executeBlock();
        eeIopSyncBalance = clampBalance((s64)eeIopSyncBalance - (s64)(u32)(iopRegs.cycle - eeIopSyncLastIopCycle) * 8);
        eeIopSyncLastIopCycle = iopRegs.cycle;
    }
}

} // namespace

void eeBranchTestFull()
{
    if (eeRegs.cycle - eeCounterScheduleCycle >= eeCounterNextDelta) eeCounterUpdate();
    testInterrupts();
    iopCatchUp();
    vu0RunSlice();
    vu1RunSlice();
}

// Something may be due. When the IOP's catch-up is all there is, and it is
// the parked IOP's single paying pass (or bookkeeping only), it is made
// here without the full test's calls; anything else runs the full test.
// The recompiler's branch-test stub leaves for it too.
[[gnu::noinline]] void eeBranchTestDue()
{
    u32 cycle = eeRegs.cycle;
    s32 balance;
    if (cycle - eeCounterScheduleCycle >= eeCounterNextDelta || interruptDue() ||
        !(vu0State.regs.vi[VU_VPU_STAT] & vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED) ||
        __builtin_add_overflow(eeIopSyncBalance, (s32)(cycle - eeIopSyncLastEeCycle), &balance) ||
        balance < -100) {
        eeBranchTestFull();
        return;
    }
    if (balance > 0) {
        // The IOP the built-in BIOS keeps parked moves on 2 cycles a pass
        // without running; one pass that pays the debt ends the catch-up.
        if (!config.HleBios || iopRegs.pc != 0xBFC00004) {
            eeBranchTestFull();
            return;
        }
        u32 iopCycle = iopRegs.cycle + 2;
        s32 after = clampBalance((s64)balance - (s64)(u32)(iopCycle - eeIopSyncLastIopCycle) * 8);
        if (after > 0) {
            eeBranchTestFull();
            return;
        }
        iopRegs.cycle = iopCycle;
        eeIopSyncLastIopCycle = iopCycle;
        balance = after;
    }
    eeIopSyncBalance = balance;
    eeIopSyncLastEeCycle = cycle;
}

// Most tests find nothing due: no counter event, no interrupt to take, both
// VUs stopped, and the IOP's balance, brought up to this cycle, still in
// [-100, 0]. Such a test changes nothing: the balance and the cycle of its
// last update are left as they stand, since any later test brings them up
// to date with the same result (the balance only grows between catch-ups,
// so no clamp is skipped). The checks that need the cycle come first, so
// that this road needs no saved register and no frame. A new step in the
// full test must be known here (and in the recompiler's stub) too.
void eeBranchTest()
{
    u32 cycle = eeRegs.cycle;
    s32 balance = eeIopSyncBalance;
    if (__builtin_expect(cycle - eeCounterScheduleCycle >= eeCounterNextDelta, 0) ||
        (u32)balance + 100u > 100u || cycle - eeIopSyncLastEeCycle > (u32)-balance || interruptDue() ||
        !(vu0State.regs.vi[VU_VPU_STAT] & vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED))
        return eeBranchTestDue();
}

void eeRunBlocks(u32 stopPc, u32 cycles)
{
    if (eeCpu == &eeCpuRecompiler)
        recRunUntil(stopPc, cycles);
    else
        eeCpu->executeBlock();
}

void ExecuteBios()
{
    conPrintf("* VORNA *: ExecuteBios\n");
    while (eeRegs.pc != 0x00200008 && eeRegs.pc != 0x00100008) eeCpu->executeBlock();
    conPrintf("* VORNA *: ExecuteBios Complete\n");
}
