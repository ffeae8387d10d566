// IOP DMA channels: the sound channels (finished later by an IOP event),
// the ordering-table clear, the GPU channel and the SIF channels. Every
// length from the guest is cut to the memory behind its address.
#include "iop/iop_dma.h"

#include <cstring>

#include "core/hw.h"
#include "core/memory.h"
#include "core/sif.h"
#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/ps1/gpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"

enum : u32 {
    DMA_BUSY = 1u << 24,
    IOP_INT_DMA = 1u << 3,
};

void iopDmaComplete(u32 n)
{
    iopDmaChannel(n)->chcr &= ~DMA_BUSY;
    u32 &dicr = n < 7 ? IOP_DICR : IOP_DICR2;
    u32 bit = n % 7;
    if (dicr & (1u << (16 + bit))) {
        dicr |= 1u << (24 + bit);
        iopIntcRaise(IOP_INT_DMA);
    }
}

// Pages a device store may reach: those the write table maps, and RAM also
// while the cache is isolated (DMA does not go through the cache).
static bool writable(u32 page, const u8 *host)
{
    return iopMemWriteLut[page] == host || (host >= iopMemRam && host < iopMemRam + IOP_RAM_SIZE);
}

u8 *iopDmaSpan(u32 address, u32 size, bool write, u32 *got)
{
    *got = 0;
    u32 page = address >> 16;
    u8 *base = iopMemReadLut[page];
    if (!base || (write && !writable(page, base)))
        return nullptr;
    u32 room = IOP_BLOCK_SIZE - (address & 0xFFFF);
    // Following pages count while they continue the same host block.
    while (room < size && page < 0xFFFF) {
        u8 *next = iopMemReadLut[page + 1];
        if (next != iopMemReadLut[page] + IOP_BLOCK_SIZE || (write && !writable(page + 1, next)))
            break;
        page++;
        room += IOP_BLOCK_SIZE;
    }
    *got = room < size ? room : size;
    return base + (address & 0xFFFF);
}

u32 iopDmaRead(u32 address, void *dst, u32 size)
{
    u32 got;
    const u8 *src = iopDmaSpan(address, size, false, &got);
    if (src)
        memcpy(dst, src, got);
    return got;
}

u32 iopDmaWrite(u32 address, const void *src, u32 size)
{
    u32 got;
    u8 *dst = iopDmaSpan(address, size, true, &got);
    if (!dst)
        return 0;
    memcpy(dst, src, got);
    iopCpu->clear(address & ~3u, (got + (address & 3) + 3) / 4);
    return got;
}

// Bytes a block-mode channel moves: block count x block size x unit.
static u64 blockBytes(u32 bcr, u32 unit) { return (u64)(bcr >> 16) * (bcr & 0xFFFF) * unit; }

// Sound channels: SPU2 memory to IOP memory (chcr ...200) or back
// (...201); done when the event comes, after a time that grows with the
// length. Any other CHCR leaves the channel busy.
static void spuDma(u32 n, u32 event, u32 extraDelay, u32 madr, u32 bcr, u32 chcr,
                   void (*toMemory)(u16 *, s32), void (*toSound)(u16 *, s32))
{
    bool fromSound = chcr == 0x01000200;
    if (!fromSound && chcr != 0x01000201)
        return;
    u64 want = blockBytes(bcr, 4);
    u32 got = 0;
    u8 *host = iopDmaSpan(madr, want > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)want, fromSound, &got);
    if (got < want)
        conPrintf("IOP DMA%u: %llu bytes at 0x%08X cut to %u at the end of memory\n", n, (unsigned long long)want,
                  madr, got);
    u32 halfwords = got / 2;
    void (*move)(u16 *, s32) = fromSound ? toMemory : toSound;
    if (host && halfwords && move) {
        move((u16 *)host, (s32)halfwords);
        if (fromSound)
            iopCpu->clear(madr & ~3u, (got + 3) / 4);
    }
    iopEventSchedule(event, (halfwords + extraDelay) / 2);
}

void iopDma4(u32 madr, u32 bcr, u32 chcr)
{
    spuDma(4, IOP_EVENT_DMA4, 0x10000, madr, bcr, chcr, spu2Plugin.SPU2readDMA4Mem, spu2Plugin.SPU2writeDMA4Mem);
}

