// The line builder of the trace disassemblers (verbose EE, IOP, VU micro):
// every line starts afresh in disTraceBuffer and grows by bounded appends,
// so no text ever runs past the buffer or is formatted into itself.
#ifndef VORNA_DEBUG_DISASM_TRACE_H
#define VORNA_DEBUG_DISASM_TRACE_H

#include "debug/disasm/disasm.h"

// One named slot of a sparse trace table: the slot index, the mnemonic and
// the operand annotations (a blank-separated list the table's own
// renderer reads), or a sub-table that decodes further.
struct DisTraceSlot {
    u32 index;
    const char *name;
    const char *ops;
    DisTraceOp sub = nullptr;
};

// "%8.8lx %8.8lx:" of pc and code, then " %-7s," of the mnemonic.
void disTraceStart(u32 code, u32 pc, const char *mnemonic);
// printf-style append; a line that reaches the end of the buffer is cut.
void disTraceAppend(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The slot of a sparse table with the index, or null.
const DisTraceSlot *disTraceFind(const DisTraceSlot *table, u32 count, u32 index);

// The line of slot index of a sparse table: the bad-opcode filler, the
// sub-table's line, or the mnemonic and what annotate appends for it.
typedef void (*DisTraceAnnotate)(u32 code, u32 pc, const DisTraceSlot *slot);
const char *disTraceSlot(const DisTraceSlot *table, u32 count, u32 index, u32 code, u32 pc,
                         DisTraceAnnotate annotate);

#endif
