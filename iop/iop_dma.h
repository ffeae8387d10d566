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

#endif
