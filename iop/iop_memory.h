// The IOP address space: host blocks, page tables, guest accessors and the
// checked helpers through which host code reaches guest-supplied spans.
#ifndef VORNA_IOP_IOP_MEMORY_H
#define VORNA_IOP_IOP_MEMORY_H

#include "platform/types.h"

enum {
    IOP_RAM_SIZE = 0x200000,
    IOP_BLOCK_SIZE = 0x10000,   // hardware page, parallel page, SIF area
    IOP_PAGE_COUNT = 0x10000,
};

extern u8 *iopMemRam;       // 2 MiB IOP RAM
extern u8 *iopHwRegs;       // page 0x1F80: scratch below 0x1000, register store above
extern u8 *iopMemSif;       // pages 0x1D00/0xBD00, shared with the EE's SIF registers
extern u8 *iopMemParallel;  // page 0x1F00

// One host pointer per 64 KiB guest page (address >> 16); null = not mapped.
typedef u8 *IopPageTable[IOP_PAGE_COUNT];
extern u8 **iopMemReadLut;
extern u8 **iopMemWriteLut;

// Cache isolation: last value written to 0xFFFE0130, and whether the RAM
// pages are present in the write table.
extern u32 iopCacheControl;
extern u32 iopMemWritable;

int iopMemInit();
void iopMemReset();
void iopMemShutdown();

u8 iopMemRead8(u32 address);
u16 iopMemRead16(u32 address);
u32 iopMemRead32(u32 address);
void iopMemWrite8(u32 address, u8 value);
void iopMemWrite16(u32 address, u16 value);
void iopMemWrite32(u32 address, u32 value);

// Checked spans for host code (HLE, DMA, SIF, debugger). All go through the
// read table, as the HLE code does (so copies in also reach the ROM images
// and the SIF area); a span is accepted only when it lies in one host block
// from start to end, mirrors not crossed.

// Host view of [address, address + size), or null (size 0 checks one byte).
u8 *iopMemSpan(u32 address, u32 size);
// Forgets what was translated from bytes written at an IOP address: the
// IOP's own blocks, or the EE's through the IOP's window on EE RAM.
void iopMemForget(u32 address, u32 size);
// Word at address (aligned down) through the read table; false if unmapped.
bool iopMemPeek32(u32 address, u32 *out);
// Guest string at address into out (at most outSize - 1 chars, always
// terminated). Returns the length, or -1 if the string runs into an
// unmapped page or does not end within outSize - 1 chars (out then holds
// what was read).
int iopMemReadString(u32 address, char *out, u32 outSize);
// Bounded copies; false (and nothing copied) when the span is refused.
bool iopMemCopyFrom(void *dst, u32 address, u32 size);
bool iopMemCopyTo(u32 address, const void *src, u32 size);

// The EE's view of IOP RAM and the SIF area (EE pages 0x1C00/0xBC00 and the
// SIF register window): host pointers, offsets masked into the blocks.
static inline u8 *iopMemRamHost(u32 offset) { return iopMemRam + (offset & (IOP_RAM_SIZE - 1)); }
static inline u8 *iopMemSifHost(u32 offset) { return iopMemSif + (offset & (IOP_BLOCK_SIZE - 1)); }

#endif
