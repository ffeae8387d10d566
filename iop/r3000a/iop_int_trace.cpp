// Console tracer of IRX import calls: import stubs carry "addiu $0, $0, n"
// in their delay slot, and the import table before them names the module.
#include "iop/r3000a/iop_int.h"

#include <cstring>

#include "frontend/config.h"
#include "frontend/console.h"
#include "iop/hle/bios.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int_fields.h"

// Reports a few known import calls on the console while PsxOut is set, and carries out console
// writes on the way. The tracer takes the call number from the instruction word, walks back from
// pc to the import table for the module name, then matches the pair. Guest memory is read through
// calls that can fail: a failed peek ends the trace silently, and a failed name copy gives an
// empty name.
static const char *const iopIntrNames[65] = {
    "INT_VBLANK", "INT_GM", "INT_CDROM", "INT_DMA", "INT_RTC0", "INT_RTC1", "INT_RTC2", "INT_SIO0",
    "INT_SIO1", "INT_SPU", "INT_PIO", "INT_EVBLANK", "INT_DVD", "INT_PCMCIA", "INT_RTC3", "INT_RTC4",
    "INT_RTC5", "INT_SIO2", "INT_HTR0", "INT_HTR1", "INT_HTR2", "INT_HTR3", "INT_USB", "INT_EXTR",
    "INT_FWRE", "INT_FDMA", "INT_1A", "INT_1B", "INT_1C", "INT_1D", "INT_1E", "INT_1F",
    "INT_dmaMDECi", "INT_dmaMDECo", "INT_dmaGPU", "INT_dmaCD", "INT_dmaSPU", "INT_dmaPIO", "INT_dmaOTC", "INT_dmaBERR",
    "INT_dmaSPU2", "INT_dma8", "INT_dmaSIF0", "INT_dmaSIF1", "INT_dmaSIO2i", "INT_dmaSIO2o", "INT_2E", "INT_2F",
    "INT_30", "INT_31", "INT_32", "INT_33", "INT_34", "INT_35", "INT_36", "INT_37",
    "INT_38", "INT_39", "INT_3A", "INT_3B", "INT_3C", "INT_3D", "INT_3E", "INT_3F",
    "INT_MAX",
};

static const u32 IMPORT_MAGIC = 0x41E00000;

// 8 guest bytes at address as text; zeros where memory is unmapped.
static void readName8(u32 address, char out[9])
{
    // The ninth byte stays zero and ends the text; the second clear removes anything a failed copy
    // left behind.
    memset(out, 0, 9);
    if (!iopMemCopyFrom(out, address, 8))
        memset(out, 0, 9);
}

// Address of the import table header at or below pc, searching only pc's page.
static bool findImportTable(u32 pc, u32 *table)
{
    u32 pageStart = pc & 0xFFFF0000;
    for (u32 a = pc & ~3u;; a -= 4) {
        u32 w;
        if (!iopMemPeek32(a, &w))
            return false;
        if (w == IMPORT_MAGIC) {
            *table = a;
            return true;
        }
        // Tested before stepping down, so a search in the page at address 0 cannot wrap to the top
        // of memory.
        if (a == pageStart)
            return false;
    }
}

void iopHleTraceImport()
{
    if (!config.PsxOut)
        return;
    // The interpreter's step moves pc on before it calls the handler, so the traced word lies at
    // pc - 4.
    u32 pc = iopRegs.pc, word;
    if (!iopMemPeek32(pc - 4, &word))
        return;
    u32 n = word & 0xFFFF;
    u32 table;
    if (!findImportTable(pc, &table))
        return;
    char module[9];
    readName8(table + 12, module);
    const u32 *r = iopRegs.gpr;

    // Only five characters are compared, so "iomanX" matches too. pc is put back afterwards,
    // whatever the write handler did to it.
    if (strncmp(module, "ioman", 5) == 0 && n == 7 && r[4] == 1) {
        iopHleBiosWrite();
        iopRegs.pc = pc;
    } else if (strncmp(module, "loadcore", 8) == 0 && n == 6) {
        char name[9];
        readName8(r[4] + 12, name);
        conPrintf("loadcore RegisterLibraryEntries (%x): %8.8s\n", pc, name);
    } else if (strncmp(module, "intrman", 7) == 0 && n == 4) {
        // The bound is inclusive because the table has 65 names, 0 to 64; r[4] is unsigned, so a
        // negative number also prints as INT_?.
        const char *intr = r[4] <= 64 ? iopIntrNames[r[4]] : "INT_?";
        conPrintf("intrman RegisterIntrHandler (%x): intr %s, handler %x\n", pc, intr, r[6]);
    } else if (strncmp(module, "sifcmd", 6) == 0 && n == 17) {
        conPrintf("sicmd sceSifRegisterRpc (%x): rpc_id %x\n", pc, r[5]);
    }
}
