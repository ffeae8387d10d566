#include "iop/rpc/cdfs.h"

#include <cstring>

#include "core/memory.h"
#include "frontend/console.h"
#include "iop/files/cdfs.h"

u32 rpcCdFsDiscChanged;

namespace {

enum : u32 { RESULT_AREA = 1024, LISTING_MAX = 128 };

// The caller keeps its results in its own memory at send byte 1024, past
// the request it sends, so the area is checked against EE memory rather
// than the send size. Host view of size bytes there, or null.
u8 *resultArea(const RpcCall &c, u32 size)
{
    u64 at = (u64)c.sendAddress + RESULT_AREA;
    if (!c.send || at + size > 0x100000000ull)
        return nullptr;
    return eeMemHostSpan((u32)at, size);
}

s32 findFile(const RpcCall &c)
{
    char path[RESULT_AREA];
    if (!c.send || !rpcSendText(c, 0, path, sizeof path))
        return -1;
    u8 *to = resultArea(c, sizeof(CdFsTocEntry));
    if (!to) {
        conPrintf("[RPC:cdfs] lookup: the entry at %08X is not in EE memory\n", c.sendAddress + RESULT_AREA);
        return -1;
    }
    CdFsTocEntry entry = {};
    int r = cdFsFindFile(path, &entry);
    if (r == 1)
        memcpy(to, &entry, sizeof entry);
    return r;
}

s32 listDir(const RpcCall &c)
{
    char path[RESULT_AREA], filter[129];
    if (!c.send || !rpcSendText(c, 4, path, sizeof path))
        return -1;
    // A filter longer than 128 characters is cut there (the reader keeps no
    // more); one that runs out of EE memory first is refused.
    u64 at = (u64)c.sendAddress + RESULT_AREA;
    if (at > 0xFFFFFFFFull ||
        (eeMemReadString((u32)at, filter, sizeof filter) < 0 && strlen(filter) < sizeof filter - 1)) {
        conPrintf("[RPC:cdfs] listing: the filter at %08X is not in EE memory\n", (u32)at);
        return -1;
    }
    return cdFsListDir(path, filter, (int)rpcSendWord(c, 0));
}

s32 listDirNext(const RpcCall &c)
{
    static CdFsTocEntry entries[LISTING_MAX];
    if (!c.send)
        return -1;
    s32 want = (s32)rpcSendWord(c, 0);
    s32 fit = want < (s32)LISTING_MAX ? want : (s32)LISTING_MAX;
    while (fit > 0 && !resultArea(c, (u32)fit * sizeof(CdFsTocEntry)))
        fit--;
    if (want > fit) {
        conPrintf("[RPC:cdfs] listing: room for %d of %d entries\n", fit, want);
        want = fit;
    }
    int n = cdFsListDirNext(entries, want);
    u8 *to = n > 0 ? resultArea(c, (u32)n * sizeof(CdFsTocEntry)) : nullptr;
    if (to)
        memcpy(to, entries, (u32)n * sizeof(CdFsTocEntry));
    return n;
}

} // namespace

void rpcCdFsServer(const RpcCall &c)
{
    switch (c.function) {
    case 1: rpcReply(c, 0, (u32)findFile(c)); break;
    case 2: rpcReply(c, 0, (u32)listDir(c)); break;
    case 3: rpcReply(c, 0, (u32)listDirNext(c)); break;
    case 4: break;
    case 5: {
        u32 what = rpcSendWord(c, 0);
        if (what == 0)
            rpcCdFsDiscChanged = 1;
        else if (what == 2) {
            rpcReply(c, 1, rpcCdFsDiscChanged);
            rpcCdFsDiscChanged = 0;
        }
        rpcReply(c, 0, 1);
        break;
    }
    case 6: rpcReply(c, 0, 2); break;
    default: rpcReply(c, 0, (u32)-1); break;
    }
}
