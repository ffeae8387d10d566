// IOP control: back-end choice, init/reset/shutdown, exception entry and
// the event test run after every taken branch.
#include "iop/iop_cpu.h"

#include <cstring>

#include "core/ee_machine.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/ps1/cdrom.h"
#include "iop/cdvd.h"
#include "iop/iop_counters.h"
#include "iop/iop_dma.h"
#include "iop/hle/bios.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int.h"
#include "iop/sio.h"

// Holds the one register file that the back ends, devices and event code share. Init picks a back
// end, and reset then clears the registers and starts execution at the ROM entry. From there
// iopBranchTest drives the timing: due counters and device events run first, then a pending
// interrupt enters the guest through iopException.
IopRegisters iopRegs;

static void iopCpuNop() {}
static void iopCpuNoClear(u32, u32) {}
static int iopCpuInitInterpreter() { return pluginReturnZero(); }

// The interpreter keeps no translated code, so reset, clear and shutdown have nothing to do.
IopCpuInterface iopCpuInterpreter = {
    iopCpuInitInterpreter, iopCpuNop, iopIntExecute, iopIntExecuteBlock, iopCpuNoClear, iopCpuNop,
};
IopCpuInterface *iopCpu = &iopCpuInterpreter;

int iopCpuInit()
{
    iopCpu = config.Cpu ? &iopCpuInterpreter : &iopCpuRecompiler;
    eeLogFlag = 0;
    if (iopMemInit() == -1)
        return -1;
    return iopCpu->init();
}

void iopCpuReset()
{
    iopCpu->reset();
    iopMemReset();
    // This also zeroes the cycle counter and drops every scheduled event.
    memset(&iopRegs, 0, sizeof(iopRegs));
    iopRegs.pc = 0xBFC00000;
    iopRegs.cp0[IOP_CP0_STATUS] = 0x10900000;
    iopRegs.cp0[IOP_CP0_PRID] = 0x1F;
    iopHwReset();
    iopHleBiosInit();
    eeLogFlag = 0;
}

void iopCpuShutdown()
{
    iopMemShutdown();
    iopCpu->shutdown();
}

void iopException(u32 code, u32 inDelaySlot)
{
    u32 *cp0 = iopRegs.cp0;
    cp0[IOP_CP0_CAUSE] = code;
    if (inDelaySlot) {
        cp0[IOP_CP0_CAUSE] = code | 0x80000000;
        // EPC names the branch, so returning there runs the branch and its delay slot again.
        cp0[IOP_CP0_EPC] = iopRegs.pc - 4;
    } else {
        cp0[IOP_CP0_EPC] = iopRegs.pc;
    }
    iopRegs.pc = (cp0[IOP_CP0_STATUS] & (1u << 22)) ? 0xBFC00180 : 0x80000080;
    u32 status = cp0[IOP_CP0_STATUS];
    // Pushes the mode and interrupt-enable pairs up one level: 0x401 becomes 0x404, so bit 0 is
    // clear and no further interrupt enters until the handler restores it.
    cp0[IOP_CP0_STATUS] = (status & ~0x3Fu) | ((status & 0xF) << 2);

    if (config.HleBios) {
        iopHleException();
        return;
    }
    // A GTE command at EPC would run again when the handler returns there:
    // turn it into a move-class word.
    u32 epc = cp0[IOP_CP0_EPC];
    u8 *host = iopMemReadLut[epc >> 16];
    if (host) {
        u8 *word = host + (epc & 0xFFFC);
        u32 w;
        memcpy(&w, word, 4);
        if ((w & 0xFE000000) == 0x4A000000) {
            // For example, 0x4A180001 becomes 0x48180001, changed in guest memory itself.
            w &= ~(1u << 25);
            memcpy(word, &w, 4);
        }
    }
}

IopEvent iopEventTable[IOP_EVENT_COUNT] = {
    {IOP_EVENT_DMA4, iopDma4Interrupt},
    {IOP_EVENT_DMA7, iopDma7Interrupt},
    {IOP_EVENT_SIO, sioInterrupt},
    {IOP_EVENT_CDROM_COMMAND, cdromCommandInterrupt},
    {IOP_EVENT_CDROM_READ, cdromReadInterrupt},
    {IOP_EVENT_CDVD_READ, cdvdReadInterrupt},
};

static void iopServeEvents()
{
    for (const IopEvent &e : iopEventTable) {
        // Re-read each time: a handler may schedule this or a later event.
        if (!(iopRegs.interrupt & (1u << e.bit)))
            continue;
        // Unsigned subtraction survives counter wrap: start 0xFFFFFFF0 and cycle 0x10 give 0x20
        // elapsed.
        if (iopRegs.cycle - iopRegs.eventStart[e.bit] < iopRegs.eventDelay[e.bit])
            continue;
        // Cleared before the call, or a reschedule made by the handler would be lost.
        iopRegs.interrupt &= ~(1u << e.bit);
        e.handler();
    }
}

void iopBranchTest()
{
    if (iopRegs.cycle - iopCounterScheduleCycle >= iopCounterNextDelta)
        iopCounterUpdate();
    if (iopRegs.interrupt)
        iopServeEvents();
    // Tested last, so an interrupt raised by the updates above is taken in the same pass.
    if ((IOP_I_STAT & IOP_I_MASK) && IOP_I_CTRL && (iopRegs.cp0[IOP_CP0_STATUS] & 0x401) == 0x401)
        iopException(0x400, 0);

    // With a real BIOS, the host prints what the guest's console calls print.
    if (!config.HleBios && config.PsxOut) {
        IopHleHandler *table;
        // The mask folds segment addresses together: 0x800000A0 and 0xA00000A0 both give 0xA0.
        switch (iopRegs.pc & 0x1FFFFF) {
        case 0xA0: table = iopBiosTableA0; break;
        case 0xB0: table = iopBiosTableB0; break;
        case 0xC0: table = iopBiosTableC0; break;
        default: return;
        }
        IopHleHandler call = table[iopRegs.gpr[9] & 0xFF];
        if (call)
            call();
    }
}
