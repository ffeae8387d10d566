/* Test GS: keeps the privileged registers, logs writes, GIF transfers and
 * vsyncs, and raises its interrupt on demand. Built again with
 * TEST_GS_MINIMAL (no optional export) and TEST_GS_VERSION (another version
 * word) for the loader's failure paths. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/plugins/plugin_common.h"

#ifndef TEST_GS_VERSION
#define TEST_GS_VERSION PLUGIN_VERSION_WORD(0, 1)
#endif

static uint64_t gsRegs[32];
static void (*gsIrq)(void);
static char gsLine[65536];

/* 0x12000000-0x120000F0 and 0x12001000-0x120010F0, 16 bytes apart. */
static uint64_t *gsReg(uint32_t address)
{
    /* Bit 12 of the address picks the upper 16 entries and bits 4 to 7 the register: 0x120000F0 is
       entry 15, 0x12001000 is 16 and 0x120010F0 is 31. The low four bits drop out, so both halves
       of a register reach the same entry. */
    return &gsRegs[((address >> 8) & 0x10) | ((address >> 4) & 0xF)];
}

TEST_PLUGIN_IDENTITY(PLUGIN_TYPE_GS, TEST_GS_VERSION, "Test GS")

EXPORT int32_t GSinit(void)
{
    pluginLog("GS GSinit");
    memset(gsRegs, 0, sizeof gsRegs);
    return pluginShouldFail("GSinit") ? TEST_PLUGIN_FAILURE : 0;
}

EXPORT void GSshutdown(void) { pluginLog("GS GSshutdown"); }

EXPORT int32_t GSopen(PluginWindowHandle *window, const char *title)
{
    pluginLog("GS GSopen %s", title ? title : "(null)");
    if (pluginShouldFail("GSopen"))
        return TEST_PLUGIN_FAILURE;
    /* No window of its own, unless asked to pretend one (a word that is
     * not the main window's). */
    *window = getenv("VORNA_TEST_GS_OWN_WINDOW") ? (PluginWindowHandle)0x5A5A5A5A : 0;
    return 0;
}

EXPORT void GSclose(void) { pluginLog("GS GSclose"); }

/* Walks GIF tags from data: the qwords up to and including the EOP tag's
 * data, at most limit. Sets *finish when a PACKED A+D writes FINISH. */
static size_t gifWalk(const uint32_t *data, size_t limit, int *finish)
{
    /* Counted in qwords, while data is indexed in 32-bit words, hence the factors of 4. */
    size_t pos = 0;
    while (pos < limit) {
        const uint32_t *tag = data + pos * 4;
        uint32_t nloop = tag[0] & 0x7FFF;
        uint32_t eop = (tag[0] >> 15) & 1;
        uint32_t flg = (tag[1] >> 26) & 3;
        uint32_t nreg = tag[1] >> 28;
        /* The field has four bits, so 16 registers are encoded as 0. */
        if (nreg == 0)
            nreg = 16;
        /* Sixteen 4-bit register descriptors, the first in the lowest bits. */
        uint64_t regs = ((uint64_t)tag[3] << 32) | tag[2];
        pos++;
        size_t size;
        if (flg == 0) {
            /* PACKED data takes one qword per register per loop: NLOOP 2 with 3 registers is 6
               qwords. */
            size = (size_t)nloop * nreg;
            /* A tag can claim more data than the transfer holds, so the scan also stops at limit. */
            for (size_t i = 0; i < size && pos + i < limit; i++) {
                const uint32_t *q = data + (pos + i) * 4;
                /* The descriptors repeat every nreg qwords. Descriptor 0xE is A+D, where the
                   qword's third word carries the number of the register to write. */
                if (((regs >> ((i % nreg) * 4)) & 0xF) == 0xE && (q[2] & 0xFF) == 0x61)
                    *finish = 1;
            }
        } else if (flg == 1) {
            /* REGLIST puts two 64-bit registers in a qword, and an odd total is rounded up: 3
               loops of 3 registers are 9 values in 5 qwords. */
            size = ((size_t)nloop * nreg + 1) / 2;
        } else {
            /* The other two formats carry image data, counted directly in qwords. */
            size = nloop;
        }
        pos += size;
        if (eop)
            break;
    }
    /* The last tag's size may have taken pos past the end; callers log this many qwords, so it
       must stay within limit. */
    return pos < limit ? pos : limit;
}

static void gsAfterTransfer(int finish)
{
    const char *knob = getenv("VORNA_TEST_GS_IRQ_ON_FINISH");
    /* Runs after the transfer is logged, so the interrupt's line follows the transfer that caused
       it. Nothing is raised until a handler has been registered through GSirqCallback. */
    if (finish && knob && strcmp(knob, "1") == 0 && gsIrq) {
        pluginLog("GS irq");
        gsIrq();
    }
}

