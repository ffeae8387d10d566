// The branch test as translated branches call it. Most tests find nothing
// to do: no counter event due, no interrupt to take, both VUs stopped and
// the IOP owing no time or parked by the built-in BIOS; then the only
// effect of the whole test is the IOP catch-up's bookkeeping, made here
// without the test's calls.
#include "recompiler/ee/rec_ee.h"

#include <cstdint>

#include "core/counters.h"
#include "core/ee_machine.h"
#include "core/hw.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "recompiler/x86/emit.h"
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

u8 *recBranchTestStub;

u8 *recEmitBranchTestStub(u8 *at)
{
    u8 *saved = x86EmitPtr;
    x86SetEmitPtr(at);
    recBranchTestStub = at;
    // Interrupts off: straight to the rest.
    x86MovRegMem(ECX, &eeRegs.cp0[EE_CP0_STATUS]);
    x86MovRegReg(EDX, ECX);
    x86AndRegImm(EDX, 0x10007);
    x86CmpRegImm(EDX, 0x10001);
    u8 *toRest[3], *toSlow[3];
    toRest[0] = x86JneRel8(0);
    // On: any enabled source pending goes to the C test. The hardware
    // registers are reached through their pointer, read each time.
    x86TestRegImm(ECX, 1u << 10);
    u8 *noIntc = x86JeRel8(0);
    x86MovRegMem(EDX, &eeHwRegs);
    x86MovRegBase(EAX, EDX, EE_HW_INTC_STAT);
    x86MovRegBase(EDX, EDX, EE_HW_INTC_MASK);
    x86AndRegReg(EAX, EDX);
    toSlow[0] = x86JneRel8(0);
    x86PatchRel8(noIntc);
    x86TestRegImm(ECX, 1u << 11);
    u8 *noDmac = x86JeRel8(0);
    x86MovRegMem(EDX, &eeHwRegs);
    x86MovzxRegBase16(EAX, EDX, EE_HW_D_STAT);
    x86MovzxRegBase16(EDX, EDX, EE_HW_D_STAT + 2);
    x86AndRegReg(EAX, EDX);
    toSlow[1] = x86JneRel8(0);
    x86PatchRel8(noDmac);
    x86TestRegImm(ECX, 1u << 15);
    toRest[1] = x86JeRel8(0);
    x86MovRegMem(EAX, &eeRegs.cp0[EE_CP0_COUNT]);
    x86CmpRegMem(EAX, &eeRegs.cp0[EE_CP0_COMPARE]);
    toSlow[2] = x86JaeRel8(0);
    toRest[2] = x86JmpRel8(0);
    for (u8 *j : toSlow) x86PatchRel8(j);
    x86JmpAbs((const void *)recBranchTest);
    for (u8 *j : toRest) x86PatchRel8(j);

    u8 *slow[4];
    // A counter event due.
    x86MovRegMem(EAX, &eeRegs.cycle);
    x86MovRegReg(ECX, EAX);
    x86SubRegMem(ECX, &eeCounterScheduleCycle);
    x86CmpRegMem(ECX, &eeCounterNextDelta);
    slow[0] = x86JaeRel8(0);
    // A VU running.
    x86MovRegMem(ECX, &vu0State.regs.vi[VU_VPU_STAT]);
    x86AndRegMem(ECX, &vu1State.regs.vi[VU_VPU_STAT]);
    x86TestRegImm(ECX, VU_STOPPED);
    slow[1] = x86JeRel8(0);
    // The balance leaving [-100, 0] (or 32 bits).
    x86MovRegReg(EDX, EAX);
    x86SubRegMem(EDX, &eeIopSyncLastEeCycle);
    x86AddRegMem(EDX, &eeIopSyncBalance);
    slow[2] = x86JoRel8(0);
    x86CmpRegImm(EDX, (u32)-100);
    slow[3] = x86JlRel8(0);
    x86CmpRegImm(EDX, 0);
    u8 *owed = x86JgRel8(0);
    x86MovMemReg(&eeIopSyncBalance, EDX);
    x86MovMemReg(&eeIopSyncLastEeCycle, EAX);
    x86Ret();
    for (u8 *j : slow) x86PatchRel8(j);
    x86JmpAbs((const void *)recBranchTest);

    // The IOP owes time: only the parked one's single paying pass is made
    // here, and only while 8 cycles a step stay within 31 bits (then the
    // balance cannot leave 32 bits and needs no clamp).
    x86PatchRel8(owed);
    u8 *slowParked[4];
    x86CmpMemImm(&config.HleBios, 0);
    slowParked[0] = x86JeRel8(0);
    x86CmpMemImm(&iopRegs.pc, 0xBFC00004);
    slowParked[1] = x86JneRel8(0);
    x86MovRegMem(ECX, &iopRegs.cycle);
    x86AddRegImm(ECX, 2);
    x86SubRegMem(ECX, &eeIopSyncLastIopCycle);
    x86CmpRegImm(ECX, 0x10000000);
    slowParked[2] = x86JaeRel8(0);
    x86ShlRegImm(ECX, 3);
    x86SubRegReg(EDX, ECX);
    x86CmpRegImm(EDX, 0);
    slowParked[3] = x86JgRel8(0);
    x86MovRegMem(ECX, &iopRegs.cycle);
    x86AddRegImm(ECX, 2);
    x86MovMemReg(&iopRegs.cycle, ECX);
    x86MovMemReg(&eeIopSyncLastIopCycle, ECX);
    x86MovMemReg(&eeIopSyncBalance, EDX);
    x86MovMemReg(&eeIopSyncLastEeCycle, EAX);
    x86Ret();
    for (u8 *j : slowParked) x86PatchRel8(j);
    x86JmpAbs((const void *)recBranchTest);
    u8 *end = x86EmitPtr;
    x86SetEmitPtr(saved);
    return end;
}
