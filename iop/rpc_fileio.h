// The fileio RPC server: files of the host directory, the CD and the data
// archive behind one set of descriptors (host files 3-31, CD handles | 0x40,
// archive handles | 0x20; 0-2 are the console).
#ifndef VORNA_IOP_RPC_FILEIO_H
#define VORNA_IOP_RPC_FILEIO_H

#include "iop/rpc_call.h"

enum : u32 {
    RPC_FILEIO_ID = 0x80000001,
    FILEIO_CD_FD = 0x40,
    FILEIO_ARCHIVE_FD = 0x20,
    FILEIO_HOST_FD_BASE = 3,
};

// EE address where completion records go (set by function 255).
extern u32 rpcFileioCompletionArea;

void rpcFileioServer(const RpcCall &call);

#endif
