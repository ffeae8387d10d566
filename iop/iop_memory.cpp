// IOP memory map: host blocks, page tables and the guest accessors.
#include "iop/iop_memory.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <libintl.h>

#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/cdvd.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "core/memory.h"
#include "recompiler/ee/rec_ee.h"

// Translates IOP addresses to host memory through two tables with one pointer per 64 KiB page, one
// for reads and one for writes. The guest accessors first pick out the pages that belong to
// devices, then try the table, and handle what is left, such as the SIF area and the cache-control
// word, on a slow path. Host code uses the span, peek, string and copy helpers, which consult only
// the read table and cause no device effects. Writes to mapped memory also drop recompiled code,
// and iopMemInit must succeed before anything else here is used.
u8 *iopMemRam;
u8 *iopHwRegs;
u8 *iopMemSif;
u8 *iopMemParallel;
u8 **iopMemReadLut;
u8 **iopMemWriteLut;
u32 iopCacheControl;
// 1 while RAM is in the write table, 0 while isolated. It must change together with iopMemMapRam,
// because iopMemCacheControl skips the remapping when the flag already matches.
u32 iopMemWritable = 1;

// Page 0xFFFE has no entry in either table, so accesses to this word reach the slow path where it
// is compared.
static const u32 IOP_CACHE_CONTROL = 0xFFFE0130;

// RAM pages of one table: 2 MiB mirrored four times in each segment.
static void iopMemMapRam(u8 **lut, bool present)
{
    // The first pages of the KUSEG, KSEG0 and KSEG1 views of RAM. Page 0x8025 is p = 0x25, and
    // 0x25 & 0x1F = 5, so it points at iopMemRam + 0x50000.
    static const u32 segments[3] = {0x0000, 0x8000, 0xA000};
    for (u32 s = 0; s < 3; s++)
        for (u32 p = 0; p < 0x80; p++)
            lut[segments[s] + p] = present ? iopMemRam + (p & 0x1F) * IOP_BLOCK_SIZE : nullptr;
}

// Maps count pages from first onto block, repeating it every mask + 1 pages, so mask must be a
// power of two minus one. A null block leaves the pages unmapped.
static void iopMemMapRange(u8 **lut, u32 first, u32 count, u8 *block, u32 mask)
{
    for (u32 p = 0; p < count; p++)
        lut[first + p] = block ? block + (p & mask) * IOP_BLOCK_SIZE : nullptr;
}

// Copies the current pointers of the EE RAM and ROM images, so those must be allocated beforehand;
// a block that is null at this point stays unmapped.
static void iopMemFillTables()
{
    memset(iopMemReadLut, 0, sizeof(IopPageTable));
    memset(iopMemWriteLut, 0, sizeof(IopPageTable));
    iopMemMapRam(iopMemReadLut, true);
    iopMemMapRam(iopMemWriteLut, iopMemWritable == 1);
    for (u8 **lut : {iopMemReadLut, iopMemWriteLut}) {
        lut[0x1F00] = iopMemParallel;
        // The accessors catch the hardware page before looking here. These entries serve the host
        // helpers, which then see the stored registers without triggering a device.
        lut[0x1F80] = iopHwRegs;
        lut[0xBF80] = iopHwRegs;
        iopMemMapRange(lut, 0x4000, 0x200, eeMemRam, 0x1FF);
    }
    // Read-only images and the SIF area (writes to it take the slow path).
    for (u32 seg : {0x1FC0u, 0x9FC0u, 0xBFC0u})
        iopMemMapRange(iopMemReadLut, seg, 0x40, eeMemBios, 0x3F);
    for (u32 seg : {0x1E00u, 0x9E00u, 0xBE00u})
        iopMemMapRange(iopMemReadLut, seg, 4, eeMemRom1, 3);
    // Entered for reading only: a write finds null in the write table and goes on to the page
    // 0x1D00 checks.
    iopMemReadLut[0x1D00] = iopMemSif;
    iopMemReadLut[0xBD00] = iopMemSif;
}

// Returns 0, or -1 with everything released again if one allocation failed.
int iopMemInit()
{
    iopMemReadLut = (u8 **)calloc(IOP_PAGE_COUNT, sizeof(u8 *));
    iopMemWriteLut = (u8 **)calloc(IOP_PAGE_COUNT, sizeof(u8 *));
    iopMemRam = (u8 *)calloc(1, IOP_RAM_SIZE);
    iopHwRegs = (u8 *)calloc(1, IOP_BLOCK_SIZE);
    iopMemSif = (u8 *)calloc(1, IOP_BLOCK_SIZE);
    iopMemParallel = (u8 *)calloc(1, IOP_BLOCK_SIZE);
    if (!iopMemReadLut || !iopMemWriteLut || !iopMemRam || !iopHwRegs || !iopMemSif || !iopMemParallel) {
        guiMsgPrintf("%s", gettext("Error allocating memory"));
        // Works after a partial failure, because free accepts null.
        iopMemShutdown();
        return -1;
    }
    iopMemFillTables();
    return 0;
}

