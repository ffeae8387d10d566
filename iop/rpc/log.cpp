/*
 * Prints the text programs send to three log services. All go through printSendText; they differ
 * in which function numbers print, whether a newline is added and whether a reply is written.
 */
#include "iop/rpc/log.h"

#include "frontend/console.h"

namespace {

// The send text up to its NUL, never past the send data.
void printSendText(const RpcCall &c, bool newline)
{
    u32 n = 0;
    if (c.send) {
        // Without a NUL the whole send data is printed, so the text need not be terminated.
        const void *nul = memchr(c.send, 0, c.sendSize);
        n = nul ? (u32)((const u8 *)nul - c.send) : c.sendSize;
    }
    for (u32 done = 0; done < n;) {
        int chunk = n - done < 480 ? (int)(n - done) : 480;
        conPrintf("%.*s", chunk, (const char *)c.send + done);
        done += (u32)chunk;
    }
    if (newline)
        conPrintf("\n");
}

} // namespace

void rpcLogServer(const RpcCall &c)
{
    if (c.function == 1)
        printSendText(c, true);
}

void rpcTextLogServer(const RpcCall &c)
{
    if (c.function == 2304)
        printSendText(c, false);
}

void rpcLogStubServer(const RpcCall &c)
{
    switch (c.function) {
    case 1: printSendText(c, true); break;
    case 2: rpcReply(c, 0, 1); break;
    // Accepted without a reply, unlike unknown functions, which get -1.
    case 3: case 4: case 5: case 6: case 7: case 8: break;
    case 9: case 16: rpcReply(c, 0, 0); break;
    default: rpcReply(c, 0, (u32)-1); break;
    }
}
