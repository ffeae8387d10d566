// The GS privileged registers (forwarded to the GS plugin), the plugin's
// interrupt, and the GIF's DMA channel with its MFIFO drain.
#ifndef VORNA_CORE_GS_H
#define VORNA_CORE_GS_H

#include "platform/types.h"
#include "core/dmac.h"

// Set by the counters at the end of every vertical blank; the next CSR read
// reports it once in bit 3.
extern s32 gsCsrVsyncPending;

constexpr u32 GS_CSR = 0x12001000;

void gsRegWrite32(u32 address, u32 value);
void gsRegWrite64(u32 address, u64 value);
u32 gsRegRead32(u32 address);
u64 gsRegRead64(u32 address);

// Given to GSirqCallback: raises INTC_GS.
void gsIrqHandler();

void gifDma(DmaChannelRegs *ch);
// Drains `count` quadwords of tags and data from the scratchpad ring at
// `address` (bit 31 set) to the GS.
void gifMfifoTransfer(DmaChannelRegs *ch, u32 address, u32 count);

#endif
