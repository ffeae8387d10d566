// One RPC call as the host-side servers see it: the command packet, the
// send data and the receive buffer as checked host views of EE memory, and
// small helpers that never reach past them.
#ifndef VORNA_IOP_RPC_CALL_H
#define VORNA_IOP_RPC_CALL_H

#include <cstring>

#include "platform/types.h"

struct RpcCall {
    u32 function;   // packet +32
    u8 *send;       // null when the send data is not mapped
    u32 sendSize;   // packet +36, as far as the view reaches
    u8 *receive;
    u32 receiveSize;
    const u8 *packet = nullptr; // the command packet
    u32 packetSize = 0;
    // Guest address the send view starts at, for servers whose results go
    // into the caller's memory past the declared send size.
    u32 sendAddress = 0;
};

// Send word k (0 when it lies past the send data).
static inline u32 rpcSendWord(const RpcCall &c, u32 k)
{
    u32 w = 0;
    if (c.send && (u64)k * 4 + 4 <= c.sendSize)
        memcpy(&w, c.send + 4 * k, 4);
    return w;
}

// Reply word k; dropped when the receive buffer is too small for it.
static inline void rpcReply(const RpcCall &c, u32 k, u32 value)
{
    if (c.receive && (u64)k * 4 + 4 <= c.receiveSize)
        memcpy(c.receive + 4 * k, &value, 4);
}

// The text at send byte offset into out (at most outSize - 1 characters,
// always terminated). It ends at its NUL or at the end of the send data.
// Returns false when it is longer than out can hold (out then holds "").
static inline bool rpcSendText(const RpcCall &c, u32 offset, char *out, u32 outSize)
{
    out[0] = '\0';
    if (!c.send || offset >= c.sendSize)
        return true;
    u32 room = c.sendSize - offset;
    const u8 *p = c.send + offset;
    const void *nul = memchr(p, 0, room);
    u32 n = nul ? (u32)((const u8 *)nul - p) : room;
    if (n >= outSize)
        return false;
    memcpy(out, p, n);
    out[n] = '\0';
    return true;
}

// Splits "device:name" in place at the first ':' and drops one leading '\'
// and then one leading '/' from the name, as the console's file services do.
// Returns the name, or null when there is no ':' (path is left whole).
static inline char *rpcSplitDevicePath(char *path)
{
    char *name = strchr(path, ':');
    if (!name)
        return nullptr;
    *name++ = '\0';
    if (*name == '\\')
        name++;
    if (*name == '/')
        name++;
    return name;
}

#endif
