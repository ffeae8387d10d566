// The module loader RPC server: nothing is loaded, but the data-archive
// module's argument (where the archive is) is kept.
#ifndef VORNA_IOP_RPC_LOADER_H
#define VORNA_IOP_RPC_LOADER_H

#include "iop/rpc/call.h"

enum : u32 { RPC_LOADFILE_ID = 0x80000006 };

// The archive's path on the disc, from the program's load of "QVDATA.IRX".
extern char arcArchivePath[256];

void rpcLoadfileServer(const RpcCall &call);

#endif
