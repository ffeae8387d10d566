// The ELF loader: sections or segments into EE RAM, registers, symbols, the
// argument block, and damaged files refused before anything is written.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/elf.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "platform/output.h"
#include "iop/files/cdfs_disc.h"
#include "support/paths.h"

namespace {

// A small hand-made executable: one PT_LOAD segment, an allocated .text, a
// non-allocated section, a .bss, a symbol table and its strings.
struct ElfImage {
    // The whole file. Header at 0, program header at 52, .text data at 0x100, comment data at
    // 0x140, symbols at 0x180, strings at 0x1C0, section headers at 0x200. The accessors below
    // return references into this vector, so resizing it invalidates them.
    std::vector<u8> bytes;

    ElfHeader &header() { return *(ElfHeader *)bytes.data(); }
    ElfProgramHeader &segment() { return *(ElfProgramHeader *)(bytes.data() + 52); }
    ElfSectionHeader &section(int i) { return *(ElfSectionHeader *)(bytes.data() + 0x200 + 40 * i); }
    // Entries are 16 bytes and the strings begin at 0x1C0, so index 3 is the last that fits.
    ElfSymbol &symbol(int i) { return *(ElfSymbol *)(bytes.data() + 0x180 + 16 * i); }
};

// Indexes into the section header table. Entry 0 is the null section ELF reserves, which is why
// the count is 6 for five real sections.
enum { SecText = 1, SecComment = 2, SecBss = 3, SecSymtab = 4, SecStrtab = 5, SectionCount = 6 };

// Builds an image the loader accepts. The tests then change a field or two, so a different result
// comes from that change alone.
ElfImage makeImage()
{
    ElfImage e;
    // The zero fill also supplies the null section and the null symbol, which are never written
    // below.
    e.bytes.assign(0x200 + 40 * SectionCount, 0);
    ElfHeader &h = e.header();
    // The literal is split after \x7F because the E of ELF would otherwise be read as another hex
    // digit. The last three bytes mean 32-bit, little-endian, version 1.
    memcpy(h.e_ident, "\x7F" "ELF\x01\x01\x01", 7);
    h.e_type = 2;
    h.e_machine = 8;
    h.e_version = 1;
    h.e_entry = 0x00100008;
    h.e_phoff = 52;
    h.e_shoff = 0x200;
    h.e_ehsize = 52;
    h.e_phentsize = 32;
    h.e_phnum = 1;
    h.e_shentsize = 40;
    h.e_shnum = SectionCount;
    // The virtual and physical addresses differ, so a test can tell which one is used. 64 bytes
    // are in the file and 96 in memory; the 32 extra are the .bss.
    e.segment() = {1, 0x100, 0x00100000, 0x80100000, 64, 96, 5, 16};
    // The values run from 0xA0 to 0xDF and so never match the 0xEE that fills RAM before each
    // test.
    for (int i = 0; i < 64; i++)
        e.bytes[0x100 + i] = (u8)(0xA0 + i);
    for (int i = 0; i < 16; i++)
        e.bytes[0x140 + i] = 0x5C;
    e.section(SecText) = {0, 1, 6, 0x00100000, 0x100, 64, 0, 0, 16, 0};
    // It has an address but no SHF_ALLOC flag, so a loader that went by the address alone would
    // write to 0x00200000.
    e.section(SecComment) = {0, 1, 0, 0x00200000, 0x140, 16, 0, 0, 1, 0};
    // Starts where .text ends: 0x00100000 + 64 = 0x00100040.
    e.section(SecBss) = {0, 8, 3, 0x00100040, 0x1F0, 32, 0, 0, 16, 0};
    e.section(SecSymtab) = {0, 2, 0, 0, 0x180, 48, SecStrtab, 1, 4, 16};
    // The names start at offsets 1, 6 and 11, which the st_name fields use. The array's own
    // terminator ends "data", for 16 bytes in total.
    const char strings[] = "\0main\0zero\0data";
    memcpy(e.bytes.data() + 0x1C0, strings, sizeof strings);
    e.section(SecStrtab) = {0, 3, 0, 0, 0x1C0, sizeof strings, 0, 0, 1, 0};
    e.symbol(1) = {1, 0x00100010, 8, 0x12, 0, SecText};  // main: FUNC
    e.symbol(2) = {6, 0, 8, 0x12, 0, SecText};           // zero: FUNC at 0, skipped
    return e;
}

std::vector<std::string> boxes;

// Messages are collected, not overwritten, so a test can check that there was exactly one, or
// none.
void captureBox(const char *text, size_t len, void *)
{
    boxes.emplace_back(text, len);
}

// Fixture that gives each test RAM full of 0xEE, zeroed registers, an empty symbol table and a
// hook on message boxes. The parameterised suites below derive from it, and gtest runs the suite
// set-up once for each of them.
class ElfLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, eeMemInit()); }
    void SetUp() override
    {
        // A word that still reads 0xEEEEEEEE was not written by the loader.
        memset(eeMemRam, 0xEE, EE_RAM_SIZE);
        memset(&eeRegs, 0, sizeof eeRegs);
        config.HleBios = 0;
        // The default argument, which the tests expect as argv[1] after a full load.
        strcpy(programArguments, "ez.ipu");
        symClear();
        boxes.clear();
        platformSetMessageBoxHook(captureBox, nullptr);
    }
    void TearDown() override
    {
        platformSetMessageBoxHook(nullptr, nullptr);
        symClear();
    }
    // Takes a plain offset into RAM and does no masking, so an address with segment bits such as
    // 0x80100000 must be reduced first.
    static u32 word(u32 offset)
    {
        u32 v;
        memcpy(&v, eeMemRam + offset, 4);
        return v;
    }
    static std::string text(u32 offset) { return std::string((const char *)eeMemRam + offset); }
};

