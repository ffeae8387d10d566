// The three log RPC servers: programs' debug text on the console.
#ifndef VORNA_IOP_RPC_LOG_H
#define VORNA_IOP_RPC_LOG_H

#include "iop/rpc_call.h"

enum : u32 {
    RPC_LOG_ID = 0x014D704E,
    RPC_LOG_STUB_ID = 0x0B0110C5,
    RPC_TEXT_LOG_ID = 0x0BADCA11,
};

void rpcLogCall(const RpcCall &call);
void rpcLogStubCall(const RpcCall &call);
void rpcTextLogCall(const RpcCall &call);

#endif
