// The CD file system RPC server of a homebrew library: lookups and
// listings through the CD reader, with results written into the caller's
// memory at send byte 1024, past the request it sends.
#ifndef VORNA_IOP_RPC_CDFS_H
#define VORNA_IOP_RPC_CDFS_H

#include "iop/rpc/call.h"

enum : u32 { RPC_CDFS_ID = 0x0B001337 };

extern u32 rpcCdFsDiscChanged;

void rpcCdFsServer(const RpcCall &call);

#endif
