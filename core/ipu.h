// The image processing unit: its registers and its two DMA channels.
#ifndef VORNA_CORE_IPU_H
#define VORNA_CORE_IPU_H

#include "platform/types.h"
#include "core/dmac.h"

u32 ipuRead32(u32 address);
u64 ipuRead64(u32 address);
void ipuWrite32(u32 address, u32 value);
void ipuWrite64(u32 address, u64 value);

void ipu0Dma(DmaChannelRegs *ch);
void ipu1Dma(DmaChannelRegs *ch);

#endif