TEST_F(ElfLoader, SectionsAreLoadedAndSegmentsOnlyRead)
{
    ElfImage e = makeImage();
    ASSERT_EQ(0, elfLoadImage(e.bytes.data(), e.bytes.size(), "demo.elf"));
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00100000, e.bytes.data() + 0x100, 64));
    // NOBITS: file bytes at its offset, zeros past the end of the file.
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00100040, e.bytes.data() + 0x1F0, 16));
    EXPECT_EQ(0u, word(0x00100050 + 12));
    // A section without SHF_ALLOC stays out of RAM.
    EXPECT_EQ(0xEEEEEEEEu, word(0x00200000));
    // The lowest address among the allocated sections. The argument block is later placed below
    // it.
    EXPECT_EQ(0x00100000u, elfLowestLoad);
    EXPECT_EQ(0x00100008u, eeRegs.pc);
    // Registers 29 and 28 are the stack and global pointers in the MIPS convention.
    EXPECT_EQ(0x81F00000u, eeRegs.gpr[29].UL[0]);
    EXPECT_EQ(0x81F80000u, eeRegs.gpr[28].UL[0]);
    EXPECT_TRUE(boxes.empty());
}

// A section count of 0 makes the loader copy the segments instead. That path leaves elfLowestLoad
// at 0xFFFFFFFF, for which elfSetupArgs gives no block, so register 4 ends up 0.
TEST_F(ElfLoader, WithoutSectionsLoadSegmentsAndGiveNoArgumentBlock)
{
    ElfImage e = makeImage();
    e.header().e_shnum = 0;
    e.segment().p_paddr = 0x80300000; // loaded at p_paddr, not p_vaddr
    // A nonzero value beforehand shows that the loader writes the 0 itself.
    eeRegs.gpr[4].UL[0] = 0x1234;
    ASSERT_EQ(0, elfLoadImage(e.bytes.data(), e.bytes.size(), "demo.elf"));
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00300000, e.bytes.data() + 0x100, 64));
    EXPECT_EQ(0xEEEEEEEEu, word(0x00100000));
    EXPECT_EQ(0xFFFFFFFFu, elfLowestLoad);
    EXPECT_EQ(0u, eeRegs.gpr[4].UL[0]);
}

