/*
 * Answers module-load requests as if they had worked, without loading anything. Request texts are
 * copied out by sendText and logged. The one lasting effect is arcArchivePath, which is set when
 * the data-archive module is named.
 */
#include "iop/rpc/loader.h"

#include <cstring>

#include "core/disc_boot.h"
#include "frontend/console.h"
#include "iop/files/host_files.h"

char arcArchivePath[256];

namespace {

// Texts of the send data, cut to what our buffers hold: they are only
// logged or kept.
void sendText(const RpcCall &c, u32 offset, char *out, u32 outSize)
{
    // Set first, so every early return leaves an empty string. The offset test also keeps the
    // subtraction below from wrapping.
    out[0] = '\0';
    if (!c.send || offset >= c.sendSize)
        return;
    u32 room = c.sendSize - offset;
    u32 n = 0;
    // Stops at a NUL, at the end of the send data, or one short of the buffer to leave room for
    // the terminator.
    while (n < room && n + 1 < outSize && c.send[offset + n])
        n++;
    memcpy(out, c.send + offset, n);
    out[n] = '\0';
}

void loadModule(const RpcCall &c)
{
    char path[HOST_FILE_NAME_MAX];
    sendText(c, 8, path, sizeof path);
    // Matches the name anywhere in the path, in capitals only. A later load of the same module
    // replaces the stored path.
    if (strstr(path, "QVDATA.IRX"))
        sendText(c, 267, arcArchivePath, sizeof arcArchivePath);
    conPrintf("[RPC:loadfile] loadModule %s\n", path);
    rpcReply(c, 0, 0);
    char *name = strchr(path, ':');
    if (name && !strncmp(path, "host", 4))
        conPrintf("opening host/%s\n", name + 1);
}

} // namespace

void rpcLoadfileServer(const RpcCall &c)
{
    char text[HOST_FILE_NAME_MAX], more[HOST_FILE_NAME_MAX];
    switch (c.function) {
    case 0: loadModule(c); break;
    case 1:
        sendText(c, 8, text, sizeof text);
        sendText(c, 260, more, sizeof more);
        conPrintf("[RPC:loadfile] sceSifLoadElfPart: %s, %s\n", text, more);
        rpcReply(c, 0, 1);
        break;
    case 6:
        conPrintf("[RPC:loadfile] sceSifLoadModuleBuffer: %X, %d\n", rpcSendWord(c, 0), (int)c.sendSize);
        rpcReply(c, 0, 1);
        break;
    // The version's four characters are returned as one raw word.
    case 255: {
        conPrintf("[RPC:loadfile] moduleVersion=%.4s\n", ioprpVersion);
        u32 version;
        memcpy(&version, ioprpVersion, 4);
        rpcReply(c, 0, version);
        break;
    }
    default: break;
    }
}
