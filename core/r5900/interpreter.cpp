// The interpreter frame: fetch, step, the run loops and the delay-slot
// machinery that every taken branch goes through.
#include <cstring>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/int_ops.h"
#include "core/r5900/tables.h"
#include "debug/stats.h"
#include "frontend/plugins.h"
#include "vu/macro.h"

// At the start of a page: where the register file falls against the guest
// memory that the host touches between its reads (4 KiB aliasing) is then
// the same in every build, and the frame's own state defined below follows
// it whatever the other files hold.
alignas(4096) EeRegisters eeRegs;
EeFpuRegisters eeFpuRegs;

u32 eeIntInDelaySlot;
u32 eeIntBranchDone;
u32 eeIntBranchTarget;

CpuInterface eeCpuInterpreter = {
    pluginReturnZero, eeIntReset, eeIntStep, eeIntExecute, eeIntExecuteBlock, [](u32, u32) {}, [] {},
};
CpuInterface *eeCpu = &eeCpuInterpreter;

namespace {

// A branch in a delay slot runs its own branch; a chain of them nests only
// this deep, after which an inner branch jumps without its delay slot.
constexpr u32 MAX_BRANCH_NESTING = 4;
u32 branchNesting;

// Fetch goes through the page table alone; an unmapped page reads a NOP
// and ends the block, so a guest that runs into nothing cannot hold the
// host. The word is read aligned so it never leaves its host page.
inline u32 fetch(u32 pc)
{
    const u8 *page = eeMemLut[pc >> 16];
    if (!page) {
        eeIntBranchDone = 1;
        return 0;
    }
    u32 word;
    std::memcpy(&word, page + (pc & 0xFFFC), 4);
    return word;
}

// REGIMM is dispatched here so that its slot is counted; MMI, COP1 and
// COP2 count the slot of the flat index their tables dispatch by; COP0
// words, the rarest, go through the statistics' own tables.
void countedREGIMM()
{
    u32 rt = (eeRegs.code >> 16) & 0x1F;
    statsRegimmSlots[rt]++;
    eeIntTables.regimm[rt]();
}
void countedCOP0() { statsCountCop0(); eeIntCOP0(); }
void countedCOP1()
{
    u32 code = eeRegs.code;
    u32 rs = (code >> 21) & 0x1F;
    statsCop1Slots[rs * 64 + (rs == 8 ? (code >> 16) & 0x1F : code & 0x3F)]++;
    eeIntCOP1();
}
void countedCOP2()
{
    u32 code = eeRegs.code;
    u32 rs = (code >> 21) & 0x1F;
    u32 funct = code & 0x3F;
    u32 slot = rs < 16   ? 192 + rs * 32 + (rs == 8 ? (code >> 16) & 0x1F : 0)
               : funct < 60 ? funct
                            : 64 + (((code >> 4) & 0x7C) | (code & 3));
    statsCop2Slots[slot]++;
    vu0MacroCOP2();
}
void countedMMI()
{
    statsMmiSlots[(eeRegs.code & 0x3F) * 32 + ((eeRegs.code >> 6) & 0x1F)]++;
    eeIntMMI();
}

// The main table as the frame dispatches it: the interpreter's, with the
// entries above in place of REGIMM, COP0, COP1, COP2 and MMI.
struct FrameTable {
    EeIntHandler main[64];
    FrameTable()
    {
        for (int i = 0; i < 64; i++) main[i] = eeIntTables.main[i];
        main[1] = countedREGIMM;
        main[16] = countedCOP0;
        main[17] = countedCOP1;
        main[18] = countedCOP2;
        main[28] = countedMMI;
    }
} frame;

// One step: fetch, the frame's bookkeeping, one count and one indirect
// call. SPECIAL, the most common table, is dispatched here directly.
inline void step()
{
    u32 word = fetch(eeRegs.pc);
    eeRegs.pc += 4;
    eeRegs.code = word;
    eeRegs.cycle++;
    eeRegs.cp0[EE_CP0_COUNT] += 2;
    u32 op = word >> 26;
    if (op == 0) {
        u32 funct = word & 0x3F;
        statsSpecialSlots[funct]++;
        eeIntTables.special[funct]();
    } else {
        statsMainSlots[op]++;
        frame.main[op]();
    }
}

} // namespace

void eeIntNull() {}

void eeIntReset()
{
    eeIntInDelaySlot = 0;
    eeIntBranchDone = 0;
    branchNesting = 0;
}

void eeIntStep() { step(); }

void eeIntExecute()
{
    for (;;) step();
}

void eeIntExecuteBlock()
{
    eeIntBranchDone = 0;
    do {
        step();
    } while (!eeIntBranchDone);
}

void eeIntDoBranch(u32 target)
{
    eeIntBranchDone = 1;
    eeIntBranchTarget = target;
    if (branchNesting < MAX_BRANCH_NESTING) {
        eeIntInDelaySlot = 1;
        branchNesting++;
        step();
        branchNesting--;
    }
    // Each level lands on its own target, the outermost last.
    eeIntInDelaySlot = branchNesting ? 1 : 0;
    eeRegs.pc = target;
    eeBranchTest();
}

void eeIntCopBranch(u32 target) { eeIntDoBranch(target); }

void eeIntSetBranchDone() { eeIntBranchDone = 1; }
