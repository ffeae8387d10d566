// The EE TLB: no ASID, dirty or global checks, and no translation cache.
#include "core/r5900/tlb.h"

EeTlbEntry eeTlb[EE_TLB_ENTRIES];

void eeTlbWrite(u32 index, u32 pageMask, u32 entryHi, u32 entryLo0, u32 entryLo1)
{
    if (index >= EE_TLB_ENTRIES)
        return;
    EeTlbEntry &e = eeTlb[index];
    e.pageMask = pageMask;
    e.entryHi = entryHi & ~pageMask;
    e.entryLo0 = entryLo0 & ~1u;
    e.entryLo1 = entryLo1 & ~1u;
    e.global = (u8)(entryLo0 & entryLo1 & 1);
}

u32 eeTlbTranslate(u32 va)
{
    u32 result = 0xFFFFFFFF;
    // Every entry is looked at: the last valid match wins.
    for (const EeTlbEntry &e : eeTlb) {
        const u32 s = e.pageMask | 0x1FFF;
        const u32 m = ~s;
        if ((va & m) != (e.entryHi & m))
            continue;
        const u32 oddBit = ((e.pageMask >> 13) + 1) << 12;
        const u32 lo = (va & oddBit) ? e.entryLo1 : e.entryLo0;
        if (!(lo & 2))
            continue;
        // m shifted right keeping its top bit: the frame number's mask.
        const u32 frameMask = (m >> 1) | (m & 0x80000000u);
        result = (frameMask & (lo << 6)) | (va & (s >> 1)) | 0x80000000u;
    }
    return result;
}
