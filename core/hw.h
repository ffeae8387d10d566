// The EE's I/O register block at 0x10000000-0x1000FFFF: INTC, the DMAC
// registers, the FIFO windows, the SIF window and the few fixed answers
// that start-up code polls. Accesses arrive with the address & 0x5FFFFFFF.
#ifndef VORNA_CORE_HW_H
#define VORNA_CORE_HW_H

#include "platform/types.h"

// 64 KiB: the register at guest address A lives at offset A & 0xFFFF.
extern u8 *eeHwRegs;

static inline u32 &eeHwReg32(u32 offset) { return *(u32 *)(eeHwRegs + offset); }
static inline u16 &eeHwReg16(u32 offset) { return *(u16 *)(eeHwRegs + offset); }

// Offsets of the registers with behaviour.
enum : u32 {
    EE_HW_D_CTRL = 0xE000,
    EE_HW_D_STAT = 0xE010,  // low half status, high half (0xE012) mask
    EE_HW_D_RBOR = 0xE050,
    EE_HW_INTC_STAT = 0xF000,
    EE_HW_INTC_MASK = 0xF010,
    EE_HW_CONSOLE = 0xF180,
    EE_HW_D_ENABLER = 0xF520,
    EE_HW_D_ENABLEW = 0xF590,
};

// INTC_STAT bits.
enum : u32 {
    INTC_GS = 1u << 0,
    INTC_SBUS = 1u << 1,
    INTC_VBLANK_S = 1u << 2,
    INTC_VBLANK_E = 1u << 3,
    INTC_VIF0 = 1u << 4,
    INTC_VIF1 = 1u << 5,
    INTC_VU0 = 1u << 6,
    INTC_VU1 = 1u << 7,
    INTC_IPU = 1u << 8,
    INTC_TIM0 = 1u << 9,
    INTC_TIM1 = 1u << 10,
    INTC_TIM2 = 1u << 11,
    INTC_TIM3 = 1u << 12,
};

// A byte queue of the IPU FIFOs. `head` is a sentinel whose `next` is the
// first data node; `offset` is the read position inside that node.
struct FifoNode {
    FifoNode *next;
    u8 *data;
    u32 length;
};

struct FifoQueue {
    FifoNode head;
    FifoNode *tail;
    u32 count;
    u32 offset;
};

// A queue never holds more than this; a push that would pass it is refused.
constexpr u32 EE_HW_FIFO_LIMIT = 32u << 20;

extern FifoQueue ipuInQueue;
extern FifoQueue ipuOutQueue;

// The FIFO windows at 0x10004000 (VIF0), 0x10005000 (VIF1), 0x10006000
// (GIF): 4 KiB each, one doubleword per 8-byte slot.
extern u64 vif0FifoWindow[512];
extern u64 vif1FifoWindow[512];
extern u64 gifFifoWindow[512];

int eeHwInit();
void eeHwReset();
void eeHwShutdown();

u32 eeHwRead8(u32 address);
u32 eeHwRead16(u32 address);
u32 eeHwRead32(u32 address);
u64 eeHwRead64(u32 address);
void eeHwWrite8(u32 address, u32 value);
void eeHwWrite16(u32 address, u32 value);
void eeHwWrite32(u32 address, u32 value);
void eeHwWrite64(u32 address, u64 value);

// Push refuses a null pointer, a zero length and anything past the limit
// (0 when stored, -1 when refused); pop zero-fills what the queue lacks.
int eeHwFifoPush(FifoQueue *queue, const u8 *bytes, u32 length);
void eeHwFifoPop(FifoQueue *queue, u8 *buffer, u32 length);
void eeHwFifoClear(FifoQueue *queue);

u64 ReadFIFO(u32 address);
void WriteFIFO(u32 address, u64 value);

#endif
