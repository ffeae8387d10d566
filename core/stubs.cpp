// Stand-ins for EE functions not built yet; each does the least.

// DMA devices not built yet: a start only ends the transfer.
#include "core/ipu.h"
#include "core/sif.h"
#include "core/vif.h"
Vif0Registers vif0Regs;                                                            // stand-in
Vif1Registers vif1Regs;                                                            // stand-in
void vif0Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void vif1Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void vif1MfifoTransfer(DmaChannelRegs *, u32, int) {}                             // stand-in
void ipu0Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void ipu1Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
u32 ipuRead32(u32) { return 0; }                                                  // stand-in
u64 ipuRead64(u32) { return 0; }                                                  // stand-in
void ipuWrite32(u32, u32) {}                                                      // stand-in
void ipuWrite64(u32, u64) {}                                                      // stand-in
void sif0Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void sif1Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in
void sif2Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }                   // stand-in

// SIF syscalls 118-122 of the built-in kernel, not built yet: each only
// returns to the caller.
#include "core/hle/hle.h"
#include "core/r5900/r5900.h"
void sceSifDmaStat_isceSifDmaStat() { eeRegs.pc = eeRegs.gpr[31].UL[0]; }         // stand-in
void sceSifSetDma_isceSifSetDma() { eeRegs.pc = eeRegs.gpr[31].UL[0]; }           // stand-in
void sceSifSetDChain_isceSifSetDChain() { eeRegs.pc = eeRegs.gpr[31].UL[0]; }     // stand-in
void sceSifSetReg() { eeRegs.pc = eeRegs.gpr[31].UL[0]; }                         // stand-in
void sceSifGetReg() { eeRegs.pc = eeRegs.gpr[31].UL[0]; }                         // stand-in
