// GS privileged registers and the GIF: everything goes to the GS plugin;
// nothing here parses GIF tags.
#include "core/gs.h"

#include <cstring>

#include "core/hw.h"
#include "frontend/console.h"
#include "frontend/plugins.h"

s32 gsCsrVsyncPending;

void gsRegWrite32(u32 address, u32 value) { gsPlugin.GSwrite32(address, value); }

void gsRegWrite64(u32 address, u64 value) { gsPlugin.GSwrite64(address, value); }

// A read of CSR shows a pending vsync once.
template <typename T> static T withVsyncPending(u32 address, T v)
{
    if (address == GS_CSR && gsCsrVsyncPending) {
        v |= 8;
        gsCsrVsyncPending = 0;
    }
    return v;
}

u32 gsRegRead32(u32 address) { return withVsyncPending(address, gsPlugin.GSread32(address)); }

u64 gsRegRead64(u32 address) { return withVsyncPending(address, gsPlugin.GSread64(address)); }

void gsIrqHandler() { eeHwReg32(EE_HW_INTC_STAT) |= INTC_GS; }

// Hands a checked span of guest memory to the plugin.
static int gifSend(u32 address, u32 qwc)
{
    u8 *data = dmaGuestSpan(address, (u64)qwc * 16);
    if (!data) return -1;
    gsPlugin.GSgifTransfer3((u32 *)data, qwc);
    return 0;
}

static int gifMove(DmaChannelRegs *, u32 address, u32 qwc) { return gifSend(address, qwc); }

static int gifTte(DmaChannelRegs *, const DmaTag *tag)
{
    conPrintf("GIF TTE: %x_%x\n", tag->payload[1], tag->payload[0]);
    return 0;
}

static const DmaWalker gifWalker = {
    1u << DMAC_GIF, true, true, true, gifTte, gifMove,
};

void gifDma(DmaChannelRegs *ch)
{
    if (dmaMfifoDrain() == DMA_MFIFO_GIF && !(ch->chcr & DMA_CHCR_DIR)) {
        // The MFIFO drain feeds the GIF instead.
        ch->chcr &= ~DMA_CHCR_STR;
        eeHwReg16(EE_HW_D_STAT) |= 1u << DMAC_GIF;
        return;
    }
    dmaRunTransfer(ch, &gifWalker);
}

void gifMfifoTransfer(DmaChannelRegs *ch, u32 address, u32 count)
{
    while (count > 0) {
        // A tag that would run past the scratchpad's end is a bus error.
        const u8 *at = dmaGuestSpan(0x80000000 | (address & 0x3FFF), 16);
        if (!at) {
            dmaMfifoBusError(ch);
            return;
        }
        DmaTag tag;
        memcpy(&tag, at, sizeof(tag));
        ch->qwc = tag.tag & 0xFFFF;
        ch->madr = tag.addr;
        count--;
        int r = 0;
        bool stop = false;
        switch ((tag.tag >> 28) & 7) {
        case DMA_TAG_REFE:
            if (ch->qwc) r = gifSend(ch->madr, ch->qwc);
            ch->qwc = 0;
            stop = true;
            break;
        case DMA_TAG_CNT:
            ch->madr = address + 16;
            if (ch->qwc) r = gifSend(ch->madr, ch->qwc);
            address += ch->qwc * 16 + 16;
            count = count > ch->qwc ? count - ch->qwc : 0;
            break;
        case DMA_TAG_REF:
        case DMA_TAG_REFS:
            if (ch->qwc) r = gifSend(ch->madr, ch->qwc);
            address += 16;
            count = count > ch->qwc ? count - ch->qwc : 0;
            break;
        case DMA_TAG_END:
            ch->madr = address + 16;
            if (ch->qwc) r = gifSend(ch->madr, ch->qwc);
            ch->qwc = 0;
            stop = true;
            break;
        default:
            // next, call, ret: nothing moves and the same tag would be read
            // again on every pass until the count runs out.
            count = 0;
            break;
        }
        if (r < 0) {
            dmaMfifoBusError(ch);
            return;
        }
        if (stop) return;
    }
}
