// The kernel's SIF syscalls with the built-in kernel. No IOP kernel runs to
// receive a DMA, so syscall 119 carries out the command packet itself: an
// IOP reset picks the library version, a bind marks the client bound, and a
// call runs the server of its id on the host (or the IOP server that IOP
// code registered) before the client's semaphore and end function see it
// completed.
#include "core/hle/sif_rpc.h"

#include <cstddef>
#include <cstring>

#include "core/disc_boot.h"
#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/console.h"
#include "iop/hle/modules.h"
#include "iop/rpc/pad.h"
#include "iop/rpc/cdfs.h"
#include "iop/rpc/cdvd.h"
#include "iop/rpc/fileio.h"
#include "iop/rpc/fixed.h"
#include "iop/rpc/heap.h"
#include "iop/rpc/loader.h"
#include "iop/rpc/log.h"

SifRpcServerEntry sifRpcServers[SIF_RPC_SERVER_SLOTS] = {
    {RPC_LOG_ID, rpcLogServer},
    {RPC_CDFS_ID, rpcCdFsServer},
    {RPC_LOG_STUB_ID, rpcLogStubServer},
    {RPC_TEXT_LOG_ID, rpcTextLogServer},
    {RPC_FILEIO_ID, rpcFileioServer},
    {RPC_HEAP_ID, rpcHeapServer},
    {RPC_LOADFILE_ID, rpcLoadfileServer},
    {0x80000100, rpcPadServer},
    {0x8000010F, rpcPadCommandServer},
    {0x80000400, rpcMcdServer},
    {0x80000592, rpcCdvdInitServer},
    {0x80000593, rpcCdvdSCmdServer},
    {0x80000595, rpcCdvdNCmdServer},
    {0x80000596, rpcCdvdStubServer},
    {0x80000597, rpcCdvdSearchServer},
    {0x8000059A, rpcCdvdReadyServer},
    {0x80000601, rpcServer601},
    {0x80000901, rpcServer901},
    {0x80000903, rpcServer901},
};

u32 sifRegister4;
u32 sifRegister4Toggle;

int sifRpcRegisterServer(u32 id, SifRpcServerFn server)
{
    SifRpcServerEntry *free = nullptr;
    for (SifRpcServerEntry &e : sifRpcServers) {
        if (e.server && e.id == id) {
            e.server = server;
            return 0;
        }
        if (!e.server && !free)
            free = &e;
    }
    if (!server)
        return 0;
    if (!free)
        return -1;
    *free = SifRpcServerEntry{id, server};
    return 0;
}

SifRpcServerFn sifRpcFindServer(u32 id)
{
    for (const SifRpcServerEntry &e : sifRpcServers)
        if (e.server && e.id == id)
            return e.server;
    return nullptr;
}

