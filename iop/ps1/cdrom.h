// PS1 CD-ROM controller entry points.
#ifndef VORNA_IOP_PS1_CDROM_H
#define VORNA_IOP_PS1_CDROM_H

#include "platform/types.h"

// Takes no controller handle in any call, so port bytes, interrupts, reset and DMA all act on one
// shared controller state.
u8 cdromRead0();
u8 cdromRead1();
u8 cdromRead2();
u8 cdromRead3();
void cdromWrite0(u8 value);
void cdromWrite1(u8 value);
void cdromWrite2(u8 value);
void cdromWrite3(u8 value);
void cdromCommandInterrupt();
void cdromReadInterrupt();
void cdromReset();
void cdromDma3(u32 madr, u32 bcr, u32 chcr);

#endif
