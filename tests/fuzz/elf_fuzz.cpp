// The ELF loader on arbitrary bytes: it must refuse or load, never read or
// write outside the file image and EE RAM.
#include <cstddef>
#include <cstdint>

#include "core/elf.h"
#include "core/memory.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "platform/output.h"

namespace {
void dropText(const char *, size_t, void *) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (eeMemInit() != 0)
        return 1;
    config.HleBios = 1; // also writes the main thread's argument words
    platformSetMessageBoxHook(dropText, nullptr);
    platformSetConsoleHook(dropText, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    elfLoadImage(data, size, "cdrom0:\\FUZZ.ELF;1");
    symClear();
    return 0;
}
