// HLE IOP BIOS: the A0/B0/C0 call tables, the installer, the exception and
// interrupt handlers and the guest calls with which host code runs IOP code.
#ifndef VORNA_IOP_HLE_BIOS_H
#define VORNA_IOP_HLE_BIOS_H

#include "platform/types.h"

typedef void (*IopHleHandler)();

extern IopHleHandler iopBiosTableA0[256];
extern IopHleHandler iopBiosTableB0[256];
extern IopHleHandler iopBiosTableC0[256];

void iopHleBiosInit();
void iopHleException();
void iopHleInterrupt();
// Every unimplemented call: back to ra, v0 unchanged.
void iopHleNop();

// Return addresses that end a guest call: the kernel's, and the ROM's that
// the module calls use.
enum : u32 { IOP_HLE_RETURN = 0x80001000, IOP_HLE_RETURN_ROM = 0xBFC00000, IOP_HLE_IDLE = 0xBFC00004 };
// Runs the routine at address until it returns to the sentinel; ra is left
// at the sentinel (KeepRa restores it). A routine that runs past the cycle
// budget is given up with one console line, pc at the sentinel.
void iopHleCallGuest(u32 address);
void iopHleCallGuestKeepRa(u32 address);
void iopHleCallGuestRom(u32 address);
// Runs the IOP until pc is sentinel, at most the budget; false (and one
// console line naming what) when it is spent.
enum : u32 { IOP_HLE_CALL_BUDGET = 200000000, IOP_HLE_WAIT_BUDGET = 10000000 };
bool iopHleRunUntil(u32 sentinel, u32 budget, const char *what);

// The card-file write call (fd 1 prints a2 bytes at a1 on the console).
void iopHleBiosWrite();
// The A0 printf, also the stdio module's export.
void iopHleStdioPrintf();

// Events: 256 class slots of 32.
struct IopHleEvent {
    u32 reserved;
    u32 state; // 0 closed, 0x1000 disabled, 0x2000 enabled, 0x4000 ready
    u32 mode;  // 0x1000 call the handler, 0x2000 mark ready
    u32 handler;
};
enum : u32 {
    IOP_HLE_EVENT_CLASSES = 256,
    IOP_HLE_EVENTS = 32,
    IOP_EVENT_CLOSED = 0,
    IOP_EVENT_DISABLED = 0x1000,
    IOP_EVENT_ENABLED = 0x2000,
    IOP_EVENT_READY = 0x4000,
    IOP_EVENT_MODE_CALL = 0x1000,
    IOP_EVENT_MODE_READY = 0x2000,
};
extern IopHleEvent iopHleEventTable[IOP_HLE_EVENT_CLASSES][IOP_HLE_EVENTS];
// The event of a class and spec word; null for a class past the table.
IopHleEvent *iopHleEventFind(u32 classWord, u32 spec);
// Delivers as DeliverEvent does.
void iopHleEventDeliver(IopHleEvent *event);

struct IopHleThread {
    u32 state; // 0 closed, 1 open, 2 current
    u32 gpr[32];
    u32 pc;
};
enum { IOP_HLE_THREADS = 8, IOP_HLE_INTR_PRIORITIES = 8 };
extern IopHleThread iopHleThreadTable[IOP_HLE_THREADS];
extern u32 iopHleThreadCurrent;
extern u32 iopHleIntrChain[IOP_HLE_INTR_PRIORITIES];

// Pads the interrupt polls: buffers and the pad word are IOP addresses
// (0 = none), checked at each poll.
struct IopHlePads {
    u32 buffer[2];
    u32 size[2];
    u32 word;
};
extern IopHlePads iopHlePads;
extern u32 iopHleHookBuffer;  // 0 = none
extern u32 iopHleHeapFirst;   // 0 = none
extern u32 iopHleCardEnabled;

// The table installers of the call families.
void iopHleInstallLibc();
void iopHleInstallKernel();
void iopHleInstallCards();

#endif