TEST_F(ElfLoader, OnlyNonZeroFunctionSymbolsAreAdded)
{
    ElfImage e = makeImage();
    e.symbol(3) = {11, 0x00100020, 4, 0x11, 0, SecText}; // "data": OBJECT
    // Four entries of 16 bytes, so that the table takes in the symbol just added.
    e.section(SecSymtab).sh_size = 64;
    ASSERT_EQ(0, elfLoadImage(e.bytes.data(), e.bytes.size(), "demo.elf"));
    ASSERT_EQ(1, symCount);
    EXPECT_EQ(0x00100010u, symTable[0].address);
    EXPECT_STREQ("main", symLookup(0x00100010));
}

// A segment reaching past the end of RAM is cut at the end of RAM.
TEST_F(ElfLoader, SegmentsAreClippedToRam)
{
    ElfImage e = makeImage();
    e.header().e_shnum = 0;
    // RAM offset 0x01FFFFF0 leaves room for 16 of the 64 bytes.
    e.segment().p_paddr = 0x81FFFFF0;
    ASSERT_EQ(0, elfLoadImage(e.bytes.data(), e.bytes.size(), "demo.elf"));
    EXPECT_EQ(0, memcmp(eeMemRam + 0x01FFFFF0, e.bytes.data() + 0x100, 16));
    EXPECT_EQ(0xEEEEEEEEu, word(0)); // no wrap to the start either
}

// One program path and argument string with the argv they should give. The name becomes part of
// the gtest test name, so it must be unique and made of letters and digits.
struct ArgsCase {
    const char *name;
    const char *path;
    const char *arguments;
    std::vector<std::string> argv;
};

class ElfArguments : public ElfLoader, public ::testing::WithParamInterface<ArgsCase> {};

// The block begins with a word that is 1 when there are arguments, then the argument count, then
// the argv pointers from offset 8. elfLowestLoad is set by hand, so no program has to be loaded.
TEST_P(ElfArguments, BlockBelowTheLowestLoad)
{
    const ArgsCase &c = GetParam();
    strcpy(programArguments, c.arguments);
    elfLowestLoad = 0x00100000;
    u32 block = elfSetupArgs(c.path);
    u32 n = (u32)c.argv.size();
    ASSERT_NE(0u, block);
    EXPECT_EQ(n > 0 ? 1u : 0u, word(block));
    EXPECT_EQ(n, word(block + 4));
    for (u32 i = 0; i < n; i++)
        EXPECT_EQ(c.argv[i], text(word(block + 8 + 4 * i))) << i;
    // argv[0] is the name, which ends right below the 256 bytes of text.
    std::string name(c.path);
    // Cuts the path after its last slash of either kind, or keeps it whole if there is none:
    // "cdrom0:\NAME.ELF;1" gives "NAME.ELF;1".
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    // For "demo.elf", 8 characters and a terminator, this is 0x00100000 - 256 - 9 = 0x000FFEF7.
    EXPECT_EQ(0x00100000u - 256 - (name.size() + 1), word(block + 8));
}

// Runs of spaces, leading ones included, must not give empty arguments. A space in the program
// name splits it as well, so "my demo" gives two entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElfArguments,
    ::testing::Values(ArgsCase{"Default", "C:\\dir\\demo.elf", "ez.ipu", {"demo.elf", "ez.ipu"}},
                      ArgsCase{"Empty", "/games/demo.elf", "", {"demo.elf"}},
                      ArgsCase{"Disc", "cdrom0:\\NAME.ELF;1", "a  b c", {"NAME.ELF;1", "a", "b", "c"}},
                      ArgsCase{"LeadingSpaces", "demo.elf", "   x", {"demo.elf", "x"}},
                      ArgsCase{"NameWithSpace", "my demo", "", {"my", "demo"}}),
    [](const ::testing::TestParamInfo<ArgsCase> &i) { return std::string(i.param.name); });

