// SIF RPC on the EE side with the built-in kernel: the DMA syscall carries
// no data to an IOP kernel but runs the command packet on the host, and RPC
// calls go to host servers by server id.
#ifndef VORNA_CORE_HLE_SIF_RPC_H
#define VORNA_CORE_HLE_SIF_RPC_H

#include "platform/types.h"
#include "iop/rpc/call.h"

// The array syscall 119 takes (guest memory).
struct SifDmaDescriptor {
    u32 source;      // EE address
    u32 destination; // IOP address
    u32 size;        // bytes
    u32 attribute;
};

// The command packet at the last descriptor's source.
struct SifRpcPacket {
    u32 packetSize;  // header
    u32 destination; // header
    u32 command;
    u32 option;      // header
    u32 unused[2];
    u32 text;        // +24: the IOP reset's argument text starts here
    u32 client;      // +28: guest address of the SifRpcClient
    u32 function;    // +32: bind: the server id; call: the function number
    u32 sendSize;
    u32 receive;     // guest address of the receive buffer
    u32 receiveSize;
    u32 endFlag;     // non-zero: run the client's end function
    u32 serverId;    // +52: call
};
static_assert(sizeof(SifRpcPacket) == 56, "SifRpcPacket is a guest record");

// The client record the packet names.
struct SifRpcClient {
    u32 record;      // the word at record + 16 has bit 0 cleared by a call
    u32 unused4;
    s32 semaphore;   // -1: none
    u32 unused12[4];
    u32 endFunction; // guest address, 0: none
    u32 endArgument;
    u32 server;      // written by bind
};
static_assert(sizeof(SifRpcClient) == 40, "SifRpcClient is a guest record");

enum : u32 {
    SIF_CMD_IOP_RESET = 0x80000003,
    SIF_CMD_RPC_BIND = 0x80000009,
    SIF_CMD_RPC_CALL = 0x8000000A,
};

// Host servers by server id. A server is handed checked views of the
// packet, the send data and the receive buffer and never reaches past them.
typedef void (*SifRpcServerFn)(const RpcCall &call);
struct SifRpcServerEntry {
    u32 id;
    SifRpcServerFn server; // null: free slot
};
enum { SIF_RPC_SERVER_SLOTS = 48 };
extern SifRpcServerEntry sifRpcServers[SIF_RPC_SERVER_SLOTS];

// Sets the server of an id (replacing one it had; null removes it).
// Returns 0, or -1 when the table is full.
int sifRpcRegisterServer(u32 id, SifRpcServerFn server);
// The host server of an id, or null (the call then goes to IOP code).
SifRpcServerFn sifRpcFindServer(u32 id);

// The kernel's SIF register state: the value last set for register 4 and
// the bit-18 toggle of its reads. Zero at start.
extern u32 sifRegister4;
extern u32 sifRegister4Toggle;

#endif
