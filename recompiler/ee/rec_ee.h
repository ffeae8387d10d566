// The EE recompiler: block look-up, code buffer, compile loop and run loops.
#ifndef VORNA_RECOMPILER_EE_REC_EE_H
#define VORNA_RECOMPILER_EE_REC_EE_H

#include "platform/types.h"

// One pointer per 64 KiB guest page, to that page's 32-bit block slots (the
// slot of address a at byte offset a & 0xFFFC), or null. A slot holds the
// host code of the block that starts at its word, REC_SLOT_COVERED for a
// word inside some block where none starts, or 0: every word of a block in
// force is non-zero, so a store that finds 0 cannot hit translated code.
typedef u8 *RecBlockLut[0x10000];
extern u8 **recBlockLut;

enum : u32 {
    REC_CODE_SIZE = 0x800000,
    // The buffer is reset before a block starts past this point.
    REC_CODE_RESET_AT = 0x7F0000,
    // A block ends early once fewer bytes than this remain: room for the
    // largest single translation (a branch with its delay slot) and a
    // block end.
    REC_CODE_RESERVE = 1024,
    REC_BLOCK_LIMIT = 1500,
    // The words one block can span: the limit and a delay slot.
    REC_BLOCK_SPAN = REC_BLOCK_LIMIT + 1,
    REC_SLOT_COVERED = 1,
};

extern u8 *recCodeBuffer;
// Where blocks begin, past the branch test's stub.
extern u8 *recCodeStart;

int recInit();
void recReset();
void recExecute();
void recExecuteBlock();
// Runs blocks as executeBlock one after another would, in host code, until
// eeRegs.pc is `pc`, `cycles` cycles have passed or a stop is asked for
// (each checked before a block); nothing once the program has ended.
void recRunUntil(u32 pc, u32 cycles);
// Ends the running recRunUntil before its next block (the program's end,
// Esc); nothing when none runs.
void recRequestStop();
void recClear(u32 address, u32 words);
void recShutdown();
void recCompileBlock();
void recEndBlock();
// The branch test for translated code, in host code at the start of the
// code buffer: with no event due, no interrupt to take, both VUs stopped and
// a balance that stays within [-100, 0] (or the parked IOP's one paying
// pass), it moves the balance and returns; otherwise it jumps to
// eeBranchTestDue. Called as a plain function (EAX, ECX, EDX and the flags
// are lost).
extern u8 *recBranchTestStub;
// Writes the stub at `at`; returns its end.
u8 *recEmitBranchTestStub(u8 *at);
// Resets the machine, closes the plugins, tells the user and returns to the
// main window; never returns.
[[noreturn]] void recFatalError();
// Tests and the headless runner leave through here instead of the window
// (the hook must not return).
extern void (*recFatalHook)();

// Forgets every block that covers a word in [ramOffset, ramOffset + bytes)
// of EE RAM: for the RAM store routines, translated stores that find a
// covered word, and host code that writes guest RAM directly (DMA,
// loaders, HLE, the IOP through its window). Nothing while the
// interpreter is the CPU.
void recClearRam(u32 ramOffset, u32 bytes);

#endif
