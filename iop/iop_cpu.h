// The IOP processor: register file, back-end interface, control and events.
#ifndef VORNA_IOP_IOP_CPU_H
#define VORNA_IOP_IOP_CPU_H

#include "platform/types.h"

struct IopRegisters {
    u32 gpr[32];
    u32 lo, hi;
    u32 cp0[32];
    u32 gteData[32];
    u32 gteControl[32];
    u32 pc;
    u32 code;
    u32 cycle;           // +1 per executed instruction; all IOP timing uses it
    u32 interrupt;       // pending-event bits, bit n = event n scheduled
    u32 eventStart[64];  // cycle at which event n was scheduled
    u32 eventDelay[64];  // cycles after which event n is due
};

extern IopRegisters iopRegs;

// COP0 register numbers that mean something here.
enum { IOP_CP0_STATUS = 12, IOP_CP0_CAUSE = 13, IOP_CP0_EPC = 14, IOP_CP0_PRID = 15 };

// Device events, served by iopBranchTest in this order.
enum {
    IOP_EVENT_DMA4 = 4,
    IOP_EVENT_DMA7 = 7,
    IOP_EVENT_SIO = 16,
    IOP_EVENT_CDROM_COMMAND = 17,
    IOP_EVENT_CDROM_READ = 18,
    IOP_EVENT_CDVD_READ = 19,
};

// The events' handlers in serving order.
typedef void (*IopEventHandler)();
struct IopEvent {
    u32 bit;
    IopEventHandler handler;
};
enum { IOP_EVENT_COUNT = 6 };
extern IopEvent iopEventTable[IOP_EVENT_COUNT];

struct IopCpuInterface {
    int (*init)();                       // 0 success, -1 failure
    void (*reset)();
    void (*execute)();                   // runs for ever
    void (*executeBlock)();              // runs until the next taken branch or jump
    void (*clear)(u32 address, u32 words); // forget translations of written words
    void (*shutdown)();
};

extern IopCpuInterface iopCpuInterpreter;
extern IopCpuInterface iopCpuRecompiler;
extern IopCpuInterface *iopCpu;

int iopCpuInit();
void iopCpuReset();
void iopCpuShutdown();

void iopException(u32 code, u32 inDelaySlot);
void iopBranchTest();

// Schedule event n after delay cycles (restarts it when already pending).
static inline void iopEventSchedule(u32 n, u32 delay)
{
    iopRegs.interrupt |= 1u << n;
    iopRegs.eventStart[n] = iopRegs.cycle;
    iopRegs.eventDelay[n] = delay;
}

static inline void iopEventCancel(u32 n) { iopRegs.interrupt &= ~(1u << n); }

#endif
