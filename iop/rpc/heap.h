// The IOP heap RPC server: allocate and free blocks of the IOP heap, and
// the load request that only checks that a file is there.
#ifndef VORNA_IOP_RPC_HEAP_H
#define VORNA_IOP_RPC_HEAP_H

#include "iop/rpc/call.h"

enum : u32 { RPC_HEAP_ID = 0x80000003 };

void rpcHeapServer(const RpcCall &call);

#endif
