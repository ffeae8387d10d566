// COP0 as a plain register file: no register has side effects, the COP0
// condition is always true and no instruction checks the processor mode.
#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "core/r5900/tlb.h"

namespace {

const u32 STATUS_EXL = 0x2, STATUS_ERL = 0x4, STATUS_EIE = 0x10000;

void tlbWriteAt(u32 index)
{
    const u32 *c = eeRegs.cp0;
    eeTlbWrite(index, c[EE_CP0_PAGEMASK], c[EE_CP0_ENTRYHI], c[EE_CP0_ENTRYLO0], c[EE_CP0_ENTRYLO1]);
}

} // namespace

void eeIntMFC0()
{
    const u32 rt = EE_RT;
    if (!rt)
        return;
    const u32 v = eeRegs.cp0[EE_RD];
    eeRegs.gpr[rt].UD[0] = (u64)v | ((v & 0x80000000u) ? 0xFFFFFFFF00000000ull : 0);
}

void eeIntMTC0() { eeRegs.cp0[EE_RD] = eeRegs.gpr[EE_RT].UL[0]; }

// The condition is always true: BC0T/BC0TL always branch, BC0F never does,
// and BC0FL never does and skips its delay slot.
void eeIntBC0T() { eeIntCopBranch(eeRegs.pc + (((eeRegs.code & 0xFFFF) ^ 0x8000u) - 0x8000u) * 4u); }
void eeIntBC0FL() { eeRegs.pc += 4; }

void eeIntTLBWI() { tlbWriteAt(eeRegs.cp0[EE_CP0_INDEX]); }
void eeIntTLBWR() { tlbWriteAt(eeRegs.cp0[EE_CP0_RANDOM]); }

// No delay slot and no branch test; ending the block lets the caller see the new pc.
void eeIntERET()
{
    u32 &status = eeRegs.cp0[EE_CP0_STATUS];
    if (status & STATUS_ERL) {
        eeRegs.pc = eeRegs.cp0[EE_CP0_ERROREPC];
        status &= ~STATUS_ERL;
    } else {
        eeRegs.pc = eeRegs.cp0[EE_CP0_EPC];
        status &= ~STATUS_EXL;
    }
    eeIntSetBranchDone();
}

void eeIntEI() { eeRegs.cp0[EE_CP0_STATUS] |= STATUS_EIE; }
void eeIntDI() { eeRegs.cp0[EE_CP0_STATUS] &= ~STATUS_EIE; }

namespace {

// Filled slot by slot at start-up: every slot not named runs eeIntNull.
struct Cop0Tables {
    EeIntHandler cop0[32]; // by rs
    EeIntHandler bc0[4];   // by rt & 3
    EeIntHandler c0[64];   // by funct
    Cop0Tables()
    {
        for (EeIntHandler &h : cop0)
            h = eeIntNull;
        for (EeIntHandler &h : bc0)
            h = eeIntNull;
        for (EeIntHandler &h : c0)
            h = eeIntNull;
        cop0[0] = eeIntMFC0;
        cop0[4] = eeIntMTC0;
        cop0[8] = eeIntBC0;
        cop0[16] = eeIntC0;
        bc0[1] = eeIntBC0T; // BC0T
        bc0[2] = eeIntBC0FL;
        bc0[3] = eeIntBC0T; // BC0TL: always taken, so the same
        c0[2] = eeIntTLBWI;
        c0[6] = eeIntTLBWR;
        c0[24] = eeIntERET;
        c0[56] = eeIntEI;
        c0[57] = eeIntDI;
    }
};
const Cop0Tables tables;

} // namespace

void eeIntCOP0() { tables.cop0[EE_RS](); }
void eeIntBC0() { tables.bc0[(eeRegs.code >> 16) & 3](); }
void eeIntC0() { tables.c0[eeRegs.code & 0x3F](); }
