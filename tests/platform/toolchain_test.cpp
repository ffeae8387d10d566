// The guest toolchain builds real MIPS programs with our start-up code.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace {

const Elf32_Word mipsMachMask = 0x00FF0000; // the e_flags field naming the processor

// A missing file gives an empty vector, as an empty file does, so callers need only check the
// size.
std::vector<unsigned char> readFile(const std::string &path)
{
    std::vector<unsigned char> data;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    return data;
}

struct GuestCase {
    const char *cpu;
    Elf32_Addr loadAddress;
    Elf32_Word arch, mach; // EF_MIPS_ARCH and EF_MIPS_MACH fields of e_flags
};

// The value of a symbol from the ELF's symbol table, or 0.
Elf32_Addr symbolValue(const std::vector<unsigned char> &elf, const Elf32_Ehdr &eh, const char *name)
{
    // The table's offset and count come from the file, so its end is checked before any header is
    // copied. The size_t factor keeps the product from being done in int.
    if (eh.e_shoff + (size_t)eh.e_shnum * sizeof(Elf32_Shdr) > elf.size())
        return 0;
    for (int i = 0; i < eh.e_shnum; i++) {
        Elf32_Shdr sh, strtab;
        memcpy(&sh, elf.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        // A symbol table's sh_link is the index of the section holding its names; an index past
        // the table would read a header that does not exist.
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= eh.e_shnum)
            continue;
        memcpy(&strtab, elf.data() + eh.e_shoff + sh.sh_link * sizeof strtab, sizeof strtab);
        for (size_t off = 0; off + sizeof(Elf32_Sym) <= sh.sh_size; off += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            // The section's own offset and size are not checked beforehand, so each entry is
            // tested against the file's end before it is copied.
            if (sh.sh_offset + off + sizeof sym > elf.size())
                return 0;
            memcpy(&sym, elf.data() + sh.sh_offset + off, sizeof sym);
            size_t at = strtab.sh_offset + sym.st_name;
            // The comparison includes the terminator, so vorna_end does not match a longer name
            // that starts with it. The bound stops a name at the file's end from being read past
            // it.
            if (at < elf.size() && strncmp((const char *)elf.data() + at, name, elf.size() - at) == 0)
                return sym.st_value;
        }
    }
    return 0;
}

class GuestToolchain : public ::testing::TestWithParam<GuestCase> {};

TEST_P(GuestToolchain, BuildsLittleEndianMipsExecutableAtLoadAddress)
{
    const GuestCase &c = GetParam();
    std::vector<unsigned char> elf = readFile(guestProgram(c.cpu, "toolchain_hello"));
    // ASSERT ends the test here, so an unbuilt program is reported instead of a header being
    // copied from too few bytes.
    ASSERT_GE(elf.size(), sizeof(Elf32_Ehdr));
    Elf32_Ehdr eh;
    memcpy(&eh, elf.data(), sizeof eh);
    EXPECT_EQ(0, memcmp(eh.e_ident, ELFMAG, SELFMAG));
    EXPECT_EQ(ELFCLASS32, eh.e_ident[EI_CLASS]);
    EXPECT_EQ(ELFDATA2LSB, eh.e_ident[EI_DATA]);
    EXPECT_EQ(ET_EXEC, eh.e_type);
    EXPECT_EQ(EM_MIPS, eh.e_machine);
    EXPECT_EQ(c.loadAddress, eh.e_entry);
    EXPECT_EQ(c.arch, eh.e_flags & EF_MIPS_ARCH);
    EXPECT_EQ(c.mach, eh.e_flags & mipsMachMask);

    ASSERT_LE(eh.e_phoff + (size_t)eh.e_phnum * sizeof(Elf32_Phdr), elf.size());
    int loads = 0;
    // Starts at the highest address, so the first PT_LOAD segment replaces it. With no such
    // segment it stays there and the comparison below fails too.
    Elf32_Addr lowest = 0xFFFFFFFF;
    for (int i = 0; i < eh.e_phnum; i++) {
        Elf32_Phdr ph;
        memcpy(&ph, elf.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type != PT_LOAD)
            continue;
        loads++;
        if (ph.p_vaddr < lowest)
            lowest = ph.p_vaddr;
        EXPECT_LE(ph.p_offset + ph.p_filesz, elf.size());
    }
    EXPECT_GE(loads, 1);
    EXPECT_EQ(c.loadAddress, lowest);

    // The start-up code's end label and exit word, found as tests find them.
    Elf32_Addr end = symbolValue(elf, eh, "vorna_end");
    Elf32_Addr exitCode = symbolValue(elf, eh, "vorna_exit_code");
    // symbolValue returns 0 for a missing symbol, which fails these comparisons as well.
    EXPECT_GT(end, c.loadAddress);
    EXPECT_GT(exitCode, c.loadAddress);
}

// The lambda names each instance after its CPU, so results end in /ee or /iop rather than a
// number.
INSTANTIATE_TEST_SUITE_P(Cpus, GuestToolchain,
                         ::testing::Values(GuestCase{"ee", 0x00100000, EF_MIPS_ARCH_3, 0x00920000 /* R5900 */},
                                           GuestCase{"iop", 0x00010000, EF_MIPS_ARCH_1, 0}),
                         [](const ::testing::TestParamInfo<GuestCase> &i) { return std::string(i.param.cpu); });

} // namespace
