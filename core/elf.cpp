// ELF loader. The file is read whole into host memory, every header field
// the loader follows is checked against the file and EE RAM, and only then
// is anything written to RAM or to the registers: a damaged file is reported
// once and leaves the machine as it was.
#include "core/elf.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <strings.h>

#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/symbols.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "iop/files/cdfs.h"
#include "platform/intl.h"
#include "recompiler/ee/rec_ee.h"

// Records of the image parsed last. elfReadHeader overwrites elfHeader as soon as the file is long
// enough, even if a later check rejects it; the two tables are heap copies owned here and live
// until the next elfLoadImage frees them.
ElfHeader elfHeader;
ElfProgramHeader *elfProgramHeaders = nullptr;
ElfSectionHeader *elfSectionHeaders = nullptr;
// Lowered by elfLoadSections alone: a program loaded through its segments leaves it at 0xFFFFFFFF,
// and elfSetupArgs then builds no argument block.
u32 elfLowestLoad = 0xFFFFFFFF;
char programArguments[256] = "ez.ipu";

namespace {

const u32 RamSize = 0x2000000;
// Folds a guest address to a RAM offset: 0x80100000 becomes 0x00100000.
const u32 RamMask = 0x1FFFFFF;
// The limit also keeps the size within the u32 and int that elfReadFile takes and returns.
const u32 MaxFileSize = 128u << 20; // far more than a program that fits in RAM

enum { PtLoad = 1, ShtSymtab = 2, ShtNobits = 8, ShfAlloc = 2, SttFunc = 2 };

// Both prefixes are 7 characters long, which is what the callers' path + 7 relies on.
bool isDiscPath(const char *path)
{
    return strncasecmp(path, "cdrom0:", 7) == 0 || strncasecmp(path, "cdrom1:", 7) == 0;
}

// The disc's entry for a "cdrom0:"/"cdrom1:" path; false when it has none.
bool findOnDisc(const char *path, CdFsTocEntry *entry)
{
    cdFsInit();
    return cdFsFindFile(path + 7, entry) == 1;
}

// Size of the file, or -1 when it does not exist.
long long fileSize(const char *path)
{
    if (isDiscPath(path)) {
        CdFsTocEntry entry;
        if (!findOnDisc(path, &entry))
            return -1;
        return entry.fileSize;
    }
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// Compares by subtraction, so offset + length can't wrap. In a file of 100 bytes, offset 90 passes
// with length 10 and fails with 11; an empty span at offset 100 passes.
bool inFile(u32 offset, u64 length, size_t size)
{
    return offset <= size && length <= size - offset;
}

int damaged(const char *path, const char *why)
{
    // The header-size reasons keep their own untranslated wording.
    guiMsgPrintf(dgettext("vorna", "Invalid ELF file %s: %s\n"), path, dgettext("vorna", why));
    return -1;
}

// Nulls the pointers as well, because a rejected load calls this twice, possibly before either
// table was allocated.
void freeTables()
{
    free(elfProgramHeaders);
    free(elfSectionHeaders);
    elfProgramHeaders = nullptr;
    elfSectionHeaders = nullptr;
}

// Copies into RAM at offset dest whatever of [src, src + length) lies in the
// file, zeros for the rest, never past the end of RAM.
void loadSpan(u32 dest, const u8 *file, size_t size, u32 src, u32 length)
{
    // Callers mask dest with RamMask, so room is at least 1. A span of 0x40 bytes at 0x1FFFFF0 is
    // cut to 0x10.
    u32 room = RamSize - dest;
    if (length > room)
        length = room;
    u32 have = 0;
    // src may lie past the end of the file for a NOBITS section, whose offset goes unchecked; size
    // - src would wrap without this test.
    if (src < size)
        have = (u32)(size - src) < length ? (u32)(size - src) : length;
    if (have)
        memcpy(eeMemRam + dest, file + src, have);
    memset(eeMemRam + dest + have, 0, length - have);
    recClearRam(dest, length);
}

// Header and tables: checked, then copied into the loader's records.
const char *elfReadHeader(const u8 *file, size_t size)
{
    if (size < sizeof(ElfHeader))
        return N_("the file header is truncated");
    memcpy(&elfHeader, file, sizeof elfHeader);
    const ElfHeader &h = elfHeader;
    // The entry size matters only when there are entries; with a matching size the tables can be
    // copied as arrays of the structs.
    if (h.e_shnum && h.e_shentsize != sizeof(ElfSectionHeader))
        return "size of section header not standard";
    if (h.e_phnum && h.e_phentsize != sizeof(ElfProgramHeader))
        return "size of program header not standard";
    if (h.e_phnum && !inFile(h.e_phoff, (u64)h.e_phnum * sizeof(ElfProgramHeader), size))
        return N_("the program headers lie outside the file");
    if (h.e_shnum && !inFile(h.e_shoff, (u64)h.e_shnum * sizeof(ElfSectionHeader), size))
        return N_("the section headers lie outside the file");
    if (h.e_phnum) {
        // An error return from here on may leave a table allocated; elfLoadImage frees it.
        elfProgramHeaders = (ElfProgramHeader *)malloc(h.e_phnum * sizeof(ElfProgramHeader));
        if (!elfProgramHeaders)
            return N_("out of memory");
        memcpy(elfProgramHeaders, file + h.e_phoff, h.e_phnum * sizeof(ElfProgramHeader));
    }
    if (h.e_shnum) {
        elfSectionHeaders = (ElfSectionHeader *)malloc(h.e_shnum * sizeof(ElfSectionHeader));
        if (!elfSectionHeaders)
            return N_("out of memory");
        memcpy(elfSectionHeaders, file + h.e_shoff, h.e_shnum * sizeof(ElfSectionHeader));
    }
    return nullptr;
}

// The symbol table in use: the last SYMTAB section and its string table.
int symtabIndex = -1;
// Valid whenever symtabIndex is not negative, once checkContents has succeeded.
int strtabIndex = -1;

const char *checkContents(size_t size)
{
    const ElfHeader &h = elfHeader;
    // Forgets the previous image's tables, whose indices could lie outside the new section table.
    symtabIndex = strtabIndex = -1;
    if (h.e_shnum == 0) {
        // Segments are checked only when there are no sections, the same choice
        // elfLoadProgramHeaders makes. A change to one must be made in the other.
        for (u32 i = 0; i < h.e_phnum; i++) {
            const ElfProgramHeader &p = elfProgramHeaders[i];
            if (p.p_type == PtLoad && !inFile(p.p_offset, p.p_filesz, size))
                return N_("a segment lies outside the file");
        }
        return nullptr;
    }
    for (u32 i = 0; i < h.e_shnum; i++) {
        const ElfSectionHeader &s = elfSectionHeaders[i];
        // A NOBITS section takes zeros where it passes the end of the file.
        if ((s.sh_flags & ShfAlloc) && s.sh_type != ShtNobits && !inFile(s.sh_offset, s.sh_size, size))
            return N_("a section lies outside the file");
        if (s.sh_type == ShtSymtab)
            symtabIndex = (int)i;
    }
    if (symtabIndex < 0)
        return nullptr;
    const ElfSectionHeader &sym = elfSectionHeaders[symtabIndex];
    // sh_link is used as an index into the section table, so it must be checked before the string
    // table's header is read.
    if (sym.sh_link >= h.e_shnum)
        return N_("the symbol table names no string table");
    strtabIndex = (int)sym.sh_link;
    const ElfSectionHeader &str = elfSectionHeaders[strtabIndex];
    if (!inFile(sym.sh_offset, sym.sh_size, size))
        return N_("the symbol table lies outside the file");
    if (!inFile(str.sh_offset, str.sh_size, size))
        return N_("the string table lies outside the file");
    return nullptr;
}

// Must follow checkContents, which sets the indices and proves both tables lie in the file. It
// filters symbols exactly as elfLoadSections does, so that function can use st_name unchecked.
const char *checkSymbolNames(const u8 *file)
{
    if (symtabIndex < 0)
        return nullptr;
    const ElfSectionHeader &sym = elfSectionHeaders[symtabIndex];
    const ElfSectionHeader &str = elfSectionHeaders[strtabIndex];
    u32 count = sym.sh_size / sizeof(ElfSymbol);
    // Entry 0 of an ELF symbol table is reserved. A partial entry at the end is dropped by the
    // division: 40 bytes give a count of 2, so just entry 1 is looked at.
    for (u32 k = 1; k < count; k++) {
        ElfSymbol e;
        memcpy(&e, file + sym.sh_offset + k * sizeof(ElfSymbol), sizeof e);
        if (e.st_value && (e.st_info & 0xF) == SttFunc && e.st_name >= str.sh_size)
            return N_("a symbol name lies outside the string table");
    }
    return nullptr;
}

void elfLoadProgramHeaders(const u8 *file, size_t size)
{
    if (elfHeader.e_shnum)
        return; // sections are loaded instead
    for (u32 i = 0; i < elfHeader.e_phnum; i++) {
        const ElfProgramHeader &p = elfProgramHeaders[i];
        if (p.p_type == PtLoad)
            loadSpan(p.p_paddr & RamMask, file, size, p.p_offset, p.p_filesz);
    }
}

void elfLoadSections(const u8 *file, size_t size)
{
    for (u32 i = 0; i < elfHeader.e_shnum; i++) {
        const ElfSectionHeader &s = elfSectionHeaders[i];
        if (!(s.sh_flags & ShfAlloc))
            continue;
        u32 dest = s.sh_addr & RamMask;
        // Tracked for the argument block, which elfSetupArgs places directly below the lowest
        // section.
        if (dest < elfLowestLoad)
            elfLowestLoad = dest;
        loadSpan(dest, file, size, s.sh_offset, s.sh_size);
    }
    if (symtabIndex < 0)
        return;
    const ElfSectionHeader &sym = elfSectionHeaders[symtabIndex];
    const ElfSectionHeader &str = elfSectionHeaders[strtabIndex];
    const char *strings = (const char *)file + str.sh_offset;
    u32 count = sym.sh_size / sizeof(ElfSymbol);
    for (u32 k = 1; k < count; k++) {
        ElfSymbol e;
        memcpy(&e, file + sym.sh_offset + k * sizeof(ElfSymbol), sizeof e);
        if (!e.st_value || (e.st_info & 0xF) != SttFunc)
            continue;
        // The name may run to the end of the table without a terminator.
        char name[33];
        // At least 1, since checkSymbolNames rejected any offset at or past the table's end. With
        // a 20-byte table and st_name 15, no more than 5 characters are read; longer names are cut
        // at 32.
        u32 room = str.sh_size - e.st_name;
        u32 n = (u32)strnlen(strings + e.st_name, room < 32 ? room : 32);
        memcpy(name, strings + e.st_name, n);
        name[n] = 0;
        symAdd(e.st_value, name);
    }
}

} // namespace

int elfReadFile(const char *path, void *buffer, u32 offset, u32 size)
{
    // Clearing first makes a read past the end yield zeros, and leaves zeros after a short read.
    memset(buffer, 0, size);
    if (isDiscPath(path)) {
        CdFsTocEntry entry;
        if (!findOnDisc(path, &entry))
            return -1;
        if (offset >= entry.fileSize)
            return (int)size;
        int fd = cdFsOpen(path + 7, 1);
        if (fd < 0)
            return -1;
        cdFsLseek(fd, (s32)offset, 0);
        int got = cdFsRead(fd, buffer, (s32)size);
        cdFsClose(fd);
        return got;
    }
    FILE *f = fopen(path, "rb");
    if (!f)
        return -1;
    // An offset equal to the file's length already counts as past the end.
    if (fseek(f, 0, SEEK_END) != 0 || ftell(f) < 0 || (unsigned long)ftell(f) <= offset) {
        fclose(f);
        return (int)size;
    }
    fseek(f, (long)offset, SEEK_SET);
    size_t got = fread(buffer, 1, size, f);
    fclose(f);
    return (int)got;
}

int elfLoadImage(const u8 *file, size_t size, const char *path)
{
    elfLowestLoad = 0xFFFFFFFF;
    freeTables();
    const char *why = elfReadHeader(file, size);
    if (!why)
        why = checkContents(size);
    // Each check relies on the one before it, so the first failure ends the chain.
    if (!why)
        why = checkSymbolNames(file);
    if (why) {
        freeTables();
        return damaged(path, why);
    }
    eeRegs.pc = elfHeader.e_entry;
    elfLoadProgramHeaders(file, size);
    elfLoadSections(file, size);
    eeRegs.gpr[29].UL[0] = 0x81F00000;
    eeRegs.gpr[28].UL[0] = 0x81F80000;
    // Must come after elfLoadSections, which sets elfLowestLoad. By the MIPS convention, registers
    // 29, 28 and 4 are the stack pointer, the global pointer and the first argument.
    eeRegs.gpr[4].UL[0] = elfSetupArgs(path);
    return 0;
}

bool elfFileExists(const char *path)
{
    return fileSize(path) >= 0;
}

int elfLoad(const char *path)
{
    long long size = fileSize(path);
    if (size < 0)
        return -1;
    // Reset here too, so that a failure before elfLoadImage doesn't leave the previous program's
    // value.
    elfLowestLoad = 0xFFFFFFFF;
    if (size > MaxFileSize)
        return damaged(path, N_("the file is too large"));
    // malloc(0) may return null. One byte lets an empty file go on to be reported as having a
    // truncated header, not as out of memory.
    u8 *file = (u8 *)malloc(size ? (size_t)size : 1);
    if (!file)
        return damaged(path, N_("out of memory"));
    int got = elfReadFile(path, file, 0, (u32)size);
    if (got != (int)size) {
        free(file);
        return damaged(path, N_("the file cannot be read whole"));
    }
    int r = elfLoadImage(file, (size_t)size, path);
    free(file);
    return r;
}

// Builds downwards from the lowest section: 256 bytes of argument text, the program name, then a
// word-aligned block of flag, count and argv pointers. With the lowest load at 0x100000, name
// PROG.ELF and arguments "ez.ipu", the text is at 0xFFF00, the name at 0xFFEF7, words is 0xFFEF4
// and the block starts at 0xFFEE4.
u32 elfSetupArgs(const char *path)
{
    if (elfLowestLoad == 0xFFFFFFFF || elfLowestLoad <= 264)
        return 0;
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    u32 nameLength = (u32)strlen(name);
    u32 text = elfLowestLoad - 256;
    // Keeps the subtraction below from wrapping.
    if (nameLength + 1 > text)
        return 0;
    u32 a = text - (nameLength + 1);

    // Count the tokens first: the block must fit above RAM offset 0.
    char args[256];
    memcpy(args, programArguments, sizeof args);
    args[255] = 0;
    size_t textLength = strlen(args);
    // The scans cover all 256 bytes, so leftovers behind the terminator would be taken for more
    // arguments.
    memset(args + textLength, 0, sizeof args - textLength);
    u32 span = nameLength + 1 + 256;
    // Reads name, terminator and text as one string, so tokens can be counted before RAM is
    // touched.
    auto at = [&](u32 i) -> char { return i <= nameLength ? (i < nameLength ? name[i] : 0) : args[i - nameLength - 1]; };
    u32 n = 0;
    // A token starts at a character that is neither zero nor a space and follows one that is, or
    // comes first. A program name containing a space therefore counts as several tokens.
    for (u32 i = 0; i < span; i++)
        if (at(i) && at(i) != ' ' && (i == 0 || !at(i - 1) || at(i - 1) == ' '))
            n++;
    u32 words = a & ~3u;
    if (words < 8 + 4 * n)
        return 0;

    u8 *ram = eeMemRam;
    memcpy(ram + text, args, 256);
    memcpy(ram + a, name, nameLength + 1);
    u32 block = words - (8 + 4 * n);
    u32 k = 0;
    // Finds the same tokens as the count above: a space turned into a zero still separates. The
    // pointers stored are RAM offsets.
    for (u32 i = a; i < a + span; i++) {
        char c = (char)ram[i];
        if (!c || c == ' ')
            continue;
        if (i == a || !ram[i - 1] || ram[i - 1] == ' ') {
            u32 argv = words - 4 * n + 4 * k++;
            memcpy(ram + argv, &i, 4);
        }
        if (i + 1 < a + span && ram[i + 1] == ' ')
            ram[i + 1] = 0;
    }
    u32 have = n > 0 ? 1 : 0;
    memcpy(ram + block, &have, 4);
    memcpy(ram + block + 4, &n, 4);
    // One call covers the block, the pointers, the name and the text, up to the first loaded
    // section.
    recClearRam(block, elfLowestLoad - block);
    // Passes the address of the first string, not of the argv array.
    if (config.HleBios)
        hleSetMainThreadArgs(n, a);
    return block;
}
