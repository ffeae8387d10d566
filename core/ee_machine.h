// EE machine control: whole-machine init, reset and shutdown, exception
// entry, and the event test that runs after every taken branch.
#ifndef VORNA_CORE_EE_MACHINE_H
#define VORNA_CORE_EE_MACHINE_H

#include "platform/types.h"

// Exception codes as stored in Cause.
enum : u32 {
    EE_EXC_SYSCALL = 0x20,
    EE_EXC_TRAP = 0x34,
    EE_EXC_INTC = 0x00800400,
    EE_EXC_DMAC = 0x00800800,
    EE_EXC_TIMER = 0x00808000,
};

// IOP catch-up: EE cycles the IOP still owes, and where the last test left
// both counters. Zero at program start, never reset.
extern s32 eeIopSyncBalance;
extern u32 eeIopSyncLastEeCycle;
extern u32 eeIopSyncLastIopCycle;

extern u32 eeLogFlag;

// Set by the kernel's Exit: the program has ended, with that status. The
// run control and the runner stop the machine at the next block end; a
// reset clears it.
extern s32 eeProgramEnded;
extern s32 eeProgramExitStatus;

int eeMachineInit();
void eeMachineReset();
void eeMachineShutdown();

void eeException(u32 code, u32 inDelaySlot);
void eeBranchTest();
// The same test without its quick road: every step, whether due or not.
void eeBranchTestFull();
// The test's road once its quick checks found something that may be due.
void eeBranchTestDue();
// Runs blocks until pc reaches stopPc or about cycles have passed: the
// recompiler in its own loop (which also stops for Esc and the program's
// end), the interpreter one block at a time.
void eeRunBlocks(u32 stopPc, u32 cycles);
void ExecuteBios();

#endif
