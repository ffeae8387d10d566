// The EE address space: host blocks, the page table of host pointers, the
// per-page handler tables behind every guest load and store, and the checked
// helpers through which host code reaches guest-supplied spans.
#ifndef VORNA_CORE_MEMORY_H
#define VORNA_CORE_MEMORY_H

#include "platform/types.h"

enum : u32 {
    EE_RAM_SIZE = 0x2000000,
    EE_BIOS_SIZE = 0x400000,
    EE_ROM1_SIZE = 0x40000,
    EE_SCRATCHPAD_SIZE = 0x4000,
    EE_PAGE_SIZE = 0x10000,
    EE_PAGE_COUNT = 0x10000,
};

extern u8 *eeMemRam;
extern u8 *eeMemBios;
extern u8 *eeMemRom1;
extern u8 *eeMemScratchpad;

// One host pointer per 64 KiB guest page (address >> 16), or null. Every
// non-null entry is valid for the whole page, except the scratchpad page,
// whose block is only 16 KiB: use eeMemHostSpan to stay inside it.
extern u8 **eeMemLut;

typedef u32 (*EeMemReadFn)(u32 address);            // 8, 16, 32 bits
typedef u64 (*EeMemRead64Fn)(u32 address);
typedef void (*EeMemRead128Fn)(u32 address, u64 *out);  // out[0] low doubleword
typedef void (*EeMemWriteFn)(u32 address, u32 value);   // 8, 16, 32 bits
typedef void (*EeMemWrite64Fn)(u32 address, u64 value);
typedef void (*EeMemWrite128Fn)(u32 address, const u64 *in);

// One handler per guest page, all of one access kind.
template <typename Handler> struct EeMemHandlerTable {
    Handler page[EE_PAGE_COUNT];
};

extern EeMemHandlerTable<EeMemReadFn> *eeMemRead8Handlers;
extern EeMemHandlerTable<EeMemReadFn> *eeMemRead16Handlers;
extern EeMemHandlerTable<EeMemReadFn> *eeMemRead32Handlers;
extern EeMemHandlerTable<EeMemRead64Fn> *eeMemRead64Handlers;
extern EeMemHandlerTable<EeMemRead128Fn> *eeMemRead128Handlers;
extern EeMemHandlerTable<EeMemWriteFn> *eeMemWrite8Handlers;
extern EeMemHandlerTable<EeMemWriteFn> *eeMemWrite16Handlers;
extern EeMemHandlerTable<EeMemWriteFn> *eeMemWrite32Handlers;
extern EeMemHandlerTable<EeMemWrite64Fn> *eeMemWrite64Handlers;
extern EeMemHandlerTable<EeMemWrite128Fn> *eeMemWrite128Handlers;

int eeMemInit();
void eeMemReset();
void eeMemShutdown();

// Guest accesses: each calls its table's handler for page address >> 16 with
// the address unchanged (no alignment here; the instruction handlers align).
static inline u32 eeMemRead8(u32 address) { return eeMemRead8Handlers->page[address >> 16](address); }
static inline u32 eeMemRead16(u32 address) { return eeMemRead16Handlers->page[address >> 16](address); }
static inline u32 eeMemRead32(u32 address) { return eeMemRead32Handlers->page[address >> 16](address); }
static inline u64 eeMemRead64(u32 address) { return eeMemRead64Handlers->page[address >> 16](address); }
static inline void eeMemRead128(u32 address, u64 *out) { eeMemRead128Handlers->page[address >> 16](address, out); }
static inline void eeMemWrite8(u32 address, u32 value) { eeMemWrite8Handlers->page[address >> 16](address, value); }
static inline void eeMemWrite16(u32 address, u32 value) { eeMemWrite16Handlers->page[address >> 16](address, value); }
static inline void eeMemWrite32(u32 address, u32 value) { eeMemWrite32Handlers->page[address >> 16](address, value); }
static inline void eeMemWrite64(u32 address, u64 value) { eeMemWrite64Handlers->page[address >> 16](address, value); }
static inline void eeMemWrite128(u32 address, const u64 *in) { eeMemWrite128Handlers->page[address >> 16](address, in); }

// Checked spans for host code (HLE, DMA, VIF, SIF, debugger). They go through
// eeMemLut, and a span is accepted only when it lies inside one host block
// from start to end (a span may cross pages of the same block).

// Host view of [address, address + size) to read, or null. size 0 is refused.
const u8 *eeMemHostReadSpan(u32 address, u32 size);
// The same to write: the BIOS and ROM1 images are refused too, as guest
// stores to them are dropped.
u8 *eeMemHostSpan(u32 address, u32 size);
// Word at address (must be 4-aligned) through the page table; false if
// unmapped (and, for the poke, in ROM).
bool eeMemPeek32(u32 address, u32 *out);
bool eeMemPoke32(u32 address, u32 value);
// Guest string at address into out (at most outSize - 1 chars, always
// terminated when outSize > 0). Returns the length, or -1 if the string runs
// out of its block or does not end within outSize - 1 chars (out then holds
// what was read).
int eeMemReadString(u32 address, char *out, u32 outSize);
// Bounded copies; false (and nothing copied) when the span is refused
// (ROM is refused to CopyTo only).
bool eeMemCopyFrom(void *dst, u32 address, u32 size);
bool eeMemCopyTo(u32 address, const void *src, u32 size);

#endif
