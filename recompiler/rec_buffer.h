// Host memory of the recompilers: code buffers that end in a guard page,
// and slot arrays mapped zeroed and committed only once written.
#ifndef VORNA_RECOMPILER_REC_BUFFER_H
#define VORNA_RECOMPILER_REC_BUFFER_H

#include <cstddef>

#include "platform/types.h"

// Read, write and execute, followed by one inaccessible page; null when
// refused.
u8 *recMapCode(size_t size);
void recUnmapCode(u8 *&code, size_t size);
u8 *recMapZeroed(size_t size);
void recZeroMapped(u8 *p, size_t size);
void recUnmap(u8 *&p, size_t size);

// The 32-bit slot of a guest address in a page table of slot pages, or
// null when its page has none. The slot is the aligned word's, so an
// unaligned address never reaches a neighbour's bytes.
static inline u32 *recSlotOf(u8 *const *lut, u32 address)
{
    u8 *slots = lut[address >> 16];
    return slots ? (u32 *)(slots + (address & 0xFFFC)) : nullptr;
}

#endif
