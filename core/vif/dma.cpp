// The two VIF channels: normal and chain transfers into the code stream,
// a stall on a code's interrupt bit and its resumption at the next start,
// and VIF1 as the drain of the scratchpad ring.
#include "core/vif/unit.h"

#include <cstring>

#include "core/hw.h"
#include "core/memory.h"
#include "frontend/plugins.h"

// DMA addresses name quadwords.
static inline u32 vifQuadAddress(u32 address) { return address & ~15u; }

// Runs one block of `qwc` quadwords, less the `skip` words a stall left
// already run; -1 for a bus error, 1 when a code stalled it (the stall
// record then says where it goes on).
static int vifSendBlock(VifUnit &u, u32 address, u32 qwc, u32 skip)
{
    address = vifQuadAddress(address);
    const u32 *words = (const u32 *)dmaGuestSpan(address, (u64)qwc * 16);
    if (!words) return -1;
    u32 total = qwc * 4;
    if (skip > total) skip = total;
    bool stalled;
    u32 done = skip + vifRun(u, words + skip, total - skip, true, &stalled);
    if (!stalled) return 0;
    u.stall = {VIF_RESUME_DATA, false, 0, done % 4};
    u.stallMadr = address + done / 4 * 16;
    u.stallQwc = qwc - done / 4;
    return 1;
}

static int vif0Move(DmaChannelRegs *, u32 address, u32 qwc) { return vifSendBlock(vif0Unit, address, qwc, 0); }
static int vif1Move(DmaChannelRegs *, u32 address, u32 qwc) { return vifSendBlock(vif1Unit, address, qwc, 0); }

// The tag's words 2-3 are two more words of the code stream.
static int vifSendPayload(VifUnit &u, const DmaTag *tag)
{
    u32 skip = 0;
    if (u.resume.where == VIF_RESUME_TAG) skip = u.resume.skip < 2 ? u.resume.skip : 2;
    u.resume = VifResume();
    bool stalled;
    u32 done = skip + vifRun(u, tag->payload + skip, 2 - skip, true, &stalled);
    if (!stalled) return 0;
    u.stall = {VIF_RESUME_TAG, false, 0, done};
    return 1;
}

static int vif0Tte(DmaChannelRegs *, const DmaTag *tag) { return vifSendPayload(vif0Unit, tag); }
static int vif1Tte(DmaChannelRegs *, const DmaTag *tag) { return vifSendPayload(vif1Unit, tag); }

// The end of a transfer is the VIF's own business (its D_STAT bit and the
// end tag's registers): the walk only walks.
static const DmaWalker vif0Walker = {0, false, true, false, vif0Tte, vif0Move};
static const DmaWalker vif1Walker = {0, false, true, false, vif1Tte, vif1Move};

static inline u32 vifChcrTagId(const DmaChannelRegs *ch) { return (ch->chcr >> 28) & 7; }

// The walk's last tag, of this id, has had all its data.
static void vifChainEnded(DmaChannelRegs *ch, u32 id)
{
    if (id == DMA_TAG_END) ch->tadr = 0;
    if (id == DMA_TAG_END || id == DMA_TAG_REFE) ch->qwc = 0;
}

// A stall leaves the channel where the next start goes on.
static void vifKeepStall(VifUnit &u, DmaChannelRegs *ch, bool lastBlock, u32 lastTag)
{
    u.resume = u.stall;
    u.resume.lastBlock = lastBlock;
    u.resume.lastTag = (u8)lastTag;
    if (u.stall.where == VIF_RESUME_DATA) {
        ch->madr = u.stallMadr;
        ch->qwc = u.stallQwc;
    } else {
        ch->qwc = 0; // the tag at TADR is read again
    }
    u.resumeTadr = ch->tadr;
}

// A kept stall goes on only when the start still names where it stopped; a
// transfer set up anew forgets it, and the held code with it.
static VifResume vifTakeResume(VifUnit &u, const DmaChannelRegs *ch)
{
    VifResume resume = u.resume;
    u.resume = VifResume();
    bool holds = false;
    if (resume.where == VIF_RESUME_DATA)
        holds = ch->madr == u.stallMadr && ch->qwc == u.stallQwc;
    else if (resume.where == VIF_RESUME_TAG)
        holds = ch->qwc == 0 && ch->tadr == u.resumeTadr;
    if (resume.where != VIF_RESUME_NONE && !holds) {
        u.code.irqHeld = false;
        u.status &= ~VIF_STAT_VIS;
        resume = VifResume();
    }
    return resume;
}

