// Servers with fixed answers: memory cards (the card images are not
// touched) and two small services.
#include "iop/rpc/fixed.h"

#include "core/memory.h"
#include "frontend/console.h"

void rpcMcdServer(const RpcCall &c)
{
    switch (c.function) {
    case 1: {
        // A card-information record: type 2, 8,000 free clusters, formatted.
        u32 info[37] = {2, 8000};
        // Word 36 is the last of the 148-byte record, at byte 144; the words between stay 0.
        info[36] = 1;
        u32 at = rpcSendWord(c, 7) & 0x1FFFFFFF;
        if (!eeMemCopyTo(at, info, sizeof info))
            conPrintf("[RPC:mcd] the card information at %08X is not in EE memory\n", at);
        // Answers 0 even when the record could not be stored; only the console tells.
        rpcReply(c, 0, 0);
        break;
    }
    case 2: case 113: rpcReply(c, 0, 4); break;
    case 3: case 18: case 114: case 129: rpcReply(c, 0, 0); break;
    case 13: case 118: rpcReply(c, 1, 0); break;
    case 112: case 254:
        rpcReply(c, 0, 0);
        // Reply word 1 covers bytes 4 to 7 and word 2 bytes 8 to 11, so they are written only from
        // receive sizes of 8 and 12 up.
        if (c.receiveSize > 7)
            rpcReply(c, 1, 527);
        if (c.receiveSize > 11)
            rpcReply(c, 2, 527);
        break;
    // Other functions leave the reply area untouched.
    default: break;
    }
}

void rpcServer601(const RpcCall &c)
{
    switch (c.function) {
    case 14: rpcReply(c, 0, rpcSendWord(c, 1) == 1 ? 1 : 0); break;
    case 16: rpcReply(c, 0, rpcSendWord(c, 1)); break;
    case 17: case 18: case 0x100: case 0x101: case 0x1020: case 0x1022: case 0x5005: case 0x5008: case 0x5200:
    case 0x5201:
        rpcReply(c, 0, 1);
        break;
    default: break;
    }
}

void rpcServer901(const RpcCall &c)
{
    // The answer is in reply word 1; word 0 is not written.
    if (c.function == 1)
        rpcReply(c, 1, 1);
}
