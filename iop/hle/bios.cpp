// The HLE IOP BIOS frame: the call tables and their installer, the guest
// calls, and the exception and interrupt handling of the built-in kernel.
#include "iop/hle/bios.h"

#include <cstring>

#include "frontend/config.h"
#include "frontend/console.h"
#include "iop/iop_counters.h"
#include "iop/hle/heap.h"
#include "iop/hle/iop_hle.h"
#include "iop/hle/modules.h"
#include "iop/iop_hw.h"
#include "iop/rpc/pad.h"
#include "iop/rpc/cdfs.h"
#include "iop/rpc/fileio.h"
#include "iop/rpc/loader.h"

IopHleHandler iopBiosTableA0[256];
IopHleHandler iopBiosTableB0[256];
IopHleHandler iopBiosTableC0[256];
IopHleSaveArea iopHleSaveArea;

namespace {

void fillEmpty(IopHleHandler (&table)[256])
{
    for (IopHleHandler &h : table)
        if (!h)
            h = iopHleNop;
}

void commonReturn()
{
    u32 epc = iopRegs.cp0[IOP_CP0_EPC];
    iopRegs.pc = (iopRegs.cp0[IOP_CP0_CAUSE] & 0x80000000) ? epc + 4 : epc;
    iopHleStatusPop();
}

void saveRegisters()
{
    IopHleSaveArea &s = iopHleSaveArea;
    memcpy(s.gpr, iopRegs.gpr, sizeof s.gpr);
    s.lo = iopRegs.lo;
    s.hi = iopRegs.hi;
    s.pc = iopRegs.cp0[IOP_CP0_EPC];
}

void ackAll16() { iopMemWrite16(0x1F801070, 0); }

void pollPads()
{
    if (iopHlePads.word) {
        u8 one[2] = {}, two[2] = {};
        padPoll(1, one, sizeof one);
        padPoll(2, two, sizeof two);
        iopHleSetWord(iopHlePads.word, (u32)two[0] << 24 | (u32)two[1] << 16 | (u32)one[0] << 8 | one[1]);
    }
    for (u32 i = 0; i < 2; i++) {
        if (!iopHlePads.buffer[i])
            continue;
        // Byte 0 is 0, then the id and the data; only as much as the
        // buffer's size and memory allow.
        u8 bytes[34] = {};
        bytes[1] = padPoll(i + 1, bytes + 2, sizeof bytes - 2);
        u32 n = 2 + padDataBytes(bytes[1]);
        if (n > iopHlePads.size[i])
            n = iopHlePads.size[i];
        if (n && !iopMemCopyTo(iopHlePads.buffer[i], bytes, n))
            conPrintf("pad buffer %u at %x is not in IOP memory\n", i + 1, iopHlePads.buffer[i]);
    }
}

void runEvent(u32 classWord)
{
    IopHleEvent *e = iopHleEventFind(classWord, 0x0002);
    if (e && e->state == IOP_EVENT_ENABLED)
        iopHleCallGuest(e->handler);
}

} // namespace

void iopHleNop() { iopHleToRa(); }

bool iopHleRunUntil(u32 sentinel, u32 budget, const char *what)
{
    u32 start = iopRegs.cycle;
    while (iopRegs.pc != sentinel) {
        if (iopRegs.cycle - start >= budget) {
            conPrintf("IOP %s did not return within %u cycles (pc %x); given up\n", what, budget, iopRegs.pc);
            return false;
        }
        iopCpu->executeBlock();
    }
    return true;
}

// Guest routines may call back into the HLE, which may run guest routines
// again (an event handler delivering its own event): the host's stack
// bounds how deep that goes.
static const u32 GUEST_CALL_DEPTH = 16;
static u32 guestCallDepth;

static void callGuest(u32 address, u32 sentinel)
{
    if (address == sentinel)
        return;
    // No routine was given; the guest would run from address 0.
    if (address == 0) {
        conPrintf("IOP guest call without a routine (address 0); skipped\n");
        return;
    }
    if (guestCallDepth == GUEST_CALL_DEPTH) {
        conPrintf("IOP guest call at %x nests deeper than %u calls; skipped\n", address, GUEST_CALL_DEPTH);
        return;
    }
    guestCallDepth++;
    iopRegs.gpr[IOP_R_RA] = sentinel;
    iopRegs.pc = address;
    if (!iopHleRunUntil(sentinel, IOP_HLE_CALL_BUDGET, "guest call"))
        iopRegs.pc = sentinel;
    guestCallDepth--;
}

void iopHleCallGuest(u32 address) { callGuest(address, IOP_HLE_RETURN); }

void iopHleCallGuestKeepRa(u32 address)
{
    u32 ra = iopRegs.gpr[IOP_R_RA];
    callGuest(address, IOP_HLE_RETURN);
    iopRegs.gpr[IOP_R_RA] = ra;
}

