// The DMAC: channel starts, the chain-tag walk, the scratchpad channels.
#include "core/dmac.h"

#include <cstring>

#include "core/gs.h"
#include "core/ipu/ipu.h"
#include "core/memory.h"
#include "core/sif.h"
#include "core/vif/vif.h"
#include "frontend/console.h"
#include "recompiler/ee/rec_ee.h"

// Starts DMA channels and moves their data between guest memory and the units. dmaStartChannel
// picks a handler by channel number, and a handler may pass a DmaWalker to the shared code, which
// follows the tags and calls back for each data move. The walk keeps its place in the channel's
// own registers, so it can go on after a stall. dmaGuestSpan turns guest addresses into host
// pointers, with null for a bad range.
const u32 dmaChannelBase[DMA_CHANNELS] = {
    0x8000, 0x9000, 0xA000, 0xB000, 0xB400, 0xC000, 0xC400, 0xC800, 0xD000, 0xD400,
};

// Indexed by channel number like dmaChannelBase, so both tables must keep the same order.
static void (*const dmaStart[DMA_CHANNELS])(DmaChannelRegs *) = {
    vif0Dma, vif1Dma, gifDma, ipu0Dma, ipu1Dma, sif0Dma, sif1Dma, sif2Dma, sprFromDma, sprToDma,
};

static const u32 SPR_SIZE = 0x4000;
static const u32 RAM_SIZE = 0x02000000;

// Bit 31 selects the scratchpad, and the whole range must fit without wrapping: 0x80003FF0 is good
// for 16 bytes but gives null for 32. The sum is 64-bit and cannot overflow. The direction is not
// known here, so a RAM span that is only read also drops compiled code.
u8 *dmaGuestSpan(u32 address, u64 bytes)
{
    if (address & 0x80000000) {
        u32 offset = address & 0x7FFFFFFF;
        if (offset >= SPR_SIZE || offset + bytes > SPR_SIZE) return nullptr;
        return eeMemScratchpad + offset;
    }
    if (address >= RAM_SIZE || address + bytes > RAM_SIZE) return nullptr;
    // A transfer into RAM may bring in code: forget what was compiled there.
    recClearRam(address, (u32)bytes);
    return eeMemRam + address;
}

void dmaMfifoBusError(DmaChannelRegs *ch)
{
    eeHwReg16(EE_HW_D_STAT) |= DMA_STAT_BUS_ERROR;
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= 1u << DMAC_FROM_SPR;
}

int dmaChannelAtOffset(u32 offset)
{
    for (int n = 0; n < DMA_CHANNELS; n++)
        if (dmaChannelBase[n] == offset) return n;
    return -1;
}

void dmaStartChannel(int n) { dmaStart[n](dmaChannel(n)); }

// Moves the tag's QWC quadwords from MADR; a stall leaves the registers to
// the receiver, which knows where it stopped.
static inline int dmaMove(DmaChannelRegs *ch, const DmaWalker *w, u32 qwc)
{
    if (!qwc) return 0;
    int r = w->move(ch, ch->madr, qwc);
    if (r == 0) dmaMoved(ch, qwc);
    return r;
}

int dmaWalkChain(DmaChannelRegs *ch, const DmaWalker *w)
{
    for (u32 tags = 0; ch->chcr & DMA_CHCR_STR; tags++) {
        if (tags == DMA_CHAIN_TAG_LIMIT) {
            conPrintf("DMA chain stopped after %u tags\n", tags);
            return DMA_WALK_DONE;
        }
        const u8 *at = dmaGuestSpan(ch->tadr, 16);
        if (!at) return DMA_WALK_BUS_ERROR;
        // A copy: the tag's own data move may overwrite it.
        DmaTag tag;
        memcpy(&tag, at, sizeof(tag));
        if ((ch->chcr & DMA_CHCR_TTE) && w->tte) {
            int t = w->tte(ch, &tag);
            if (t < 0) return DMA_WALK_BUS_ERROR;
            if (t > 0) return DMA_WALK_STALLED;
        }
        if (!w->tagBitsAfterMove) ch->chcr = (ch->chcr & 0xFFFF) | (tag.tag & 0xFFFF0000);
        const u32 qwc = tag.tag & 0xFFFF;
        ch->qwc = qwc;
        ch->madr = tag.addr;
        if ((ch->chcr & DMA_CHCR_TIE) && (tag.tag & 0x80000000)) {
            ch->chcr &= ~DMA_CHCR_STR;
            return DMA_WALK_DONE;
        }
        // A stalled move still takes its tag's steps, so that TADR names
        // where the walk goes on; a bus error leaves them untaken. The data
        // of all but the ref tags follows the tag.
        const u32 id = (tag.tag >> 28) & 7;
        if (id != DMA_TAG_REFE && id != DMA_TAG_REF && id != DMA_TAG_REFS) ch->madr = ch->tadr + 16;
        if (id == DMA_TAG_CALL) {
            u32 ret = ch->tadr + 16 + qwc * 16;
            if (ch->asr0 == 0) ch->asr0 = ret;
            else ch->asr1 = ret;
        }
        const int r = dmaMove(ch, w, qwc);
        if (r < 0) return DMA_WALK_BUS_ERROR;
        bool end = false;
        switch (id) {
        case DMA_TAG_REFE:
            ch->tadr = w->refeAdvances ? ch->tadr + 16 : 0;
            ch->qwc = 0;
            end = true;
            break;
        case DMA_TAG_CNT: ch->tadr += qwc * 16 + 16; break;
        case DMA_TAG_NEXT:
        case DMA_TAG_CALL: ch->tadr = tag.addr; break;
        case DMA_TAG_REF:
        case DMA_TAG_REFS: ch->tadr += 16; break;
        case DMA_TAG_RET:
            if (ch->asr1) {
                ch->tadr = ch->asr1;
                ch->asr1 = 0;
            } else if (ch->asr0) {
                ch->tadr = ch->asr0;
                ch->asr0 = 0;
            } else {
                end = true;
            }
            break;
        default: end = true; break; // end
        }
        if (w->tagBitsAfterMove) ch->chcr = (ch->chcr & 0xFFFF) | (tag.tag & 0xFFFF0000);
        if (end) {
            if (w->endClears && id != DMA_TAG_REFE) ch->tadr = ch->qwc = 0;
            return r ? DMA_WALK_STALLED_LAST : DMA_WALK_DONE;
        }
        if (r) return DMA_WALK_STALLED;
    }
    return DMA_WALK_DONE;
}

