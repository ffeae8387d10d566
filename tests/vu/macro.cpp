// COP2 macro mode through a guest program of edge cases, and the dispatch
// tables' layout.
#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "support/ee_guest.h"
#include "vu/macro.h"
#include "vu_fixture.h"

namespace {

// Checks COP2 macro mode from two sides: a guest program run on the emulated EE, and host tests
// that look at VU0 and the tables directly. Each row here pairs a result word of the vu_macro
// program with the value it must hold, so its number has to match the place where the guest stores
// that result. The second test issues one instruction through eeRegs.code and vu0MacroCOP2, and
// the last compares handler pointers without running anything.
const EeGuestWord macroCases[] = {
    {0, 0, "QMTC2 to VF0: x"},
    {3, 0x3F800000, "QMTC2 to VF0: w stays 1.0"},
    {4, 0, "QMFC2 to r0"},
    {8, 0x8000, "CFC2 of 0x8000"},
    {9, 0, "CFC2 of 0x8000 is not sign-extended"},
    {10, 0x80000001, "CFC2 of a slot with bit 31"},
    {11, 0xFFFFFFFF, "CFC2 sign-extends bit 31"},
    {12, 0x8000, "VMUL 65536 * 65536: Ox"},
    {13, 0x208, "VMUL 65536 * 65536: status O and OS"},
    {14, 0, "VADDx to VF0 clears MAC"},
    {15, 0xFFFF, "VADD to VF0 leaves MAC"},
    {16, 0x820, "VDIV 1/0: D and DS"},
    {17, 0x40E00000, "VDIV 1/0 leaves Q"},
    {18, 0xC10, "VDIV 0/0: I and IS, D cleared"},
    {19, 0x40000000, "VSQRT of -4"},
    {20, 0xB2D05E00, "VFTOI0 of 3.0e9"},
    {21, 0, "VFTOI0 of NaN"},
    {22, 1, "VFTOI0 of 1.5"},
    {23, 0xFFFFFFFF, "VFTOI0 of -1.9"},
    {24, 0xFFFFC1, "VCLIP shifts the history by 6"},
    {25, 4, "VIADDI imm5 0x1F"},
    {26, 0x40000000, "VMR32 ft = fs: x"},
    {27, 0x40400000, "VMR32 ft = fs: y"},
    {28, 0x40800000, "VMR32 ft = fs: z"},
    {29, 0x3F800000, "VMR32 ft = fs: w"},
    {30, 1, "VMTIR of 1.5"},
    {31, 0xFFFF, "VMTIR of -1.9"},
    {32, 0x40400000, "LQC2 at +8: x"},
    {33, 0x40800000, "LQC2 at +8: y"},
    {34, 0x47800000, "LQC2 at +8: z"},
    {35, 0x3F800000, "LQC2 at +8: w"},
    {36, 3, "BC2T right after VCALLMS not taken, BC2F taken"},
    {37, 0x77, "VCALLMS ran the program at 0x40"},
    {38, 0x50, "stopped 16 bytes past the E-bit pair"},
    {39, 0x66, "VCALLMSR with CMSAR0 0x10"},
    {40, 0x90, "VCALLMSR started at 0x80"},
    {41, 0x40000000, "VRINIT, VRGET: x"},
    {42, 0, "VRGET leaves y"},
    {44, 0x40000000, "VRINIT, VRGET: w"},
    {45, 0x1000, "CTC2 clearing VPU-STAT runs VU0 on from its TPC"},
};

TEST(VuMacro, GuestEdgeCases)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("vu_macro", &p));
    const u32 base = eeGuestSymbol(p, "vu_results");
    ASSERT_NE(0u, base);
    eeGuestExpectWords(base, macroCases);
}

// VCALLMS while VU0 still runs: the old program runs to its stop (and the
// pair after it), then the new one starts, to run in later slices.
TEST(VuMacro, VcallmsFinishesTheRunningProgramFirst)
{
    vu0Reset();
    vuPutPair(vu0State, 0x00, VU_NOP, VU_IADDIU(1, 0, 1));
    // 0x100 is pair 32, so the stop lies beyond the first two 16-pair slices, 0x00 to 0xF8. A call
    // that ran only one slice before the new program would leave VI2 and VI3 at zero. The pairs
    // between are zero from the reset and do nothing.
    vuPutPair(vu0State, 0x100, VU_NOP | VU_EBIT, VU_IADDIU(2, 0, 2));
    vuPutPair(vu0State, 0x108, VU_NOP, VU_IADDIU(3, 0, 3));
    vuPutPair(vu0State, 0x200, VU_NOP, VU_IADDIU(4, 0, 4));
    vu0StartMicro(0);
    // The target field at bit 6 counts pairs: 0x200 / 8 is 0x40, which makes the word 0x4A001038.
    // Its low six bits are 56, the special1 slot checked for VCALLMS below.
    eeRegs.code = 0x4A000038 | (0x200 / 8) << 6; // vcallms 0x200
    vu0MacroCOP2();
    const VuRegisters &r = vu0State.regs;
    EXPECT_EQ(1u, r.vi[1]);
    EXPECT_EQ(2u, r.vi[2]);
    EXPECT_EQ(3u, r.vi[3]) << "the pair after the stop";
    EXPECT_EQ(0u, r.vi[4]) << "the new program waits for the slices";
    EXPECT_EQ(0x200u, r.vi[VU_TPC]);
    EXPECT_FALSE(vuIsStopped(vu0State));
    // The slice starts at 0x200, so its first pair writes VI4; the zero pairs after it do nothing.
    vu0RunSlice();
    EXPECT_EQ(4u, r.vi[4]);
}

// The EE's main table reaches COP2 and its loads and stores; every slot
// without an instruction is the shared do-nothing handler.
TEST(VuMacro, DispatchTables)
{
    EXPECT_EQ(vu0MacroCOP2, eeIntTables.main[18]);
    EXPECT_EQ(vu0MacroLQC2, eeIntTables.main[54]);
    EXPECT_EQ(vu0MacroSQC2, eeIntTables.main[62]);
    const u32 emptyS1[] = {51, 54, 55, 58, 59};
    for (u32 slot : emptyS1) EXPECT_EQ(eeIntNull, vu0MacroOps.special1[slot]) << slot;
    // Slots 43 and 47 are 4 * 10 + 3 and 4 * 11 + 3, the two eeIntNull entries in the last rows of
    // the float table.
    const u32 emptyS2[] = {43, 47, 50, 51, 59};
    for (u32 slot : emptyS2) EXPECT_EQ(eeIntNull, vu0MacroOps.special2[slot]) << slot;
    for (u32 slot = 68; slot < 128; slot++) EXPECT_EQ(eeIntNull, vu0MacroOps.special2[slot]) << slot;
    EXPECT_EQ(vu0MacroVCALLMS, vu0MacroOps.special1[56]);
    EXPECT_EQ(vu0MacroVRXOR, vu0MacroOps.special2[67]);
    EXPECT_EQ(vu0MacroVCLIP, vu0MacroOps.special2[31]);
    EXPECT_EQ(vu0MacroVOPMULA, vu0MacroOps.special2[46]);
}

} // namespace
