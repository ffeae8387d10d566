// Stand-ins for EE functions not built yet; each does the least.

// DMA devices not built yet: a start only ends the transfer.
#include "core/ipu.h"
void ipu0Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void ipu1Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
u32 ipuRead32(u32) { return 0; }                                                  // stand-in
u64 ipuRead64(u32) { return 0; }                                                  // stand-in
void ipuWrite32(u32, u32) {}                                                      // stand-in
void ipuWrite64(u32, u64) {}                                                      // stand-in
