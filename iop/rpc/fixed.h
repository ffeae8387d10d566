// RPC servers with fixed answers: memory cards and two small services.
#ifndef VORNA_IOP_RPC_FIXED_H
#define VORNA_IOP_RPC_FIXED_H

#include "iop/rpc/call.h"

void rpcMcdServer(const RpcCall &call);    // 0x80000400
void rpcServer601(const RpcCall &call);    // 0x80000601
void rpcServer901(const RpcCall &call);    // 0x80000901, 0x80000903

#endif
