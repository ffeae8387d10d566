// The SIF DMA channels between the EE and the IOP.
#ifndef VORNA_CORE_SIF_H
#define VORNA_CORE_SIF_H

#include "platform/types.h"
#include "core/dmac.h"

void sif0Dma(DmaChannelRegs *ch);
void sif1Dma(DmaChannelRegs *ch);
void sif2Dma(DmaChannelRegs *ch);

#endif
