// Trap words, the guest call and the kernel's exception, interrupt and
// syscall entries.
#include "core/hle/hle.h"

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"

// Emulates the guest kernel's entry points by changing eeRegs directly. A static initialiser fills
// hleTrapTable; the exception and interrupt handlers load pc from a vector table in guest memory,
// while the syscall entry runs a guest routine to its end through hleCallGuest, which nests
// executeBlock on the host stack, and then leaves with eeIntERET. Saved registers live in guest
// memory, so guest code can see them.
u32 &hleWord(u32 address)
{
    // The mask drops the segment bits and the low two, so 0x80001106 and 0x00001104 name the same
    // word in the 32 MiB of RAM.
    return *(u32 *)(eeMemRam + (address & 0x1FFFFFC));
}

u8 *hleRam(u32 address)
{
    return eeMemRam + (address & 0x1FFFFFF);
}

namespace {

enum { A0 = 4, V0 = 2, V1 = 3, SP = 29, RA = 31, AT = 1, K0 = 26 };

u32 &lo(int reg) { return eeRegs.gpr[reg].UL[0]; }

void storeQuad(u32 address, const u128 &value)
{
    u32 *w = &hleWord(address & ~15u);
    for (int i = 0; i < 4; i++)
        w[i] = value.UL[i];
}

void loadQuad(u32 address, u128 &value)
{
    const u32 *w = &hleWord(address & ~15u);
    for (int i = 0; i < 4; i++)
        value.UL[i] = w[i];
}

void trapEmpty()
{
    conPrintf("HLE trap 0x%08X has no handler\n", eeRegs.code);
}

void trapNothing() {}

} // namespace

void hleTrapReturn()
{
    eeRegs.pc = lo(RA);
    eeBranchTest();
}

void hleTrapReturnZero()
{
    eeRegs.pc = lo(RA);
    lo(V0) = 0;
    eeBranchTest();
}

// Slots 16-143 are filled from the syscall table at start-up.
HleHandler hleTrapTable[HLE_TRAP_SLOTS];

namespace {
struct TrapTableInit {
    TrapTableInit()
    {
        // Filling every slot first means that one not assigned below, such as 2 or 7, reports
        // itself instead of calling a null pointer.
        for (int i = 0; i < HLE_TRAP_SLOTS; i++)
            hleTrapTable[i] = trapEmpty;
        hleTrapTable[0] = hleTrapReturn;
        hleTrapTable[1] = hleTrapReturnZero;
        hleTrapTable[3] = hleTrapReturn;
        hleTrapTable[4] = hleBootstrap;
        hleTrapTable[5] = hleExceptionVector;
        hleTrapTable[6] = hleInterruptVector;
        hleTrapTable[8] = trapNothing;
        hleTrapTable[9] = hleSyscallEntry;
        hleTrapTable[10] = hleIntcInterrupt;
        hleTrapTable[11] = hleDmacInterrupt;
        hleTrapTable[12] = trapNothing;
        for (int n = 0; n < HLE_SYSCALLS; n++)
            hleTrapTable[16 + n] = hleSyscallTable[n];
        hleTrapTable[144] = hleIntcHandlerChain;
        hleTrapTable[145] = hleDmacHandlerChain;
    }
} trapTableInit;

int callDepth = 0;
const int MaxCallDepth = 32;
} // namespace

u32 hleCallGuestBudget = 200000000;

// Returns 0 once the routine has come back or been given up, and -1 when pc reaches the EPC held
// at entry: the guest has then left the exception by itself, so the caller must not restore
// anything.
int hleCallGuest(u32 address)
{
    if (callDepth >= MaxCallDepth) {
        // Counts as returned: the caller's exit path puts the guest back.
        conPrintf("hleCallGuest: calls nested too deep, 0x%08X not run\n", address);
        return 0;
    }
    u32 savedPc = eeRegs.pc;
    u128 savedRa = eeRegs.gpr[RA];
    // A routine given up may have left its own frame on the stack; the
    // caller's exit path reads its words relative to the sp it had.
    u128 savedSp = eeRegs.gpr[SP];
    // Sampled once, so a syscall entry must move EPC past the syscall before calling, and later
    // changes to EPC do not matter here.
    u32 epc = eeRegs.cp0[14];
    u32 start = eeRegs.cycle;
    eeRegs.pc = address;
    lo(RA) = HLE_RETURN_SENTINEL;
    callDepth++;
    int result;
    for (;;) {
        if (eeRegs.pc == HLE_RETURN_SENTINEL) {
            // On a normal return sp is not restored, since the syscall entry finds its frame
            // through the sp the routine leaves.
            eeRegs.pc = savedPc;
            eeRegs.gpr[RA] = savedRa;
            result = 0;
            break;
        }
        if (eeRegs.pc == epc) {
            result = -1;
            break;
        }
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 counts as
        // 0x20 cycles.
        if (eeRegs.cycle - start > hleCallGuestBudget) {
            conPrintf("hleCallGuest: routine at 0x%08X did not return, given up\n", address);
            eeRegs.pc = savedPc;
            eeRegs.gpr[RA] = savedRa;
            eeRegs.gpr[SP] = savedSp;
            result = 0;
            break;
        }
        eeCpu->executeBlock();
    }
    callDepth--;
    return result;
}