TEST_F(ElfLoader, NoRoomForTheArgumentBlock)
{
    // 264 is just the 256 bytes of text and two words. 300 leaves 44 bytes below the text, too few
    // for the 48-character name and its terminator. 0xFFFFFFFF is the value when no section was
    // loaded.
    const u32 lows[] = {0, 264, 0xFFFFFFFF, 300};
    for (u32 low : lows) {
        elfLowestLoad = low;
        EXPECT_EQ(0u, elfSetupArgs("a-rather-long-program-name-that-does-not-fit.elf")) << low;
    }
}

// damage edits a good image in place before it is loaded.
struct DamagedCase {
    const char *name;
    std::function<void(ElfImage &)> damage;
};

class ElfDamaged : public ElfLoader, public ::testing::WithParamInterface<DamagedCase> {};

// Refusal has to come before any side effect: one message naming the file, and pc, RAM and symbols
// as they were.
TEST_P(ElfDamaged, IsReportedAndLoadsNothing)
{
    ElfImage e = makeImage();
    GetParam().damage(e);
    // Differs from the image's entry point 0x00100008, so a pc set by the loader would show.
    eeRegs.pc = 0x00200008;
    EXPECT_EQ(-1, elfLoadImage(e.bytes.data(), e.bytes.size(), "bad.elf"));
    // Fatal, because the next line reads boxes[0].
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("bad.elf"));
    EXPECT_EQ(0x00200008u, eeRegs.pc);
    EXPECT_EQ(0xEEEEEEEEu, word(0x00100000));
    EXPECT_EQ(0xEEEEEEEEu, word(0x00300000));
    EXPECT_EQ(0, symCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElfDamaged,
    ::testing::Values(
        DamagedCase{"TruncatedHeader", [](ElfImage &e) { e.bytes.resize(40); }},
        DamagedCase{"ProgramHeadersPastEnd", [](ElfImage &e) { e.header().e_phoff = (u32)e.bytes.size() - 16; }},
        DamagedCase{"SectionHeadersPastEnd", [](ElfImage &e) { e.header().e_shoff = 0xFFFFFFF0; }},
        DamagedCase{"HugeSectionCount", [](ElfImage &e) { e.header().e_shnum = 0xFFFF; }},
        DamagedCase{"HugeSegmentCount",
                    [](ElfImage &e) {
                        // Without sections the segment path is taken, so the program header count
                        // is what gets tested.
                        e.header().e_shnum = 0;
                        e.header().e_phnum = 0xFFFF;
                    }},
        DamagedCase{"OddSectionHeaderSize", [](ElfImage &e) { e.header().e_shentsize = 20; }},
        DamagedCase{"OddProgramHeaderSize", [](ElfImage &e) { e.header().e_phentsize = 64; }},
        DamagedCase{"SectionDataPastEnd", [](ElfImage &e) { e.section(SecText).sh_size = 0x10000; }},
        DamagedCase{"SectionOffsetWraps",
                    [](ElfImage &e) {
                        // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks like an end
                        // inside the file. The bounds check has to survive that wrap.
                        e.section(SecText).sh_offset = 0xFFFFFFF0;
                        e.section(SecText).sh_size = 0x20;
                    }},
        DamagedCase{"SegmentPastEnd",
                    [](ElfImage &e) {
                        e.header().e_shnum = 0;
                        e.segment().p_filesz = 0x7FFFFFFF;
                    }},
        DamagedCase{"StringTableLinkOutOfRange", [](ElfImage &e) { e.section(SecSymtab).sh_link = 99; }},
        DamagedCase{"StringTablePastEnd", [](ElfImage &e) { e.section(SecStrtab).sh_offset = 0x100000; }},
        DamagedCase{"SymbolTablePastEnd", [](ElfImage &e) { e.section(SecSymtab).sh_size = 0x100000; }},
        DamagedCase{"SymbolNamePastStrings", [](ElfImage &e) { e.symbol(1).st_name = 0x10000; }}),
    [](const ::testing::TestParamInfo<DamagedCase> &i) { return std::string(i.param.name); });

