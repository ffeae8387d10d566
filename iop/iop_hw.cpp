// IOP hardware page from 0x1F801000: interrupt controller, DMA registers,
// counters and the routing to the devices.
#include "iop/iop_hw.h"

#include <cstring>

#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/files/archive.h"
#include "iop/ps1/cdrom.h"
#include "iop/cdvd.h"
#include "iop/iop_counters.h"
#include "iop/iop_dma.h"
#include "iop/ps1/gpu.h"
#include "iop/ps1/mdec.h"
#include "iop/sio.h"

// Block accesses stay inside the 64 KiB page: 16/32-bit offsets aligned down.
static inline u8 &blk8(u32 o) { return iopHwRegs[o & 0xFFFF]; }
static inline u16 blk16(u32 o) { u16 v; memcpy(&v, iopHwRegs + (o & 0xFFFE), 2); return v; }
static inline u32 blk32(u32 o) { u32 v; memcpy(&v, iopHwRegs + (o & 0xFFFC), 4); return v; }
static inline void setBlk16(u32 o, u16 v) { memcpy(iopHwRegs + (o & 0xFFFE), &v, 2); }
static inline void setBlk32(u32 o, u32 v) { memcpy(iopHwRegs + (o & 0xFFFC), &v, 4); }

void iopHwReset()
{
    // Clearing the page comes first, so a value that a device reset puts into it survives.
    // iopMemInit must have allocated iopHwRegs before this runs.
    memset(iopHwRegs, 0, IOP_BLOCK_SIZE);
    mdecReset();
    cdromReset();
    cdvdReset();
    iopCounterInit();
    arcReset();
}

// Counter register at offset o: index 0-5 and register 0 (count), 4 (mode)
// or 8 (target); -1 when o is not one.
static int counterIndex(u32 o, u32 *reg)
{
    u32 base;
    int first;
    if (o >= 0x1100 && o < 0x1130) {
        base = 0x1100;
        first = 0;
    } else if (o >= 0x1480 && o < 0x14B0) {
        base = 0x1480;
        first = 3;
    } else {
        // reg is left unwritten on this path, so callers may use it only after checking that the
        // index is not negative.
        return -1;
    }
    *reg = o & 0xF;
    if (*reg != 0 && *reg != 4 && *reg != 8)
        return -1;
    // Each counter occupies 16 bytes. For o = 0x1494 the distance from 0x1480 is 0x14, which gives
    // counter 3 + 1 = 4 and register 4.
    return first + (int)((o - base) >> 4);
}

// Reading a mode has a side effect: the caller gets the old value, then bits 10-12 are cleared. A
// mode of 0x1848 reads as 0x1848 once and as 0x0048 the next time, so a second read for logging or
// debugging would lose state.
static u32 counterReadMode(int i)
{
    u32 v = iopCounters[i].mode & 0xFFFF;
    iopCounters[i].mode &= ~0x1C00u;
    return v;
}

// A counter register as a word read sees it; counts 0-2 are 16 bits wide.
static u32 counterRead(int i, u32 reg)
{
    if (reg == 0)
        return i < 3 ? iopCounterReadCount(i) & 0xFFFF : iopCounterReadCount(i);
    if (reg == 4)
        return counterReadMode(i);
    return iopCounters[i].target;
}

typedef void (*CounterModeWrite)(u32 v);
// Indexed by the number counterIndex returns, so the order of the entries must match the counters.
static const CounterModeWrite counterModeWrites[6] = {
    iopCounterWriteMode0, iopCounterWriteMode1, iopCounterWriteMode2,
    iopCounterWriteMode3, iopCounterWriteMode4, iopCounterWriteMode5,
};

// Counters 3-5 take the 32-bit paths and 0-2 the 16-bit ones. reg must come from counterIndex: a
// value other than 0 or 4 is treated as the target.
static void counterWrite(int i, u32 reg, u32 v)
{
    bool wide = i >= 3;
    if (reg == 0)
        wide ? iopCounterWriteCount32(i, v) : iopCounterWriteCount16(i, v);
    else if (reg == 4)
        counterModeWrites[i](v);
    else
        wide ? iopCounterWriteTarget32(i, v) : iopCounterWriteTarget16(i, v);
}

// Offsets with a case ask the device, since its live state is not in the page; the rest return the
// byte last stored there.
u8 iopHwRead8(u32 address)
{
    u32 o = address & 0xFFFF;
    switch (o) {
    case 0x1040: return sioRead8();
    case 0x1800: return cdromRead0();
    case 0x1801: return cdromRead1();
    case 0x1802: return cdromRead2();
    case 0x1803: return cdromRead3();
    case 0x3100: return 0x10;
    case 0x8264: return sio2ReadFifo();
    default: return blk8(o);
    }
}

