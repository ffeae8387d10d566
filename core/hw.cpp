// EE hardware registers: plain storage in one block, with behaviour for
// INTC, the DMAC control registers, timers, the FIFO windows and the SIF.
#include "core/hw.h"

#include <cstdlib>
#include <cstring>

#include <libintl.h>

#include "core/counters.h"
#include "core/dmac.h"
#include "core/ipu/ipu.h"
#include "core/vif/vif.h"
#include "frontend/console.h"
#include "iop/iop_memory.h"

// Backs the EE register page at 0x10000000 with one 64 KB block indexed by the low 16 address
// bits, and adds side effects where a register has them. The accessors sort an address by range:
// the 32-bit ones pass IPU, timer, SIF and VIF registers to their owners and start DMA channels,
// the narrower ones mostly touch the block, and the 64-bit ones also reach the FIFO windows. IPU
// window traffic passes through two byte queues, implemented at the end. eeHwInit() has to succeed
// before a reset or any access, since all of them use the block.
u8 *eeHwRegs;

// 512 doublewords cover a 4 KB window exactly: the last address, base + 0xFFF, gives index 511.
u64 vif0FifoWindow[512];
u64 vif1FifoWindow[512];
u64 gifFifoWindow[512];

// The head is a dummy node and tail points at it while the queue is empty, so a push can always
// link through tail->next. The offset counts the bytes already taken from the first node.
FifoQueue ipuInQueue = {{nullptr, nullptr, 0}, &ipuInQueue.head, 0, 0};
FifoQueue ipuOutQueue = {{nullptr, nullptr, 0}, &ipuOutQueue.head, 0, 0};

// Staging for the IPU windows: out at 0x10007000, in at 0x10007010.
static u64 ipuOutStage[2];
static u64 ipuInStage[2];

// Reads of 0x1000F440 so far; start-up code polls it for a fixed pattern.
static u32 eeHwF440Reads;

static const u32 EE_HW_SIF0_CHCR = 0xC000;

int eeHwInit()
{
    eeHwRegs = (u8 *)calloc(1, 0x10000);
    if (!eeHwRegs) {
        guiMsgPrintf("%s", dgettext("vorna", "Error allocating memory"));
        return -1;
    }
    return 0;
}

void eeHwReset()
{
    // Clears the block only; timers, IPU and VIF state live elsewhere and are not reset here.
    memset(eeHwRegs, 0, 0x10000);
    eeHwReg32(EE_HW_D_ENABLEW) = 0x1201;
}

void eeHwShutdown()
{
    free(eeHwRegs);
    // Nulling the pointer makes a repeated shutdown harmless, as free() accepts null.
    eeHwRegs = nullptr;
}

// Unaligned accesses are taken at the aligned address, so that none can
// reach past the end of the block.
static inline u32 blockOffset(u32 address, u32 size) { return address & 0xFFFF & ~(size - 1); }

// The IPU owns 0x10002000-0x10002030; the rest of its page is plain storage.
static inline bool isIpuRegister(u32 address) { return address - 0x10002000u <= 0x30u; }
static inline bool isFifoWindow(u32 address) { return address >= 0x10004000 && address <= 0x10007FFF; }
// The mask drops bits 4 to 7, so this matches 0x1000F200, 0x1000F210 and so on to 0x1000F2F0, but
// not an address between them such as 0x1000F204.
static inline bool isSifRegister(u32 address) { return (address & ~0xF0u) == 0x1000F200; }
// Addresses below the base wrap to huge unsigned values, so the one comparison checks both ends.
static inline bool isVifRegister(u32 address) { return address - 0x10003800u < 0x800u; }

// GIF_STAT's M3P bit shows VIF1's MSKPATH3.
static const u32 EE_HW_GIF_STAT = 0x3020, GIF_STAT_M3P = 1u << 1;

// Timer registers: count, mode, target and hold of TIM0/TIM1; TIM2/TIM3
// have no hold.
static bool timerRegister(u32 address, int *timer, int *reg)
{
    // Bits 11 and 12 select the timer, bits 4 and 5 the register, and every other bit must match.
    // 0x10001820 gives timer 3, register 2: the target of TIM3. 0x10001030 would be a hold on
    // TIM2, so it is refused and treated as plain storage.
    if ((address & ~0x1830u) != 0x10000000) return false;
    *timer = (address >> 11) & 3;
    *reg = (address >> 4) & 3;
    return *reg != 3 || *timer < 2;
}

u32 eeHwRead8(u32 address)
{
    if (address > 0x1000FFFF) return 0;
    // Byte and halfword reads return the stored block; live values such as a timer's count need a
    // 32-bit read.
    return eeHwRegs[address & 0xFFFF];
}

u32 eeHwRead16(u32 address)
{
    if (address > 0x1000FFFF) return 0;
    return eeHwReg16(blockOffset(address, 2));
}

