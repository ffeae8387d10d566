// SIF0, SIF1 and SIF2 on the EE side. Only SIF1 moves data: its packets go
// straight into IOP memory, and a packet that asks for it runs the IOP
// nested inside the store that started the transfer.
#include "core/sif.h"

#include <cstring>

#include "core/hw.h"
#include "frontend/console.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"

Sif1PacketState sif1Packet;
s32 sif1WaitIop;
u32 sifIopWaitBlocks = 0x100000;

namespace {

enum : u32 {
    IopSif1Channel = 10,
    IopDmaBusy = 1u << 24,
    Dicr2Sif1Enable = 1u << 19,
    Dicr2Sif1Flag = 1u << 27,
    IopIntDma = 1u << 3,
};

// Copies the words to the IOP at the packet's destination; words that fall
// on unmapped IOP memory are dropped.
void copyToIop(const u32 *words, u32 count)
{
    u32 at = sif1Packet.destination;
    const u8 *src = (const u8 *)words;
    if (u8 *dst = iopMemSpan(at, count * 4)) {
        memcpy(dst, src, count * 4);
        return;
    }
    u32 dropped = 0;
    for (u32 i = 0; i < count; i++) {
        if (u8 *dst = iopMemSpan(at + 4 * i, 4))
            memcpy(dst, src + 4 * i, 4);
        else
            dropped++;
    }
    if (dropped)
        conPrintf("SIF1: %u words to unmapped IOP memory at 0x%06X dropped\n", dropped, at);
}

// Runs the IOP while *waiting holds; gives up after sifIopWaitBlocks blocks.
bool runIopWhile(bool (*waiting)())
{
    for (u32 n = 0; waiting(); n++) {
        if (n >= sifIopWaitBlocks)
            return false;
        iopCpu->executeBlock();
    }
    return true;
}

bool iopNotTaken() { return sif1WaitIop != 0; }
bool iopInterruptsOn() { return IOP_I_CTRL != 0; }

// Raises the IOP's SIF1 interrupt and lets the IOP take the packet.
void interruptIop()
{
    if (IOP_DICR2 & Dicr2Sif1Enable) {
        IOP_DICR2 |= Dicr2Sif1Flag;
        iopIntcRaise(IopIntDma);
    }
    sif1WaitIop = 1;
    if (!runIopWhile(iopNotTaken)) {
        conPrintf("SIF1: the IOP did not take the packet, given up\n");
        sif1WaitIop = 0;
    }
    if (!runIopWhile(iopInterruptsOn))
        conPrintf("SIF1: the IOP kept its interrupts on, given up\n");
}

int sif1Move(DmaChannelRegs *, u32 address, u32 qwc)
{
    const u8 *src = dmaGuestSpan(address, (u64)qwc * 16);
    if (!src)
        return -1;
    sif1WriteIop((const u32 *)src, (int)(qwc * 4));
    return 0;
}

int sif1Tte(DmaChannelRegs *, const DmaTag *tag)
{
    sif1WriteIop(tag->payload, 2);
    return 0;
}

const DmaWalker sif1Walker = {
    1u << DMAC_SIF1, false, true, true, sif1Tte, sif1Move,
};

} // namespace

void sif1WriteIop(const u32 *words, int count)
{
    if (count <= 0)
        return;
    if (sif1Packet.expected == 0) {
        if (count < 4)
            return;
        SifPacketHeader h;
        memcpy(&h, words, sizeof h);
        sif1Packet.destination = h.address & 0xFFFFFF;
        sif1Packet.expected = h.words;
        sif1Packet.attribute = h.address >> 24;
        words += 4;
        count -= 4;
    }
    // Every word of one call belongs to the open packet; a call longer than
    // the packet closes it rather than leaving the writer waiting for ever.
    copyToIop(words, (u32)count);
    sif1Packet.destination += (u32)count * 4;
    sif1Packet.expected = sif1Packet.expected > (u32)count ? sif1Packet.expected - (u32)count : 0;
    if (sif1Packet.attribute & SIF_ATTR_IRQ)
        interruptIop();
    if (sif1Packet.attribute & SIF_ATTR_LAST)
        iopDmaChannel(IopSif1Channel)->chcr &= ~IopDmaBusy;
}

void sif0Dma(DmaChannelRegs *ch) { ch->chcr &= ~DMA_CHCR_STR; }

void sif1Dma(DmaChannelRegs *ch) { dmaRunTransfer(ch, &sif1Walker); }

void sif2Dma(DmaChannelRegs *ch)
{
    ch->chcr &= ~DMA_CHCR_STR;
    eeHwReg16(EE_HW_D_STAT) |= 1u << DMAC_SIF2;
}

void sifReset()
{
    sif1Packet = Sif1PacketState{};
    sif1WaitIop = 0;
}
