// The interpreter's dispatch tables and the frame helpers that handlers use.
// Every handler takes no arguments: it decodes eeRegs.code, and eeRegs.pc
// already points past the instruction when it runs.
#ifndef VORNA_CORE_R5900_TABLES_H
#define VORNA_CORE_R5900_TABLES_H

#include "core/r5900/r5900.h"

typedef void (*EeIntHandler)();

// The tables indexed by this frame. COP0 (with BC0 and C0), COP1 (with BC1,
// S and W), MMI (with MMI0-MMI3) and COP2 keep their own tables beside their
// handlers; the main table reaches them through the entry functions below.
struct EeIntTables {
    EeIntHandler main[64];      // code >> 26
    EeIntHandler special[64];   // code & 0x3F
    EeIntHandler regimm[32];    // (code >> 16) & 0x1F
};
extern const EeIntTables eeIntTables;

// Entry functions of the tables kept elsewhere (main slots 16, 17, 28).
void eeIntCOP0();
void eeIntCOP1();
void eeIntMMI();
// Main slots 49 and 57 (LWC1, SWC1); COP2, LQC2 and SQC2 are VU0's
// (vu/macro.h).
void eeIntLWC1();
void eeIntSWC1();

// The shared do-nothing handler of every empty slot.
void eeIntNull();

// Frame state.
extern u32 eeIntInDelaySlot;   // 1 while a delay slot runs
extern u32 eeIntBranchDone;    // executeBlock stops once set
extern u32 eeIntBranchTarget;  // held while the delay slot runs

// Runs the delay slot, sets pc to target and runs the branch test; the last
// act of every taken branch or jump.
void eeIntDoBranch(u32 target);
// The same, for BC0x, BC1x and BC2x.
void eeIntCopBranch(u32 target);
// Ends the block (ERET).
void eeIntSetBranchDone();

// Field decoding.
#define EE_RS ((eeRegs.code >> 21) & 0x1F)
#define EE_RT ((eeRegs.code >> 16) & 0x1F)
#define EE_RD ((eeRegs.code >> 11) & 0x1F)
#define EE_SA ((eeRegs.code >> 6) & 0x1F)
#define EE_IMM ((u32)(eeRegs.code & 0xFFFF))
#define EE_SIMM ((s32)(s16)(eeRegs.code & 0xFFFF))
#define EE_TARGET (eeRegs.code & 0x03FFFFFF)

// The multiply/divide forms that sit in the MMI table (pipeline 1 and the
// three-operand accumulations), and the integer handlers it reuses.
void eeIntMADD();
void eeIntMADDU();
void eeIntMADD1();
void eeIntMADDU1();
void eeIntMULT1();
void eeIntMULTU1();
void eeIntDIV1();
void eeIntDIVU1();
void eeIntMFHI1();
void eeIntMTHI1();
void eeIntMFLO1();
void eeIntMTLO1();

#endif
