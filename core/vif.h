// VIF0 and VIF1: the DMA channels that feed the vector units.
#ifndef VORNA_CORE_VIF_H
#define VORNA_CORE_VIF_H

#include "platform/types.h"
#include "core/dmac.h"

void vif0Dma(DmaChannelRegs *ch);
void vif1Dma(DmaChannelRegs *ch);
// Drains the scratchpad ring at `address` (bit 31 set), `count` quadwords.
void vif1MfifoTransfer(DmaChannelRegs *ch, u32 address, int count);

#endif
