// One VIF as the shared engine sees it: the state both units keep and the
// few things that differ between them. Only the files of core/vif/ use this.
#ifndef VORNA_CORE_VIF_UNIT_H
#define VORNA_CORE_VIF_UNIT_H

#include "platform/types.h"
#include "core/vif/vif.h"

// The code stream between calls: a code's data may begin in one call and
// end in a later one.
struct VifCodeState {
    u32 pendingCmd;   // 0: the next word is a VIFcode; else the byte whose data comes next
    u32 address;      // destination byte address of the pending UNPACK or MPG
    u32 size;         // pending data: bytes for UNPACK, words for the others
    u32 unpackCmd;    // command byte of the last UNPACK
    u32 unsignedFlag; // bit 14 of the last UNPACK
    u32 elements;     // elements of the pending UNPACK
    u32 num;          // NUM of the pending UNPACK or MPG
    u32 staged;       // data words gathered so far in the unit's stage
    bool irqHeld;     // the code at the front of the next call raised its interrupt already
};

// VIFn_STAT bits the VIF sets; DBF is VIF1's double-buffer flag.
enum : u32 {
    VIF_STAT_MRK = 1u << 6,  // a MARK code ran
    VIF_STAT_DBF = 1u << 7,
    VIF_STAT_VSS = 1u << 8,  // stalled by STOP
    VIF_STAT_VFS = 1u << 9,  // stalled by ForceBreak
    VIF_STAT_VIS = 1u << 10, // stalled by a code's interrupt bit
    VIF_STAT_INT = 1u << 11, // a code's interrupt bit was met
    VIF_STAT_ER0 = 1u << 12,
    VIF_STAT_ER1 = 1u << 13,
};

// VIFcode numbers (the command byte without its interrupt bit).
enum : u32 {
    VIF_NOP = 0x00, VIF_STCYCL = 0x01, VIF_OFFSET = 0x02, VIF_BASE = 0x03, VIF_ITOP = 0x04,
    VIF_STMOD = 0x05, VIF_MSKPATH3 = 0x06, VIF_MARK = 0x07, VIF_FLUSHE = 0x10, VIF_FLUSH = 0x11,
    VIF_FLUSHA = 0x13, VIF_MSCAL = 0x14, VIF_MSCALF = 0x15, VIF_MSCNT = 0x17, VIF_STMASK = 0x20,
    VIF_STROW = 0x30, VIF_STCOL = 0x31, VIF_MPG = 0x4A, VIF_DIRECT = 0x50, VIF_DIRECTHL = 0x51,
};

// UNPACK codes are 0x60-0x7F, with the mask flag in bit 4.
inline bool vifIsUnpack(u32 cmd) { return (cmd & 0x60) == 0x60; }

enum : u8 { VIF_RESUME_NONE, VIF_RESUME_DATA, VIF_RESUME_TAG };

// Where a transfer that a code stalled goes on when the channel starts
// again: in the block at MADR, or in the tag payload of the tag at TADR,
// after `skip` words of its first quadword that already ran.
struct VifResume {
    u8 where;
    bool lastBlock; // the walk ends after that block,
    u8 lastTag;     // which was of this id
    u32 skip;
};

struct VifUnit {
    VifRegisters *regs;
    Vif1Registers *regs1; // null on VIF0, which lacks the codes that use it
    u8 *mem;              // the unit's data memory
    u8 *micro;            // its micro memory
    u32 memSize;          // bytes of each, a power of two
    u32 *stage;           // room for the largest data of one code
    u32 intcBit;          // INTC_STAT bit of the interrupt codes
    u32 dstatBit;         // D_STAT bit of the channel's end
    bool (*runToStopWithin)(u32 *pairs);
    void (*startMicro)(u32 tpc);
    VifCodeState code;
    VifResume resume;
    VifResume stall;      // what the last stalled block left, until the walk returns
    u32 stallMadr, stallQwc;
    u32 resumeTadr;       // TADR the kept stall left (for one in a tag payload)
    u32 status;           // the STAT bits above that the stream set (DBF lives in VIF1's stat)
    u32 lastCode;         // the code read last: CODE
};

extern VifUnit vif0Unit;
extern VifUnit vif1Unit;

// One DMA start (or one direct call of the code engine) begins here: the
// waits of its codes for the unit's program to stop (MSCAL, MSCALF, MSCNT,
// MPG, the FLUSH codes) share one bound of VU_RUN_TO_STOP_PAIRS pairs,
// after which they no longer wait, so one start never holds the host for
// longer than one run to stop.
void vifBeginTransfer();

// Runs `count` words; returns how many were consumed. With `canStall`, a
// code with the interrupt bit stops the stream before it and sets *stalled;
// without, it raises its interrupt and runs.
u32 vifRun(VifUnit &u, const u32 *words, u32 count, bool canStall, bool *stalled);

void vifUnpack(VifUnit &u, const VifUnpackJob &job);

#endif
