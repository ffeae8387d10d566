// Jumps and branches: normal, likely (the delay slot is skipped when not
// taken) and linking. pc holds the delay slot's address when they run.
#include "core/r5900/int_ops.h"

namespace {

inline u32 branchTarget() { return eeRegs.pc + ((u32)EE_SIMM << 2); }
// The address after the delay slot, as a zero-extended word.
inline void link(u32 r)
{
    if (r) eeRegs.gpr[r].UD[0] = (u32)(eeRegs.pc + 4);
}

inline void branch(bool taken)
{
    if (taken) eeIntDoBranch(branchTarget());
}

inline void branchLikely(bool taken)
{
    if (taken)
        eeIntDoBranch(branchTarget());
    else
        eeRegs.pc += 4;
}

} // namespace

void eeIntJ() { eeIntDoBranch((eeRegs.pc & 0xF0000000) | (EE_TARGET << 2)); }
void eeIntJAL()
{
    link(31);
    eeIntDoBranch((eeRegs.pc & 0xF0000000) | (EE_TARGET << 2));
}
void eeIntJR() { eeIntDoBranch(EE_UL(EE_RS)); }
void eeIntJALR()
{
    u32 target = EE_UL(EE_RS); // before the link: rs may equal rd
    link(EE_RD);
    eeIntDoBranch(target);
}

void eeIntBEQ() { branch(EE_UD(EE_RS) == EE_UD(EE_RT)); }
void eeIntBNE() { branch(EE_UD(EE_RS) != EE_UD(EE_RT)); }
void eeIntBLEZ() { branch(EE_SD(EE_RS) <= 0); }
void eeIntBGTZ() { branch(EE_SD(EE_RS) > 0); }
void eeIntBLTZ() { branch(EE_SD(EE_RS) < 0); }
void eeIntBGEZ() { branch(EE_SD(EE_RS) >= 0); }

void eeIntBEQL() { branchLikely(EE_UD(EE_RS) == EE_UD(EE_RT)); }
void eeIntBNEL() { branchLikely(EE_UD(EE_RS) != EE_UD(EE_RT)); }
void eeIntBLEZL() { branchLikely(EE_SD(EE_RS) <= 0); }
void eeIntBGTZL() { branchLikely(EE_SD(EE_RS) > 0); }
void eeIntBLTZL() { branchLikely(EE_SD(EE_RS) < 0); }
void eeIntBGEZL() { branchLikely(EE_SD(EE_RS) >= 0); }

// The link is written whether or not the branch is taken; the condition is
// read first, so rs = 31 tests the old value.
void eeIntBLTZAL()
{
    bool taken = EE_SD(EE_RS) < 0;
    link(31);
    branch(taken);
}
void eeIntBGEZAL()
{
    bool taken = EE_SD(EE_RS) >= 0;
    link(31);
    branch(taken);
}
void eeIntBLTZALL()
{
    bool taken = EE_SD(EE_RS) < 0;
    link(31);
    branchLikely(taken);
}
void eeIntBGEZALL()
{
    bool taken = EE_SD(EE_RS) >= 0;
    link(31);
    branchLikely(taken);
}
