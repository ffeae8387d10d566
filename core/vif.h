// VIF0 and VIF1: the DMA channels that feed the vector units.
#ifndef VORNA_CORE_VIF_H
#define VORNA_CORE_VIF_H

#include "platform/types.h"
#include "core/dmac.h"

// The register blocks, zeroed by the machine reset.
struct Vif0Registers {
    u32 row[4], col[4];
    u32 cl, wl, mask, mode, itop, itops;
    u32 reserved[6];
};
struct Vif1Registers {
    u32 row[4], col[4];
    u32 cl, wl, mask, mode, itop, itops;
    u32 base, offset, top, tops, mark;
    u32 reserved0[2];
    u32 stat;
    u32 reserved1[2];
    u32 mskpath3;
};
extern Vif0Registers vif0Regs;
extern Vif1Registers vif1Regs;

void vif0Dma(DmaChannelRegs *ch);
void vif1Dma(DmaChannelRegs *ch);
// Drains the scratchpad ring at `address` (bit 31 set), `count` quadwords.
void vif1MfifoTransfer(DmaChannelRegs *ch, u32 address, int count);

#endif
