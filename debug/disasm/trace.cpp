/*
 * Builds one line of trace text at a time in a single shared buffer. disTraceStart resets the
 * length and writes the address, word and mnemonic, and later appends continue from there. The
 * next start overwrites the buffer, so a returned line must be used or copied before then.
 */
#include "debug/disasm/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char disTraceBuffer[DIS_TRACE_SIZE];
static size_t traceLength;

void disTraceAppend(const char *format, ...)
{
    if (traceLength >= DIS_TRACE_SIZE - 1)
        return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(disTraceBuffer + traceLength, DIS_TRACE_SIZE - traceLength, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so a cut append carries
    // traceLength past the end. The clamp below puts it back on the terminator, and further
    // appends then return at once.
    if (n > 0)
        traceLength += (size_t)n;
    if (traceLength > DIS_TRACE_SIZE - 1)
        traceLength = DIS_TRACE_SIZE - 1;
}

void disTraceStart(u32 code, u32 pc, const char *mnemonic)
{
    traceLength = 0;
    disTraceBuffer[0] = 0;
    disTraceAppend("%8.8x %8.8x:", pc, code);
    disTraceAppend(" %-7s,", mnemonic);
}

const char *disBadOp(u32 code, u32 pc)
{
    disTraceStart(code, pc, "*** Bad OP ***");
    return disTraceBuffer;
}

const DisTraceSlot *disTraceFind(const DisTraceSlot *table, u32 count, u32 index)
{
    for (u32 i = 0; i < count; i++)
        if (table[i].index == index)
            return &table[i];
    return nullptr;
}

const char *disTraceSlot(const DisTraceSlot *table, u32 count, u32 index, u32 code, u32 pc,
                         DisTraceAnnotate annotate)
{
    const DisTraceSlot *slot = disTraceFind(table, count, index);
    if (!slot)
        return disBadOp(code, pc);
    // A sub-table takes over the whole line: the slot's own name and annotate are not used for it.
    if (slot->sub)
        return slot->sub(code, pc);
    disTraceStart(code, pc, slot->name);
    annotate(code, pc, slot);
    return disTraceBuffer;
}
