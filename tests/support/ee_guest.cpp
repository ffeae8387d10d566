// Guest-program runner for the EE tests.
#include "ee_guest.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tlb.h"
#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "recompiler/ee/rec_ee.h"
#include "files.h"
#include "paths.h"
#include <gtest/gtest.h>
#include "platform/output.h"

namespace {

// Guest output gathered since the last eeGuestReset, which empties it. It is appended to by the
// console hook and handed out by reference through eeGuestConsole.
std::string consoleText;

void captureConsole(const char *text, size_t len, void *) { consoleText.append(text, len); }

// Shared by eeGuestUseCpu and eeGuestReset, so whichever comes first initialises the machine and
// the other skips it.
bool machineReady;
int guestCpu = 1;
bool recompilerReady;

// Without a GS plugin loaded, the entries the machine calls do nothing.
void standInGsEntries()
{
    GsPluginEntryPoints &gs = gsPlugin;
    if (!gs.GSgifTransfer1) gs.GSgifTransfer1 = [](u32 *) {};
    if (!gs.GSgifTransfer2) gs.GSgifTransfer2 = [](u32 *, u32) {};
    if (!gs.GSgifTransfer3) gs.GSgifTransfer3 = [](u32 *, u32) {};
    if (!gs.GSwrite32) gs.GSwrite32 = [](u32, u32) {};
    if (!gs.GSwrite64) gs.GSwrite64 = [](u32, u64) {};
    if (!gs.GSread32) gs.GSread32 = [](u32) -> u32 { return 0; };
    if (!gs.GSread64) gs.GSread64 = [](u32) -> u64 { return 0; };
    if (!gs.GSvsync) gs.GSvsync = [] {};
}

// These structs mirror the file layout byte for byte, since readAt fills them directly. Here 16 +
// 2*2 + 5*4 + 6*2 gives 52 bytes without padding.
struct Elf32Header {
    u8 ident[16];
    u16 type, machine;
    u32 version, entry, phoff, shoff, flags;
    u16 ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};
struct Elf32Phdr {
    u32 type, offset, vaddr, paddr, filesz, memsz, flags, align;
};
struct Elf32Shdr {
    u32 name, type, flags, addr, offset, size, link, info, addralign, entsize;
};
struct Elf32Sym {
    u32 name, value, size;
    u8 info, other;
    u16 shndx;
};

bool fail(std::string *error, const std::string &why)
{
    if (error) *error = why;
    return false;
}

} // namespace

// Zero selects the recompiler, any other value the interpreter. The choice takes effect at the
// next eeGuestReset, which sets eeCpu from guestCpu. If an init fails, the previous choice stays.
bool eeGuestUseCpu(int cpu)
{
    if (cpu == 0 && !recompilerReady) {
        if (!machineReady) {
            config.Cpu = 1;
            if (eeMachineInit() != 0) return false;
            machineReady = true;
        }
        if (eeCpuRecompiler.init() != 0) return false;
        recompilerReady = true;
    }
    guestCpu = cpu;
    return true;
}

bool eeGuestReset()
{
    config.Cpu = 1;
    config.PsxOut = 1;
    std::strcpy(config.Bios, "HLE");
    if (!machineReady) {
        if (eeMachineInit() != 0) return false;
        machineReady = true;
    }
    config.Cpu = guestCpu;
    eeCpu = guestCpu ? &eeCpuInterpreter : &eeCpuRecompiler;
    platformSetConsoleHook(captureConsole, nullptr);
    standInGsEntries();
    eeMachineReset();
    // Raw programs own the whole machine: drop what the kernel planted.
    std::memset(eeMemRam, 0, EE_RAM_SIZE);
    std::memset(eeMemScratchpad, 0, EE_SCRATCHPAD_SIZE);
    std::memset(eeMemBios, 0, EE_BIOS_SIZE);
    std::memset(eeTlb, 0, sizeof(eeTlb));
    // The IOP stays parked where the built-in kernel keeps it idle.
    iopRegs.pc = 0xBFC00004;
    // Cleared last because the hook is already installed during the machine reset, whose output
    // must not count as the guest's.
    consoleText.clear();
    return true;
}

