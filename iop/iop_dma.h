// IOP DMA channels started by CHCR writes: (madr, bcr, chcr).
#ifndef VORNA_IOP_IOP_DMA_H
#define VORNA_IOP_IOP_DMA_H

#include "platform/types.h"

void iopDma2(u32 madr, u32 bcr, u32 chcr);
void iopDma4(u32 madr, u32 bcr, u32 chcr);
void iopDma6(u32 madr, u32 bcr, u32 chcr);
void iopDma7(u32 madr, u32 bcr, u32 chcr);
void iopDma9(u32 madr, u32 bcr, u32 chcr);
void iopDma10(u32 madr, u32 bcr, u32 chcr);
void iopDma4Interrupt();
void iopDma7Interrupt();

// Channel n done: busy bit cleared; with its DICR/DICR2 enable bit, its
// flag and the DMA interrupt (I_STAT bit 3).
void iopDmaComplete(u32 n);

// Host view of IOP memory for a device transfer: up to `size` bytes at
// address, stopping at the end of the host block behind it (RAM ends at its
// 2 MiB, not at a mirror). With `write`, only memory a store may change
// (not the ROM images or the SIF area). *got = the bytes usable; null (and
// *got 0) when the address has nothing behind it.
u8 *iopDmaSpan(u32 address, u32 size, bool write, u32 *got);
// Copies out of / into IOP memory, up to where the memory behind the
// address ends; a copy in drops the translated code it overwrote. Both
// return the bytes moved.
u32 iopDmaRead(u32 address, void *dst, u32 size);
u32 iopDmaWrite(u32 address, const void *src, u32 size);

#endif
