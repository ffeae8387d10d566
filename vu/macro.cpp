// COP2 dispatch, the transfers between the EE and VU0, the BC2 branches on
// VU0's stop bit and the micro-program calls.
#include "vu/macro.h"

#include "core/memory.h"
#include "core/r5900/int_ops.h"
#include "vu/float_table.h"
#include "vu/lower_ops.h"

namespace {
// Context named by the implementations in VU0_MACRO_OPS: it works on VU0's registers but takes the
// instruction word from eeRegs.code. The alias has to be visible before the list is expanded
// below.
typedef Vu0Macro M;
VuRegisters &vu0() { return vu0State.regs; }
} // namespace

// Wraps each template instantiation in a plain function without arguments, which a handler slot
// can point to. The list puts an implementation with several template arguments in parentheses,
// because the preprocessor would otherwise split it at the commas.
#define VU0_MACRO_DEFINE(name, impl) \
    void vu0Macro##name() { impl(); }
VU0_MACRO_OPS(VU0_MACRO_DEFINE)
#undef VU0_MACRO_DEFINE

void vu0MacroInterlock()
{
    if (eeRegs.code & 1) vu0RunToStop();
}

void vu0MacroQMFC2()
{
    vu0MacroInterlock();
    if (EE_RT) memcpy(&eeRegs.gpr[EE_RT], vu0().vf[EE_RD], 16);
}
void vu0MacroQMTC2()
{
    vu0MacroInterlock();
    if (EE_RD) memcpy(vu0().vf[EE_RD], &eeRegs.gpr[EE_RT], 16);
}
// A VI slot is 32 bits: only bit 31 makes the doubleword negative.
void vu0MacroCFC2()
{
    vu0MacroInterlock();
    eeSetGpr64(EE_RT, eeSext32(vu0().vi[EE_RD]));
}
// VI1-VI15 take 16 bits, as every write to an integer register; the other
// slots the whole word. CMSAR1 starts VU1 at that pair, as VIF1's MSCAL
// does; writing TPC, VPU-STAT or FBRST starts or stops nothing.
void vu0MacroCTC2()
{
    vu0MacroInterlock();
    const u32 rd = EE_RD, value = eeRegs.gpr[EE_RT].UL[0];
    if (rd < 16) {
        vuSetVi16(vu0(), rd, value);
        return;
    }
    vu0().vi[rd] = value;
    if (rd == VU_CMSAR1) {
        vu1RunToStop();
        vu1StartMicro((value & 0xFFFF) * 8);
    }
}

// Unaligned addresses stay as they are; the reads happen even for VF0.
void vu0MacroLQC2()
{
    // The sum wraps at 32 bits, so a negative offset moves backwards: base 0x1000 with offset -16
    // gives 0xFF0.
    const u32 address = eeRegs.gpr[EE_RS].UL[0] + (u32)EE_SIMM;
    const u64 xy = eeMemRead64(address), zw = eeMemRead64(address + 8);
    if (!EE_RT) return;
    memcpy(&vu0().vf[EE_RT][0], &xy, 8);
    memcpy(&vu0().vf[EE_RT][2], &zw, 8);
}
void vu0MacroSQC2()
{
    const u32 address = eeRegs.gpr[EE_RS].UL[0] + (u32)EE_SIMM;
    u64 xy, zw;
    // VF0 needs no test here because the register is only read.
    memcpy(&xy, &vu0().vf[EE_RT][0], 8);
    memcpy(&zw, &vu0().vf[EE_RT][2], 8);
    eeMemWrite64(address, xy);
    eeMemWrite64(address + 8, zw);
}