static u32 readF440()
{
    // Zero on reads 3, 6, 9, 10, 13, 14, ... 29, 30; 0x1F otherwise.
    u32 k = ++eeHwF440Reads;
    // When the counter wraps to zero it goes on from 31, past the pattern, so the start-up
    // sequence does not replay.
    if (k == 0) eeHwF440Reads = k = 31;
    if (k == 3 || k == 6) return 0;
    if (k >= 9 && k <= 30 && ((k - 9) % 4 == 0 || (k - 9) % 4 == 1)) return 0;
    return 0x1F;
}

u32 eeHwRead32(u32 address)
{
    if (address > 0x1000FFFF) return 0;
    if (isIpuRegister(address)) return ipuRead32(address);
    int timer, reg;
    if (timerRegister(address, &timer, &reg)) {
        switch (reg) {
        case 0: return eeCounterReadCount(timer);
        case 1: return eeCounters[timer].mode;
        case 2: return eeCounters[timer].target;
        default: return eeCounters[timer].hold;
        }
    }
    switch (address) {
    case 0x1000F130:
    case 0x1000F410:
    case 0x1000F430:
        return 0;
    case 0x1000F440:
        return readF440();
    case 0x1000F520:
        return eeHwReg32(EE_HW_D_ENABLEW);
    }
    // The SIF registers live on the IOP side and are reached at the same offset there: 0x1000F230
    // becomes 0xBD000030.
    if (isSifRegister(address)) return iopMemRead32(0xBD000000 | (address & 0xF0));
    if (isVifRegister(address)) return vifReadRegister(address);
    // M3P is merged in at read time, so it follows VIF1 without anyone updating the stored word.
    if (blockOffset(address, 4) == EE_HW_GIF_STAT)
        return (eeHwReg32(EE_HW_GIF_STAT) & ~GIF_STAT_M3P) | (vif1Regs.mskpath3 ? GIF_STAT_M3P : 0);
    return eeHwReg32(blockOffset(address, 4));
}

u64 eeHwRead64(u32 address)
{
    if (address > 0x1000FFFF) return 0;
    if (isIpuRegister(address)) return ipuRead64(address);
    if (isFifoWindow(address)) return ReadFIFO(address);
    u64 v;
    memcpy(&v, eeHwRegs + blockOffset(address, 8), 8);
    return v;
}

// A stored 0 to the SIF0 CHCR tells the IOP side that the channel is idle.
static void sif0Stopped() { *(u32 *)iopMemSifHost(0x30) = 0x00040000; }

void eeHwWrite8(u32 address, u32 value)
{
    if (address > 0x1000FFFF) return;
    u32 offset = address & 0xFFFF;
    value &= 0xFF;
    if (offset == EE_HW_CONSOLE) {
        conPrintf("%c", (char)value);
        return;
    }
    // A byte write to a channel's control register is recognised one byte above its base, where
    // bit 0 is the start bit, bit 8 of the whole register. A write to 0x1000C001 thus addresses
    // SIF0.
    int channel = dmaChannelAtOffset(offset - 1);
    if (channel >= 0) {
        if (offset - 1 == EE_HW_SIF0_CHCR && value == 0) sif0Stopped();
        eeHwRegs[offset] = (u8)value;
        if (value & 1) dmaStartChannel(channel);
        return;
    }
    eeHwRegs[offset] = (u8)value;
}

void eeHwWrite16(u32 address, u32 value)
{
    if (address > 0x1000FFFF) return;
    eeHwReg16(blockOffset(address, 2)) = (u16)value;
}

void eeHwWrite32(u32 address, u32 value)
{
    if (address > 0x1000FFFF) return;
    u32 offset = blockOffset(address, 4);
    if (isIpuRegister(address)) {
        eeHwReg32(offset) = value;
        ipuWrite32(address, value);
        return;
    }
    int timer, reg;
    if (timerRegister(address, &timer, &reg)) {
        switch (reg) {
        case 0: eeCounterWriteCount(timer, value); break;
        case 1: eeCounterWriteMode(timer, value); break;
        case 2: eeCounterWriteTarget(timer, value); break;
        default: eeCounterWriteHold(timer, value); break;
        }
        return;
    }
    int channel = dmaChannelAtOffset(offset);
    if (channel >= 0) {
        if (offset == EE_HW_SIF0_CHCR && value == 0) sif0Stopped();
        // Stored before the start, so the register already holds the new value when the channel
        // begins.
        eeHwReg32(offset) = value;
        if (value & DMA_CHCR_STR) dmaStartChannel(channel);
        return;
    }
    switch (offset) {
    // The low half clears the bits written as 1 and the high half toggles them. With 0x00010003
    // stored, writing 0x00020001 leaves 0x00030002.
    case EE_HW_D_STAT:
        eeHwReg16(EE_HW_D_STAT) &= ~(u16)value;
        eeHwReg16(EE_HW_D_STAT + 2) ^= (u16)(value >> 16);
        return;
    case EE_HW_INTC_STAT:
        eeHwReg32(EE_HW_INTC_STAT) &= ~value;
        return;
    case EE_HW_INTC_MASK:
        // Toggles rather than sets: writing the same mask twice restores the earlier state.
        eeHwReg32(EE_HW_INTC_MASK) ^= value & 0xFFFF;
        return;
    }
    if (isSifRegister(address)) {
        iopMemWrite32(0xBD000000 | (address & 0xF0), value);
        return;
    }
    // A false result means the VIF did not take the write, and it falls through to plain storage.
    if (isVifRegister(address) && vifWriteRegister(offset | 0x10000000, value)) return;
    eeHwReg32(offset) = value;
}

