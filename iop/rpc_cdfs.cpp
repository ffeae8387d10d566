/*
 * Answers file lookups and directory listings on the CD. Paths come in the first 1024 bytes of the
 * send data, and entries are written back into that same buffer from byte 1024 on, while the reply
 * carries only the result. A listing is started by function 2 and fetched in portions by function
 * 3. A disc-changed flag is kept between calls.
 */
#include "iop/rpc_cdfs.h"

#include <cstring>

#include "frontend/console.h"
#include "iop/cdfs.h"

u32 rpcCdFsDiscChanged;

namespace {

enum : u32 { RESULT_AREA = 1024, LISTING_MAX = 128 };

// Room for n entries in the result area, as far as the send data reaches.
u32 entriesThatFit(const RpcCall &c)
{
    // Tested first because the subtraction below is unsigned and would wrap for a short request.
    if (!c.send || c.sendSize < RESULT_AREA)
        return 0;
    return (c.sendSize - RESULT_AREA) / sizeof(CdFsTocEntry);
}

s32 findFile(const RpcCall &c)
{
    char path[RESULT_AREA];
    if (!rpcSendText(c, 0, path, sizeof path) || entriesThatFit(c) < 1)
        return -1;
    // Zeroed because it is copied back whatever the lookup returns.
    CdFsTocEntry entry = {};
    int r = cdFsFindFile(path, &entry);
    memcpy(c.send + RESULT_AREA, &entry, sizeof entry);
    return r;
}

s32 listDir(const RpcCall &c)
{
    char path[RESULT_AREA], filter[129];
    if (!rpcSendText(c, 4, path, sizeof path))
        return -1;
    // The filter is kept to 128 characters by the reader anyway.
    filter[0] = '\0';
    // The filter is optional: a request that ends at or before byte 1024 lists with an empty one.
    if (c.send && c.sendSize > RESULT_AREA) {
        u32 room = c.sendSize - RESULT_AREA, n = 0;
        while (n < room && n < 128 && c.send[RESULT_AREA + n])
            n++;
        memcpy(filter, c.send + RESULT_AREA, n);
        filter[n] = '\0';
    }
    return cdFsListDir(path, filter, (int)rpcSendWord(c, 0));
}

s32 listDirNext(const RpcCall &c)
{
    static CdFsTocEntry entries[LISTING_MAX];
    s32 want = (s32)rpcSendWord(c, 0);
    u32 fit = entriesThatFit(c);
    if (fit > LISTING_MAX)
        fit = LISTING_MAX;
    // Asking for 200 entries with room for 50 fetches 50. Clamping before the fetch keeps both the
    // static array and the send buffer from overflowing.
    if (want > (s32)fit) {
        conPrintf("[RPC:cdfs] listing: room for %u of %d entries\n", fit, want);
        want = (s32)fit;
    }
    int n = cdFsListDirNext(entries, want);
    if (n > 0)
        memcpy(c.send + RESULT_AREA, entries, (u32)n * sizeof(CdFsTocEntry));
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
        // Value 0 sets the flag; value 2 reports it in reply word 1 and clears it, so a change is
        // seen once.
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
