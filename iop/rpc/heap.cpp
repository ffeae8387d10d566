/*
 * Passes allocate and free requests to the IOP heap and answers load requests by opening, seeking
 * and closing the named file, on the CD or in the host directory.
 */
#include "iop/rpc/heap.h"

#include <cstring>

#include "frontend/console.h"
#include "iop/files/cdfs.h"
#include "iop/files/host_files.h"
#include "iop/hle/heap.h"

namespace {

// Function 3: the file must open and seek; nothing is loaded.
s32 heapLoad(const RpcCall &c)
{
    char path[HOST_FILE_NAME_MAX + 8];
    if (!rpcSendText(c, 4, path, sizeof path))
        return -1;
    // Named the way fileio open takes them, so both confine alike.
    char *name = rpcSplitDevicePath(path);
    // Unlike fileio open, a path without a device part is refused.
    if (!name)
        return -1;
    if (!strncmp(path, "cdrom", 5)) {
        int h = cdFsOpen(name, 1);
        if (h < 0)
            return -1;
        // Seeks to the end and back only exercise the file; their results do not affect the
        // answer.
        cdFsLseek(h, 0, 2);
        cdFsLseek(h, 0, 0);
        cdFsClose(h);
        return 0;
    }
    // strncmp is nonzero on a mismatch, so only "rom" and "host" devices get past.
    if (strncmp(path, "rom", 3) && strncmp(path, "host", 4))
        return -1;
    int slot = hostFileOpen(name, 0);
    if (slot < 0) {
        conPrintf("[RPC:heap] load: %s:%s cannot be opened in host/\n", path, name);
        return -1;
    }
    hostFileSeek(slot, 0, 2);
    hostFileSeek(slot, 0, 0);
    hostFileClose(slot);
    return 0;
}

} // namespace

void rpcHeapServer(const RpcCall &c)
{
    switch (c.function) {
    case 1: rpcReply(c, 0, iopHeapAllocate(rpcSendWord(c, 0))); break;
    case 2: rpcReply(c, 0, (u32)iopHeapFree(rpcSendWord(c, 0))); break;
    case 3: rpcReply(c, 0, (u32)heapLoad(c)); break;
    // Function 4 gets no reply at all.
    case 4: break;
    default: rpcReply(c, 0, (u32)-1); break;
    }
}
