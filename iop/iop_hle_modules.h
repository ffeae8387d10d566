// HLE IRX modules: the IOP HLE opcode table (0xEC0000NN).
#ifndef VORNA_IOP_IOP_HLE_MODULES_H
#define VORNA_IOP_IOP_HLE_MODULES_H

#include "iop/iop_hle_bios.h"

extern IopHleHandler iopHleOpTable[256];

// Runs the IOP server that IOP code registered for this id, with host views
// of the send data and the receive buffer; an unknown id is logged and the
// receive buffer left alone.
void sifServerCall(u32 id, u32 function, const u8 *send, u32 sendSize, u8 *receive, u32 receiveSize);

#endif
