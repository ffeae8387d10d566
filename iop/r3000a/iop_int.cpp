// R3000A interpreter: fetch-execute step, run loops and taken branches.
#include "iop/r3000a/iop_int.h"

#include <cstring>

#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int_fields.h"

u32 iopIntBranchTarget;
u32 iopIntInDelaySlot;
u32 iopIntBranchDone;

// Fetch bypasses the accessors and reads the page table directly; a
// misaligned pc fetches its word. An unmapped page yields 0 (a no-op) and
// ends the block, so a guest that runs into nothing cannot hold the host.
static inline void iopIntStep()
{
    u32 pc = iopRegs.pc;
    const u8 *host = iopMemReadLut[pc >> 16];
    u32 code = 0;
    if (host)
        memcpy(&code, host + (pc & 0xFFFC), 4);
    else
        iopIntBranchDone = 1;
    iopRegs.code = code;
    iopRegs.pc = pc + 4;
    iopRegs.cycle++;
    iopIntTables.primary[code >> 26]();
}

void iopIntBranch(u32 target)
{
    iopIntInDelaySlot = 1;
    iopIntBranchDone = 1;
    iopIntBranchTarget = target;
    iopIntStep();
    // A branch in the delay slot has run its own course; resume at ours.
    iopRegs.pc = target;
    iopIntInDelaySlot = 0;
    iopBranchTest();
}

void iopIntExecute()
{
    for (;;)
        iopIntStep();
}

void iopIntExecuteBlock()
{
    iopIntBranchDone = 0;
    do
        iopIntStep();
    while (!iopIntBranchDone);
}
