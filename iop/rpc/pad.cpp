// The pad servers and the per-frame pad update. A program's pad areas are
// kept as EE addresses and checked again at every update, so a reset or a
// remapped page never leaves a stale host pointer behind.
#include "iop/rpc/pad.h"

#include <cstring>
#include <initializer_list>

#include "core/disc_boot.h"
#include "core/memory.h"
#include "frontend/console.h"
#include "frontend/plugins.h"

namespace {

enum : u32 {
    FIRST_SPAN = 64 + 44,   // the two first-form records up to word 10
    SECOND_SPAN = 64 + 114, // the two second-form records up to bytes 112-113
};

struct PadPort {
    u32 area; // EE address of the pad data
    bool first, second;
    u32 firstRecord, secondRecord;
} pads[2];

void put8(u8 *p, u32 at, u8 v) { p[at] = v; }
void put32(u8 *p, u32 at, u32 v) { memcpy(p + at, &v, 4); }

// The port of send word 1 (0 or 1) and the record address of send word 4,
// with a host view of span bytes there; null with a console line.
u8 *openRecord(const RpcCall &c, u32 span, u32 *port, u32 *address)
{
    *port = rpcSendWord(c, 1);
    *address = rpcSendWord(c, 4);
    if (*port > 1) {
        conPrintf("[RPC:pad] open: no port %u\n", *port);
        return nullptr;
    }
    u8 *p = eeMemHostSpan(*address, span);
    if (!p)
        conPrintf("[RPC:pad] open: the pad record at %08X is not in EE memory\n", *address);
    return p;
}

void markOpen(u32 area)
{
    if (u8 *p = eeMemHostSpan(area, 4))
        p[2] = p[3] = 0xFF;
}

// The two forms of open differ in where their records keep their words and
// where the pad area starts.
struct OpenForm {
    u32 span;        // bytes of the two records that are written
    u32 zeroAt, sixAt, thirtyTwoAt;
    u32 areaOffset;  // pad area = record + this
    bool PadPort::*opened;
    u32 PadPort::*record;
};
const OpenForm firstForm = {FIRST_SPAN, 0, 4, 40, 8, &PadPort::first, &PadPort::firstRecord};
const OpenForm secondForm = {SECOND_SPAN, 88, 112, 96, 0, &PadPort::second, &PadPort::secondRecord};

void openPad(const RpcCall &c, const OpenForm &form)
{
    u32 port, a;
    u8 *p = openRecord(c, form.span, &port, &a);
    if (!p)
        return;
    for (u32 at : {0u, 64u}) {
        put32(p, at + form.zeroAt, 0);
        put8(p, at + form.sixAt, 6);
        put8(p, at + form.sixAt + 1, 0);
        put32(p, at + form.thirtyTwoAt, 32);
    }
    PadPort &pad = pads[port];
    pad.*form.opened = true;
    pad.*form.record = a;
    pad.area = a + form.areaOffset;
    markOpen(pad.area);
    rpcReply(c, 3, 1);
}

void setPair(u32 address, u32 at)
{
    if (u8 *p = eeMemHostSpan(address + at, 2)) {
        p[0] = 6;
        p[1] = 0;
    }
}

} // namespace

u8 padPoll(u32 port, u8 *data, u32 room)
{
    const PadPluginEntryPoints &plugin = port == 1 ? pad1Plugin : pad2Plugin;
    if (!plugin.PADstartPoll || !plugin.PADpoll)
        return 0xFF;
    plugin.PADstartPoll((s32)port);
    u8 id = plugin.PADpoll(0x42);
    plugin.PADpoll(0);
    for (u32 i = 0, n = padDataBytes(id); i < n; i++) {
        u8 b = plugin.PADpoll(0);
        if (i < room)
            data[i] = b;
    }
    return id;
}

void rpcPadUpdate(u32 port)
{
    if (port < 1 || port > 2)
        return;
    PadPort &pad = pads[port - 1];
    if (!pad.first && !pad.second)
        return;
    if (pad.first)
        setPair(pad.firstRecord, 4);
    if (pad.second)
        setPair(pad.secondRecord, 112);
    u8 data[32] = {0xFF, 0xFF};
    padPoll(port, data, sizeof data);
    u8 *area = eeMemHostSpan(pad.area, 6);
    if (!area)
        return;
    area[2] = data[0];
    area[3] = data[1];
    if (data[0] == 0xBF && area[5] < 255)
        area[5]++;
    else if (data[0] == 0xEF && area[5] > 0)
        area[5]--;
}

void rpcPadServer(const RpcCall &c)
{
    switch (rpcSendWord(c, 0)) {
    case 1: openPad(c, secondForm); break;
    case 6: rpcReply(c, 5, 1); break;
    case 9: rpcReply(c, 3, 0); break;
    case 10: rpcReply(c, 4, 1); break;
    case 12: rpcReply(c, 3, 2); break;
    case 13: case 16: rpcReply(c, 3, 1); break;
    case 18: rpcReply(c, 3, memcmp(ioprpVersion, "2110", 4) < 0 ? 768 : 1024); break;
    default: break;
    }
}

void rpcPadCommandServer(const RpcCall &c)
{
    switch (rpcSendWord(c, 0)) {
    case 0x80000100: openPad(c, firstForm); break;
    case 0x80000105: rpcReply(c, 5, rpcSendWord(c, 1) == 0 ? 1 : 0); break;
    case 0x80000108: rpcReply(c, 3, 0); break;
    case 0x80000109: rpcReply(c, 4, 2); break;
    case 0x8000010B: rpcReply(c, 3, 2); break;
    case 0x8000010C: rpcReply(c, 3, 1); break;
    default: break;
    }
}
