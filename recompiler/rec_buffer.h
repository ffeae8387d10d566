// What the EE and IOP recompilers share beside the emitter: code buffers
// that end in a guard page, slot arrays mapped zeroed and committed only
// once written, and the guarded 32-bit division.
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

// Quotient in EAX and remainder in EDX of the word at `dividend` by the
// word at `divisor`; returns the pending jump taken for a zero divisor,
// which the caller lands past its stores (HI and LO stay as they were).
// A signed division by -1 is a negation with no remainder: the host's
// IDIV would fault on 0x80000000 / -1, which gives 0x80000000.
u8 *recEmitDivide(const void *dividend, const void *divisor, bool isSigned);

#endif
