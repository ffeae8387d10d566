// Compile-time state of the EE recompiler and what the translators share.
#ifndef VORNA_RECOMPILER_EE_COMPILE_H
#define VORNA_RECOMPILER_EE_COMPILE_H

#include "core/r5900/r5900.h"
#include "recompiler/x86/emit.h"

typedef void (*RecTranslator)();

// One block compile at a time.
extern u8 *recSavedPtr;        // where the next block starts
extern u32 recCompilePc;       // next word to fetch (past the one translated)
extern u32 recBlockStartPc;
extern u32 recBlockCount;      // words fetched; after the end, the block length
extern u32 recBranchFlag;      // 0 go on, 1 branch translated, 2 terminating fall-back
extern u8 recMmxInUse;         // MMX registers used since the last EMMS

// Run-time words of emitted code.
extern u32 recBranchTarget;
extern u64 recImmScratch;      // high half always 0
extern u64 recShiftScratch;
extern u32 recFpuTemp;
extern u8 *recJumpPatch[3];

struct EeRecTables {
    RecTranslator primary[64];
    RecTranslator special[64];
    RecTranslator regimm[32];
    RecTranslator cop0[32];
    RecTranslator bc0[32];
    RecTranslator c0[64];
};
extern EeRecTables eeRecTables;

// Guest operands: bits 0-31 and 32-63 of a GPR, the whole of it.
static inline u32 *recLo(u32 r) { return &eeRegs.gpr[r].UL[0]; }
static inline u32 *recHi(u32 r) { return &eeRegs.gpr[r].UL[1]; }
static inline void *recGpr(u32 r) { return &eeRegs.gpr[r]; }

#define REC_RS ((eeRegs.code >> 21) & 0x1F)
#define REC_RT ((eeRegs.code >> 16) & 0x1F)
#define REC_RD ((eeRegs.code >> 11) & 0x1F)
#define REC_SA ((eeRegs.code >> 6) & 0x1F)
#define REC_IMM (eeRegs.code & 0xFFFF)
#define REC_SIMM ((u32)(s32)(s16)(eeRegs.code & 0xFFFF))

// The instruction word at a guest address; recFatalError when its page is
// not mapped.
u32 recFetch(u32 address);
// Ends the MMX state (FEMMS where 3DNow! exists) when emitted code used it.
void recFlushMmx();
// The interpreter's handler called from the block, with the instruction word
// and the next pc stored first. A terminating one ends the block after it.
void recCallInterpreter(void (*handler)());
void recTerminate(void (*handler)());
template <void (*handler)()> void recContinuing() { recCallInterpreter(handler); }
template <void (*handler)()> void recTerminating() { recTerminate(handler); }
// Translates the word at recCompilePc as a delay slot; recInDelaySlot is 1
// meanwhile, and a branch found there runs as the interpreter's.
extern u32 recInDelaySlot;
void recCompileDelaySlot();
// Lands every pending jump of recJumpPatch on the current position.
void recPatchPending();
// Whether the word at a guest address can be part of a block: its page has
// slots (a page without them runs through the interpreter).
bool recCanFetch(u32 address);
// After a store: when it dropped the running block (its first slot is 0 --
// it wrote a word of the block), the block ends here, so the next
// instruction is fetched and translated anew. In a delay slot the branch
// still lands; the block runs anew next time.
void recEndIfCodeWritten();
// A store's way out when the slot of the RAM word it wrote (its RAM offset
// in EAX) is not 0: the recorded jump (rel32 displacement at `from`) leads
// to code, after the block, that forgets the blocks over `bytes` bytes at
// that offset, ends the block as recEndIfCodeWritten does when the running
// block went with them, and else comes back to the current position.
void recDropCodeLater(u8 *from, u32 bytes);

void recNull();
// The translator families' table entries.
void recBuildTables();
void recFillAluTables(EeRecTables &t);
void recFillMemoryTables(EeRecTables &t);
void recFillBranchTables(EeRecTables &t);
void recFillFpuTables(EeRecTables &t);
void recFillMmiTables(EeRecTables &t);
void recFillCop2Tables(EeRecTables &t);

#endif
