// The fileio RPC server: files of the host directory, the CD and the data
// archive behind one set of descriptors (host files 3-31, CD handles | 0x40,
// archive handles | 0x20; 0-2 are the console).
#ifndef VORNA_IOP_RPC_FILEIO_H
#define VORNA_IOP_RPC_FILEIO_H

#include "iop/rpc/call.h"

enum : u32 {
    RPC_FILEIO_ID = 0x80000001,
    FILEIO_CD_FD = 0x40,
    FILEIO_ARCHIVE_FD = 0x20,
    FILEIO_HOST_FD_BASE = 3,
};

// EE address where completion records go (set by function 255).
extern u32 rpcFileioCompletionArea;

void rpcFileioServer(const RpcCall &call);

// The 48-byte fix-up record of a read of count bytes into buffer: head and
// tail lengths, their addresses and their bytes, for the caller to patch
// the parts of its buffer outside whole 16-byte blocks. A read shorter than
// the head gap is all head; a failed read (count < 0) has neither. False
// when the record's address is not in EE memory.
bool rpcWriteFixupRecord(u32 address, u32 buffer, s32 count);

#endif