// Call after eeGuestReset, which would otherwise wipe the loaded segments. A failure can leave
// earlier segments in memory, but pc, the stack pointer and the program's entry and symbols are
// set only once every segment is placed.
bool eeGuestLoad(const std::string &path, EeGuestProgram *program, std::string *error, u32 sp)
{
    std::vector<u8> file;
    if (!readFileBytes(path, &file)) return fail(error, "cannot open " + path);

    Elf32Header h;
    if (!readAt(file, 0, &h) || std::memcmp(h.ident, "\x7F" "ELF", 4) != 0 || h.ident[4] != 1 || h.ident[5] != 1 ||
        h.machine != 8)
        return fail(error, "not a 32-bit little-endian MIPS ELF: " + path);

    for (u32 i = 0; i < h.phnum; i++) {
        Elf32Phdr ph;
        if (!readAt(file, h.phoff + i * h.phentsize, &ph)) return fail(error, "truncated program headers");
        if (ph.type != 1 || ph.memsz == 0) continue;
        // The offset is checked before the subtraction so that it cannot wrap. In a 0x1000-byte
        // file, offset 0xF00 leaves 0x100 bytes, so a filesz of 0x200 is rejected.
        if (ph.filesz > ph.memsz || ph.offset > file.size() || file.size() - ph.offset < ph.filesz)
            return fail(error, "segment outside the file");
        u8 *dst = eeMemHostSpan(ph.paddr, ph.memsz);
        if (!dst) return fail(error, "segment outside EE memory");
        std::memcpy(dst, file.data() + ph.offset, ph.filesz);
        // The part of the segment beyond its file data must read as zero: filesz 0x100 with memsz
        // 0x180 clears 0x80 bytes.
        std::memset(dst + ph.filesz, 0, ph.memsz - ph.filesz);
    }

    program->entry = h.entry;
    program->symbols.clear();
    for (u32 i = 0; i < h.shnum; i++) {
        Elf32Shdr sh, strtab;
        if (!readAt(file, h.shoff + i * h.shentsize, &sh)) return fail(error, "truncated section headers");
        if (sh.type != 2) continue; // SHT_SYMTAB
        // A symbol table's link field is the section index of its string table.
        if (!readAt(file, h.shoff + sh.link * h.shentsize, &strtab)) return fail(error, "bad string table");
        // Only whole 16-byte entries are read: a size of 40 gives the symbols at 0 and 16 and
        // ignores the last 8 bytes.
        for (u32 off = 0; off + sizeof(Elf32Sym) <= sh.size; off += sizeof(Elf32Sym)) {
            Elf32Sym sym;
            if (!readAt(file, sh.offset + off, &sym)) break;
            u32 at = strtab.offset + sym.name;
            if (sym.name >= strtab.size || at >= file.size()) continue;
            const char *name = (const char *)file.data() + at;
            // Bounded by the end of the file, as the name may lack a terminator.
            size_t len = strnlen(name, file.size() - at);
            // Unnamed symbols are dropped, and a repeated name keeps its last value.
            if (len) program->symbols[std::string(name, len)] = sym.value;
        }
    }

    eeRegs.pc = h.entry;
    eeRegs.gpr[29].UD[0] = sp;
    return true;
}

// Returns 0 for an unknown name, so a symbol whose value is 0 looks the same as a missing one.
u32 eeGuestSymbol(const EeGuestProgram &program, const char *name)
{
    auto it = program.symbols.find(name);
    return it == program.symbols.end() ? 0 : it->second;
}

// False means either no vorna_end symbol or a spent budget.
bool eeGuestRun(const EeGuestProgram &program, u32 budget)
{
    u32 end = eeGuestSymbol(program, "vorna_end");
    if (!end) return false;
    u32 start = eeRegs.cycle;
    while (eeRegs.pc != end) {
        // Unsigned subtraction survives a wrap of the cycle counter: from 0xFFFFFFF0 to 0x10 is
        // 0x20 cycles.
        u32 spent = eeRegs.cycle - start;
        if (spent >= budget) return false;
        // The recompiler runs many blocks in its own loop, with the same stops.
        if (eeProgramEnded)
            eeCpu->executeBlock();
        else
            eeRunBlocks(end, budget - spent);
    }
    return true;
}

bool eeGuestRunProgram(const char *name, EeGuestProgram *program, u32 budget)
{
    std::string error;
    if (!eeGuestReset()) {
        ADD_FAILURE() << "machine init failed";
        return false;
    }
    if (!eeGuestLoad(guestProgram("ee", name), program, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    if (!eeGuestRun(*program, budget)) {
        ADD_FAILURE() << name << " did not reach vorna_end; pc = " << std::hex << eeRegs.pc;
        return false;
    }
    return true;
}

u32 eeGuestRead32(u32 address)
{
    u32 v = 0;
    eeMemCopyFrom(&v, address, 4);
    return v;
}

u64 eeGuestRead64(u32 address)
{
    u64 v = 0;
    eeMemCopyFrom(&v, address, 8);
    return v;
}

// Slots count words, so slot 3 from base 0x1000 reads 0x100C. A mismatch does not stop the loop,
// and each wrong slot is reported.
void eeGuestExpectWords(u32 base, const EeGuestWord *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const EeGuestWord &e = cases[i];
        EXPECT_EQ(e.value, eeGuestRead32(base + e.slot * 4)) << std::hex << "slot " << e.slot << ": " << e.what;
    }
}

const std::string &eeGuestConsole() { return consoleText; }
