// R3000A branches and jumps.
#include "iop/r3000a/iop_int_ops.h"

#include "iop/r3000a/iop_int_fields.h"

// pc already points at the delay slot, so offsets count from there: a field of 0xFFFF adds -4 and
// lands on the branch itself.
static inline u32 branchTarget() { return iopRegs.pc + (IOP_IMM << 2); }
static inline s32 rsSigned() { return (s32)IOP_GPR(IOP_RS); }

void iopIntBEQ() { if (IOP_GPR(IOP_RS) == IOP_GPR(IOP_RT)) iopIntBranch(branchTarget()); }
void iopIntBNE() { if (IOP_GPR(IOP_RS) != IOP_GPR(IOP_RT)) iopIntBranch(branchTarget()); }
void iopIntBLEZ() { if (rsSigned() <= 0) iopIntBranch(branchTarget()); }
void iopIntBGTZ() { if (rsSigned() > 0) iopIntBranch(branchTarget()); }
void iopIntBLTZ() { if (rsSigned() < 0) iopIntBranch(branchTarget()); }
void iopIntBGEZ() { if (rsSigned() >= 0) iopIntBranch(branchTarget()); }

// The -AL forms link whether or not they are taken.
void iopIntBLTZAL()
{
    // Condition and target are taken before the link is written, since rs may itself be register
    // 31.
    bool taken = rsSigned() < 0;
    u32 target = branchTarget();
    iopRegs.gpr[31] = iopRegs.pc + 4;
    if (taken)
        iopIntBranch(target);
}
void iopIntBGEZAL()
{
    bool taken = rsSigned() >= 0;
    u32 target = branchTarget();
    iopRegs.gpr[31] = iopRegs.pc + 4;
    if (taken)
        iopIntBranch(target);
}

// The 26-bit field gives a word address within the 256 MB region of the delay slot, whose top four
// bits are kept.
static inline u32 jumpTarget() { return (iopRegs.pc & 0xF0000000) + ((iopRegs.code & 0x03FFFFFF) << 2); }

void iopIntJ() { iopIntBranch(jumpTarget()); }
void iopIntJAL()
{
    // The link skips the delay slot. It is set before iopIntBranch runs that slot, so the slot's
    // instruction sees the new value.
    iopRegs.gpr[31] = iopRegs.pc + 4;
    iopIntBranch(jumpTarget());
}
void iopIntJR() { iopIntBranch(IOP_GPR(IOP_RS)); }
void iopIntJALR()
{
    // The link is written before rs is read for the target.
    iopSetGpr(IOP_RD, iopRegs.pc + 4);
    iopIntBranch(IOP_GPR(IOP_RS));
}
