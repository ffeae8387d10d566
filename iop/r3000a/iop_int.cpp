// R3000A interpreter: fetch-execute step, run loops and taken branches.
#include "iop/r3000a/iop_int.h"

#include <cstring>

#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int_fields.h"
#include "iop/r3000a/iop_int_ops.h"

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
    // SPECIAL's own dispatch is done here: one indirect call instead of two.
    auto handler = iopIntTables.primary[code >> 26];
    if (handler == iopIntSPECIAL)
        iopIntTables.special[code & 0x3F]();
    else
        handler();
}

// A branch in a delay slot runs its own delay slot in turn; a guest chain
// of them nests only this deep on the host stack, after which an inner
// branch jumps without its slot.
static const u32 IOP_MAX_BRANCH_NESTING = 4;
static u32 iopIntBranchNesting;

void iopIntBranch(u32 target)
{
    iopIntBranchDone = 1;
    iopIntBranchTarget = target;
    if (iopIntBranchNesting < IOP_MAX_BRANCH_NESTING) {
        iopIntInDelaySlot = 1;
        iopIntBranchNesting++;
        iopIntStep();
        iopIntBranchNesting--;
    }
    // A branch in the delay slot has run its own course; resume at ours.
    iopRegs.pc = target;
    iopIntInDelaySlot = iopIntBranchNesting ? 1 : 0;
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
