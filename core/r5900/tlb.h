// The EE TLB: 48 entries written by TLBWI/TLBWR and read for every guest
// page that no memory region claims.
#ifndef VORNA_CORE_R5900_TLB_H
#define VORNA_CORE_R5900_TLB_H

#include "platform/types.h"

enum { EE_TLB_ENTRIES = 48 };

struct EeTlbEntry {
    u32 pageMask;
    u32 entryHi;  // EntryHi with the page-mask bits cleared
    u32 entryLo0; // EntryLo0 without its global bit
    u32 entryLo1; // EntryLo1 without its global bit
    u8 global;    // stored, never compared
};

extern EeTlbEntry eeTlb[EE_TLB_ENTRIES];

// Fills entry `index` from PageMask, EntryHi, EntryLo0 and EntryLo1 as given;
// an index outside 0-47 writes nothing.
void eeTlbWrite(u32 index, u32 pageMask, u32 entryHi, u32 entryLo0, u32 entryLo1);

// Physical address | 0x80000000 on a hit, 0xFFFFFFFF on a miss.
u32 eeTlbTranslate(u32 va);

#endif