void iopHleCallGuestRom(u32 address) { callGuest(address, IOP_HLE_RETURN_ROM); }

// A reset leaves nothing of the last program in the kernel's tables, the
// heap or the servers' state: the next boot finds the machine as the first.
static void resetKernelState()
{
    memset(iopHleEventTable, 0, sizeof iopHleEventTable);
    memset(iopHleThreadTable, 0, sizeof iopHleThreadTable);
    iopHleThreadCurrent = 0;
    memset(iopHleIntrChain, 0, sizeof iopHleIntrChain);
    memset(&iopHlePads, 0, sizeof iopHlePads);
    iopHleHookBuffer = 0;
    iopHleHeapFirst = 0;
    memset(&iopHleSaveArea, 0, sizeof iopHleSaveArea);
    iopHeapReset();
    rpcCdFsDiscChanged = 0;
    rpcFileioCompletionArea = 0;
    arcArchivePath[0] = 0;
}

void iopHleBiosInit()
{
    resetKernelState();
    memset(iopBiosTableA0, 0, sizeof iopBiosTableA0);
    memset(iopBiosTableB0, 0, sizeof iopBiosTableB0);
    memset(iopBiosTableC0, 0, sizeof iopBiosTableC0);
    // Console output shows in the host console with a real BIOS too.
    iopBiosTableA0[0x3E] = iopHlePuts;
    iopBiosTableA0[0x3F] = iopHleStdioPrintf;
    iopBiosTableB0[0x3D] = iopHlePutchar;
    iopBiosTableB0[0x3F] = iopHlePuts;
    if (!config.HleBios)
        return;
    iopHleInstallLibc();
    iopHleInstallKernel();
    iopHleInstallCards();
    fillEmpty(iopBiosTableA0);
    fillEmpty(iopBiosTableB0);
    fillEmpty(iopBiosTableC0);

    // The IOP idles in a jump to itself, where the EE's branch test leaves it.
    u32 park = 0x0BF00001;
    iopMemCopyTo(IOP_HLE_IDLE, &park, 4);
    iopRegs.gpr[IOP_R_RA] = IOP_HLE_IDLE;
    iopRegs.gpr[IOP_R_SP] = 0x801F0000;
    iopHleModulesInit();
    iomanReset();
}

void iopHleException()
{
    u32 code = (iopRegs.cp0[IOP_CP0_CAUSE] >> 2) & 0xF;
    // Bit 3 of this register (as the program last wrote it) selects the
    // first-generation kernel's handling.
    bool ps1 = iopHwWord(0x1450) & 8;
    if (!ps1) {
        if (code == 0) {
            ackAll16();
        } else if (code == 8) {
            iopRegs.pc = iopRegs.cp0[IOP_CP0_EPC] + 4;
            iopHleStatusPop();
            return;
        }
        commonReturn();
        return;
    }
    if (code == 8) {
        u32 &status = iopRegs.cp0[IOP_CP0_STATUS];
        if (iopHleArg(0) == 1)
            status &= ~0x404u;
        else if (iopHleArg(0) == 2)
            status |= 0x404;
        iopRegs.pc = iopRegs.cp0[IOP_CP0_EPC] + 4;
        iopHleStatusPop();
        return;
    }
    if (code != 0) {
        commonReturn();
        return;
    }
    saveRegisters();
    iopHleInterrupt();
    for (u32 record : iopHleIntrChain) {
        if (!record)
            continue;
        iopRegs.gpr[IOP_R_S0] = iopHleWord(record + 8);
        iopHleCallGuest(iopHleWord(record + 4));
    }
    if (iopHleHookBuffer) {
        iopMemWrite32(0x1F801070, 0xFFFFFFFF);
        static const int regs[12] = {31, 29, 30, 16, 17, 18, 19, 20, 21, 22, 23, 28};
        for (int i = 0; i < 12; i++)
            iopRegs.gpr[regs[i]] = iopHleWord(iopHleHookBuffer + 4 * i);
        iopHleAnswer(1);
        return;
    }
    ackAll16();
    // The handlers ran on the interrupted code's registers.
    iopHleRestoreRegisters();
    commonReturn();
}

void iopHleInterrupt()
{
    if ((iopRegs.cp0[IOP_CP0_STATUS] & 0x404) != 0x404)
        return;
    pollPads();
    if (IOP_I_STAT & 1)
        runEvent(3);
    for (u32 n = 0; n < 3; n++) {
        u32 bit = 1u << (4 + n);
        if (!(IOP_I_STAT & bit) || !(iopCounters[n].mode & 0x50))
            continue;
        runEvent(n);
        iopMemWrite32(0x1F801070, ~bit);
    }
}