// Clears memory contents only. The page tables stay as they are, and the hardware page is cleared
// by iopHwReset.
void iopMemReset()
{
    memset(iopMemRam, 0, IOP_RAM_SIZE);
    memset(iopMemParallel, 0, IOP_BLOCK_SIZE);
    memset(iopMemSif, 0, IOP_BLOCK_SIZE);
}

void iopMemShutdown()
{
    free(iopMemReadLut);
    free(iopMemWriteLut);
    free(iopMemRam);
    free(iopHwRegs);
    free(iopMemSif);
    free(iopMemParallel);
    // Null pointers make a repeated shutdown harmless and let iopMemInit start afresh.
    iopMemReadLut = iopMemWriteLut = nullptr;
    iopMemRam = iopHwRegs = iopMemSif = iopMemParallel = nullptr;
}

// Unaligned 16- and 32-bit accesses are aligned down, so that an access at
// the last bytes of a page never leaves its host block.
static inline u16 load16(const u8 *p) { u16 v; memcpy(&v, p, 2); return v; }
static inline u32 load32(const u8 *p) { u32 v; memcpy(&v, p, 4); return v; }
static inline void store16(u8 *p, u16 v) { memcpy(p, &v, 2); }
static inline void store32(u8 *p, u32 v) { memcpy(p, &v, 4); }

// Drops the top three address bits, so a device is recognised in each segment: 0xBF801070 and
// 0x1F801070 both give page 0x1F80.
static inline u32 physPage(u32 address) { return (address >> 16) & 0x1FFF; }

u8 iopMemRead8(u32 address)
{
    u32 page = physPage(address);
    // This test must stay ahead of the table lookup. The table maps the page as well, and taking
    // that path would return stored bytes instead of asking the device.
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            return iopHwRegs[address & 0xFFFF];
        return iopHwRead8(address & 0x1FFFFFFF);
    }
    if (page == 0x1F40)
        return cdvdRead8(address & 0x1FFFFFFF);
    // The table is indexed with the full page number, not the physical one, as each segment has
    // its own entries.
    const u8 *host = iopMemReadLut[address >> 16];
    return host ? host[address & 0xFFFF] : 0;
}

u16 iopMemRead16(u32 address)
{
    address &= ~1u;
    u32 page = physPage(address);
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            return load16(iopHwRegs + (address & 0xFFFF));
        return iopHwRead16(address & 0x1FFFFFFF);
    }
    const u8 *host = iopMemReadLut[address >> 16];
    if (host)
        return load16(host + (address & 0xFFFF));
    // The SPU2 page has no table entry and is reached only after the lookup; without a plugin
    // function it reads as 0.
    if (page == 0x1F90)
        return spu2Plugin.SPU2read ? spu2Plugin.SPU2read(address & 0x1FFFFFFF) : 0;
    return 0;
}

u32 iopMemRead32(u32 address)
{
    address &= ~3u;
    u32 page = physPage(address);
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            return load32(iopHwRegs + (address & 0xFFFF));
        return iopHwRead32(address & 0x1FFFFFFF);
    }
    const u8 *host = iopMemReadLut[address >> 16];
    if (host)
        return load32(host + (address & 0xFFFF));
    if (address == IOP_CACHE_CONTROL)
        return iopCacheControl;
    return 0;
}

void iopMemWrite8(u32 address, u8 value)
{
    u32 page = physPage(address);
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            iopHwRegs[address & 0xFFFF] = value;
        else
            iopHwWrite8(address & 0x1FFFFFFF, value);
        return;
    }
    if (page == 0x1F40) {
        cdvdWrite8(address & 0x1FFFFFFF, value);
        return;
    }
    u8 *host = iopMemWriteLut[address >> 16];
    if (host) {
        host[address & 0xFFFF] = value;
        // Code may have been translated from this byte, so the recompiler has to forget it after
        // the store.
        iopMemForget(address, 1);
        return;
    }
    if (page == 0x1D00) {
        conPrintf("sw8 [0x%08X]=0x%08X\n", address, value);
        iopMemSif[address & 0xFFFF] = value;
    }
}

void iopMemWrite16(u32 address, u16 value)
{
    address &= ~1u;
    u32 page = physPage(address);
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            store16(iopHwRegs + (address & 0xFFFF), value);
        else
            iopHwWrite16(address & 0x1FFFFFFF, value);
        return;
    }
    u8 *host = iopMemWriteLut[address >> 16];
    if (host) {
        store16(host + (address & 0xFFFF), value);
        iopMemForget(address, 2);
        return;
    }
    // Both pages are missing from the write table, so they are handled here.
    if (page == 0x1D00)
        store16(iopMemSif + (address & 0xFFFF), value);
    else if (page == 0x1F90 && spu2Plugin.SPU2write)
        spu2Plugin.SPU2write(address & 0x1FFFFFFF, value);
}

