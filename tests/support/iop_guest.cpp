/*
 * Takes a program from an ELF on the host to results read out of emulated IOP memory. Loading
 * resets the CPU, copies the segments, gathers the symbols and only then sets pc and sp; running
 * and reading rely on those symbols, so a load must have succeeded first. The CPU registers and
 * IOP memory are global, so one program is current at a time.
 */
#include "support/iop_guest.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "support/files.h"
#include "support/paths.h"

void iopGuestReset()
{
    // The machine's init may already have set up the IOP side.
    if (!iopMemReadLut) {
        config.Cpu = 1;
        ASSERT_EQ(0, iopCpuInit());
    }
    // Set on each reset, not just at init, because config is shared by the tests in a process.
    config.HleBios = 0;
    iopCpuReset();
}

// Reads the first symbol table only; its sh_link is the section index of the string table holding
// the names. Where a name occurs twice, the later entry wins. False for an ELF with no symbol
// table.
static bool loadSymbols(const std::vector<u8> &elf, const Elf32_Ehdr &eh, IopGuestProgram *program)
{
    for (u32 i = 0; i < eh.e_shnum; i++) {
        Elf32_Shdr sh, strtab;
        if (!readAt(elf, eh.e_shoff + i * sizeof sh, &sh))
            return false;
        if (sh.sh_type != SHT_SYMTAB)
            continue;
        if (!readAt(elf, eh.e_shoff + sh.sh_link * sizeof strtab, &strtab))
            return false;
        for (u32 k = 0; k < sh.sh_size / sizeof(Elf32_Sym); k++) {
            Elf32_Sym sym;
            if (!readAt(elf, sh.sh_offset + k * sizeof sym, &sym) || sym.st_name >= strtab.sh_size)
                return false;
            const char *name = (const char *)elf.data() + strtab.sh_offset + sym.st_name;
            // A name ends at its NUL or at the table's declared size: st_name 15 in a table of 20
            // bytes yields at most 5 characters.
            size_t room = strtab.sh_size - sym.st_name;
            program->symbols[std::string(name, strnlen(name, room))] = sym.st_value;
        }
        return true;
    }
    return false;
}

bool iopGuestLoad(const char *name, IopGuestProgram *program)
{
    iopGuestReset();
    std::vector<u8> elf;
    std::string path = guestProgram("iop", name);
    Elf32_Ehdr eh;
    if (!readFileBytes(path, &elf) || !readAt(elf, 0, &eh) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
        program->error = "cannot read ELF " + path;
        return false;
    }
    for (u32 i = 0; i < eh.e_phnum; i++) {
        Elf32_Phdr ph;
        if (!readAt(elf, eh.e_phoff + i * sizeof ph, &ph)) {
            program->error = "bad program header";
            return false;
        }
        if (ph.p_type != PT_LOAD || ph.p_memsz == 0)
            continue;
        // The offset is checked before the subtraction, which would otherwise wrap. With a file of
        // 1000 bytes, offset 900 and p_filesz 200, 100 < 200 rejects the segment.
        if (ph.p_filesz > ph.p_memsz || ph.p_offset > elf.size() || elf.size() - ph.p_offset < ph.p_filesz) {
            program->error = "bad segment";
            return false;
        }
        // The zeroed tail beyond p_filesz is the program's .bss.
        std::vector<u8> image(ph.p_memsz, 0);
        memcpy(image.data(), elf.data() + ph.p_offset, ph.p_filesz);
        if (!iopMemCopyTo(ph.p_vaddr, image.data(), ph.p_memsz)) {
            program->error = "segment outside IOP memory";
            return false;
        }
    }
    // iopGuestRun looks vorna_end up with at(), which throws when the name is absent, so such a
    // program is refused here.
    if (!loadSymbols(elf, eh, program) || !program->symbols.count("vorna_end")) {
        program->error = "no vorna_end symbol";
        return false;
    }
    program->entry = eh.e_entry;
    iopRegs.pc = eh.e_entry;
    iopRegs.gpr[29] = 0x001F0000;
    return true;
}

bool iopGuestRun(const IopGuestProgram &program, u32 cycleBudget)
{
    u32 end = program.symbols.at("vorna_end");
    u32 start = iopRegs.cycle;
    // Every block moves the cycle count on, so the block count stays below the
    // budget; it also ends a run whose blocks no longer move time (a back end
    // left by a fatal error).
    for (u32 blocks = 0; iopRegs.pc != end; blocks++) {
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 is 0x20
        // cycles. Checks fall between blocks, so the last block may overshoot the budget.
        if (iopRegs.cycle - start >= cycleBudget || blocks >= cycleBudget)
            return false;
        iopCpu->executeBlock();
    }
    return true;
}

u32 iopGuestSymbol(const IopGuestProgram &program, const char *name)
{
    auto it = program.symbols.find(name);
    EXPECT_NE(it, program.symbols.end()) << "missing symbol " << name;
    return it == program.symbols.end() ? 0 : it->second;
}

u32 iopGuestWord(u32 address)
{
    u32 w = 0;
    EXPECT_TRUE(iopMemPeek32(address, &w)) << std::hex << address;
    return w;
}

// A missing symbol counts as address 0, so the read still happens, with the failure already
// recorded.
u32 iopGuestArray(const IopGuestProgram &program, const char *symbol, u32 index)
{
    return iopGuestWord(iopGuestSymbol(program, symbol) + 4 * index);
}