// BC2: true while VU0 is stopped.
namespace {
inline bool vu0Stopped() { return vu0().vi[VU_VPU_STAT] & VU_STOPPED; }
// The offset counts words from the instruction after the branch. For a branch at 0x1000, pc is
// already 0x1004, so an immediate of -2 gives 0xFFC. The cast comes before the shift so that a
// negative offset wraps as unsigned.
inline u32 bc2Target() { return eeRegs.pc + ((u32)EE_SIMM << 2); }
inline void bc2(bool taken)
{
    if (taken) eeIntCopBranch(bc2Target());
}
inline void bc2Likely(bool taken)
{
    // A likely branch that is not taken skips its delay slot: for a branch at 0x1000, pc goes from
    // 0x1004 to 0x1008. The plain form leaves pc alone, so there the delay slot still runs.
    if (taken)
        eeIntCopBranch(bc2Target());
    else
        eeRegs.pc += 4;
}
} // namespace
void vu0MacroBC2F() { bc2(!vu0Stopped()); }
void vu0MacroBC2T() { bc2(vu0Stopped()); }
void vu0MacroBC2FL() { bc2Likely(!vu0Stopped()); }
void vu0MacroBC2TL() { bc2Likely(vu0Stopped()); }

// The running program first runs to its stop; the new one then advances
// in the branch test's slices while the EE goes on. The start is the
// immediate at bits 6-20, in pairs.
void vu0MacroVCALLMS()
{
    vu0RunToStop();
    vu0StartMicro(((eeRegs.code >> 6) & 0x7FFF) * 8);
}
void vu0MacroVCALLMSR()
{
    vu0RunToStop();
    // CMSAR0 is read after the run to the stop, so the value used is the one in place once the old
    // program has ended. It counts pairs of 8 bytes: 0x10 starts at byte 0x80.
    vu0StartMicro((vu0().vi[VU_CMSAR0] & 0xFFFF) * 8);
}

void vu0MacroCOP2() { vu0MacroOps.byRs[(eeRegs.code >> 21) & 0x1F](); }
void vu0MacroBC2() { vu0MacroOps.bc2[(eeRegs.code >> 16) & 0x1F](); }
void vu0MacroSpecial1() { vu0MacroOps.special1[eeRegs.code & 0x3F](); }
// Joins bits 6-10 and bits 0-1 into a 7-bit index. Low word bits 0x33C have 12 in bits 6-10 and 0
// in bits 0-1, giving 12 * 4 + 0 = 48, the VMOVE slot.
void vu0MacroSpecial2() { vu0MacroOps.special2[((eeRegs.code >> 4) & 0x7C) | (eeRegs.code & 3)](); }

