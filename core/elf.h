// ELF32 program loader: puts a console program into EE RAM and sets up the
// registers (entry, stack, global pointer, argument block) to start it.
#ifndef VORNA_CORE_ELF_H
#define VORNA_CORE_ELF_H

#include <cstddef>

#include "platform/types.h"

struct ElfHeader {
    u8 e_ident[16];
    u16 e_type;
    u16 e_machine;
    u32 e_version;
    u32 e_entry;
    u32 e_phoff;
    u32 e_shoff;
    u32 e_flags;
    u16 e_ehsize;
    u16 e_phentsize;
    u16 e_phnum;
    u16 e_shentsize;
    u16 e_shnum;
    u16 e_shstrndx;
};
static_assert(sizeof(ElfHeader) == 52, "ELF32 file header");

struct ElfProgramHeader {
    u32 p_type, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_flags, p_align;
};
static_assert(sizeof(ElfProgramHeader) == 32, "ELF32 program header");

struct ElfSectionHeader {
    u32 sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign, sh_entsize;
};
static_assert(sizeof(ElfSectionHeader) == 40, "ELF32 section header");

struct ElfSymbol {
    u32 st_name, st_value, st_size;
    u8 st_info, st_other;
    u16 st_shndx;
};
static_assert(sizeof(ElfSymbol) == 16, "ELF32 symbol");

extern ElfHeader elfHeader;
extern ElfProgramHeader *elfProgramHeaders;
extern ElfSectionHeader *elfSectionHeaders;
extern u32 elfLowestLoad;          // lowest RAM offset of a loaded section; 0xFFFFFFFF if none
extern char programArguments[256]; // "ez.ipu" at start

// 0 when loaded; -1 when the file is missing, cannot be read or is damaged
// (a damaged file is reported and nothing of it is loaded).
int elfLoad(const char *path);
// Whether elfLoad would find the file (a host file, or a "cdrom0:" path on
// the disc): a missing file is the one failure elfLoad does not report.
bool elfFileExists(const char *path);
// Bytes read (size when offset is past the end), -1 when it cannot be opened.
int elfReadFile(const char *path, void *buffer, u32 offset, u32 size);
// Argument block address (a RAM offset), or 0 when there is no room.
u32 elfSetupArgs(const char *path);

// The loader proper, on a file image already in host memory: checks every
// header field it follows, then loads. path names the program (argv[0]).
int elfLoadImage(const u8 *file, size_t size, const char *path);

#endif
