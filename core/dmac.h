// The EE DMA controller: ten channels whose whole transfer runs inside the
// CHCR store that starts it, the chain-tag walk they share, and the two
// scratchpad channels.
#ifndef VORNA_CORE_DMAC_H
#define VORNA_CORE_DMAC_H

#include "platform/types.h"
#include "core/hw.h"
#include "core/memory.h"

// One channel's registers inside eeHwRegs (each register is the first word
// of its 16-byte slot).
struct DmaChannelRegs {
    u32 chcr, pad0[3];
    u32 madr, pad1[3];
    u32 qwc, pad2[3];
    u32 tadr, pad3[3];
    u32 asr0, pad4[3];
    u32 asr1, pad5[3];
    u32 pad6[8];
    u32 sadr, pad7[3];
};

// CHCR bits.
enum : u32 {
    DMA_CHCR_DIR = 1u << 0,
    DMA_CHCR_MOD = 3u << 2,
    DMA_CHCR_TTE = 1u << 6,
    DMA_CHCR_TIE = 1u << 7,
    DMA_CHCR_STR = 1u << 8,
};

enum : u32 { DMA_STAT_BUS_ERROR = 1u << 15 };

// A chain tag in guest memory.
struct DmaTag {
    u32 tag;        // bits 0-15 QWC, 26-27 PCE, 28-30 ID, 31 IRQ
    u32 addr;       // bit 31 = scratchpad
    u32 payload[2]; // what TTE transfers
};

enum : u32 {
    DMA_TAG_REFE = 0, DMA_TAG_CNT, DMA_TAG_NEXT, DMA_TAG_REF,
    DMA_TAG_REFS, DMA_TAG_CALL, DMA_TAG_RET, DMA_TAG_END,
};

constexpr int DMA_CHANNELS = 10;
enum : int {
    DMAC_VIF0 = 0, DMAC_VIF1, DMAC_GIF, DMAC_FROM_IPU, DMAC_TO_IPU,
    DMAC_SIF0, DMAC_SIF1, DMAC_SIF2, DMAC_FROM_SPR, DMAC_TO_SPR,
};

extern const u32 dmaChannelBase[DMA_CHANNELS];

// A walk stops after this many tags in one start; a loop of tags would
// otherwise never let the store that started it return.
constexpr u32 DMA_CHAIN_TAG_LIMIT = 0x10000;

static inline DmaChannelRegs *dmaChannel(int n) { return (DmaChannelRegs *)(eeHwRegs + dmaChannelBase[n]); }

// A finished move of `qwc` quadwords leaves MADR past the data and QWC at
// 0, where the channel's counters stand when the last quadword has gone.
static inline void dmaMoved(DmaChannelRegs *ch, u32 qwc)
{
    ch->madr += qwc * 16;
    ch->qwc = 0;
}

// The host view of `bytes` bytes of guest memory at a DMA address (bit 31:
// scratchpad below 0x4000, else EE RAM below 0x02000000), or null when any
// part of the span lies outside its block.
u8 *dmaGuestSpan(u32 address, u64 bytes);

// Walks `bytes` bytes of the scratchpad from `offset` as a ring, wrapping at
// its end: each(at, done, chunk) for each run of `chunk` bytes inside it at
// `at`, `done` bytes into the walk.
template <typename Each> inline void dmaScratchpadRing(u32 offset, u64 bytes, Each each)
{
    offset &= EE_SCRATCHPAD_SIZE - 1;
    for (u64 done = 0; done < bytes; offset = 0) {
        u32 chunk = EE_SCRATCHPAD_SIZE - offset;
        if (chunk > bytes - done) chunk = (u32)(bytes - done);
        each(eeMemScratchpad + offset, done, chunk);
        done += chunk;
    }
}

// D_CTRL's MFIFO field: which channel drains the scratchpad ring.
enum : u32 { DMA_MFIFO_VIF1 = 2, DMA_MFIFO_GIF = 3 };
static inline u32 dmaMfifoDrain() { return (eeHwReg32(EE_HW_D_CTRL) >> 2) & 3; }

// A bad address while the scratchpad ring drains into `ch` is the from-SPR
// channel's bus error: D_STAT bit 15 and its end bit; `ch` stops.
void dmaMfifoBusError(DmaChannelRegs *ch);

// What one chain walker does differently from the others.
struct DmaWalker {
    u32 statBit;            // D_STAT bit set when the transfer ends (0: none)
    bool tagBitsAfterMove;  // CHCR bits 16-31 take the tag's after its data moved
    bool refeAdvances;      // refe: TADR += 16 (else TADR = 0); QWC = 0 either way
    bool endClears;         // end, and ret with nothing saved: TADR = QWC = 0
    // Handles the tag's words 2-3 under TTE; -1 for a bus error, 1 when the
    // receiver stalled (the walk stops before the tag is taken).
    int (*tte)(DmaChannelRegs *ch, const DmaTag *tag);
    // Moves `qwc` (non-zero) quadwords from guest `address`; -1 for a bus
    // error, 1 when the receiver stalled inside them.
    int (*move)(DmaChannelRegs *ch, u32 address, u32 qwc);
};

enum : int {
    DMA_WALK_BUS_ERROR = -1,
    DMA_WALK_DONE = 0,
    DMA_WALK_STALLED = 1,      // TADR names the tag the walk goes on with
    DMA_WALK_STALLED_LAST = 2, // stalled in the data of the walk's last tag
};

// The tag walk alone, for a channel whose normal part has run: one of the
// DMA_WALK_ results; STR and the status bit are left to the caller.
int dmaWalkChain(DmaChannelRegs *ch, const DmaWalker *w);

// Runs a started channel: the normal part (QWC quadwords from MADR), then,
// with MOD non-zero, the tag walk; ends with STR cleared and the walker's
// status bit set.
void dmaRunTransfer(DmaChannelRegs *ch, const DmaWalker *walker);

// Starts channel n (a CHCR store with STR set).
void dmaStartChannel(int n);
// The channel whose CHCR lives at this block offset, or -1.
int dmaChannelAtOffset(u32 offset);

void sprFromDma(DmaChannelRegs *ch);
void sprToDma(DmaChannelRegs *ch);

#endif
