// The three log RPC servers: programs' debug text on the console.
#ifndef VORNA_IOP_RPC_LOG_H
#define VORNA_IOP_RPC_LOG_H

#include "iop/rpc/call.h"

enum : u32 {
    RPC_LOG_ID = 0x014D704E,
    RPC_LOG_STUB_ID = 0x0B0110C5,
    RPC_TEXT_LOG_ID = 0x0BADCA11,
};

void rpcLogServer(const RpcCall &call);
void rpcLogStubServer(const RpcCall &call);
void rpcTextLogServer(const RpcCall &call);

#endif
