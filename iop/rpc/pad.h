// The HLE pad server.
#ifndef VORNA_IOP_RPC_PAD_H
#define VORNA_IOP_RPC_PAD_H

#include "platform/types.h"
#include "iop/rpc/call.h"

// Polls port 1 or 2's pad plugin as the console's pad code does: 0x42, one
// reply dropped, then the data bytes. Returns the id (0xFF without a
// plugin); the data bytes go to data, as many as room holds.
u8 padPoll(u32 port, u8 *data, u32 room);
// Data bytes after an id: two per unit of its low nibble, 32 for none.
static inline u32 padDataBytes(u8 id) { return (id & 0xF) ? (id & 0xF) * 2u : 32u; }

// Polls the port's pad plugin into the guest's pad area; once per frame.
void rpcPadUpdate(u32 port);

// The two pad servers (0x80000100, 0x8000010F).
void rpcPadServer(const RpcCall &call);
void rpcPadCommandServer(const RpcCall &call);

#endif
