// The IOP heap of the heap server: IOP RAM in 256-byte units, described by
// a chain of entries in 256-byte pages that live in IOP RAM themselves.
#ifndef VORNA_IOP_HLE_HEAP_H
#define VORNA_IOP_HLE_HEAP_H

#include "platform/types.h"

enum : u32 {
    IOP_HEAP_FIRST_PAGE = 0x1500,
    IOP_HEAP_LIMIT = 0x200000,
    IOP_HEAP_UNIT = 256,
    IOP_HEAP_PAGE_ENTRIES = 31,
    IOP_HEAP_MAX_PAGES = 320, // more than 8192 units can ever need
};

// Address of a block of at least size bytes, or 0 (nothing fits, size 0, or
// the heap could not be set up).
u32 iopHeapAllocate(u32 size);
// 0, or -1 when the address is not a used block that may be freed.
int iopHeapFree(u32 address);
// Entry word k of the chain (0 past its end), for tests and the debugger.
u32 iopHeapEntry(u32 k);
u32 iopHeapPageCount();
// Forgets the chain (a machine reset): the next allocation sets it up anew.
void iopHeapReset();

#endif
