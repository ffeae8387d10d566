// Compile-time state of the IOP recompiler and what its translators share.
#ifndef VORNA_RECOMPILER_IOP_COMPILE_H
#define VORNA_RECOMPILER_IOP_COMPILE_H

#include "iop/iop_cpu.h"
#include "recompiler/x86/emit.h"

typedef void (*IopRecTranslator)();

extern u8 *iopRecSavedPtr;     // where the next block starts
extern u32 iopRecCompilePc;    // next word to fetch (past the one translated)
extern u32 iopRecBlockCount;   // words translated, delay slots included
extern u32 iopRecBranchFlag;   // 0 go on, 1 branch translated, 2 the block ends after a call
extern u32 iopRecInDelaySlot;  // 1 while a delay slot is translated
extern u32 iopRecBranchTarget; // run time: where a branch lands

struct IopRecTables {
    IopRecTranslator primary[64];
    IopRecTranslator special[64];
    IopRecTranslator regimm[32];
    IopRecTranslator cop0[32];
    IopRecTranslator cop2[64];
    IopRecTranslator cop2Move[32];
};
extern IopRecTables iopRecTables;

#define IOPREC_RS ((iopRegs.code >> 21) & 0x1F)
#define IOPREC_RT ((iopRegs.code >> 16) & 0x1F)
#define IOPREC_RD ((iopRegs.code >> 11) & 0x1F)
#define IOPREC_SA ((iopRegs.code >> 6) & 0x1F)
#define IOPREC_IMM (iopRegs.code & 0xFFFF)
#define IOPREC_SIMM ((u32)(s32)(s16)(iopRegs.code & 0xFFFF))

static inline u32 *iopRecGpr(u32 r) { return &iopRegs.gpr[r]; }

// The word at a guest address; recFatalError when its page is not mapped.
u32 iopRecFetch(u32 address);
// The interpreter's handler (or a GTE routine) called from the block, with
// the instruction word and the next pc stored first.
void iopRecCallInterpreter(void (*handler)());

void iopRecNull();
void iopRecFillAluTables(IopRecTables &t);
void iopRecFillBranchTables(IopRecTables &t);

#endif
