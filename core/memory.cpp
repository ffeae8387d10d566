// The EE memory map: blocks, page table, region handlers and the TLB
// fall-back behind every guest load and store.
#include "core/memory.h"

#include <cstdio>
#include <libintl.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <sys/stat.h>

#include "core/gs.h"
#include "core/hw.h"
#include "core/r5900/tlb.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "iop/cdvd.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "platform/paths.h"
#include "recompiler/ee/rec_ee.h"
#include "vu/vu.h"

// Owns the host memory behind the EE's address space and decides, by the top 16 bits of an
// address, who serves each load and store. Two maps are kept side by side: a table of host
// pointers for plain memory, and handler tables with one function per page and access width. Plain
// regions mask the address into their block, register regions pass it on with the segment bits
// removed, and the rest goes through one TLB translation. eeMemInit builds both maps and must come
// first, eeMemReset clears RAM and loads the ROM images, and eeMemShutdown releases what was
// allocated.
u8 *eeMemRam;
u8 *eeMemBios;
u8 *eeMemRom1;
u8 *eeMemScratchpad;
// One host pointer per 64 KiB guest page, null where no plain memory is mapped, as for register
// pages.
u8 **eeMemLut;

// Indexed by address >> 16. After eeMemInit no entry is null, because the TLB fall-back is put
// everywhere first, so a caller need not test before calling.
EeMemHandlerTable<EeMemReadFn> *eeMemRead8Handlers;
EeMemHandlerTable<EeMemReadFn> *eeMemRead16Handlers;
EeMemHandlerTable<EeMemReadFn> *eeMemRead32Handlers;
EeMemHandlerTable<EeMemRead64Fn> *eeMemRead64Handlers;
EeMemHandlerTable<EeMemRead128Fn> *eeMemRead128Handlers;
EeMemHandlerTable<EeMemWriteFn> *eeMemWrite8Handlers;
EeMemHandlerTable<EeMemWriteFn> *eeMemWrite16Handlers;
EeMemHandlerTable<EeMemWriteFn> *eeMemWrite32Handlers;
EeMemHandlerTable<EeMemWrite64Fn> *eeMemWrite64Handlers;
EeMemHandlerTable<EeMemWrite128Fn> *eeMemWrite128Handlers;

