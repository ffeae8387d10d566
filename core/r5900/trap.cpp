// Traps, SYSCALL and the reserved opcode that enters the built-in kernel.
#include "core/ee_machine.h"
#include "core/hle/hle.h"
#include "core/r5900/int_ops.h"
#include "frontend/console.h"

namespace {

// Compares full 64-bit registers, or rs with an immediate, and calls eeException when the
// condition holds. SYSCALL raises its exception unconditionally, while the HLE opcode calls a
// built-in kernel handler from hleTrapTable.
inline void trap(bool condition)
{
    if (condition) eeException(EE_EXC_TRAP, eeIntInDelaySlot);
}

// Sign-extends before the unsigned compare: immediate 0xFFFF becomes 0xFFFFFFFFFFFFFFFF, so TGEIU
// then traps only when rs is all ones.
inline u64 simm64() { return (u64)(s64)EE_SIMM; }

} // namespace

void eeIntTGE() { trap(EE_SD(EE_RS) >= EE_SD(EE_RT)); }
void eeIntTGEU() { trap(EE_UD(EE_RS) >= EE_UD(EE_RT)); }
void eeIntTLT() { trap(EE_SD(EE_RS) < EE_SD(EE_RT)); }
void eeIntTLTU() { trap(EE_UD(EE_RS) < EE_UD(EE_RT)); }
void eeIntTEQ() { trap(EE_UD(EE_RS) == EE_UD(EE_RT)); }
void eeIntTNE() { trap(EE_UD(EE_RS) != EE_UD(EE_RT)); }
void eeIntTGEI() { trap(EE_SD(EE_RS) >= (s64)EE_SIMM); }
void eeIntTGEIU() { trap(EE_UD(EE_RS) >= simm64()); }
void eeIntTLTI() { trap(EE_SD(EE_RS) < (s64)EE_SIMM); }
void eeIntTLTIU() { trap(EE_UD(EE_RS) < simm64()); }
void eeIntTEQI() { trap(EE_UD(EE_RS) == simm64()); }
void eeIntTNEI() { trap(EE_UD(EE_RS) != simm64()); }

void eeIntSYSCALL() { eeException(EE_EXC_SYSCALL, eeIntInDelaySlot); }

// A slot past the table or without a handler only reports the word.
void eeIntHLE()
{
    u32 slot = eeRegs.code & 0xFFFF;
    // The range test must come first, as the 16-bit slot number can lie past the table.
    if (slot < HLE_TRAP_SLOTS && hleTrapTable[slot])
        hleTrapTable[slot]();
    else
        conPrintf("HLE opcode %08x at %08x has no handler\n", eeRegs.code, eeRegs.pc - 4);
    // Set even when no handler ran, so executeBlock stops here either way.
    eeIntBranchDone = 1;
}
