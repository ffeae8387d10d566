// HLE IOP BIOS: the A0/B0/C0 call tables and the entries the CPU uses.
#ifndef VORNA_IOP_IOP_HLE_BIOS_H
#define VORNA_IOP_IOP_HLE_BIOS_H

#include "platform/types.h"

typedef void (*IopHleHandler)();

extern IopHleHandler iopBiosTableA0[256];
extern IopHleHandler iopBiosTableB0[256];
extern IopHleHandler iopBiosTableC0[256];

void iopHleBiosInit();
void iopHleException();
// The card-file write call (fd 1 prints a2 bytes at a1 on the console).
void iopHleBiosWrite();

#endif
