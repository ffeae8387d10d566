// Jumps and branches translated in place with their delay slots, the
// interpreter's branches as terminating fall-backs, and the reserved opcode
// that enters the built-in kernel.
#include "recompiler/ee/compile.h"

#include "core/ee_machine.h"
#include "core/hle/hle.h"
#include "core/r5900/int_ops.h"
#include "recompiler/ee/rec_ee.h"

namespace {

// The target is in recBranchTarget: run the delay slot, land there and run
// the branch test, taken or not.
void finishBranch()
{
    recBranchFlag = 1;
    recCompileDelaySlot();
    recBranchFlag = 1;
    x86MovRegMem(EAX, &recBranchTarget);
    x86MovMemReg(&eeRegs.pc, EAX);
    recFlushMmx();
    x86CallAbs(recBranchTestStub);
}

// Words that set pc themselves: branches and jumps, SYSCALL, the traps,
// ERET and the kernel's reserved opcode.
bool changesPc(u32 w)
{
    u32 op = w >> 26, rs = (w >> 21) & 31, rt = (w >> 16) & 31, funct = w & 63;
    switch (op) {
    case 0: return funct == 8 || funct == 9 || funct == 12 || (funct >= 48 && funct <= 54);
    case 1: return (rt & 0x0C) == 0 || (rt & 0x18) == 0x08;
    case 16: return rs == 8 || (rs == 16 && funct == 24);
    case 17:
    case 18: return rs == 8;
    case 59: return true;
    default: return (op >= 2 && op <= 7) || (op >= 20 && op <= 23);
    }
}

// A delay slot that sets pc itself (where the interpreter lets a not-taken
// branch's slot run as an ordinary instruction, and nests a taken one), or
// one on a page without slots (past the end of RAM), is left with its
// branch to the interpreter's handler.
template <void (*handler)(), void (*translate)()> void branch()
{
    if (recInDelaySlot)
        recCallInterpreter(handler);
    else if (!recCanFetch(recCompilePc) || changesPc(recFetch(recCompilePc)))
        recTerminate(handler);
    else
        translate();
}

u32 jumpTarget() { return (recCompilePc & 0xF0000000) | ((eeRegs.code << 2) & 0x0FFFFFFF); }
u32 takenTarget() { return recCompilePc + (REC_SIMM << 2); }
u32 fallThrough() { return recCompilePc + 4; }

void link(u32 r)
{
    x86MovMemImm(recLo(r), fallThrough());
    x86MovMemImm(recHi(r), 0);
}

void translateJ()
{
    x86MovRegImm(EAX, jumpTarget());
    x86MovMemReg(&recBranchTarget, EAX);
    finishBranch();
}

void translateJAL()
{
    x86MovRegImm(EAX, jumpTarget());
    x86MovMemReg(&recBranchTarget, EAX);
    link(31);
    finishBranch();
}

void translateJR()
{
    x86MovRegMem(EAX, recLo(REC_RS));
    x86MovMemReg(&recBranchTarget, EAX);
    finishBranch();
}

void translateJALR()
{
    x86MovRegMem(EAX, recLo(REC_RS));
    x86MovMemReg(&recBranchTarget, EAX);
    if (REC_RD) link(REC_RD);
    finishBranch();
}

// Compares rs with rt in 64 bits; both "not equal" exits are pending in
// recJumpPatch[0] and [1].
void compareRsRt()
{
    u32 rs = REC_RS, rt = REC_RT;
    x86MovRegMem(ECX, recLo(rs));
    x86MovRegMem(EDX, recLo(rt));
    x86CmpRegReg(ECX, EDX);
    recJumpPatch[0] = x86JneRel8(0);
    x86MovRegMem(ECX, recHi(rs));
    x86MovRegMem(EDX, recHi(rt));
    x86CmpRegReg(ECX, EDX);
    recJumpPatch[1] = x86JneRel8(0);
}

void landNotEqual()
{
    x86PatchRel8(recJumpPatch[0]);
    x86PatchRel8(recJumpPatch[1]);
    recJumpPatch[0] = recJumpPatch[1] = nullptr;
}

// equal: the target stored when rs equals rt; other: when it does not.
void conditional(u32 equal, u32 other)
{
    compareRsRt();
    x86MovMemImm(&recBranchTarget, equal);
    u8 *join = x86JmpRel8(0);
    landNotEqual();
    x86MovMemImm(&recBranchTarget, other);
    x86PatchRel8(join);
    finishBranch();
}

void translateBEQ() { conditional(takenTarget(), fallThrough()); }
void translateBNE() { conditional(fallThrough(), takenTarget()); }

// The not-taken exit of a likely branch: past the delay slot, without it.
void likelyExit()
{
    u8 mmx = recMmxInUse;
    x86MovMemImm(&eeRegs.pc, fallThrough());
    recEndBlock();
    // The taken path still has to empty what was in use before the branch.
    recMmxInUse = mmx;
}

void translateBEQL()
{
    compareRsRt();
    x86MovMemImm(&recBranchTarget, takenTarget());
    u8 *taken = x86JmpRel8(0);
    landNotEqual();
    likelyExit();
    x86PatchRel8(taken);
    finishBranch();
}

void translateBNEL()
{
    compareRsRt();
    likelyExit();
    landNotEqual();
    x86MovMemImm(&recBranchTarget, takenTarget());
    finishBranch();
}

// The handler is looked up now; the word and next pc are stored first, as
// the interpreter has them. A slot without a handler is reported at run
// time by the interpreter's own entry.
void recHLE()
{
    u32 slot = eeRegs.code & 0xFFFF;
    if (slot >= HLE_TRAP_SLOTS || !hleTrapTable[slot]) {
        recTerminate(eeIntHLE);
        return;
    }
    recFlushMmx();
    x86MovMemImm(&eeRegs.code, eeRegs.code);
    x86MovMemImm(&eeRegs.pc, recCompilePc);
    x86MovRegImm(EAX, (u32)(uintptr_t)hleTrapTable[slot]);
    x86CallReg(EAX);
    recBranchFlag = 2;
}

} // namespace

void recFillBranchTables(EeRecTables &t)
{
    t.primary[2] = branch<eeIntJ, translateJ>;
    t.primary[3] = branch<eeIntJAL, translateJAL>;
    t.primary[4] = branch<eeIntBEQ, translateBEQ>;
    t.primary[5] = branch<eeIntBNE, translateBNE>;
    t.primary[6] = recTerminating<eeIntBLEZ>;
    t.primary[7] = recTerminating<eeIntBGTZ>;
    t.primary[20] = branch<eeIntBEQL, translateBEQL>;
    t.primary[21] = branch<eeIntBNEL, translateBNEL>;
    t.primary[22] = recTerminating<eeIntBLEZL>;
    t.primary[23] = recTerminating<eeIntBGTZL>;
    t.primary[59] = recHLE;
    t.special[8] = branch<eeIntJR, translateJR>;
    t.special[9] = branch<eeIntJALR, translateJALR>;
}
