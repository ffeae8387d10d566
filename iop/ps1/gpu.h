// PS1 GPU port entry points.
#ifndef VORNA_IOP_PS1_GPU_H
#define VORNA_IOP_PS1_GPU_H

#include "platform/types.h"

void iopGpuWriteData(u32 word);
u32 iopGpuReadData();
void iopGpuWriteStatus(u32 word);
u32 iopGpuReadStatus();
// DMA channel 2: count words to the data port; the linked list at address.
void GPUwriteDataMem(const u32 *words, u32 count);
void iopGpuDmaChain(u8 *ram, u32 address);

#endif
