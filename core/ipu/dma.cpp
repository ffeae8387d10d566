// The IPU's DMA channels: 3 drains the output queue into memory, 4 feeds
// the input queue from memory, by a chain of tags where asked.
#include "core/ipu/ipu.h"

#include "core/hw.h"
#include "frontend/console.h"

void ipu0Dma(DmaChannelRegs *ch)
{
    u64 bytes = (u64)ch->qwc * 16;
    u8 *dst = dmaGuestSpan(ch->madr, bytes);
    if (!dst) eeHwReg16(EE_HW_D_STAT) |= DMA_STAT_BUS_ERROR;
    else if (!(ch->chcr & (DMA_CHCR_TTE | DMA_CHCR_TIE))) {
        eeHwFifoPop(&ipuOutQueue, dst, (u32)bytes);
        dmaMoved(ch, ch->qwc);
    }
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= 1u << DMAC_FROM_IPU;
}

// A full input queue ends the transfer (the queue said so on the console).
static int ipu1Move(DmaChannelRegs *ch, u32 address, u32 qwc)
{
    u64 bytes = (u64)qwc * 16;
    const u8 *src = dmaGuestSpan(address, bytes);
    if (!src) return -1;
    if (eeHwFifoPush(&ipuInQueue, src, (u32)bytes) < 0) ch->chcr &= ~DMA_CHCR_STR;
    return 0;
}

static int ipu1Tte(DmaChannelRegs *, const DmaTag *tag)
{
    conPrintf("IPU1 TTE: %x_%x\n", tag->payload[1], tag->payload[0]);
    return 0;
}

// Tag bits reach CHCR after the tag's data; refe steps over its tag; end
// leaves TADR and QWC zero. Call and ret use the return address registers
// as on the other chain channels.
static const DmaWalker ipu1Walker = {
    1u << DMAC_TO_IPU, true, true, true, ipu1Tte, ipu1Move,
};

void ipu1Dma(DmaChannelRegs *ch) { dmaRunTransfer(ch, &ipu1Walker); }
