// The IOP recompiler: R3000A code translated into host blocks, with its own
// block slots and code buffer.
#ifndef VORNA_RECOMPILER_IOP_IOP_REC_H
#define VORNA_RECOMPILER_IOP_IOP_REC_H

#include "platform/types.h"

enum : u32 {
    IOP_REC_CODE_SIZE = 0x800000,
    // The buffer is reset before a block starts past this point; the 64 KiB
    // left hold the longest block (500 words, none over 128 bytes).
    IOP_REC_CODE_RESET_AT = 0x7F0000,
    IOP_REC_BLOCK_LIMIT = 500,
};

// One pointer per 64 KiB guest page to that page's slots, or null.
extern u8 **iopRecBlockLut;
extern u8 *iopRecCodeBuffer;

int iopRecInit();
void iopRecReset();
void iopRecExecute();
void iopRecExecuteBlock();
void iopRecClear(u32 address, u32 words);
void iopRecShutdown();
void iopRecCompileBlock();

#endif