u16 iopHwRead16(u32 address)
{
    u32 o = address & 0xFFFE;
    switch (o) {
    case 0x1040: {
        // Two statements fix the order: the first byte received becomes the low one. Within a
        // single expression the compiler could call sioRead8 in either order.
        u16 lo = sioRead8();
        return (u16)(lo | (sioRead8() << 8));
    }
    case 0x1044: return sioStatus;
    case 0x1048: return sioMode;
    case 0x104A: return sioCtrl;
    case 0x104E: return sioBaud;
    default: break;
    }
    u32 reg;
    int i = counterIndex(o, &reg);
    // Has to precede the page fallback: counterWrite passes values to the counter code and does
    // not store them in the page.
    if (i >= 0)
        return (u16)counterRead(i, reg);
    // The SPU2 range goes to the plugin with its full address, not the page offset; without a read
    // function it reads as 0.
    if (o >= 0x1C00 && o < 0x1E00)
        return spu2Plugin.SPU2read ? spu2Plugin.SPU2read(address & ~1u) : 0;
    return blk16(o);
}

static u32 sio2Read32(u32 o)
{
    if (o < 0x8240)
        return sio2Send3[(o - 0x8200) >> 2];
    // The two arrays interleave word by word: 0x8248 is sio2Send1[1] and 0x824C is sio2Send2[1].
    if (o < 0x8260)
        return (o & 4) ? sio2Send2[(o - 0x8244) >> 3] : sio2Send1[(o - 0x8240) >> 3];
    switch (o) {
    case 0x8268: return sio2Ctrl;
    case 0x826C: return 0x1000;
    case 0x8270: case 0x8274: return 0;
    default: return blk32(o);
    }
}

u32 iopHwRead32(u32 address)
{
    u32 o = address & 0xFFFC;
    switch (o) {
    case 0x1040: {
        u32 v = 0;
        // Takes four bytes from the port, the first into the lowest bits: 0x12, 0x34, 0x56, 0x78
        // give 0x78563412.
        for (u32 b = 0; b < 4; b++)
            v |= (u32)sioRead8() << (8 * b);
        return v;
    }
    case 0x1078: {
        // Reading I_CTRL toggles it: the BIOS uses this as a lock.
        u32 v = IOP_I_CTRL;
        // Only bit 0 flips, and the caller sees the value from before: with 1 stored, one read
        // gives 1 and the next gives 0. The 8- and 16-bit reads do not toggle it.
        IOP_I_CTRL ^= 1;
        return v;
    }
    case 0x1450: case 0x1608: return 0;
    case 0x1810: return iopGpuReadData();
    case 0x1814: return iopGpuReadStatus();
    case 0x1820: return mdecRead0();
    case 0x1824: return mdecRead1();
    default: break;
    }
    u32 reg;
    int i = counterIndex(o, &reg);
    if (i >= 0)
        return counterRead(i, reg);
    if (o >= 0x8200 && o <= 0x8280)
        return sio2Read32(o);
    return blk32(o);
}

void iopHwWrite8(u32 address, u8 value)
{
    u32 o = address & 0xFFFF;
    switch (o) {
    case 0x1040: sioWrite8(value); break;
    case 0x1800: cdromWrite0(value); break;
    case 0x1801: cdromWrite1(value); break;
    case 0x1802: cdromWrite2(value); break;
    case 0x1803: cdromWrite3(value); break;
    case 0x8260: sio2WriteFifo(value); return;
    default: break;
    }
    // The serial and CD-ROM cases above break rather than return, so their bytes are also kept in
    // the page.
    blk8(o) = value;
}

void iopHwWrite16(u32 address, u16 value)
{
    u32 o = address & 0xFFFE;
    switch (o) {
    case 0x1040:
        sioWrite8((u8)value);
        sioWrite8((u8)(value >> 8));
        return;
    case 0x1044: return;
    case 0x1048: sioMode = value; return;
    case 0x104A: sioWriteCtrl16(value); return;
    case 0x104E: sioBaud = value; return;
    case 0x1070: {
        // Only the low half is acknowledged, and only where it is masked in.
        u32 low = IOP_I_STAT & value & IOP_I_MASK & 0xFFFF;
        // A low bit stays set only if it is 1 in the value and in the mask; the high half is put
        // back unchanged. With 0x000C pending, value 0xFFFB and mask 0x000D, 0x0008 remains.
        IOP_I_STAT = (IOP_I_STAT & 0xFFFF0000) | low;
        return;
    }
    default: break;
    }
    u32 reg;
    int i = counterIndex(o, &reg);
    if (i >= 0) {
        counterWrite(i, reg, value);
        return;
    }
    if (o >= 0x1C00 && o < 0x1E00) {
        if (spu2Plugin.SPU2write)
            spu2Plugin.SPU2write(address & ~1u, value);
        return;
    }
    setBlk16(o, value);
}

