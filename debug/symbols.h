// Guest address -> routine name pairs for the disassemblers and the kernel log.
#ifndef VORNA_DEBUG_SYMBOLS_H
#define VORNA_DEBUG_SYMBOLS_H

#include "platform/types.h"

struct DebugSymbol {
    u32 address;
    char name[32]; // zero-padded; a 32-byte name has no terminator
};

extern DebugSymbol *symTable;
extern s32 symCount;

void symAdd(u32 address, const char *name);
void symClear();
// First record added with this address, or null. At most 32 bytes, not
// always terminated; valid until the next symAdd or symClear.
const char *symLookup(u32 address);

#endif