namespace {

// The masks wrap an address into its block with a plain AND, which works only while each size is a
// power of two.
constexpr u32 RAM_MASK = EE_RAM_SIZE - 1;
constexpr u32 BIOS_MASK = EE_BIOS_SIZE - 1;
constexpr u32 ROM1_MASK = EE_ROM1_SIZE - 1;
constexpr u32 SCRATCH_MASK = EE_SCRATCHPAD_SIZE - 1;
constexpr u32 IOPRAM_MASK = IOP_RAM_SIZE - 1;
// Drops bits 31 and 29, so the segment aliases of a register meet at one address: 0xB0002010
// becomes 0x10002010.
constexpr u32 HW_MASK = 0x5FFFFFFF;

// The scratchpad owns a whole host page so that fetch through the page table
// past its 16 KiB reads zeros (NOPs) instead of leaving the block.
constexpr u32 SCRATCH_HOST_SIZE = EE_PAGE_SIZE;

// Loads and stores inside one block. An access that runs past the block's
// end wraps its bytes to the block's start, so no guest address reaches
// outside the host allocation.
template <typename T> inline T blockLoad(const u8 *block, u32 mask, u32 address)
{
    u32 off = address & mask;
    T v;
    // mask + 1 is the block's size. In the 32 MiB of RAM, a 4-byte load at 0x01FFFFFC still takes
    // this path; one at 0x01FFFFFE takes two bytes from the end and two from offset 0.
    if (off <= mask + 1 - sizeof(T)) {
        std::memcpy(&v, block + off, sizeof(T));
        return v;
    }
    v = 0;
    // Builds the value lowest byte first, as the copy above does on a little-endian host. The cast
    // comes before the shift so that the upper bytes of a 64-bit value are not lost.
    for (u32 i = 0; i < sizeof(T); i++) v |= (T)block[(address + i) & mask] << (8 * i);
    return v;
}

template <typename T> inline void blockStore(u8 *block, u32 mask, u32 address, T value)
{
    u32 off = address & mask;
    if (off <= mask + 1 - sizeof(T)) {
        std::memcpy(block + off, &value, sizeof(T));
        return;
    }
    // Wraps exactly as blockLoad does, so a value stored across the end reads back unchanged from
    // the same address.
    for (u32 i = 0; i < sizeof(T); i++) block[(address + i) & mask] = (u8)(value >> (8 * i));
}

// Forget the recompiled blocks over the word written; a slot of 0 means
// none covers it.
inline void recClearWord(u32 address)
{
    if (config.Cpu != 0 || !recBlockLut) return;
    const u8 *slots = recBlockLut[address >> 16];
    u32 slot;
    if (!slots) return;
    std::memcpy(&slot, slots + (address & 0xFFFC), 4);
    if (slot) recClearRam(address & RAM_MASK & ~3u, 4);
}

inline void iopClearWord(u32 address)
{
    // Reduces any alias to a word-aligned offset in IOP RAM, for example 0xBC001236 to 0x1234. The
    // IOP core may not exist yet, hence the null test.
    if (config.Cpu == 0 && iopCpu) iopCpu->clear(address & (IOPRAM_MASK & ~3u), 1);
}

// What a handler of an access of type T takes or gives: 8 to 32 bits in a
// u32, 64 bits in a u64.
template <typename T> using Access = std::conditional_t<sizeof(T) == 8, u64, u32>;

// Plain memory regions: RAM, BIOS, ROM1 and IOP RAM.
template <u8 *&block, u32 mask, typename T> Access<T> memRead(u32 a) { return blockLoad<T>(block, mask, a); }
template <u8 *&block, u32 mask> void memRead128(u32 a, u64 *out)
{
    out[0] = blockLoad<u64>(block, mask, a);
    out[1] = blockLoad<u64>(block, mask, a + 8);
}

// Stores into RAM and IOP RAM also forget the code compiled from the words written.
template <u8 *&block, u32 mask, void (*clearWord)(u32), typename T> void memWrite(u32 a, Access<T> v)
{
    blockStore<T>(block, mask, a, (T)v);
    for (u32 i = 0; i < sizeof(T); i += 4) clearWord(a + i);
}
template <u8 *&block, u32 mask, void (*clearWord)(u32)> void memWrite128(u32 a, const u64 *in)
{
    blockStore<u64>(block, mask, a, in[0]);
    blockStore<u64>(block, mask, a + 8, in[1]);
    for (u32 i = 0; i < 16; i += 4) clearWord(a + i);
}

// Scratchpad: only 0x70000000-0x70003FFF exists in its page.
inline bool scratchInRange(u32 a) { return a <= 0x70003FFF; }
template <typename T> Access<T> scratchRead(u32 a)
{
    return scratchInRange(a) ? blockLoad<T>(eeMemScratchpad, SCRATCH_MASK, a) : 0;
}
// A 128-bit read that misses leaves its output (the load's rt) as it was.
void scratchRead128(u32 a, u64 *out)
{
    if (!scratchInRange(a)) return;
    out[0] = blockLoad<u64>(eeMemScratchpad, SCRATCH_MASK, a);
    out[1] = blockLoad<u64>(eeMemScratchpad, SCRATCH_MASK, a + 8);
}
template <typename T> void scratchWrite(u32 a, Access<T> v)
{
    if (scratchInRange(a)) blockStore<T>(eeMemScratchpad, SCRATCH_MASK, a, (T)v);
}
void scratchWrite128(u32 a, const u64 *in)
{
    if (!scratchInRange(a)) return;
    blockStore<u64>(eeMemScratchpad, SCRATCH_MASK, a, in[0]);
    blockStore<u64>(eeMemScratchpad, SCRATCH_MASK, a + 8, in[1]);
}

// Register ports take a 128-bit access as two 64-bit ones.
template <u64 (*read64)(u32)> void portRead128(u32 a, u64 *out)
{
    // The low half goes first. The port functions are called directly rather than through the
    // wrappers below, so the mask has to be applied here.
    out[0] = read64(a & HW_MASK);
    out[1] = read64((a + 8) & HW_MASK);
}
template <void (*write64)(u32, u64)> void portWrite128(u32 a, const u64 *in)
{
    write64(a & HW_MASK, in[0]);
    write64((a + 8) & HW_MASK, in[1]);
}

// EE hardware registers.
u32 hwRead8(u32 a) { return eeHwRead8(a & HW_MASK); }
u32 hwRead16(u32 a) { return eeHwRead16(a & HW_MASK); }
u32 hwRead32(u32 a) { return eeHwRead32(a & HW_MASK); }
u64 hwRead64(u32 a) { return eeHwRead64(a & HW_MASK); }
void hwWrite8(u32 a, u32 v) { eeHwWrite8(a & HW_MASK, v); }
void hwWrite16(u32 a, u32 v) { eeHwWrite16(a & HW_MASK, v); }
void hwWrite32(u32 a, u32 v) { eeHwWrite32(a & HW_MASK, v); }
void hwWrite64(u32 a, u64 v) { eeHwWrite64(a & HW_MASK, v); }

// GS privileged registers.
u32 gsRead32(u32 a) { return gsRegRead32(a & HW_MASK); }
u64 gsRead64(u32 a) { return gsRegRead64(a & HW_MASK); }
void gsWrite32(u32 a, u32 v) { gsRegWrite32(a & HW_MASK, v); }
void gsWrite64(u32 a, u64 v) { gsRegWrite64(a & HW_MASK, v); }

// IOP hardware registers: no 64- or 128-bit port.
u32 iopHwR8(u32 a) { return iopHwRead8(a & HW_MASK); }
u32 iopHwR16(u32 a) { return iopHwRead16(a & HW_MASK); }
u32 iopHwR32(u32 a) { return iopHwRead32(a & HW_MASK); }
u64 iopHwR64(u32)
{
    conPrintf("pshR64!!\n");
    return 0;
}
void iopHwR128(u32, u64 *)
{
    conPrintf("pshR128!!\n");
}
void iopHwW8(u32 a, u32 v) { iopHwWrite8(a & HW_MASK, (u8)v); }
void iopHwW16(u32 a, u32 v) { iopHwWrite16(a & HW_MASK, (u16)v); }
void iopHwW32(u32 a, u32 v) { iopHwWrite32(a & HW_MASK, v); }
void iopHwW64(u32, u64) { conPrintf("pshW64!!\n"); }
void iopHwW128(u32, const u64 *) { conPrintf("pshW128!!\n"); }

// CDVD drive registers: bytes only.
u32 cdvdR8(u32 a) { return cdvdRead8(a & HW_MASK); }
void cdvdW8(u32 a, u32 v) { cdvdWrite8(a & HW_MASK, (u8)v); }

// TLB fall-back: one translation per access. A hit that lands on another
// page without a region is a miss, so a mapping onto itself cannot recurse.
template <typename Handler>
inline Handler tlbTarget(EeMemHandlerTable<Handler> *table, Handler self, u32 a, u32 *pa)
{
    // A null result is a miss and leaves *pa unset, so callers may use the address only when they
    // get a handler.
    u32 t = eeTlbTranslate(a);
    if (t == 0xFFFFFFFF) return nullptr;
    Handler h = table->page[t >> 16];
    // This also covers widths that a region does not offer: a byte read that translates to a GS
    // page finds tlbRead8 there again and counts as a miss.
    if (h == self) return nullptr;
    *pa = t;
    return h;
}

u32 tlbRead8(u32 a)
{
    u32 pa;
    EeMemReadFn h = tlbTarget(eeMemRead8Handlers, &tlbRead8, a, &pa);
    return h ? h(pa) : 0;
}
u32 tlbRead16(u32 a)
{
    u32 pa;
    EeMemReadFn h = tlbTarget(eeMemRead16Handlers, &tlbRead16, a, &pa);
    if (h) return h(pa);
    return a == 0xBA000006 ? 1 : 0;
}
u32 tlbRead32(u32 a)
{
    u32 pa;
    EeMemReadFn h = tlbTarget(eeMemRead32Handlers, &tlbRead32, a, &pa);
    return h ? h(pa) : 0;
}
u64 tlbRead64(u32 a)
{
    u32 pa;
    EeMemRead64Fn h = tlbTarget(eeMemRead64Handlers, &tlbRead64, a, &pa);
    return h ? h(pa) : 0;
}
// A 128-bit hit is two 64-bit reads at the translated address; a miss
// leaves the output as it was.
void tlbRead128(u32 a, u64 *out)
{
    u32 pa;
    EeMemRead64Fn h = tlbTarget(eeMemRead64Handlers, &tlbRead64, a, &pa);
    if (!h) return;
    out[0] = h(pa);
    out[1] = eeMemRead64Handlers->page[(pa + 8) >> 16] == &tlbRead64 ? 0 : eeMemRead64(pa + 8);
}
void tlbWrite8(u32 a, u32 v)
{
    u32 pa;
    EeMemWriteFn h = tlbTarget(eeMemWrite8Handlers, &tlbWrite8, a, &pa);
    if (h) h(pa, v);
}
void tlbWrite16(u32 a, u32 v)
{
    u32 pa;
    EeMemWriteFn h = tlbTarget(eeMemWrite16Handlers, &tlbWrite16, a, &pa);
    if (h) h(pa, v);
}
void tlbWrite32(u32 a, u32 v)
{
    u32 pa;
    EeMemWriteFn h = tlbTarget(eeMemWrite32Handlers, &tlbWrite32, a, &pa);
    if (h) h(pa, v);
}
void tlbWrite64(u32 a, u64 v)
{
    u32 pa;
    EeMemWrite64Fn h = tlbTarget(eeMemWrite64Handlers, &tlbWrite64, a, &pa);
    if (h) h(pa, v);
}
void tlbWrite128(u32 a, const u64 *in)
{
    u32 pa;
    EeMemWrite128Fn h = tlbTarget(eeMemWrite128Handlers, &tlbWrite128, a, &pa);
    if (h) h(pa, in);
}

// The VU windows at 0x11000000: VU0 micro, VU0 data, VU1 micro, VU1 data,
// 16 KiB each; an offset past a unit's memory wraps inside it. The units'
// memories are reached in whole units of the access, so an access is
// aligned down to its size. The micro units read their code straight from
// micro memory, so a store there needs nothing forgotten.
inline u8 *vuWindow(u32 a, u32 *mask)
{
    switch ((a >> 14) & 3) {
    case 0: *mask = VU0_MEM_SIZE - 1; return vu0State.micro;
    case 1: *mask = VU0_MEM_SIZE - 1; return vu0State.mem;
    case 2: *mask = VU1_MEM_SIZE - 1; return vu1State.micro;
    default: *mask = VU1_MEM_SIZE - 1; return vu1State.mem;
    }
}
template <typename T> Access<T> vuRead(u32 a)
{
    u32 mask;
    const u8 *block = vuWindow(a, &mask);
    return blockLoad<T>(block, mask, a & ~(u32)(sizeof(T) - 1));
}
void vuRead128(u32 a, u64 *out)
{
    u32 mask;
    const u8 *block = vuWindow(a, &mask);
    out[0] = blockLoad<u64>(block, mask, a & ~15u);
    out[1] = blockLoad<u64>(block, mask, (a & ~15u) + 8);
}
template <typename T> void vuWrite(u32 a, Access<T> v)
{
    u32 mask;
    u8 *block = vuWindow(a, &mask);
    blockStore<T>(block, mask, a & ~(u32)(sizeof(T) - 1), (T)v);
}
void vuWrite128(u32 a, const u64 *in)
{
    u32 mask;
    u8 *block = vuWindow(a, &mask);
    blockStore<u64>(block, mask, a & ~15u, in[0]);
    blockStore<u64>(block, mask, (a & ~15u) + 8, in[1]);
}

// All ten handlers of one region.
struct RegionHandlers {
    EeMemReadFn r8, r16, r32;
    EeMemRead64Fn r64;
    EeMemRead128Fn r128;
    EeMemWriteFn w8, w16, w32;
    EeMemWrite64Fn w64;
    EeMemWrite128Fn w128;
};

// Serves as the default for every page, and its members also fill the gaps of regions that lack
// some widths.
const RegionHandlers tlbHandlers = {tlbRead8, tlbRead16, tlbRead32, tlbRead64, tlbRead128,
                                    tlbWrite8, tlbWrite16, tlbWrite32, tlbWrite64, tlbWrite128};

const RegionHandlers ramHandlers = {
    memRead<eeMemRam, RAM_MASK, u8>, memRead<eeMemRam, RAM_MASK, u16>, memRead<eeMemRam, RAM_MASK, u32>,
    memRead<eeMemRam, RAM_MASK, u64>, memRead128<eeMemRam, RAM_MASK>,
    memWrite<eeMemRam, RAM_MASK, recClearWord, u8>, memWrite<eeMemRam, RAM_MASK, recClearWord, u16>,
    memWrite<eeMemRam, RAM_MASK, recClearWord, u32>, memWrite<eeMemRam, RAM_MASK, recClearWord, u64>,
    memWrite128<eeMemRam, RAM_MASK, recClearWord>};

// ROMs: reads only; writes stay with the TLB fall-back.
const RegionHandlers biosHandlers = {
    memRead<eeMemBios, BIOS_MASK, u8>, memRead<eeMemBios, BIOS_MASK, u16>, memRead<eeMemBios, BIOS_MASK, u32>,
    memRead<eeMemBios, BIOS_MASK, u64>, memRead128<eeMemBios, BIOS_MASK>,
    tlbWrite8, tlbWrite16, tlbWrite32, tlbWrite64, tlbWrite128};

const RegionHandlers rom1Handlers = {
    memRead<eeMemRom1, ROM1_MASK, u8>, memRead<eeMemRom1, ROM1_MASK, u16>, memRead<eeMemRom1, ROM1_MASK, u32>,
    memRead<eeMemRom1, ROM1_MASK, u64>, memRead128<eeMemRom1, ROM1_MASK>,
    tlbWrite8, tlbWrite16, tlbWrite32, tlbWrite64, tlbWrite128};

const RegionHandlers scratchHandlers = {scratchRead<u8>, scratchRead<u16>, scratchRead<u32>, scratchRead<u64>,
                                        scratchRead128, scratchWrite<u8>, scratchWrite<u16>, scratchWrite<u32>,
                                        scratchWrite<u64>, scratchWrite128};

const RegionHandlers iopRamHandlers = {
    memRead<iopMemRam, IOPRAM_MASK, u8>, memRead<iopMemRam, IOPRAM_MASK, u16>, memRead<iopMemRam, IOPRAM_MASK, u32>,
    memRead<iopMemRam, IOPRAM_MASK, u64>, memRead128<iopMemRam, IOPRAM_MASK>,
    memWrite<iopMemRam, IOPRAM_MASK, iopClearWord, u8>, memWrite<iopMemRam, IOPRAM_MASK, iopClearWord, u16>,
    memWrite<iopMemRam, IOPRAM_MASK, iopClearWord, u32>, memWrite<iopMemRam, IOPRAM_MASK, iopClearWord, u64>,
    memWrite128<iopMemRam, IOPRAM_MASK, iopClearWord>};

const RegionHandlers hwHandlers = {hwRead8,  hwRead16,  hwRead32,  hwRead64,  portRead128<eeHwRead64>,
                                   hwWrite8, hwWrite16, hwWrite32, hwWrite64, portWrite128<eeHwWrite64>};

const RegionHandlers vuHandlers = {vuRead<u8>,  vuRead<u16>,  vuRead<u32>,  vuRead<u64>,  vuRead128,
                                   vuWrite<u8>, vuWrite<u16>, vuWrite<u32>, vuWrite<u64>, vuWrite128};

// GS: no 8- or 16-bit port.
const RegionHandlers gsHandlers = {tlbRead8,  tlbRead16,  gsRead32,  gsRead64,  portRead128<gsRegRead64>,
                                   tlbWrite8, tlbWrite16, gsWrite32, gsWrite64, portWrite128<gsRegWrite64>};

const RegionHandlers iopHwHandlers = {iopHwR8, iopHwR16, iopHwR32, iopHwR64, iopHwR128,
                                      iopHwW8, iopHwW16, iopHwW32, iopHwW64, iopHwW128};

// Only bytes reach the drive; wider accesses take the fall-back and are translated like those of
// an unmapped page.
const RegionHandlers cdvdHandlers = {cdvdR8, tlbRead16, tlbRead32, tlbRead64, tlbRead128,
                                     cdvdW8, tlbWrite16, tlbWrite32, tlbWrite64, tlbWrite128};

// Overwrites whatever the pages held before, so when ranges overlap the last call wins.
void mapHandlers(u32 first, u32 count, const RegionHandlers &h)
{
    for (u32 p = first; p < first + count; p++) {
        eeMemRead8Handlers->page[p] = h.r8;
        eeMemRead16Handlers->page[p] = h.r16;
        eeMemRead32Handlers->page[p] = h.r32;
        eeMemRead64Handlers->page[p] = h.r64;
        eeMemRead128Handlers->page[p] = h.r128;
        eeMemWrite8Handlers->page[p] = h.w8;
        eeMemWrite16Handlers->page[p] = h.w16;
        eeMemWrite32Handlers->page[p] = h.w32;
        eeMemWrite64Handlers->page[p] = h.w64;
        eeMemWrite128Handlers->page[p] = h.w128;
    }
}

// Sets host pointers only; the handlers of the same pages are set apart by mapHandlers, and the
// two must agree. Should count exceed blockPages, the block repeats from its start.
void mapPages(u32 first, u32 count, u8 *block, u32 blockPages)
{
    for (u32 p = first; p < first + count; p++) eeMemLut[p] = block + ((p - first) % blockPages) * EE_PAGE_SIZE;
}

// IOP RAM may come into being after the EE map: point its pages at it when
// it exists.
void mapIopRamPages()
{
    // 0x80 pages cover a window of 8 MiB, but IOP RAM has 0x20 pages, so it appears four times:
    // page 0xBC20 is the start of the RAM again.
    for (u32 p = 0xBC00; p < 0xBC80; p++)
        eeMemLut[p] = iopMemRam ? iopMemRam + (p & 0x1F) * EE_PAGE_SIZE : nullptr;
}

template <typename T> bool allocTable(T *&table)
{
    // The table starts with null handlers, and no constructor runs; mapHandlers has to fill it
    // before any access.
    table = (T *)std::calloc(1, sizeof(T));
    return table != nullptr;
}

template <typename T> void freeTable(T *&table)
{
    std::free(table);
    // Cleared so that a second shutdown frees null, which does nothing.
    table = nullptr;
}

// Only a regular file is an image: a folder opens fine with fopen on this
// host, and an empty BIOS folder or name would then boot from zeroed memory.
bool fileExists(const std::string &path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file is accepted.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads what fits of a file into an image; a longer file is cut at the end
// of the image.
bool loadImage(const std::string &path, u8 *image, u32 size)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // A shorter file is accepted as well; the image beyond its end keeps what it held, which is
    // zeros after eeMemInit.
    size_t got = std::fread(image, 1, size, f);
    (void)got;
    std::fclose(f);
    return true;
}

// Tries three names in turn and stops at the first that loads: for \"dir/a.bin\" these are
// \"dir/a.bin.rom1\", \"dir/a.rom1\" and \"dir/rom1.bin\". If none does, a console notice is all
// that happens and the start goes on without ROM1.
void loadRom1(const std::string &bios)
{
    std::string candidates[3];
    candidates[0] = bios + ".rom1";
    size_t dot = bios.rfind('.');
    candidates[1] = (dot == std::string::npos ? bios : bios.substr(0, dot)) + ".rom1";
    size_t slash = bios.rfind('/');
    candidates[2] = (slash == std::string::npos ? bios : bios.substr(0, slash)) + "/rom1.bin";
    for (const std::string &path : candidates) {
        if (fileExists(path) && loadImage(path, eeMemRom1, EE_ROM1_SIZE)) return;
    }
    conPrintf("\n\n\n");
    conPrintf("**************\n");
    conPrintf("ROM1 NOT FOUND\n");
    conPrintf("**************\n\n\n");
}

} // namespace

