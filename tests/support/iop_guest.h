// Runs IOP guest programs (tests/guest/iop) on the IOP alone: reset, load
// the ELF's PT_LOAD segments into IOP RAM, run executeBlock to vorna_end.
#ifndef VORNA_TESTS_SUPPORT_IOP_GUEST_H
#define VORNA_TESTS_SUPPORT_IOP_GUEST_H

#include <map>
#include <string>

#include "platform/types.h"

struct IopGuestProgram {
    u32 entry = 0;
    std::map<std::string, u32> symbols;
    std::string error;  // why loading failed, empty on success
};

// Inits the IOP side if nothing has yet (interpreter, real-BIOS mode), then
// resets it.
void iopGuestReset();
// Reset, then load guestProgram("iop", name); pc = entry, sp = 0x001F0000.
bool iopGuestLoad(const char *name, IopGuestProgram *program);
// Blocks until pc reaches the program's vorna_end or the cycle budget is
// spent; true when it reached the end.
bool iopGuestRun(const IopGuestProgram &program, u32 cycleBudget = 10000000);
// Symbol address (0 when missing, with a test failure).
u32 iopGuestSymbol(const IopGuestProgram &program, const char *name);
// Word i of the array at a symbol, read through the IOP read table.
u32 iopGuestWord(u32 address);
u32 iopGuestArray(const IopGuestProgram &program, const char *symbol, u32 index);

#endif