void iopDma7(u32 madr, u32 bcr, u32 chcr)
{
    spuDma(7, IOP_EVENT_DMA7, 0, madr, bcr, chcr, spu2Plugin.SPU2readDMA7Mem, spu2Plugin.SPU2writeDMA7Mem);
}

void iopDma4Interrupt()
{
    iopDmaComplete(4);
    if (spu2Plugin.SPU2interruptDMA4)
        spu2Plugin.SPU2interruptDMA4();
}

void iopDma7Interrupt()
{
    iopDmaComplete(7);
    if (spu2Plugin.SPU2interruptDMA7)
        spu2Plugin.SPU2interruptDMA7();
}

// Ordering-table clear: from madr downwards each word links to the one
// below it; the last one ends the list. The walk stops where memory does.
void iopDma6(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr == 0x11000002) {
        u32 at = madr & ~3u, last = at + 4;
        for (u32 k = 0; k < bcr; k++, at -= 4) {
            u32 link = (at - 4) & 0xFFFFFF;
            if (iopDmaWrite(at, &link, 4) != 4)
                break;
            last = at;
        }
        u32 end = 0xFFFFFF;
        iopDmaWrite(last, &end, 4);
    }
    iopDmaComplete(6);
}

// GPU: words to the data port (...201) or a linked list (...401); the
// read-back (...200) moves nothing.
void iopDma2(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr == 0x01000201) {
        u64 want = blockBytes(bcr, 4);
        u32 got = 0;
        const u8 *host = iopDmaSpan(madr & ~3u, want > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)want, false, &got);
        if (host && got >= 4)
            GPUwriteDataMem((const u32 *)host, got / 4);
    } else if (chcr == 0x01000401) {
        iopGpuDmaChain(iopMemRam, madr);
    }
    iopDmaComplete(2);
}

// Copies words from IOP memory to EE memory, the EE side page by page;
// stops where either side's memory ends.
static void sif0Copy(u32 source, u32 destination, u32 words)
{
    u32 want = words > 0x3FFFFFFF ? 0xFFFFFFFC : words * 4;
    u32 got;
    const u8 *src = iopDmaSpan(source, want, false, &got);
    u32 done = 0;
    while (src && done < got) {
        u32 chunk = IOP_BLOCK_SIZE - ((destination + done) & 0xFFFF);
        if (chunk > got - done)
            chunk = got - done;
        u8 *dst = eeMemHostSpan(destination + done, chunk);
        if (!dst)
            break;
        memcpy(dst, src + done, chunk);
        done += chunk;
    }
    if (done < want)
        conPrintf("SIF0: %u of %u bytes from IOP 0x%06X to EE 0x%08X copied, the rest is outside memory\n", done,
                  want, source, destination);
}

// SIF0, IOP to EE: a chain of 16-byte tags from TADR, each naming an IOP
// source, a word count, the EE's tag word and an EE destination.
void iopDma9(u32, u32 bcr, u32 chcr)
{
    if (chcr != 0x01000701) {
        iopDmaComplete(9);
        return;
    }
    if (bcr < 4)
        return;
    IopDmaChannel *ch = iopDmaChannel(9);
    u32 tadr = ch->tadr;
    u32 tag[4] = {};
    for (u32 left = bcr; left >= 4; left -= 4, tadr += 16) {
        if (iopDmaRead(tadr, tag, sizeof tag) != sizeof tag) {
            conPrintf("SIF0: tag at 0x%08X outside IOP memory\n", tadr);
            break;
        }
        sif0Copy(tag[0] & 0xFFFFFF, tag[3], tag[1]);
        if (tag[0] & 0x80000000)
            break;
    }
    if (tag[2] & 0x80000000)
        eeHwReg16(EE_HW_D_STAT) |= 0x20;
    ch->chcr &= ~DMA_BUSY;
    if ((tag[0] & 0x40000000) && (IOP_DICR2 & (1u << 18))) {
        IOP_DICR2 |= 1u << 26;
        iopIntcRaise(IOP_INT_DMA);
    }
}

// SIF1, EE to IOP: the EE writes the packets itself; a start in packet mode
// only tells it that the IOP is ready.
void iopDma10(u32, u32, u32 chcr)
{
    if (chcr == 0x41000300 && sif1WaitIop) {
        sif1WaitIop = 0;
        return;
    }
    iopDmaComplete(10);
}