int eeMemInit()
{
    eeMemLut = (u8 **)std::calloc(EE_PAGE_COUNT, sizeof(u8 *));
    eeMemRam = (u8 *)std::malloc(EE_RAM_SIZE);
    eeMemBios = (u8 *)std::calloc(1, EE_BIOS_SIZE);
    eeMemRom1 = (u8 *)std::calloc(1, EE_ROM1_SIZE);
    eeMemScratchpad = (u8 *)std::calloc(1, SCRATCH_HOST_SIZE);
    bool ok = eeMemLut && eeMemRam && eeMemBios && eeMemRom1 && eeMemScratchpad;
    ok = allocTable(eeMemRead8Handlers) && ok;
    ok = allocTable(eeMemRead16Handlers) && ok;
    ok = allocTable(eeMemRead32Handlers) && ok;
    ok = allocTable(eeMemRead64Handlers) && ok;
    ok = allocTable(eeMemRead128Handlers) && ok;
    ok = allocTable(eeMemWrite8Handlers) && ok;
    ok = allocTable(eeMemWrite16Handlers) && ok;
    ok = allocTable(eeMemWrite32Handlers) && ok;
    ok = allocTable(eeMemWrite64Handlers) && ok;
    ok = allocTable(eeMemWrite128Handlers) && ok;
    if (!ok) {
        eeMemShutdown();
        guiMsgPrintf("%s", dgettext("vorna", "Error allocating memory"));
        return -1;
    }

    static const u32 ramSegments[] = {0x0000, 0x2000, 0x3000, 0x8000, 0xA000};
    static const u32 biosSegments[] = {0x1FC0, 0x9FC0, 0xBFC0};
    static const u32 romSegments[] = {0x1E00, 0x9E00, 0xBE00};
    static const u32 cdvdSegments[] = {0x1F40, 0x9F40, 0xBF40};

    for (u32 s : ramSegments) mapPages(s, 0x200, eeMemRam, 0x200);
    for (u32 s : biosSegments) mapPages(s, 0x40, eeMemBios, 0x40);
    for (u32 s : romSegments) mapPages(s, 4, eeMemRom1, 4);
    eeMemLut[0x7000] = eeMemScratchpad;
    mapIopRamPages();

    mapHandlers(0, EE_PAGE_COUNT, tlbHandlers);
    for (u32 s : ramSegments) mapHandlers(s, 0x200, ramHandlers);
    mapHandlers(0x1000, 0x200, hwHandlers);
    mapHandlers(0xB000, 0x200, hwHandlers);
    mapHandlers(0x1100, 1, vuHandlers);
    mapHandlers(0xB100, 1, vuHandlers);
    mapHandlers(0x1200, 0x200, gsHandlers);
    mapHandlers(0xB200, 0x200, gsHandlers);
    for (u32 s : biosSegments) mapHandlers(s, 0x40, biosHandlers);
    for (u32 s : romSegments) mapHandlers(s, 4, rom1Handlers);
    mapHandlers(0x7000, 1, scratchHandlers);
    mapHandlers(0x1C00, 0x80, iopRamHandlers);
    mapHandlers(0xBC00, 0x80, iopRamHandlers);
    mapHandlers(0x1F80, 1, iopHwHandlers);
    mapHandlers(0xBF80, 1, iopHwHandlers);
    for (u32 s : cdvdSegments) mapHandlers(s, 1, cdvdHandlers);
    return 0;
}

