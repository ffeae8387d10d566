// The disassemblers: the assembler-syntax EE disassembler of the debugger,
// and the trace family (verbose EE, IOP, VU micro) that share one line
// buffer. All are built like the interpreters: tables indexed by
// instruction fields, a filler text for every undefined encoding.
#ifndef VORNA_DEBUG_DISASM_DISASM_H
#define VORNA_DEBUG_DISASM_DISASM_H

#include "platform/types.h"

// --- assembler syntax ---------------------------------------------------

// A formatter writes the text of the word in eeRegs.code, taken to stand at
// disEePc, into out: at most DIS_EE_TEXT_SIZE bytes, terminator included.
enum { DIS_EE_TEXT_SIZE = 256 };
typedef void (*DisEeFormatter)(char *out);

extern u32 disEePc;
extern const DisEeFormatter disEeTable[64]; // by op
// Six banks of 32: GPR, COP0, FPR, FCR, VF, VI.
extern const char *const disEeRegNames[192];

// "%08X:\t<text>" for code at pc; eeRegs.code is left as it was. Valid
// until the next call.
const char *disEeInstruction(u32 code, u32 pc);
// Targets of the word in eeRegs.code at disEePc, with the symbol there.
const char *disEeBranchTarget();
const char *disEeJumpTarget();
// "xyzw" letters of the destination mask (bits 24-21).
const char *disEeVuDest();

// --- trace family -------------------------------------------------------

enum { DIS_TRACE_SIZE = 256 };
typedef const char *(*DisTraceOp)(u32 code, u32 pc);

// The line buffer shared by the three trace disassemblers; each call
// overwrites it.
extern char disTraceBuffer[DIS_TRACE_SIZE];
// "*** Bad OP ***" behind the address and word.
const char *disBadOp(u32 code, u32 pc);

// Verbose EE: mnemonic and the live values of its operands.
extern const DisTraceOp disEeVerboseTable[64];
extern const char *const disEeVerboseNames[196];
const char *disEeVerbose(u32 code, u32 pc);

// IOP (R3000A and GTE), with the live IOP register values.
extern const DisTraceOp disIopTable[64];

// VU micro words: names only. Upper by bits 5-0, lower by bits 31-25.
extern const DisTraceOp disVu0UpperTable[64];
extern const DisTraceOp disVu0LowerTable[128];
extern const DisTraceOp disVu1UpperTable[64];
extern const DisTraceOp disVu1LowerTable[128];

#endif
