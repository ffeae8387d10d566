/* Test SPU2: a plain register file and sound memory; logs every register
 * access and DMA transfer. A DMA write stores at the start of its core's
 * half of sound memory and a DMA read returns from there, so a program can
 * read back what it sent. */
#include <string.h>

#include "tests/plugins/plugin_common.h"

static uint16_t spuRegs[0x400];     /* 0x1F900000-0x1F9007FF */
static uint16_t spuMemory[0x100000]; /* 2 MiB; core 1 uses the upper half */
static uint32_t spuAsyncCalls;

TEST_PLUGIN_IDENTITY(PLUGIN_TYPE_SPU2, PLUGIN_VERSION_WORD(0, 1), "Test SPU2")

EXPORT int32_t SPU2init(void)
{
    pluginLog("SPU2 SPU2init");
    memset(spuRegs, 0, sizeof spuRegs);
    memset(spuMemory, 0, sizeof spuMemory);
    return pluginShouldFail("SPU2init") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void SPU2shutdown(void) { pluginLog("SPU2 SPU2shutdown"); }

EXPORT int32_t SPU2open(PluginWindowHandle *window)
{
    (void)window;
    pluginLog("SPU2 SPU2open");
    return pluginShouldFail("SPU2open") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void SPU2close(void) { pluginLog("SPU2 SPU2close"); }

EXPORT void SPU2write(uint32_t address, uint16_t value)
{
    pluginLog("SPU2 SPU2write %x %x", (unsigned)address, (unsigned)value);
    spuRegs[(address >> 1) & 0x3FF] = value;
}

EXPORT uint16_t SPU2read(uint32_t address)
{
    uint16_t value = spuRegs[(address >> 1) & 0x3FF];
    pluginLog("SPU2 SPU2read %x %x", (unsigned)address, (unsigned)value);
    return value;
}

static void spuDma(const char *entry, int core, int toSound, uint16_t *memory, int32_t halfwords)
{
    uint32_t n = halfwords < 0 ? 0 : (uint32_t)halfwords;
    if (n > 0x80000)
        n = 0x80000;
    uint16_t *sound = spuMemory + (core ? 0x80000 : 0);
    if (toSound)
        memcpy(sound, memory, n * 2);
    else
        memcpy(memory, sound, n * 2);
    pluginLog("SPU2 %s %x %x", entry, (unsigned)halfwords, (unsigned)testPluginFnv(memory, n * 2));
}

EXPORT void SPU2writeDMA4Mem(uint16_t *memory, int32_t n) { spuDma("SPU2writeDMA4Mem", 0, 1, memory, n); }
EXPORT void SPU2readDMA4Mem(uint16_t *memory, int32_t n) { spuDma("SPU2readDMA4Mem", 0, 0, memory, n); }
EXPORT void SPU2interruptDMA4(void) { pluginLog("SPU2 SPU2interruptDMA4"); }
EXPORT void SPU2writeDMA7Mem(uint16_t *memory, int32_t n) { spuDma("SPU2writeDMA7Mem", 1, 1, memory, n); }
EXPORT void SPU2readDMA7Mem(uint16_t *memory, int32_t n) { spuDma("SPU2readDMA7Mem", 1, 0, memory, n); }
EXPORT void SPU2interruptDMA7(void) { pluginLog("SPU2 SPU2interruptDMA7"); }

/* Called every few hundred IOP cycles: counted, not logged. */
EXPORT void SPU2async(uint32_t cycles)
{
    (void)cycles;
    spuAsyncCalls++;
}

EXPORT void SPU2configure(void) { pluginLog("SPU2 SPU2configure"); }
EXPORT void SPU2about(void) { pluginLog("SPU2 SPU2about"); }
EXPORT int32_t SPU2test(void) { return 0; }