// Needs a successful eeMemInit. Leaves config.HleBios at 0 only when a BIOS file was loaded; the
// name \"HLE\" or a failed load sets it to 1.
void eeMemReset()
{
    // Writes host memory directly and not through the store handlers, so this step does not forget
    // recompiled code.
    std::memset(eeMemRam, 0, EE_RAM_SIZE);
    std::memset(eeMemScratchpad, 0, SCRATCH_HOST_SIZE);
    // Repeated at each reset because IOP RAM may have been allocated or released since the pages
    // were last set.
    mapIopRamPages();

    if (std::strcmp(config.Bios, "HLE") == 0) {
        config.HleBios = 1;
        return;
    }
    config.HleBios = 0;
    std::string path = hostPathJoin(config.BiosDir, config.Bios);
    if (!fileExists(path) || !loadImage(path, eeMemBios, EE_BIOS_SIZE)) {
        guiMsgPrintf(dgettext("vorna", "Unable to load bios: '%s', switching to HLE bios"), path.c_str());
        config.HleBios = 1;
        return;
    }
    // Reached only with a real BIOS, since the ROM1 names are derived from its path.
    loadRom1(path);
}

// Also cleans up after a partly failed eeMemInit, since freeing null does nothing. IOP RAM is only
// pointed at from the page table and is not freed here.
void eeMemShutdown()
{
    std::free(eeMemRam);
    std::free(eeMemBios);
    std::free(eeMemRom1);
    std::free(eeMemScratchpad);
    std::free(eeMemLut);
    // The pointers are cleared so that a repeated call cannot free the same memory twice.
    eeMemRam = eeMemBios = eeMemRom1 = eeMemScratchpad = nullptr;
    eeMemLut = nullptr;
    freeTable(eeMemRead8Handlers);
    freeTable(eeMemRead16Handlers);
    freeTable(eeMemRead32Handlers);
    freeTable(eeMemRead64Handlers);
    freeTable(eeMemRead128Handlers);
    freeTable(eeMemWrite8Handlers);
    freeTable(eeMemWrite16Handlers);
    freeTable(eeMemWrite32Handlers);
    freeTable(eeMemWrite64Handlers);
    freeTable(eeMemWrite128Handlers);
}
