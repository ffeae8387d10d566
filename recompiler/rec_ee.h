// The EE recompiler's block look-up, as the memory map sees it.
#ifndef VORNA_RECOMPILER_REC_EE_H
#define VORNA_RECOMPILER_REC_EE_H

#include "platform/types.h"

// One pointer per 64 KiB guest page, to that page's 32-bit block slots (the
// slot of address a at byte offset a & 0xFFFC), or null.
typedef u8 *RecBlockLut[0x10000];
extern u8 **recBlockLut;

#endif
