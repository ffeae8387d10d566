// Fuzzes the DECI2 packet handlers. The input is a byte stream as the
// server receives it: packets one after another, each starting with its
// 16-bit length (a length below the header's ends the stream; the last
// packet may be cut short). The first byte picks the HLE or real-BIOS view.
// Nothing may read or write outside the buffers or guest memory.
#include <cstring>

#include "core/memory.h"
#include "debug/deci2/deci2.h"
#include "frontend/config.h"
#include "iop/iop_memory.h"
#include "platform/output.h"

namespace {

void dropText(const char *, size_t, void *) {}
u32 dropPacket(const u8 *packet, u32 length)
{
    // Every reply lies inside the reply buffer.
    volatile u8 sink = length ? packet[length - 1] : 0;
    (void)sink;
    return length;
}

u8 rx[RDBG_BUFFER_SIZE];
u8 tx[RDBG_BUFFER_SIZE];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (eeMemInit() != 0 || iopMemInit() != 0) return 1;
    eeMemReset();
    iopMemReset();
    platformSetConsoleHook(dropText, nullptr);
    rdbgSendFn = dropPacket;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    if (size < 1) return 0;
    config.HleBios = data[0] & 1;
    rdbgEeBreakpointCount = rdbgIopBreakpointCount = 0;
    size_t at = 1;
    char line[RDBG_LOG_SIZE];
    RdbgStatus status;
    while (size - at >= 2) {
        size_t length = rdbgGet16(data + at);
        if (length < sizeof(Deci2Header)) break;
        size_t have = length < size - at ? length : size - at;
        std::memset(rx, 0, sizeof rx);
        std::memcpy(rx, data + at, have);
        at += have;
        bool changed;
        if (!rdbgDispatch(rx, tx, line, &status, &changed)) break;
        if (strnlen(line, sizeof line) == sizeof line) __builtin_trap();
    }
    return 0;
}