void dmaRunTransfer(DmaChannelRegs *ch, const DmaWalker *w)
{
    int r = dmaMove(ch, w, ch->qwc);
    if (r == 0 && (ch->chcr & DMA_CHCR_MOD)) r = dmaWalkChain(ch, w);
    if (r < 0) eeHwReg16(EE_HW_D_STAT) |= DMA_STAT_BUS_ERROR;
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= (u16)w->statBit;
}

// Copies into the scratchpad at `offset`, wrapping inside its 16 KiB.
static void sprWrite(u32 offset, const u8 *src, u64 bytes)
{
    dmaScratchpadRing(offset, bytes, [src](u8 *at, u64 done, u32 chunk) { memmove(at, src + done, chunk); });
}

static void sprRead(u8 *dst, u32 offset, u64 bytes)
{
    dmaScratchpadRing(offset, bytes, [dst](u8 *at, u64 done, u32 chunk) { memmove(dst + done, at, chunk); });
}

// SADR moves on with the data and keeps to quadwords inside the scratchpad.
static inline void sprAdvance(DmaChannelRegs *ch, u64 bytes) { ch->sadr = (u32)(ch->sadr + bytes) & 0x3FF0; }

static int sprToMove(DmaChannelRegs *ch, u32 address, u32 qwc)
{
    u64 bytes = (u64)qwc * 16;
    const u8 *src = dmaGuestSpan(address, bytes);
    if (!src) return -1;
    sprWrite(ch->sadr, src, bytes);
    sprAdvance(ch, bytes);
    return 0;
}

// The tag's quadword comes first, so the data after it does not land on
// its payload.
static int sprToTte(DmaChannelRegs *ch, const DmaTag *tag)
{
    sprWrite(ch->sadr, (const u8 *)tag->payload, sizeof(tag->payload));
    sprAdvance(ch, 16);
    return 0;
}

static const DmaWalker sprToWalker = {
    1u << DMAC_TO_SPR, false, false, false, sprToTte, sprToMove,
};

void sprToDma(DmaChannelRegs *ch) { dmaRunTransfer(ch, &sprToWalker); }

void sprFromDma(DmaChannelRegs *ch)
{
    u32 drain = dmaMfifoDrain();
    u32 rbor = eeHwReg32(EE_HW_D_RBOR);
    u32 ring = (ch->sadr & 0x3FFF) | 0x80000000;
    if (drain == DMA_MFIFO_GIF && dmaChannel(DMAC_GIF)->tadr == rbor) {
        gifMfifoTransfer(dmaChannel(DMAC_GIF), ring, ch->qwc);
    } else if (drain == DMA_MFIFO_VIF1 && dmaChannel(DMAC_VIF1)->tadr == rbor) {
        vif1MfifoTransfer(dmaChannel(DMAC_VIF1), ring, (int)ch->qwc);
    } else {
        u64 bytes = (u64)ch->qwc * 16;
        u8 *dst = dmaGuestSpan(ch->madr, bytes);
        if (dst) {
            sprRead(dst, ch->sadr, bytes);
            sprAdvance(ch, bytes);
            dmaMoved(ch, ch->qwc);
        } else {
            eeHwReg16(EE_HW_D_STAT) |= DMA_STAT_BUS_ERROR;
        }
    }
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= 1u << DMAC_FROM_SPR;
}