// A name that runs to the end of the string table without a terminator is
// cut there, not read past it.
TEST_F(ElfLoader, UnterminatedLastNameStopsAtTheTableEnd)
{
    ElfImage e = makeImage();
    // The "zero" symbol's name offset 6 now lies past the table, yet the load should succeed, as a
    // symbol at address 0 is skipped.
    e.section(SecStrtab).sh_size = 4; // "\0mai"
    ASSERT_EQ(0, elfLoadImage(e.bytes.data(), e.bytes.size(), "demo.elf"));
    EXPECT_STREQ("mai", symLookup(0x00100010));
}

TEST_F(ElfLoader, RealProgramFromAFile)
{
    // The program is copied under a fixed name so that argv[0] is known to be "demo.elf".
    std::string dir = makeTempDir("elf");
    std::string path = dir + "/demo.elf";
    std::string src = guestProgram("ee", "toolchain_hello");
    FILE *in = fopen(src.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    std::vector<u8> file;
    u8 buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        file.insert(file.end(), buf, buf + n);
    fclose(in);
    FILE *out = fopen(path.c_str(), "wb");
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    ASSERT_EQ(0, elfLoad(path.c_str()));
    ElfHeader h;
    memcpy(&h, file.data(), sizeof h);
    EXPECT_EQ(h.e_entry, eeRegs.pc);
    EXPECT_EQ(0x00100000u, elfLowestLoad);
    // The entry's code is in RAM, and the start-up routine is a named symbol.
    u32 first;
    // The mask turns the entry address into an offset within the 32 MiB of RAM.
    memcpy(&first, eeMemRam + (h.e_entry & 0x1FFFFFF), 4);
    EXPECT_NE(0xEEEEEEEEu, first);
    // Register 4 carries the address of the argument block to the program.
    u32 block = eeRegs.gpr[4].UL[0];
    ASSERT_NE(0u, block);
    EXPECT_EQ(2u, word(block + 4));
    EXPECT_EQ("demo.elf", text(word(block + 8)));
    EXPECT_EQ("ez.ipu", text(word(block + 12)));

    EXPECT_EQ(-1, elfLoad((dir + "/missing.elf").c_str()));
    EXPECT_TRUE(boxes.empty()); // a missing file is no message
}

// Disc paths go to the CD file system, whatever the case of the prefix.
TEST_F(ElfLoader, ProgramFromTheDisc)
{
    std::vector<u8> elf = testdisc::readFile(guestProgram("ee", "toolchain_hello"));
    // Building the string from iterators keeps the zero bytes in the program, where a C string
    // would stop at the first one.
    testdisc::insert(testdisc::buildImage({{"NAME.ELF", std::string(elf.begin(), elf.end())}}, false));
    ASSERT_EQ(0, elfLoad("CDROM0:\\NAME.ELF;1"));
    ElfHeader h;
    memcpy(&h, elf.data(), sizeof h);
    EXPECT_EQ(h.e_entry, eeRegs.pc);
    u32 block = eeRegs.gpr[4].UL[0];
    ASSERT_NE(0u, block);
    // The version suffix ";1" stays in argv[0]; only the device and folder part is removed.
    EXPECT_EQ("NAME.ELF;1", text(word(block + 8)));
    EXPECT_EQ(-1, elfLoad("cdrom0:\\MISSING.ELF;1"));
    testdisc::eject();
}

} // namespace