// Indexed by channel number. dmaStart tests each entry for null before calling it.
IopDmaStart iopDmaStartTable[IOP_DMA_CHANNELS] = {
    mdecDma0, mdecDma1, iopDma2, cdromDma3, iopDma4, nullptr, iopDma6,
    iopDma7, nullptr, iopDma9, iopDma10, sio2DmaIn, sio2DmaOut, nullptr,
};

// Channel whose CHCR lives at offset o, or -1.
static int chcrChannel(u32 o)
{
    // The channel blocks are 16 bytes apart with CHCR at +8, so 0x10B8 is channel 3. The upper
    // bound keeps DPCR and DICR out.
    if (o >= 0x1080 && o < 0x10F0 && (o & 0xF) == 8)
        return (int)((o - 0x1080) >> 4);
    // The second bank continues the numbering: 0x1528 is 7 + 2 = channel 9.
    if (o >= 0x1500 && o < 0x1570 && (o & 0xF) == 8)
        return 7 + (int)((o - 0x1500) >> 4);
    return -1;
}

// Starts channel n only if its CHCR start bit, its enable bit and a table entry are all present.
// Each channel has four bits in DPCR or DPCR2, the top one being the enable: channel 3 tests bit
// 15 of DPCR, channel 9 bit 11 of DPCR2.
static void dmaStart(u32 n)
{
    IopDmaChannel *ch = iopDmaChannel(n);
    u32 dpcr = n < 7 ? IOP_DPCR : IOP_DPCR2;
    u32 enable = 1u << (4 * (n % 7) + 3);
    if ((ch->chcr & 0x01000000) && (dpcr & enable) && iopDmaStartTable[n])
        iopDmaStartTable[n](ch->madr, ch->bcr, ch->chcr);
}

static void sio2Write32(u32 o, u32 value)
{
    if (o < 0x8240) {
        sio2WriteSend3((o - 0x8200) >> 2, value);
        return;
    }
    if (o < 0x8260) {
        if (o & 4)
            sio2WriteSend2((o - 0x8244) >> 3, value);
        else
            sio2WriteSend1((o - 0x8240) >> 3, value);
        return;
    }
    if (o == 0x8268) {
        sio2WriteCtrl(value);
        return;
    }
    setBlk32(o, value);
}

void iopHwWrite32(u32 address, u32 value)
{
    u32 o = address & 0xFFFC;
    switch (o) {
    case 0x1040:
        sioWrite8((u8)value);
        for (int b = 0; b < 3; b++)
            sioWrite8(0);
        return;
    case 0x1070:
        // The whole word is acknowledged here, whereas the 16-bit write protects the high half.
        IOP_I_STAT &= value & IOP_I_MASK;
        return;
    case 0x10F4:
    case 0x1574: {
        // Low bits are settings; writing 1 to a flag bit clears it.
        u32 &dicr = iopHwWord(o);
        // With 0x0C000000 stored, writing 0x04880000 replaces the low 24 bits and clears bit 26,
        // leaving 0x08880000.
        dicr = (value & 0x00FFFFFF) | (dicr & 0xFF000000 & ~value);
        return;
    }
    case 0x1450:
        if (value != 0) {
            u32 a, b;
            memcpy(&a, iopMemSif + 0x20, 4);
            memcpy(&b, iopMemSif + 0x30, 4);
            // Both words in the SIF area must hold the expected values before they are replaced
            // with 0x10000; otherwise the write is only stored.
            if (a == 0x20000 && (b == 0x20000 || b == 0x40000)) {
                u32 ready = 0x10000;
                memcpy(iopMemSif + 0x20, &ready, 4);
                memcpy(iopMemSif + 0x30, &ready, 4);
            }
        }
        break;
    case 0x14C0:
        conPrintf("RTC_HOLDMODE 32bit write %lx\n", (unsigned long)value);
        break;
    case 0x1810: iopGpuWriteData(value); return;
    case 0x1814: iopGpuWriteStatus(value); return;
    case 0x1820: mdecWrite0(value); break;
    case 0x1824: mdecWrite1(value); break;
    default: {
        int n = chcrChannel(o);
        if (n >= 0) {
            // The store must come before dmaStart, which reads CHCR back from the page together
            // with MADR and BCR.
            setBlk32(o, value);
            dmaStart((u32)n);
            return;
        }
        u32 reg;
        int i = counterIndex(o, &reg);
        if (i >= 0) {
            counterWrite(i, reg, value);
            return;
        }
        if (o >= 0x8200 && o <= 0x8280) {
            sio2Write32(o, value);
            return;
        }
        break;
    }
    }
    // Reached by plain registers and by the cases that break, so those values are kept in the page
    // too.
    setBlk32(o, value);
}