// The BIOS isolates the cache (RAM writes go nowhere) and restores it
// through the cache-control word.
static void iopMemCacheControl(u32 value)
{
    // The value is kept even if it is not one of those below; such a value leaves the RAM mapping
    // alone.
    iopCacheControl = value;
    switch (value) {
    case 0xC4: case 0x800: case 0x804: case 0xC00: case 0xC04: case 0xCC0: case 0xCC4:
        if (iopMemWritable == 1) {
            // Only the write table loses its RAM pages, so reads and the host helpers still reach
            // RAM while the cache is isolated.
            iopMemMapRam(iopMemWriteLut, false);
            iopMemWritable = 0;
        }
        break;
    case 0x1E988: case 0x1EDD8:
        if (iopMemWritable != 1) {
            iopMemWritable = 1;
            iopMemMapRam(iopMemWriteLut, true);
        }
        break;
    default:
        break;
    }
}

void iopMemWrite32(u32 address, u32 value)
{
    address &= ~3u;
    u32 page = physPage(address);
    if (page == 0x1F80) {
        if ((address & 0xFFFF) < 0x1000)
            store32(iopHwRegs + (address & 0xFFFF), value);
        else
            iopHwWrite32(address & 0x1FFFFFFF, value);
        return;
    }
    u8 *host = iopMemWriteLut[address >> 16];
    if (host) {
        store32(host + (address & 0xFFFF), value);
        iopMemForget(address, 4);
        return;
    }
    // Compared by full address, before the page checks. While the cache is isolated, RAM writes
    // also arrive here, because their write entries are null.
    if (address == IOP_CACHE_CONTROL)
        iopMemCacheControl(value);
    else if (page == 0x1D00)
        store32(iopMemSif + (address & 0xFFFF), value);
    else if (iopMemWritable == 0)
        iopCpu->clear(address, 1);  // cache-clearing writes drop translations
}

// Returns a host pointer only if the whole span is contiguous in host memory. It does not drop
// translations, so it suits reading; iopMemSpan is the variant for writing.
static u8 *iopMemView(u32 address, u32 size)
{
    if (size == 0)
        size = 1;
    u32 last = address + (size - 1);
    // Rejects spans that wrap past the top of the address space: 0xFFFFFFF0 with size 0x20 ends at
    // 0x0F.
    if (last < address)
        return nullptr;
    u8 *base = iopMemReadLut[address >> 16];
    if (!base)
        return nullptr;
    // Every page of the span must continue the same host block.
    for (u32 p = (address >> 16) + 1; p <= (last >> 16); p++)
        if (iopMemReadLut[p] != base + (p - (address >> 16)) * IOP_BLOCK_SIZE)
            return nullptr;
    return base + (address & 0xFFFF);
}

void iopMemForget(u32 address, u32 size)
{
    if (size == 0)
        size = 1;
    // The subtraction is unsigned: pages below 0x4000 wrap to huge values, so one comparison
    // checks both ends of the EE window.
    if ((address >> 16) - 0x4000 < 0x200)
        recClearRam(address & (EE_RAM_SIZE - 1), size);
    else
        iopCpu->clear(address & ~3u, ((address & 3) + size + 3) / 4);
}

// A span may be written through: what was translated from it is stale.
u8 *iopMemSpan(u32 address, u32 size)
{
    u8 *p = iopMemView(address, size);
    // Translations are dropped once, when the pointer is handed out. Writing through a kept
    // pointer after the guest has run again needs another iopMemForget.
    if (p)
        iopMemForget(address, size);
    return p;
}

// Reads the stored word without side effects: looking at I_CTRL this way does not toggle it,
// unlike iopMemRead32.
bool iopMemPeek32(u32 address, u32 *out)
{
    const u8 *host = iopMemReadLut[address >> 16];
    if (!host)
        return false;
    *out = load32(host + (address & 0xFFFC));
    return true;
}

// With "abc" in guest memory, outSize 5 returns 3, while outSize 4 stores the three characters,
// terminates them and returns -1 because the guest's zero was never reached. An outSize of 0
// writes nothing.
int iopMemReadString(u32 address, char *out, u32 outSize)
{
    if (outSize == 0)
        return -1;
    for (u32 i = 0; i + 1 < outSize; i++) {
        // The page is looked up for each byte, so a string may cross into another host block,
        // which iopMemView would refuse.
        const u8 *host = iopMemReadLut[(address + i) >> 16];
        if (!host) {
            out[i] = 0;
            return -1;
        }
        out[i] = (char)host[(address + i) & 0xFFFF];
        if (out[i] == 0)
            return (int)i;
    }
    out[outSize - 1] = 0;
    return -1;
}

bool iopMemCopyFrom(void *dst, u32 address, u32 size)
{
    // An empty copy succeeds even at an unmapped address, whereas iopMemView would test one byte
    // there.
    if (size == 0)
        return true;
    const u8 *src = iopMemView(address, size);
    if (!src)
        return false;
    memcpy(dst, src, size);
    return true;
}

bool iopMemCopyTo(u32 address, const void *src, u32 size)
{
    if (size == 0)
        return true;
    // iopMemSpan both checks the target and drops its translations, so no further iopMemForget is
    // needed after the copy.
    u8 *dst = iopMemSpan(address, size);
    if (!dst)
        return false;
    memcpy(dst, src, size);
    return true;
}
