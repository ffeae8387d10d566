// Runs a guest program headlessly: the machine functions the run control
// calls, with the built-in BIOS and the test plugins, until the program
// reaches `vorna_end`, ends through the kernel's Exit (whose console line
// carries the program's status), or the cycle budget is spent.
//
//   vorna-run [--cpu interp|rec] [--budget CYCLES] [--args TEXT] [--plugins DIR] [--iop MODULE.elf] program.elf
//
// --iop loads an IOP program into IOP memory and runs it, before the EE
// program starts, until it parks in its RPC loop (as a module that
// registers a server would).
//
// The memory cards are the desktop program's default files,
// Memcards/Mcd001.mcr and Mcd002.mcr in the working directory.
//
// Exit status: 0 end reached or program ended, 1 budget spent, 2 loading
// failed (or the recompiler stopped on an unrecoverable error).
#include <elf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ee_machine.h"
#include "core/elf.h"
#include "core/r5900/r5900.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/hle/bios.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "recompiler/ee/rec_ee.h"

namespace {

int usage()
{
    fprintf(stderr, "usage: vorna-run [--cpu interp|rec] [--budget CYCLES] [--args TEXT] [--plugins DIR] "
                    "[--iop MODULE.elf] program.elf\n");
    return 2;
}

// The end label, looked up by name in the loader's symbol table.
bool findSymbol(const char *name, u32 *address)
{
    size_t length = strlen(name);
    for (s32 i = 0; i < symCount; i++)
        if (length <= 32 && strncmp(symTable[i].name, name, 32) == 0 && (length == 32 || symTable[i].name[length] == 0)) {
            *address = symTable[i].address;
            return true;
        }
    return false;
}

// Headless, message boxes are lines on standard error: the runner never
// waits for a click, display or not.
void boxToStderr(const char *title, const char *text, void *)
{
    fflush(stdout);
    if (*title)
        fprintf(stderr, "%s: %s\n", title, text);
    else
        fprintf(stderr, "%s\n", text);
}

// Headless, a fatal recompiler error ends the run instead of opening the window.
[[noreturn]] void recompilerFailed()
{
    fflush(stdout);
    fprintf(stderr, "vorna-run: unrecoverable error in the recompiler at pc 0x%08X\n", eeRegs.pc);
    exit(2);
}

// The IOP program's loadable segments into IOP memory, then a run from its
// entry to the RPC loop's return address.
bool runIopModule(const char *path)
{
    std::vector<u8> elf;
    if (FILE *f = fopen(path, "rb")) {
        u8 buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            elf.insert(elf.end(), buf, buf + n);
        fclose(f);
    }
    Elf32_Ehdr eh;
    if (elf.size() < sizeof eh)
        return false;
    memcpy(&eh, elf.data(), sizeof eh);
    if (memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return false;
    for (u32 i = 0; i < eh.e_phnum; i++) {
        Elf32_Phdr ph;
        u64 at = eh.e_phoff + (u64)i * sizeof ph;
        if (at + sizeof ph > elf.size())
            return false;
        memcpy(&ph, elf.data() + at, sizeof ph);
        if (ph.p_type != PT_LOAD || ph.p_memsz == 0)
            continue;
        if (ph.p_filesz > ph.p_memsz || (u64)ph.p_offset + ph.p_filesz > elf.size())
            return false;
        std::vector<u8> image(ph.p_memsz, 0);
        memcpy(image.data(), elf.data() + ph.p_offset, ph.p_filesz);
        if (!iopMemCopyTo(ph.p_vaddr, image.data(), ph.p_memsz))
            return false;
    }
    iopRegs.pc = eh.e_entry;
    return iopHleRunUntil(IOP_HLE_RETURN_ROM, 100000000, "module");
}

void setText(char (&field)[256], const char *text)
{
    snprintf(field, sizeof field, "%s", text);
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long budget = 2000000000ull;
    const char *path = nullptr, *iopModule = nullptr;
    const char *plugins = VORNA_TEST_PLUGIN_DIR;
    int cpu = 1;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--cpu") && i + 1 < argc) {
            const char *name = argv[++i];
            if (!strcmp(name, "rec"))
                cpu = 0;
            else if (strcmp(name, "interp"))
                return usage();
        } else if (!strcmp(argv[i], "--budget") && i + 1 < argc)
            budget = strtoull(argv[++i], nullptr, 0);
        else if (!strcmp(argv[i], "--args") && i + 1 < argc)
            snprintf(programArguments, sizeof programArguments, "%s", argv[++i]);
        else if (!strcmp(argv[i], "--plugins") && i + 1 < argc)
            plugins = argv[++i];
        else if (!strcmp(argv[i], "--iop") && i + 1 < argc)
            iopModule = argv[++i];
        else if (argv[i][0] == '-' || path)
            return usage();
        else
            path = argv[i];
    }
    if (!path)
        return usage();

    setText(config.Bios, "HLE");
    setText(config.PluginsDir, plugins);
    setText(config.GS, "test_gs.so");
    setText(config.PAD1, "test_pad.so");
    setText(config.PAD2, "test_pad_b.so");
    setText(config.SPU2, "test_spu2.so");
    setText(config.CDVD, "test_cdvd.so");
    // The desktop program's card files, in the working directory.
    cfgSetCardDefaults();
    config.PsxOut = 1;
    config.Cpu = cpu;
    recFatalHook = recompilerFailed;
    platformSetTitledMessageBoxHook(boxToStderr, nullptr);

    // As the run control: init, load the plugins, reset, open, run the BIOS
    // and load the program.
    if (eeMachineInit() != 0) {
        fprintf(stderr, "vorna-run: the machine cannot be initialised\n");
        return 2;
    }
    if (pluginLoadAll() != 0) {
        fprintf(stderr, "vorna-run: the test plugins cannot be loaded from %s\n", plugins);
        return 2;
    }
    eeMachineReset();
    if (pluginOpenAll() != 0) {
        fprintf(stderr, "vorna-run: the test plugins cannot be opened\n");
        return 2;
    }
    ExecuteBios();
    if (iopModule && !runIopModule(iopModule)) {
        fprintf(stderr, "vorna-run: the IOP program %s cannot be loaded or run\n", iopModule);
        return 2;
    }
    if (elfLoad(path) != 0) {
        fprintf(stderr, "vorna-run: %s cannot be loaded\n", path);
        return 2;
    }
    u32 end = 0;
    if (!findSymbol("vorna_end", &end))
        fprintf(stderr, "vorna-run: no vorna_end in %s, running to the budget\n", path);

    unsigned long long ran = 0;
    u32 last = eeRegs.cycle;
    int status = 1;
    while (ran < budget) {
        if ((end && eeRegs.pc == end) || eeProgramEnded) {
            status = 0;
            break;
        }
        // The recompiler runs many blocks in its own loop, with the same
        // stops (no vorna_end: an unaligned pc, which is never one).
        unsigned long long left = budget - ran;
        eeRunBlocks(end ? end : 1, left > 0x40000000u ? 0x40000000u : (u32)left);
        ran += (u32)(eeRegs.cycle - last);
        last = eeRegs.cycle;
    }
    fflush(stdout);
    if (status)
        fprintf(stderr, "vorna-run: cycle budget of %llu spent at pc 0x%08X\n", budget, eeRegs.pc);
    pluginCloseAll();
    pluginReleaseAll();
    eeMachineShutdown();
    return status;
}
