// IOP jumps and branches with their delay slots, loads and stores through
// the memory accessors, SYSCALL, the HLE opcode, the interpreter and GTE
// fall-backs, and the translator tables.
#include "iop/ps1/gte.h"
#include "iop/hle/modules.h"
#include "iop/iop_memory.h"
#include "iop/r3000a/iop_int.h"
#include "iop/r3000a/iop_int_ops.h"
#include "recompiler/iop/compile.h"

IopRecTables iopRecTables;

void iopRecNull() {}

void iopRecCallInterpreter(void (*handler)())
{
    x86MovMemImm(&iopRegs.code, iopRegs.code);
    x86MovMemImm(&iopRegs.pc, iopRecCompilePc);
    x86CallAbs((const void *)handler);
}

namespace {

// --- loads and stores -----------------------------------------------------

void address()
{
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    if (IOPREC_IMM) x86AddRegImm(EAX, IOPREC_SIMM);
}

// The read happens even into r0: device registers change when read.
// The accessors return bytes and halfwords in AL and AX only.
template <typename T, T (*read)(u32), void (*extend)(int, int)> void load()
{
    u32 rt = IOPREC_RT;
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)read);
    if (rt) {
        extend(EAX, EAX);
        x86MovMemReg(iopRecGpr(rt), EAX);
    }
    x86AddRegImm(ESP, 4);
}

void wholeWord(int, int) {}

template <typename T, void (*write)(u32, T)> void store()
{
    x86PushMem(iopRecGpr(IOPREC_RT));
    address();
    x86PushReg(EAX);
    x86CallAbs((const void *)write);
    x86AddRegImm(ESP, 8);
}

template <void (*handler)()> void fallBack() { iopRecCallInterpreter(handler); }

// --- SYSCALL and the HLE opcode ---------------------------------------------

void recSYSCALL()
{
    x86MovRegImm(EAX, iopRecCompilePc - 4);
    x86MovMemReg(&iopRegs.pc, EAX);
    x86PushImm(iopRecInDelaySlot);
    x86PushImm(0x20);
    x86CallAbs((const void *)iopException);
    x86AddRegImm(ESP, 8);
    if (!iopRecInDelaySlot) iopRecBranchFlag = 2;
}

// The handler finds the word and pc as under the interpreter; one that sets
// no pc lets the guest run on past the word. An empty slot does nothing
// but end the block, as there.
void recHLE()
{
    IopHleHandler handler = iopHleOpTable[iopRegs.code & 0xFF];
    x86MovMemImm(&iopRegs.code, iopRegs.code);
    x86MovMemImm(&iopRegs.pc, iopRecCompilePc);
    if (handler) {
        x86MovRegImm(EAX, (u32)(uintptr_t)handler);
        x86CallReg(EAX);
    }
    iopRecBranchFlag = 2;
}

// --- jumps and branches ---------------------------------------------------

// The delay slot's word, translated in place; then the landing and the
// branch test, taken or not.
void finishBranch()
{
    u32 word = iopRecFetch(iopRecCompilePc);
    iopRegs.code = word;
    iopRecBranchFlag = 1;
    iopRecCompilePc += 4;
    iopRecBlockCount++;
    iopRecInDelaySlot = 1;
    iopRecTables.primary[word >> 26]();
    iopRecInDelaySlot = 0;
    iopRecBranchFlag = 1;
    x86MovRegMem(EAX, &iopRecBranchTarget);
    x86MovMemReg(&iopRegs.pc, EAX);
    x86CallAbs((const void *)iopBranchTest);
}

// Branches and jumps; the interpreter nests one found in a delay slot.
bool isBranch(u32 w)
{
    u32 op = w >> 26, rt = (w >> 16) & 31, funct = w & 63;
    if (op == 0) return funct == 8 || funct == 9;
    if (op == 1) return (rt & 0x1E) == 0 || (rt & 0x1E) == 0x10;
    return op >= 2 && op <= 7;
}

// A branch whose delay slot is a branch too runs as the interpreter's
// whole, which ends the block wherever it leaves pc.
template <void (*handler)(), void (*translate)()> void branch()
{
    if (isBranch(iopRecFetch(iopRecCompilePc))) {
        iopRecCallInterpreter(handler);
        iopRecBranchFlag = 2;
    } else {
        translate();
    }
}

u32 takenTarget() { return iopRecCompilePc + (IOPREC_SIMM << 2); }
u32 fallThrough() { return iopRecCompilePc + 4; }

void translateJ()
{
    x86MovMemImm(&iopRecBranchTarget, (iopRecCompilePc & 0xF0000000) | ((iopRegs.code << 2) & 0x0FFFFFFF));
    finishBranch();
}

void translateJAL()
{
    x86MovMemImm(&iopRecBranchTarget, (iopRecCompilePc & 0xF0000000) | ((iopRegs.code << 2) & 0x0FFFFFFF));
    x86MovMemImm(iopRecGpr(31), fallThrough());
    finishBranch();
}

void translateJR()
{
    x86MovRegMem(EAX, iopRecGpr(IOPREC_RS));
    x86MovMemReg(&iopRecBranchTarget, EAX);
    finishBranch();
}

// The link is written before rs is read, as the interpreter has it, so
// jalr r, r lands on its own link.
void translateJALR()
{
    u32 rs = IOPREC_RS, rd = IOPREC_RD;
    if (rd && rd == rs) {
        x86MovMemImm(&iopRecBranchTarget, fallThrough());
    } else {
        x86MovRegMem(EAX, iopRecGpr(rs));
        x86MovMemReg(&iopRecBranchTarget, EAX);
    }
    if (rd) x86MovMemImm(iopRecGpr(rd), fallThrough());
    finishBranch();
}