namespace {

enum { V0 = 2, A0 = 4, A1 = 5, SP = 29, RA = 31 };

u32 reg(int n) { return eeRegs.gpr[n].UL[0]; }
void ret() { eeRegs.pc = eeRegs.gpr[RA].UL[0]; }

enum : u32 {
    ServerAnswering768 = 0x80000905,
    ResetTextMax = 256,
};

// Host view of a guest span named by a packet, which the server may write
// (some write their results into the send data); null (size 0) when empty,
// and null with a console line when any of it is not mapped or is ROM.
u8 *guestView(const char *what, u32 address, u32 *size)
{
    if (*size == 0)
        return nullptr;
    u8 *p = eeMemHostSpan(address, *size);
    if (!p) {
        conPrintf("sceSifSetDma: %s at 0x%08X (%u bytes) is %s, left out\n", what, address, *size,
                  eeMemHostReadSpan(address, *size) ? "read-only" : "not mapped");
        *size = 0;
    }
    return p;
}

bool readClient(u32 address, SifRpcClient *c)
{
    if (eeMemCopyFrom(c, address, sizeof *c))
        return true;
    conPrintf("sceSifSetDma: RPC client at 0x%08X is not mapped\n", address);
    return false;
}

void iopReset(u32 packetAddress)
{
    char text[ResetTextMax];
    // A text that does not end in time is taken as far as it was read.
    eeMemReadString(packetAddress + offsetof(SifRpcPacket, text), text, sizeof text);
    const char *cdrom = strstr(text, "cdrom");
    bootIdentifyIoprp(cdrom, ioprpVersion);
}

void rpcBind(const SifRpcPacket &p)
{
    SifRpcClient c;
    if (!readClient(p.client, &c))
        return;
    hleSemaphoreCountUp((u32)c.semaphore);
    eeMemCopyTo(p.client + offsetof(SifRpcClient, server), &p.function, 4);
}

void rpcCall(const SifRpcPacket &p, const u8 *packet, const SifDmaDescriptor *sendDescriptor)
{
    SifRpcClient c;
    bool haveClient = readClient(p.client, &c);
    if (haveClient) {
        u32 word;
        u32 at = c.record + 16;
        if (eeMemCopyFrom(&word, at, 4)) {
            word &= ~1u;
            eeMemCopyTo(at, &word, 4);
        } else {
            conPrintf("sceSifSetDma: RPC client record at 0x%08X is not mapped\n", c.record);
        }
        hleSemaphoreCountUp(c.semaphore == -1 ? 1u : (u32)c.semaphore);
    }

    RpcCall call{p.function, nullptr, 0, nullptr, 0};
    call.packet = packet;
    call.packetSize = sizeof(SifRpcPacket);
    // A call of one descriptor sends nothing.
    if (sendDescriptor) {
        call.sendSize = p.sendSize;
        call.sendAddress = sendDescriptor->source;
        call.send = guestView("send data", sendDescriptor->source, &call.sendSize);
    }
    call.receiveSize = p.receiveSize;
    call.receive = guestView("receive buffer", p.receive, &call.receiveSize);

    if (SifRpcServerFn server = sifRpcFindServer(p.serverId)) {
        server(call);
    } else {
        // An IOP server's own reply stands; an unknown id gets the default
        // words, only where the receive buffer reaches.
        if (!sifServerCall(p.serverId, p.function, call.send, call.sendSize, call.receive, call.receiveSize)) {
            rpcReply(call, 0, p.serverId == ServerAnswering768 ? 768 : 1);
            rpcReply(call, 1, 1);
        }
    }

    if (haveClient && p.endFlag && c.endFunction) {
        eeRegs.gpr[A0].UL[0] = c.endArgument;
        hleCallGuest(c.endFunction);
    }
}

// Carries out the packet of the last of n descriptors; false when the
// packet or its descriptors cannot be read.
bool runPacket(u32 descriptors, s32 n)
{
    SifDmaDescriptor last, before;
    u64 lastAt = descriptors + 16ull * (u32)(n - 1);
    if (lastAt > 0xFFFFFFF0ull || !eeMemCopyFrom(&last, (u32)lastAt, sizeof last)) {
        conPrintf("sceSifSetDma: descriptor %d at 0x%08llX is not mapped\n", n - 1, lastAt);
        return false;
    }
    if (!eeMemLut[last.source >> 16] || !eeMemLut[last.destination >> 16]) {
        conPrintf("sceSifSetDma: packet at 0x%08X (to 0x%08X) is not mapped\n", last.source, last.destination);
        return false;
    }
    const u8 *packet = eeMemHostReadSpan(last.source, offsetof(SifRpcPacket, text));
    SifRpcPacket p;
    if (!packet) {
        conPrintf("sceSifSetDma: packet at 0x%08X runs past its memory\n", last.source);
        return false;
    }
    memcpy(&p, packet, offsetof(SifRpcPacket, text));
    if (p.command == SIF_CMD_IOP_RESET) {
        iopReset(last.source);
        return true;
    }
    if (p.command != SIF_CMD_RPC_BIND && p.command != SIF_CMD_RPC_CALL)
        return true;
    packet = eeMemHostReadSpan(last.source, sizeof p);
    if (!packet) {
        conPrintf("sceSifSetDma: packet at 0x%08X runs past its memory\n", last.source);
        return false;
    }
    memcpy(&p, packet, sizeof p);
    if (p.command == SIF_CMD_RPC_BIND) {
        rpcBind(p);
        return true;
    }
    const SifDmaDescriptor *send = nullptr;
    if (n >= 2) {
        if (!eeMemCopyFrom(&before, (u32)lastAt - 16, sizeof before))
            conPrintf("sceSifSetDma: descriptor %d at 0x%08llX is not mapped\n", n - 2, lastAt - 16);
        else
            send = &before;
    }
    rpcCall(p, packet, send);
    return true;
}

} // namespace

// Syscall 119 (a0 descriptors, a1 their count).
void sceSifSetDma_isceSifSetDma()
{
    s32 n = (s32)reg(A1);
    u32 ra = reg(RA);
    if (n < 1) {
        ret();
        return;
    }
    // A packet that could not be read is a failed transfer, not a success.
    bool done = runPacket(reg(A0), n);
    eeRegs.pc = ra;
    eeRegs.gpr[V0].UD[0] = done ? 1 : 0;
}

// Syscall 118: every transfer has finished.
void sceSifDmaStat_isceSifDmaStat()
{
    eeRegs.gpr[V0].SD[0] = -1;
    ret();
}

// Syscall 120: restarts SIF0 in chain mode and leaves its CHCR below sp.
void sceSifSetDChain_isceSifSetDChain()
{
    eeMemWrite32(0xB000C000, 0);
    eeMemWrite32(0xB000C020, 0);
    eeMemWrite32(0xB000C000, 0x184);
    u32 chcr = eeMemRead32(0xB000C000);
    u32 at = reg(SP) - 16;
    if (!eeMemCopyTo(at, &chcr, 4))
        conPrintf("sceSifSetDChain: stack word at 0x%08X is not mapped\n", at);
    ret();
}

// Syscall 121 (a0 register, a1 value).
void sceSifSetReg()
{
    u32 r = reg(A0), value = reg(A1);
    if (r == 4) {
        sifRegister4 = value;
    } else if (r == 0x80000001 || r == 0x08000001) {
        u32 target, one = 1;
        if (!eeMemCopyFrom(&target, value + 28, 4) || !eeMemCopyTo(target, &one, 4))
            conPrintf("sceSifSetReg: register %x: address at 0x%08X is not mapped\n", r, value + 28);
    }
    ret();
}

// Syscall 122 (a0 register).
void sceSifGetReg()
{
    u32 r = reg(A0), v;
    if (r == 4) {
        v = sifRegister4Toggle | (sifRegister4 & ~0x40000u) | 0x20000;
        sifRegister4Toggle ^= 0x40000;
    } else if (r == 0x80000000 || r == 0x08000000 || r == 0x80000002) {
        v = 0;
    } else {
        v = 0x60000;
    }
    eeRegs.gpr[V0].SD[0] = (s32)v;
    ret();
}