namespace {

constexpr Vu0MacroOpTables makeTables()
{
    Vu0MacroOpTables t{};
    // Every slot gets a handler before the real ones are placed, since the dispatchers call
    // through the tables without testing for null.
    for (VuHandler &h : t.byRs) h = eeIntNull;
    for (VuHandler &h : t.bc2) h = eeIntNull;
    for (VuHandler &h : t.special1) h = eeIntNull;
    for (VuHandler &h : t.special2) h = eeIntNull;
    t.byRs[1] = vu0MacroQMFC2;
    t.byRs[2] = vu0MacroCFC2;
    t.byRs[5] = vu0MacroQMTC2;
    t.byRs[6] = vu0MacroCTC2;
    t.byRs[8] = vu0MacroBC2;
    // With bit 25 set, the low four bits of this field are the lane mask (x at bit 24, w at bit
    // 21), not part of the opcode, so all sixteen values lead to the same dispatcher.
    for (int i = 16; i < 32; i++) t.byRs[i] = vu0MacroSpecial1;
    t.bc2[0] = vu0MacroBC2F;
    t.bc2[1] = vu0MacroBC2T;
    t.bc2[2] = vu0MacroBC2FL;
    t.bc2[3] = vu0MacroBC2TL;

    const VuHandler s1[] = {
        vu0MacroVADDx,   vu0MacroVADDy,   vu0MacroVADDz,  vu0MacroVADDw,  vu0MacroVSUBx,  vu0MacroVSUBy,
        vu0MacroVSUBz,   vu0MacroVSUBw,   vu0MacroVMADDx, vu0MacroVMADDy, vu0MacroVMADDz, vu0MacroVMADDw,
        vu0MacroVMSUBx,  vu0MacroVMSUBy,  vu0MacroVMSUBz, vu0MacroVMSUBw, vu0MacroVMAXx,  vu0MacroVMAXy,
        vu0MacroVMAXz,   vu0MacroVMAXw,   vu0MacroVMINIx, vu0MacroVMINIy, vu0MacroVMINIz, vu0MacroVMINIw,
        vu0MacroVMULx,   vu0MacroVMULy,   vu0MacroVMULz,  vu0MacroVMULw,  vu0MacroVMULq,  vu0MacroVMAXi,
        vu0MacroVMULi,   vu0MacroVMINIi,  vu0MacroVADDq,  vu0MacroVMADDq, vu0MacroVADDi,  vu0MacroVMADDi,
        vu0MacroVSUBq,   vu0MacroVMSUBq,  vu0MacroVSUBi,  vu0MacroVMSUBi, vu0MacroVADD,   vu0MacroVMADD,
        vu0MacroVMUL,    vu0MacroVMAX,    vu0MacroVSUB,   vu0MacroVMSUB,  vu0MacroVOPMSUB, vu0MacroVMINI,
        vu0MacroVIADD,   vu0MacroVISUB,   vu0MacroVIADDI, eeIntNull,      vu0MacroVIAND,  vu0MacroVIOR,
        eeIntNull,       eeIntNull,       vu0MacroVCALLMS, vu0MacroVCALLMSR,
    };
    // Position in the list is the opcode, so the eeIntNull fillers must stay: dropping the one at
    // 51 would move VIAND from 52 to 51. The list ends at 57; 58 and 59 keep the default.
    for (u32 i = 0; i < sizeof s1 / sizeof s1[0]; i++) t.special1[i] = s1[i];
    for (int i = 60; i < 64; i++) t.special1[i] = vu0MacroSpecial2;

    const VuHandler s2[] = {
        vu0MacroVADDAx,  vu0MacroVADDAy,  vu0MacroVADDAz,  vu0MacroVADDAw,  vu0MacroVSUBAx,  vu0MacroVSUBAy,
        vu0MacroVSUBAz,  vu0MacroVSUBAw,  vu0MacroVMADDAx, vu0MacroVMADDAy, vu0MacroVMADDAz, vu0MacroVMADDAw,
        vu0MacroVMSUBAx, vu0MacroVMSUBAy, vu0MacroVMSUBAz, vu0MacroVMSUBAw, vu0MacroVITOF0,  vu0MacroVITOF4,
        vu0MacroVITOF12, vu0MacroVITOF15, vu0MacroVFTOI0,  vu0MacroVFTOI4,  vu0MacroVFTOI12, vu0MacroVFTOI15,
        vu0MacroVMULAx,  vu0MacroVMULAy,  vu0MacroVMULAz,  vu0MacroVMULAw,  vu0MacroVMULAq,  vu0MacroVABS,
        vu0MacroVMULAi,  vu0MacroVCLIP,   vu0MacroVADDAq,  vu0MacroVMADDAq, vu0MacroVADDAi,  vu0MacroVMADDAi,
        vu0MacroVSUBAq,  vu0MacroVMSUBAq, vu0MacroVSUBAi,  vu0MacroVMSUBAi, vu0MacroVADDA,   vu0MacroVMADDA,
        vu0MacroVMULA,   eeIntNull,       vu0MacroVSUBA,   vu0MacroVMSUBA,  vu0MacroVOPMULA, eeIntNull, // VNOP
        vu0MacroVMOVE,   vu0MacroVMR32,   eeIntNull,       eeIntNull,       vu0MacroVLQI,    vu0MacroVSQI,
        vu0MacroVLQD,    vu0MacroVSQD,    vu0MacroVDIV,    vu0MacroVSQRT,   vu0MacroVRSQRT,  eeIntNull, // VWAITQ
        vu0MacroVMTIR,   vu0MacroVMFIR,   vu0MacroVILWR,   vu0MacroVISWR,   vu0MacroVRNEXT,  vu0MacroVRGET,
        vu0MacroVRINIT,  vu0MacroVRXOR,
    };
    // The list covers indexes 0 to 67, four per value of bits 6-10; the rest up to 127 keep
    // eeIntNull.
    for (u32 i = 0; i < sizeof s2 / sizeof s2[0]; i++) t.special2[i] = s2[i];
    return t;
}

} // namespace

constexpr Vu0MacroOpTables vu0MacroOps = makeTables();
