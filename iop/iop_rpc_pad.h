// The HLE pad server.
#ifndef VORNA_IOP_IOP_RPC_PAD_H
#define VORNA_IOP_IOP_RPC_PAD_H

#include "platform/types.h"
#include "iop/rpc_call.h"

// Polls the port's pad plugin into the guest's pad area; once per frame.
void rpcPadUpdate(u32 port);

// The two pad servers (0x80000100, 0x8000010F).
void rpcPadServer(const RpcCall &call);
void rpcPadCommandServer(const RpcCall &call);

#endif