// After a compare: the jump `taken` (pending) leads to the taken target.
void chooseTarget(u8 *taken)
{
    x86MovMemImm(&iopRecBranchTarget, fallThrough());
    u8 *join = x86JmpRel8(0);
    x86PatchRel8(taken);
    x86MovMemImm(&iopRecBranchTarget, takenTarget());
    x86PatchRel8(join);
}

template <u8 *(*jump)(u8)> void compareRsRt()
{
    u32 rs = IOPREC_RS;
    if (rs)
        x86MovRegMem(EAX, iopRecGpr(rs));
    else
        x86XorRegReg(EAX, EAX);
    x86CmpRegMem(EAX, iopRecGpr(IOPREC_RT));
    chooseTarget(jump(0));
}

void translateBEQ()
{
    // beq r, r is always taken.
    if (IOPREC_RS == IOPREC_RT)
        x86MovMemImm(&iopRecBranchTarget, takenTarget());
    else
        compareRsRt<x86JeRel8>();
    finishBranch();
}

void translateBNE()
{
    compareRsRt<x86JneRel8>();
    finishBranch();
}

// BLEZ, BGTZ, BLTZ, BGEZ and, linking on both paths, BLTZAL and BGEZAL.
template <u8 *(*jump)(u8), bool links> void translateZero()
{
    x86CmpMemImm(iopRecGpr(IOPREC_RS), 0);
    chooseTarget(jump(0));
    if (links) x86MovMemImm(iopRecGpr(31), fallThrough());
    finishBranch();
}

void special() { iopRecTables.special[iopRegs.code & 0x3F](); }
void regimm() { iopRecTables.regimm[IOPREC_RT](); }
void cop0() { iopRecTables.cop0[IOPREC_RS](); }
void cop2() { iopRecTables.cop2[iopRegs.code & 0x3F](); }
void cop2Move() { iopRecTables.cop2Move[IOPREC_RS](); }

} // namespace

void iopRecFillBranchTables(IopRecTables &t)
{
    for (IopRecTranslator &e : t.primary) e = iopRecNull;
    for (IopRecTranslator &e : t.special) e = iopRecNull;
    for (IopRecTranslator &e : t.regimm) e = iopRecNull;
    for (IopRecTranslator &e : t.cop0) e = iopRecNull;
    for (IopRecTranslator &e : t.cop2) e = iopRecNull;
    for (IopRecTranslator &e : t.cop2Move) e = iopRecNull;

    t.primary[0] = special;
    t.primary[1] = regimm;
    t.primary[2] = branch<iopIntJ, translateJ>;
    t.primary[3] = branch<iopIntJAL, translateJAL>;
    t.primary[4] = branch<iopIntBEQ, translateBEQ>;
    t.primary[5] = branch<iopIntBNE, translateBNE>;
    t.primary[6] = branch<iopIntBLEZ, translateZero<x86JleRel8, false>>;
    t.primary[7] = branch<iopIntBGTZ, translateZero<x86JgRel8, false>>;
    t.primary[16] = cop0;
    t.primary[18] = cop2;
    t.primary[32] = load<u8, iopMemRead8, x86MovsxRegReg8>;
    t.primary[33] = load<u16, iopMemRead16, x86MovsxRegReg16>;
    t.primary[34] = fallBack<iopIntLWL>;
    t.primary[35] = load<u32, iopMemRead32, wholeWord>;
    t.primary[36] = load<u8, iopMemRead8, x86MovzxRegReg8>;
    t.primary[37] = load<u16, iopMemRead16, x86MovzxRegReg16>;
    t.primary[38] = fallBack<iopIntLWR>;
    t.primary[40] = store<u8, iopMemWrite8>;
    t.primary[41] = store<u16, iopMemWrite16>;
    t.primary[42] = fallBack<iopIntSWL>;
    t.primary[43] = store<u32, iopMemWrite32>;
    t.primary[46] = fallBack<iopIntSWR>;
    t.primary[50] = fallBack<gteLWC2>;
    t.primary[58] = fallBack<gteSWC2>;
    t.primary[59] = recHLE;

    t.special[8] = branch<iopIntJR, translateJR>;
    t.special[9] = branch<iopIntJALR, translateJALR>;
    t.special[12] = recSYSCALL;

    t.regimm[0] = branch<iopIntBLTZ, translateZero<x86JlRel8, false>>;
    t.regimm[1] = branch<iopIntBGEZ, translateZero<x86JgeRel8, false>>;
    t.regimm[16] = branch<iopIntBLTZAL, translateZero<x86JlRel8, true>>;
    t.regimm[17] = branch<iopIntBGEZAL, translateZero<x86JgeRel8, true>>;

    t.cop2[0] = cop2Move;
#define VORNA_GTE_SLOT(name, slot) t.cop2[slot] = fallBack<gte##name>;
    VORNA_GTE_COMMANDS(VORNA_GTE_SLOT)
#undef VORNA_GTE_SLOT
    t.cop2Move[0] = fallBack<gteMFC2>;
    t.cop2Move[2] = fallBack<gteCFC2>;
    t.cop2Move[4] = fallBack<gteMTC2>;
    t.cop2Move[6] = fallBack<gteCTC2>;
}
