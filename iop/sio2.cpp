// SIO2: plain registers and a reply FIFO. Every byte written to the FIFO
// goes through the SIO state machine on port 1, and its reply byte is
// queued for reading; DMA channels 11 and 12 move bytes in and out.
#include <cstring>

#include "iop/iop_dma.h"
#include "iop/iop_hw.h"
#include "iop/sio.h"

u32 sio2Send3[16];
u32 sio2Send1[4];
u32 sio2Send2[4];
u32 sio2Ctrl;

// A bounded ring: bytes not read in time are overwritten, and reading an
// empty FIFO gives 0 without moving.
enum : u32 { SIO2_FIFO_SIZE = 0x1000, IOP_INT_SIO2 = 1u << 17 };
static u8 sio2Fifo[SIO2_FIFO_SIZE];
static u32 sio2FifoIn;
static u32 sio2FifoOut;

void sio2WriteSend1(u32 i, u32 v) { sio2Send1[i & 3] = v; }
void sio2WriteSend2(u32 i, u32 v) { sio2Send2[i & 3] = v; }
void sio2WriteSend3(u32 i, u32 v) { sio2Send3[i & 15] = v; }

void sio2WriteCtrl(u32 value)
{
    sio2Ctrl = value;
    if (value & 1) {
        iopIntcRaise(IOP_INT_SIO2);
        sio2FifoIn = sio2FifoOut = 0;
        sio2Ctrl &= ~1u;
    } else {
        sioWriteCtrl16(0);
    }
}

void sio2WriteFifo(u8 value)
{
    sioWriteCtrl16(2);
    sioWrite8(value);
    sio2Fifo[sio2FifoIn++ % SIO2_FIFO_SIZE] = sioRead8();
    if (sio2FifoIn - sio2FifoOut > SIO2_FIFO_SIZE)
        sio2FifoOut = sio2FifoIn - SIO2_FIFO_SIZE;
}

u8 sio2ReadFifo()
{
    if (sio2FifoOut == sio2FifoIn)
        return 0;
    return sio2Fifo[sio2FifoOut++ % SIO2_FIFO_SIZE];
}

// Bytes a channel moves: block count x block size.
static u32 sio2DmaBytes(u32 bcr) { return (bcr >> 16) * (bcr & 0xFFFF); }

// Channel 11: bytes from IOP memory into the FIFO, up to where memory ends.
void sio2DmaIn(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr != 0x01000201)
        return;
    u32 got;
    const u8 *src = iopDmaSpan(madr, sio2DmaBytes(bcr), false, &got);
    for (u32 i = 0; src && i < got; i++)
        sio2WriteFifo(src[i]);
    iopDmaComplete(11);
}

// Channel 12: FIFO bytes into IOP memory.
void sio2DmaOut(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr != 0x41000200)
        return;
    u32 left = sio2DmaBytes(bcr);
    u8 chunk[256];
    while (left) {
        u32 n = left < sizeof chunk ? left : (u32)sizeof chunk;
        for (u32 i = 0; i < n; i++)
            chunk[i] = sio2ReadFifo();
        u32 done = iopDmaWrite(madr, chunk, n);
        if (done < n)
            break;
        madr += n;
        left -= n;
    }
    iopDmaComplete(12);
}
