// The HLE pad server.
#ifndef VORNA_IOP_IOP_RPC_PAD_H
#define VORNA_IOP_IOP_RPC_PAD_H

#include "platform/types.h"

// Polls the port's pad plugin into the guest's pad area; once per frame.
void rpcPadUpdate(u32 port);

#endif
