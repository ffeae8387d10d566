// CDVD drive controller entry points.
#ifndef VORNA_IOP_CDVD_H
#define VORNA_IOP_CDVD_H

#include "platform/types.h"

u8 cdvdRead8(u32 address);
void cdvdWrite8(u32 address, u8 value);
void cdvdReadInterrupt();
void cdvdVsync();
void cdvdReset();

#endif
