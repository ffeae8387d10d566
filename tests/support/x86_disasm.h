// binutils' reading of emitted x86 code, for the recompilers' tests.
#ifndef VORNA_TESTS_SUPPORT_X86_DISASM_H
#define VORNA_TESTS_SUPPORT_X86_DISASM_H

#include <string>
#include <vector>

#include "platform/types.h"

// objdump's Intel-syntax text of every instruction in the bytes (32-bit
// code), one entry per instruction, runs of spaces collapsed to one.
std::vector<std::string> x86Disassemble(const std::vector<u8> &bytes);

#endif