static void vifDma(VifUnit &u, DmaChannelRegs *ch, const DmaWalker *walker)
{
    vifBeginTransfer();
    VifResume resume = vifTakeResume(u, ch);
    int r = 0;
    bool last = false;
    u32 lastTag = resume.lastTag;
    bool chain = ch->chcr & (1u << 2);
    if (!chain && !(ch->chcr & DMA_CHCR_DIR)) {
        if (ch->qwc) {
            u8 *data = dmaGuestSpan(vifQuadAddress(ch->madr), (u64)ch->qwc * 16);
            if (data) {
                gsPlugin.GSgifTransfer2((u32 *)data, ch->qwc);
                dmaMoved(ch, ch->qwc);
            } else {
                r = -1;
            }
        }
    } else {
        if (ch->qwc) {
            r = vifSendBlock(u, ch->madr, ch->qwc, resume.where == VIF_RESUME_DATA ? resume.skip : 0);
            if (r == 0) dmaMoved(ch, ch->qwc);
            last = resume.lastBlock;
        } else if (resume.where == VIF_RESUME_TAG) {
            u.resume = resume; // for the payload of the tag at TADR
        }
        if (r == 0 && chain) {
            if (resume.lastBlock && resume.where == VIF_RESUME_DATA) {
                vifChainEnded(ch, lastTag);
            } else {
                r = dmaWalkChain(ch, walker);
                lastTag = vifChcrTagId(ch); // the walk copies tag bits before the data
                if (r == DMA_WALK_DONE && (ch->chcr & DMA_CHCR_STR)) vifChainEnded(ch, lastTag);
                last = r == DMA_WALK_STALLED_LAST;
            }
        }
        u.resume = VifResume();
        if (r > 0) vifKeepStall(u, ch, last, lastTag);
    }
    if (r < 0) eeHwReg16(EE_HW_D_STAT) |= DMA_STAT_BUS_ERROR;
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= (u16)u.dstatBit;
}

void vif0Dma(DmaChannelRegs *ch) { vifDma(vif0Unit, ch, &vif0Walker); }

void vif1Dma(DmaChannelRegs *ch)
{
    if (dmaMfifoDrain() == DMA_MFIFO_VIF1 && ch->tadr == eeHwReg32(EE_HW_D_RBOR)) {
        // The scratchpad ring feeds VIF1 instead.
        ch->chcr &= ~DMA_CHCR_STR;
        eeHwReg16(EE_HW_D_STAT) |= (u16)vif1Unit.dstatBit;
        return;
    }
    vifDma(vif1Unit, ch, &vif1Walker);
}

// Data inside the ring: `qwc` quadwords from scratchpad `address`, wrapping
// at its end. The drain cannot stall: an interrupt code raises and runs.
static void vifMfifoRing(VifUnit &u, u32 address, u32 qwc)
{
    dmaScratchpadRing(address, (u64)qwc * 16, [&u](u8 *at, u64, u32 chunk) {
        bool stalled;
        vifRun(u, (const u32 *)at, chunk / 4, false, &stalled);
    });
}

// Data the tag points at, outside the ring; -1 for a bad address.
static int vifMfifoRef(VifUnit &u, u32 address, u32 qwc)
{
    const u32 *words = (const u32 *)dmaGuestSpan(vifQuadAddress(address), (u64)qwc * 16);
    if (!words) return -1;
    bool stalled;
    vifRun(u, words, qwc * 4, false, &stalled);
    return 0;
}

static inline u32 vifRingAddress(u32 address) { return 0x80000000 | (address & (EE_SCRATCHPAD_SIZE - 1)); }

void vif1MfifoTransfer(DmaChannelRegs *ch, u32 address, int count)
{
    vifBeginTransfer();
    VifUnit &u = vif1Unit;
    u32 t = vifRingAddress(vifQuadAddress(address));
    while (count > 0) {
        DmaTag tag;
        std::memcpy(&tag, eeMemScratchpad + (t & (EE_SCRATCHPAD_SIZE - 1)), sizeof(tag));
        ch->qwc = tag.tag & 0xFFFF;
        ch->madr = tag.addr;
        count--;
        int r = 0;
        switch ((tag.tag >> 28) & 7) {
        case DMA_TAG_CNT:
            ch->madr = vifRingAddress(t + 16);
            vifMfifoRing(u, ch->madr, ch->qwc);
            t = vifRingAddress(t + 16 + ch->qwc * 16);
            count -= (int)ch->qwc;
            break;
        case DMA_TAG_REF:
        case DMA_TAG_REFS:
            if (ch->qwc) r = vifMfifoRef(u, ch->madr, ch->qwc);
            t = vifRingAddress(t + 16);
            count -= (int)ch->qwc;
            break;
        case DMA_TAG_REFE:
            if (ch->qwc) r = vifMfifoRef(u, ch->madr, ch->qwc);
            ch->qwc = 0;
            count = 0;
            break;
        case DMA_TAG_END:
            ch->madr = vifRingAddress(t + 16);
            vifMfifoRing(u, ch->madr, ch->qwc);
            ch->qwc = 0;
            count = 0;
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
    }
}
