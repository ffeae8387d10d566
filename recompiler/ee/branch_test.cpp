// The branch test as translated branches call it: a stub in host code at
// the buffer's start. Most tests find nothing to do: no counter event due,
// no interrupt to take, both VUs stopped and the IOP owing no time or parked
// by the built-in BIOS; then the only effect of the whole test is the IOP
// catch-up's bookkeeping, made in the stub without a call. Anything else
// leaves for the machine's own road for a test with something due.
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
    x86JmpAbs((const void *)eeBranchTestDue);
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
    x86JmpAbs((const void *)eeBranchTestDue);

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
    x86JmpAbs((const void *)eeBranchTestDue);
    u8 *end = x86EmitPtr;
    x86SetEmitPtr(saved);
    return end;
}
