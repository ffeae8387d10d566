// IOP hardware registers: interrupt controller, DMA registers and the
// routing of the hardware page to the devices.
#ifndef VORNA_IOP_IOP_HW_H
#define VORNA_IOP_IOP_HW_H

#include "platform/types.h"
#include "iop/iop_memory.h"

struct IopDmaChannel {
    u32 madr;
    u32 bcr;   // bits 0-15 block size in words, bits 16-31 block count
    u32 chcr;  // bit 24 start/busy
    u32 tadr;  // channel 9 only
};

// Word of the hardware block at offset (address & 0xFFFF).
static inline u32 &iopHwWord(u32 offset) { return *(u32 *)(iopHwRegs + (offset & 0xFFFC)); }

#define IOP_I_STAT iopHwWord(0x1070)
#define IOP_I_MASK iopHwWord(0x1074)
#define IOP_I_CTRL iopHwWord(0x1078)
#define IOP_DPCR iopHwWord(0x10F0)
#define IOP_DICR iopHwWord(0x10F4)
#define IOP_DPCR2 iopHwWord(0x1570)
#define IOP_DICR2 iopHwWord(0x1574)

// Channel n's registers (0-6 at 0x1080, 7-13 at 0x1500).
static inline IopDmaChannel *iopDmaChannel(u32 n)
{
    u32 offset = n < 7 ? 0x1080 + 16 * n : 0x1500 + 16 * (n - 7);
    return (IopDmaChannel *)(iopHwRegs + offset);
}

// Channel functions started by CHCR writes; null = only stored.
enum { IOP_DMA_CHANNELS = 14 };
typedef void (*IopDmaStart)(u32 madr, u32 bcr, u32 chcr);
extern IopDmaStart iopDmaStartTable[IOP_DMA_CHANNELS];

// Raise interrupt bits in I_STAT.
static inline void iopIntcRaise(u32 bits) { IOP_I_STAT |= bits; }

void iopHwReset();
u8 iopHwRead8(u32 address);
u16 iopHwRead16(u32 address);
u32 iopHwRead32(u32 address);
void iopHwWrite8(u32 address, u8 value);
void iopHwWrite16(u32 address, u16 value);
void iopHwWrite32(u32 address, u32 value);

#endif
