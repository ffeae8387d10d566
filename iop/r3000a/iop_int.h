// The R3000A interpreter: run loops, state and the handlers others call.
#ifndef VORNA_IOP_R3000A_IOP_INT_H
#define VORNA_IOP_R3000A_IOP_INT_H

#include "platform/types.h"

typedef void (*IopIntHandler)();

struct IopIntTables {
    IopIntHandler primary[64];
    IopIntHandler special[64];
    IopIntHandler regimm[32];
    IopIntHandler cop0[32];
    IopIntHandler cop2[64];
    IopIntHandler cop2Move[32];
};

extern IopIntTables iopIntTables;

extern u32 iopIntBranchTarget;
extern u32 iopIntInDelaySlot;
extern u32 iopIntBranchDone;

void iopIntExecute();
void iopIntExecuteBlock();

// Unaligned load/store handlers, also the recompiler's fall-backs.
void iopIntLWL();
void iopIntLWR();
void iopIntSWL();
void iopIntSWR();

// Console import tracer (ADDIU with rt = 0).
void iopHleTraceImport();

#endif