void eeHwWrite64(u32 address, u64 value)
{
    if (address > 0x1000FFFF) return;
    u32 offset = blockOffset(address, 8);
    if (isIpuRegister(address)) {
        ipuWrite64(address, value);
        return;
    }
    if (isFifoWindow(address)) {
        WriteFIFO(address, value);
        return;
    }
    // The GIF channel is the only one a 64-bit write can start; the upper word is dropped. On
    // other channels such a write is merely stored.
    if (offset == dmaChannelBase[DMAC_GIF]) {
        eeHwReg32(offset) = (u32)value;
        if (value & DMA_CHCR_STR) dmaStartChannel(DMAC_GIF);
        return;
    }
    memcpy(eeHwRegs + offset, &value, 8);
}

u64 ReadFIFO(u32 address)
{
    conPrintf("ReadFIFO %x\n", address);
    if (address >= 0x10005000 && address <= 0x10005FFF) return vif1FifoWindow[(address - 0x10005000) >> 3];
    if (address >= 0x10007000 && address <= 0x1000700F) {
        // Reading the low half pops 16 bytes into the stage and the high half returns what is
        // staged, so the low half has to be read first.
        if (address <= 0x10007007) eeHwFifoPop(&ipuOutQueue, (u8 *)ipuOutStage, 16);
        return ipuOutStage[(address >> 3) & 1];
    }
    return 0;
}

void WriteFIFO(u32 address, u64 value)
{
    if (address >= 0x10004000 && address <= 0x10004FFF) {
        vif0FifoWindow[(address - 0x10004000) >> 3] = value;
    } else if (address >= 0x10005000 && address <= 0x10005FFF) {
        vif1FifoWindow[(address - 0x10005000) >> 3] = value;
    } else if (address >= 0x10006000 && address <= 0x10006FFF) {
        gifFifoWindow[(address - 0x10006000) >> 3] = value;
    } else if (address >= 0x10007010 && address <= 0x1000701F) {
        ipuInStage[(address >> 3) & 1] = value;
        // The high half completes the quadword and pushes it, so the low half at 0x10007010 must
        // be written before it.
        if (address >= 0x10007018) eeHwFifoPush(&ipuInQueue, (const u8 *)ipuInStage, 16);
    }
}

int eeHwFifoPush(FifoQueue *queue, const u8 *bytes, u32 length)
{
    if (!bytes || length == 0) return 0;
    // Compared by subtraction so that a huge length cannot overflow a sum; count never exceeds the
    // limit, so the difference cannot wrap. A block that does not fit is dropped whole.
    if (length > EE_HW_FIFO_LIMIT - queue->count) {
        conPrintf("FIFO full: %u bytes dropped\n", length);
        return -1;
    }
    FifoNode *node = (FifoNode *)malloc(sizeof(FifoNode));
    u8 *data = (u8 *)malloc(length);
    if (!node || !data) {
        // Either allocation may have succeeded; free() ignores the null one.
        free(node);
        free(data);
        conPrintf("FIFO full: %u bytes dropped\n", length);
        return -1;
    }
    // The queue keeps its own copy, so the caller may reuse its buffer at once.
    memcpy(data, bytes, length);
    node->next = nullptr;
    node->data = data;
    node->length = length;
    queue->tail->next = node;
    queue->tail = node;
    queue->count += length;
    return 0;
}

void eeHwFifoPop(FifoQueue *queue, u8 *buffer, u32 length)
{
    if (!buffer) return;
    // One pop may span nodes. With two 16-byte nodes and offset 8, a pop of 16 takes 8 bytes from
    // the first, frees it, and takes 8 from the second, leaving offset 8 again.
    while (length > 0 && queue->head.next) {
        FifoNode *node = queue->head.next;
        u32 n = node->length - queue->offset;
        if (n > length) n = length;
        memcpy(buffer, node->data + queue->offset, n);
        buffer += n;
        length -= n;
        queue->offset += n;
        queue->count -= n;
        if (queue->offset == node->length) {
            queue->head.next = node->next;
            queue->offset = 0;
            free(node->data);
            free(node);
        }
    }
    // The last node has been freed, so tail must return to the dummy head or the next push would
    // write through a dangling pointer.
    if (!queue->head.next) queue->tail = &queue->head;
    // A short queue is padded with zeros and not reported; a caller that cares must look at count
    // first.
    if (length > 0) memset(buffer, 0, length);
}

void eeHwFifoClear(FifoQueue *queue)
{
    FifoNode *node = queue->head.next;
    while (node) {
        // Read before the node is freed, since its memory cannot be touched afterwards.
        FifoNode *next = node->next;
        free(node->data);
        free(node);
        node = next;
    }
    queue->head.next = nullptr;
    queue->tail = &queue->head;
    queue->count = 0;
    queue->offset = 0;
}
