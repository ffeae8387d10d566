// The CDVD RPC servers.
#ifndef VORNA_IOP_RPC_CDVD_H
#define VORNA_IOP_RPC_CDVD_H

#include "iop/rpc/call.h"

void rpcCdvdInitServer(const RpcCall &call);   // 0x80000592
void rpcCdvdSCmdServer(const RpcCall &call);   // 0x80000593
void rpcCdvdNCmdServer(const RpcCall &call);   // 0x80000595
void rpcCdvdStubServer(const RpcCall &call);   // 0x80000596
void rpcCdvdSearchServer(const RpcCall &call); // 0x80000597
void rpcCdvdReadyServer(const RpcCall &call);  // 0x8000059A

#endif
