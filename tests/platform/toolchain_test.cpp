// The guest toolchain builds real MIPS programs with our start-up code.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace {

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
};

class GuestToolchain : public ::testing::TestWithParam<GuestCase> {};

TEST_P(GuestToolchain, BuildsLittleEndianMipsExecutableAtLoadAddress)
{
    const GuestCase &c = GetParam();
    std::vector<unsigned char> elf = readFile(guestProgram(c.cpu, "toolchain_hello"));
    ASSERT_GE(elf.size(), sizeof(Elf32_Ehdr));
    Elf32_Ehdr eh;
    memcpy(&eh, elf.data(), sizeof eh);
    EXPECT_EQ(0, memcmp(eh.e_ident, ELFMAG, SELFMAG));
    EXPECT_EQ(ELFCLASS32, eh.e_ident[EI_CLASS]);
    EXPECT_EQ(ELFDATA2LSB, eh.e_ident[EI_DATA]);
    EXPECT_EQ(ET_EXEC, eh.e_type);
    EXPECT_EQ(EM_MIPS, eh.e_machine);
    EXPECT_EQ(c.loadAddress, eh.e_entry);

    ASSERT_LE(eh.e_phoff + (size_t)eh.e_phnum * sizeof(Elf32_Phdr), elf.size());
    int loads = 0;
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
}

INSTANTIATE_TEST_SUITE_P(Cpus, GuestToolchain,
                         ::testing::Values(GuestCase{"ee", 0x00100000}, GuestCase{"iop", 0x00010000}),
                         [](const ::testing::TestParamInfo<GuestCase> &i) { return std::string(i.param.cpu); });

} // namespace
