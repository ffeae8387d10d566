// MDEC entry points.
#ifndef VORNA_IOP_PS1_MDEC_H
#define VORNA_IOP_PS1_MDEC_H

#include "platform/types.h"

// The command word stored here decides what later transfers on channels 0 and 1 do.
void mdecWrite0(u32 value);
void mdecWrite1(u32 value);
u32 mdecRead0();
u32 mdecRead1();
void mdecReset();
void mdecDma0(u32 madr, u32 bcr, u32 chcr);
void mdecDma1(u32 madr, u32 bcr, u32 chcr);

#endif