void hleExceptionVector()
{
    // Bits 2-6 of Cause hold the exception code, already scaled by four: code 8 gives 0x20, the
    // ninth word of the table.
    eeRegs.pc = hleWord(HLE_EXCEPTION_VECTORS + (eeRegs.cp0[13] & 0x7C));
    eeBranchTest();
}

void hleInterruptVector()
{
    storeQuad(HLE_SAVED_SP, eeRegs.gpr[SP]);
    storeQuad(HLE_SAVED_RA, eeRegs.gpr[RA]);
    storeQuad(HLE_SAVED_AT, eeRegs.gpr[AT]);
    u32 pending = (eeRegs.cp0[13] >> 8) & (eeRegs.cp0[12] >> 8);
    int line = -1;
    for (int i = 7; i >= 0; i--)
        if (pending & (1u << i)) {
            line = i;
            break;
        }
    eeRegs.pc = hleWord(HLE_INTERRUPT_VECTORS + 4 * line);
    eeBranchTest();
}

void hleSyscallEntry()
{
    s32 number = (s32)lo(V1);
    if (number < 0) {
        // Interrupt-context form: the caller's registers stay where they are.
        u32 index = (u32)-(s64)number;
        eeRegs.cp0[14] += 4;
        if (index >= HLE_SYSCALLS) {
            conPrintf("syscall %d out of range\n", number);
            eeRegs.gpr[V0].SD[0] = -1;
            eeIntERET();
            return;
        }
        // The caller's stack may be anywhere (RAM or scratchpad).
        u32 saved[2] = {lo(RA), eeRegs.cp0[14]};
        if (!eeMemCopyTo(lo(SP) - 16, saved, sizeof saved)) {
            conPrintf("syscall %d: stack at 0x%08X is not in memory\n", number, lo(SP));
            eeRegs.gpr[V0].SD[0] = -1;
            eeIntERET();
            return;
        }
        lo(SP) -= 16;
        if (hleCallGuest(hleWord(HLE_SYSCALL_TABLE + 4 * index)) == -1)
            return;
        if (eeMemCopyFrom(saved, lo(SP), sizeof saved)) {
            lo(RA) = saved[0];
            eeRegs.cp0[14] = saved[1];
        }
        lo(SP) += 16;
        eeIntERET();
        return;
    }
    if ((number & 0xFF) == 0x7C) {
        hleDeci2CallEntry();
        return;
    }
    if ((number & 0xFF) >= HLE_SYSCALLS) {
        conPrintf("syscall %d out of range\n", number);
        eeRegs.cp0[14] += 4;
        eeRegs.gpr[V0].SD[0] = -1;
        eeIntERET();
        return;
    }
    hleWord(HLE_SAVED_SP) = lo(SP);
    hleWord(HLE_SAVED_RA) = lo(RA);
    hleWord(HLE_SAVED_AT) = lo(AT);
    lo(K0) = lo(SP);
    // Clears IE, EXL and the mode field, so the routine starts in kernel mode with interrupts off.
    eeRegs.cp0[12] &= ~0x1Bu;
    u32 oldSp = lo(SP);
    lo(SP) = HLE_KERNEL_STACK;
    u32 sp = HLE_KERNEL_STACK;
    hleWord(sp) = lo(RA);
    hleWord(sp + 4) = oldSp;
    eeRegs.cp0[14] += 4;
    hleWord(sp + 8) = eeRegs.cp0[14];
    if (hleCallGuest(hleWord(HLE_SYSCALL_TABLE + 4 * (number & 0xFF))) == -1)
        return;
    sp = lo(SP);
    eeRegs.cp0[14] = hleWord(sp + 8);
    lo(RA) = hleWord(sp);
    lo(SP) = hleWord(sp + 4);
    // Sets IE, EXL and user mode whatever they were before; EXL holds interrupts back until the
    // ERET clears it.
    eeRegs.cp0[12] |= 0x13;
    eeIntERET();
}

namespace {
// The exception frame at 0x80001100, one layout for saving and restoring:
// GPR 2-25, GP, FP, HI and LO as quadwords; the SA word follows at +448.
template <typename Move> void exceptionFrameQuads(Move move)
{
    const u32 f = HLE_EXCEPTION_FRAME;
    // r2 lands at +0 and r25 at +368, so GP follows at +384. AT, SP and RA are not in the frame;
    // hleInterruptVector stores those elsewhere.
    for (int r = 2; r <= 25; r++)
        move(f + 16 * (r - 2), eeRegs.gpr[r]);
    move(f + 384, eeRegs.gpr[28]);
    move(f + 400, eeRegs.gpr[30]);
    move(f + 416, eeRegs.hi);
    move(f + 432, eeRegs.lo);
}
} // namespace

void hleSaveExceptionContext()
{
    exceptionFrameQuads(storeQuad);
    hleWord(HLE_EXCEPTION_FRAME + 448) = eeRegs.sa;
}

void hleRestoreExceptionContext()
{
    exceptionFrameQuads(loadQuad);
    eeRegs.sa = hleWord(HLE_EXCEPTION_FRAME + 448);
}
