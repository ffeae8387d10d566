// HLE IRX modules: the IOP HLE opcode table (0xEC0000NN).
#ifndef VORNA_IOP_IOP_HLE_MODULES_H
#define VORNA_IOP_IOP_HLE_MODULES_H

#include "iop/iop_hle_bios.h"

extern IopHleHandler iopHleOpTable[256];

#endif
