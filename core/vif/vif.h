// VIF0 and VIF1: the DMA channels that feed the vector units. One VIFcode
// engine serves both; VIF1 adds a few codes and the path to the GS.
#ifndef VORNA_CORE_VIF_VIF_H
#define VORNA_CORE_VIF_VIF_H

#include "platform/types.h"
#include "core/dmac.h"

// The registers both units have, then each unit's block. Zeroed by the
// machine reset; MSCAL copies itops (and on VIF1 tops) for XITOP and XTOP.
struct VifRegisters {
    u32 row[4], col[4];
    u32 cl, wl, mask, mode, itop, itops;
};
struct Vif0Registers : VifRegisters {
    u32 reserved[6];
};
struct Vif1Registers : VifRegisters {
    u32 base, offset, top, tops, mark;
    u32 reserved0[2];
    u32 stat;
    u32 reserved1[2];
    u32 mskpath3;
};
extern Vif0Registers vif0Regs;
extern Vif1Registers vif1Regs;

// Zeroes both register blocks and forgets any code half taken or stalled
// (the machine reset).
void vifReset();

// Runs `count` words of VIFcodes and their data. A code's data may run on
// into the next call. Returns 0, or -1 when a code with the interrupt bit
// stalled the stream there (that code runs first in the next call).
int vif0ProcessCodes(const u32 *words, int count);
int vif1ProcessCodes(const u32 *words, int count);

// One UNPACK as the code stream hands it over, its data whole.
struct VifUnpackJob {
    const u32 *data;
    u32 address;         // destination byte address in the unit's data memory
    u32 elements;        // packed elements in the data
    u32 num;             // quadwords the code writes, the ones the data does not fill included
    u32 cmd;             // command byte: format in bits 0-3, the mask flag in bit 4
    bool unsignedValues; // 8- and 16-bit values zero-extended, else sign-extended
    u32 following;       // the stream's word after the data (0 where the call ends): V3 reads w there
};

// Converts the job's elements into quadwords of the unit's data memory from
// its address, placed by the unit's cycle lengths (CL, WL) and wrapping
// inside it, with the unit's MASK, MODE, ROW and COL applied.
void vif0Unpack(const VifUnpackJob &job);
void vif1Unpack(const VifUnpackJob &job);

// 32-bit guest loads and stores of the VIF register blocks (0x10003800-
// 0x10003FFF). A write returns false when the block should store the value.
u32 vifReadRegister(u32 address);
bool vifWriteRegister(u32 address, u32 value);

void vif0Dma(DmaChannelRegs *ch);
void vif1Dma(DmaChannelRegs *ch);
// Drains the scratchpad ring at `address` (bit 31 set), `count` quadwords.
void vif1MfifoTransfer(DmaChannelRegs *ch, u32 address, int count);

#endif
