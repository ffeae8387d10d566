// Runs our own EE guest programs in the interpreter for tests: a machine
// reset without the built-in kernel, an ELF's loadable segments copied raw
// into EE memory, and a run until the program parks at `vorna_end`.
#ifndef VORNA_TESTS_SUPPORT_EE_GUEST_H
#define VORNA_TESTS_SUPPORT_EE_GUEST_H

#include <cstddef>
#include <map>
#include <string>

#include "platform/types.h"

struct EeGuestProgram {
    u32 entry = 0;
    std::map<std::string, u32> symbols;
};

// Initialises the machine once per process (interpreter, console output on,
// do-nothing GS entries where no plugin is loaded) and resets it; then clears what the built-in kernel planted, so RAM,
// scratchpad, the BIOS image and the TLB start empty, and parks the IOP at
// the built-in kernel's idle address. False if init failed.
bool eeGuestReset();

// The back end that eeGuestReset starts: 1 the interpreter (the default), 0
// the recompiler (initialised on first use). False if its init failed.
bool eeGuestUseCpu(int cpu);

// Loads an ELF built under tests/guest: every PT_LOAD segment is copied to
// its physical address, the rest of its memory size zeroed; pc = entry,
// sp as given (0: crt0 takes the linker's stack). False (with a reason in
// *error) for a file that is not a loadable little-endian MIPS ELF.
bool eeGuestLoad(const std::string &path, EeGuestProgram *program, std::string *error = nullptr, u32 sp = 0);

// Address of a symbol, or 0 when the program has none by that name.
u32 eeGuestSymbol(const EeGuestProgram &program, const char *name);

// eeCpu->executeBlock until pc reaches vorna_end or eeRegs.cycle has
// advanced by `budget`; true when the end was reached.
bool eeGuestRun(const EeGuestProgram &program, u32 budget = 50000000);

// Reset, load the program built from tests/guest/ee/<name> and run it; the
// test fails at the first step that fails.
bool eeGuestRunProgram(const char *name, EeGuestProgram *program, u32 budget = 50000000);

// Guest memory through the page table (0 when unmapped).
u32 eeGuestRead32(u32 address);
u64 eeGuestRead64(u32 address);

// One word a guest program leaves in slot `slot` of its table of results.
struct EeGuestWord {
    u32 slot;
    u32 value;
    const char *what;
};
// Every listed slot of the word table at `base` holds its value.
void eeGuestExpectWords(u32 base, const EeGuestWord *cases, size_t count);
template <size_t N> void eeGuestExpectWords(u32 base, const EeGuestWord (&cases)[N])
{
    eeGuestExpectWords(base, cases, N);
}

// Console output captured while a run is in progress (cleared by reset).
const std::string &eeGuestConsole();

#endif
