// Fuzzes the IPU's command processor and macroblock decoder. The input is
// a ctrl word, then records of a command word, a 16-bit length and that
// many stream bytes (pushed to the input queue before the command runs).
// Nothing may read or write outside a table, a window or a queue.
#include <cstring>

#include "core/hw.h"
#include "core/ipu/ipu.h"
#include "core/memory.h"
#include "platform/output.h"

namespace {

void dropText(const char *, size_t, void *) {}
void dropBox(const char *, const char *, void *) {}

u32 word(const u8 *p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (eeMemInit() != 0 || eeHwInit() != 0) return 1;
    eeHwReset();
    platformSetConsoleHook(dropText, nullptr);
    platformSetTitledMessageBoxHook(dropBox, nullptr);
    platformSetMessageBoxHook(dropText, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    if (size < 4) return 0;
    ipuWrite32(0x10002010, IPU_CTRL_RESET);
    ipuWrite32(0x10002010, word(data) & ~IPU_CTRL_RESET);
    size_t at = 4;
    while (at + 6 <= size) {
        u32 command = word(data + at);
        size_t length = (size_t)data[at + 4] | (size_t)data[at + 5] << 8;
        at += 6;
        if (length > size - at) length = size - at;
        eeHwFifoPush(&ipuInQueue, data + at, (u32)length);
        at += length;
        ipuWrite32(0x10002000, command);
        ipuRead32(0x10002000);
        ipuRead32(0x10002010);
        ipuRead32(0x10002020);
        ipuRead64(0x10002030);
        // What a command delivered is not kept: the next one starts empty.
        eeHwFifoClear(&ipuOutQueue);
    }
    eeHwFifoClear(&ipuInQueue);
    return 0;
}