static void gsLogTransfer(const char *entry, int withCount, const uint32_t *data, size_t qwc)
{
    char *p = gsLine, *end = gsLine + sizeof gsLine;
    p += snprintf(p, (size_t)(end - p), "GS %s", entry);
    if (withCount)
        p += snprintf(p, (size_t)(end - p), " %x", (unsigned)qwc);
    /* Four words to a qword. A transfer too long for gsLine has its last words left out of the
       log. */
    pluginLogWords(p, end, data, qwc * 4);
    pluginLog("%s", gsLine);
}

/* The packet lies in VU1 data memory (16 KiB): never walk past that much. */
EXPORT void GSgifTransfer1(uint32_t *packet)
{
    int finish = 0;
    /* 1024 qwords of 16 bytes are the 16 KiB. This path gets no length, so the walk's result
       decides how much is logged. */
    size_t qwc = gifWalk(packet, 1024, &finish);
    gsLogTransfer("GSgifTransfer1", 0, packet, qwc);
    gsAfterTransfer(finish);
}

/* Paths 2 and 3 are handed their length. */
static void gsCountedTransfer(const char *entry, uint32_t *data, uint32_t qwc)
{
    int finish = 0;
    /* Walked only to find FINISH: the log shows the whole length given, even when the EOP tag's
       data ends earlier. */
    gifWalk(data, qwc, &finish);
    gsLogTransfer(entry, 1, data, qwc);
    gsAfterTransfer(finish);
}

EXPORT void GSgifTransfer2(uint32_t *data, uint32_t qwc) { gsCountedTransfer("GSgifTransfer2", data, qwc); }
EXPORT void GSgifTransfer3(uint32_t *data, uint32_t qwc) { gsCountedTransfer("GSgifTransfer3", data, qwc); }

EXPORT void GSwrite32(uint32_t address, uint32_t value)
{
    pluginLog("GS GSwrite32 %x %x", (unsigned)address, (unsigned)value);
    uint64_t *reg = gsReg(address);
    /* Bit 2 selects the upper half, and the other half is kept: writing 1 to 0x12001004 sets bit
       32 and leaves the low word alone. */
    if (address & 4)
        *reg = (*reg & 0xFFFFFFFFull) | ((uint64_t)value << 32);
    else
        *reg = (*reg & ~0xFFFFFFFFull) | value;
}

EXPORT void GSwrite64(uint32_t address, uint64_t value)
{
    pluginLog("GS GSwrite64 %x %llx", (unsigned)address, (unsigned long long)value);
    *gsReg(address) = value;
}

EXPORT uint32_t GSread32(uint32_t address)
{
    uint64_t reg = *gsReg(address);
    return (uint32_t)(address & 4 ? reg >> 32 : reg);
}

EXPORT uint64_t GSread64(uint32_t address) { return *gsReg(address); }

EXPORT void GSvsync(void) { pluginLog("GS GSvsync"); }

/* Test-only: raise the interrupt now. */
EXPORT void testGsRaiseIrq(void)
{
    if (gsIrq) {
        pluginLog("GS irq");
        gsIrq();
    }
}

#ifndef TEST_GS_MINIMAL
EXPORT void GSkeyEvent(PluginKeyEvent *event)
{
    pluginLog("GS GSkeyEvent %x %x", (unsigned)event->key, (unsigned)event->event);
}

EXPORT void GSmakeSnapshot(const char *directory) { pluginLog("GS GSmakeSnapshot %s", directory); }

EXPORT void GSirqCallback(void (*handler)(void))
{
    pluginLog("GS GSirqCallback %d", handler != NULL);
    /* A null handler turns the interrupt off, since both places that raise it test gsIrq first. */
    gsIrq = handler;
}

/* Result from VORNA_TEST_GS_WINDOW_INFO (decimal, default 0). */
EXPORT int32_t GSsetWindowInfo(GsWindowInfo *info)
{
    pluginLog("GS GSsetWindowInfo %lx %lx %lx", (unsigned long)info->mainWindow, (unsigned long)info->mainMenu,
              (unsigned long)info->statusBar);
    const char *result = getenv("VORNA_TEST_GS_WINDOW_INFO");
    return result ? atoi(result) : 0;
}

EXPORT void GSconfigure(void) { pluginLog("GS GSconfigure"); }
EXPORT void GSabout(void) { pluginLog("GS GSabout"); }
EXPORT int32_t GStest(void) { return pluginShouldFail("GStest") ? TEST_PLUGIN_FAILURE : 0; }
#endif
