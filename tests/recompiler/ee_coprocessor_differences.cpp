// The FPU, MMI and COP2 translations beside the interpreter on the edges
// that matter: where the two agree, and where they differ by design (each
// row says what each back end leaves). Everything else must agree
// (ee_differential, ee_programs).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "recompiler/cpuid.h"
#include "recompiler/rec_ee.h"
#include "support/ee_guest.h"
#include "vu/vu.h"

namespace {

// Runs short guest programs under the interpreter and the recompiler and checks one value after
// each against a table with a column per back end. runUnder does the work: it resets the guest,
// loads the code at BASE, applies the row's setup, executes one block and reads the result. The
// small encoders build the instruction words. Most rows end in a jump back to BASE, which closes
// the block. A separate test calls a translated block directly to check a host register. Both
// tests leave the interpreter selected, since the choice of back end is global.
const u32 BASE = 0x00100000;
const u32 NOP = 0;
const u32 ADDIU_V0 = 0x24420001; // addiu v0, v0, 1
// The jump holds the target shifted right by 2: 2 << 26 | 0x00100000 >> 2 is 0x08040000. The word
// after it is its delay slot, hence the NOP in the rows.
const u32 J_BASE = 0x08040000;   // j BASE

u32 bitsOf(float f)
{
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

float &fpr(int n) { return eeFpuRegs.fpr[n].f; }
VuRegisters &vu() { return vu0State.regs; }

struct Seen {
    u32 value;
    u32 pc;
};

// The same row can be run under either back end because each call starts from a fresh reset and
// the setup comes last, over the defaults set here. cpu 1 is the interpreter, 0 the recompiler.
Seen runUnder(int cpu, const std::vector<u32> &code, const std::function<void()> &setup,
              const std::function<u32()> &read)
{
    Seen s{};
    if (!eeGuestUseCpu(cpu) || !eeGuestReset()) return s;
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    eeRegs.pc = BASE;
    eeFpuRegs.fcr[0] = 0x2E00;
    eeFpuRegs.fcr[31] = 0x01000001;
    vu().vi[VU_VPU_STAT] = VU_STOPPED;
    // A setup may clear a host feature bit, as the PMFHI row does with SSE. The bits are saved
    // before it and put back once the block has been translated and run, so the change does not
    // reach the next row.
    u32 features = cpuidInfo.features;
    setup();
    eeCpu->executeBlock();
    cpuidInfo.features = features;
    s.value = read();
    s.pc = eeRegs.pc;
    return s;
}

// COP1.S word with fd, fs, ft and the function.
u32 fpuS(u32 fd, u32 fs, u32 ft, u32 funct) { return 17u << 26 | 16u << 21 | ft << 16 | fs << 11 | fd << 6 | funct; }
u32 mmiWord(u32 rs, u32 rt, u32 rd, u32 sa, u32 funct) { return 28u << 26 | rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct; }
// lanes is the four-bit write mask with x as its highest bit: 15 writes all four lanes, 8 only x.
u32 cop2Special1(u32 lanes, u32 ft, u32 fs, u32 fd, u32 funct)
{
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | fd << 6 | funct;
}
// The function index is split: its low two bits stay at the bottom beside 0x3C and the rest goes
// to bit 6 upwards. Index 49 gives 12 in the upper field and 0x3D in the low six bits.
u32 cop2Special2(u32 lanes, u32 ft, u32 fs, u32 idx)
{
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | (idx >> 2) << 6 | 0x3C | (idx & 3);
}

TEST(EeCoprocessorDifferences, TheTable)
{
    // The condition bit of FCR31, which the compares set or clear; the other bits of 0x01000001
    // must survive.
    const u32 C = 0x00800000;
    auto fcr31 = [] { return eeFpuRegs.fcr[31]; };
    // Reads the register's bits and not its float value, so that NaNs and the sign of zero can be
    // compared exactly.
    auto f3 = [] { return eeFpuRegs.fpr[3].ul; };
    auto gpr5lo = [] { return eeRegs.gpr[5].UL[0]; };
    struct Case {
        const char *what;
        std::vector<u32> code;
        std::function<void()> setup;
        std::function<u32()> read;
        // What each back end must leave. VIADD of 0xFFFF and 1 gives 0 in the interpreter's 16
        // bits but 0x10000 in the translation's 32-bit slot. PSLLH by 16 uses only the low four
        // bits of the amount in the interpreter, so it shifts by 0, while the translation shifts
        // all 16 bits out. After the untaken BC2F the interpreter goes on to the ADDIU and leaves
        // 1; the translated block has already ended and leaves 0.
        u32 interp, rec;
    } const cases[] = {
        // Agreements on the edges.
        {"C.LT of equal operands clears C", {fpuS(0, 1, 2, 52), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 1.0f; eeFpuRegs.fcr[31] |= 0x00800000; }, fcr31, 0x01000001, 0x01000001},
        {"C.LE of equal operands sets C", {fpuS(0, 1, 2, 54), J_BASE, NOP}, [] { fpr(1) = fpr(2) = 1.0f; }, fcr31,
         0x01000001 | C, 0x01000001 | C},
        {"C.EQ sets C alone in FCR31 = 0x01000001", {fpuS(0, 1, 2, 50), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 2.5f; }, fcr31, 0x01800001, 0x01800001},
        {"C.F of equal operands clears C", {fpuS(0, 1, 2, 48), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 1.0f; eeFpuRegs.fcr[31] |= 0x00800000; }, fcr31, 0x01000001, 0x01000001},
        {"DIV.S by +0.0 leaves fd", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = 0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f), bitsOf(7.0f)},
        {"MSUB.S: ACC 10 minus 2 * 3", {fpuS(3, 1, 2, 29), J_BASE, NOP},
         [] { fpr(1) = 2.0f; fpr(2) = 3.0f; eeFpuRegs.acc.f = 10.0f; }, f3, bitsOf(4.0f), bitsOf(4.0f)},
        {"RSQRT.S of 1 and 4", {fpuS(3, 1, 2, 22), J_BASE, NOP}, [] { fpr(1) = 1.0f; fpr(2) = 4.0f; }, f3,
         bitsOf(0.5f), bitsOf(0.5f)},
        {"MAX.S without 3DNow! through the interpreter", {fpuS(3, 1, 2, 40), J_BASE, NOP},
         [] { fpr(1) = -2.0f; fpr(2) = 5.0f; }, f3, bitsOf(5.0f), bitsOf(5.0f)},
        {"CVT.W.S truncates (the x87 road converts through the interpreter)", {fpuS(3, 1, 0, 36), J_BASE, NOP},
         [] { fpr(1) = 2.75f; }, f3, 2, 2},
        {"PSUBB rd, r0, rt negates the bytes", {mmiWord(0, 6, 5, 9, 8), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x80FF0201; }, gpr5lo, 0x8001FEFF, 0x8001FEFF},
        {"PADDSW saturates", {mmiWord(6, 7, 5, 16, 8), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x7FFFFFFF; eeRegs.gpr[7].UL[0] = 1; }, gpr5lo, 0x7FFFFFFF, 0x7FFFFFFF},
        {"PCPYH copies halfword 4 into the upper four", {mmiWord(0, 6, 5, 27, 41), J_BASE, NOP},
         [] { eeRegs.gpr[6].US[0] = 0x1234; eeRegs.gpr[6].US[4] = 0xABCD; }, [] { return eeRegs.gpr[5].UL[3]; },
         0xABCDABCD, 0xABCDABCD},
        {"PNOR r5, r0, r0 is all ones", {mmiWord(0, 0, 5, 19, 41), J_BASE, NOP}, [] {},
         [] { return eeRegs.gpr[5].UL[0] & eeRegs.gpr[5].UL[3]; }, 0xFFFFFFFF, 0xFFFFFFFF},
        {"PMFHI without SSE moves all 128 bits", {mmiWord(0, 0, 5, 8, 9), J_BASE, NOP},
         [] { cpuidInfo.features &= ~CPUID_SSE; eeRegs.hi.UL[3] = 0x13572468; },
         [] { return eeRegs.gpr[5].UL[3]; }, 0x13572468, 0x13572468},
        {"VADD with fd = VF0 leaves VF0", {cop2Special1(15, 2, 1, 0, 40), J_BASE, NOP},
         [] { vu().vf[1][0] = 1.0f; vu().vf[2][0] = 2.0f; }, [] { return bitsOf(vu().vf[0][0]); }, 0, 0},
        {"BC2F not taken ends the block at its delay slot", {18u << 26 | 8u << 21 | 3, NOP, ADDIU_V0, J_BASE, NOP},
         [] {}, [] { return eeRegs.gpr[2].UL[0]; }, 1, 0},
        // Differences by design.
        {"CTC1 writes FCR0, the revision", {17u << 26 | 6u << 21 | 5u << 16 | 0u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0xFFFF; }, [] { return eeFpuRegs.fcr[0]; }, 0x2E00, 0xFFFF},
        {"CFC1 reads any control register", {17u << 26 | 2u << 21 | 5u << 16 | 7u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0x55; }, gpr5lo, 0x55, 0},
        {"DIV.S by -0.0 divides", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f), 0xFF800000},
        {"SQRT.S of a negative gives the x87's NaN", {fpuS(3, 0, 2, 4), J_BASE, NOP},
         [] { fpr(2) = -4.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f), 0xFFC00000},
        {"RSQRT.S of a negative gives the x87's NaN", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -4.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f), 0xFFC00000},
        {"C.EQ with a NaN sets C (unordered x87 compare)", {fpuS(0, 1, 2, 50), J_BASE, NOP},
         [] { eeFpuRegs.fpr[1].ul = 0x7FC00000; fpr(2) = 1.0f; }, fcr31, 0x01000001, 0x01000001 | C},
        {"PSLLH by 16 clears where the interpreter shifts by 0", {mmiWord(0, 6, 5, 16, 52), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x12345678; }, gpr5lo, 0x12345678, 0},
        {"CFC2 leaves bits 32-63 of rt", {18u << 26 | 2u << 21 | 5u << 16 | 1u << 11, J_BASE, NOP},
         [] { vu().vi[1] = 0x8000; eeRegs.gpr[5].UL[1] = 0x12345678; }, [] { return eeRegs.gpr[5].UL[1]; }, 0,
         0x12345678},
        {"VIADD works on the whole slot", {cop2Special1(0, 2, 1, 3, 48), J_BASE, NOP},
         [] { vu().vi[1] = 0xFFFF; vu().vi[2] = 1; }, [] { return vu().vi[3]; }, 0, 0x10000},
        {"VIADDI of -1 works on the whole slot", {cop2Special1(0, 2, 1, 31, 50), J_BASE, NOP},
         [] { vu().vi[1] = 0; }, [] { return vu().vi[2]; }, 0xFFFF, 0xFFFFFFFF},
        {"VRNEXT with R = 0 leaves R = 0 (the interpreter draws a float in [1, 2))",
         {cop2Special2(8, 4, 0, 64), J_BASE, NOP}, [] { vu().vi[VU_R] = 0; },
         [] { return vu().vi[VU_R] & 0xFF800000; }, 0x3F800000, 0},
        {"VRNEXT with R = 0 writes 1.0", {cop2Special2(8, 4, 0, 64), J_BASE, NOP}, [] { vu().vi[VU_R] = 0; },
         [] { return bitsOf(vu().vf[4][0]) & 0xFF800000; }, 0x3F800000, 0x3F800000},
    };
    for (const Case &c : cases) {
        for (int cpu : {1, 0}) {
            Seen got = runUnder(cpu, c.code, c.setup, c.read);
            EXPECT_EQ(cpu ? c.interp : c.rec, got.value) << (cpu ? "interpreter: " : "recompiler: ") << c.what;
        }
    }
    // The loop ends on the recompiler, so the interpreter is selected again for whatever test
    // follows.
    eeGuestUseCpu(1);
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
}

// VMR32 moves its fourth lane through EDI, which a block must hand back as
// it found it.
TEST(EeCoprocessorTranslations, Vmr32KeepsEdi)
{
    ASSERT_TRUE(eeGuestUseCpu(0));
    ASSERT_TRUE(eeGuestReset());
    // Rotates VF1 into VF2 by one lane: (1, 2, 3, 4) becomes (2, 3, 4, 1). The checks below read
    // the first lane and the fourth, the one that wraps round.
    const std::vector<u32> code = {cop2Special2(15, 2, 1, 49), J_BASE, NOP};
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    for (int i = 0; i < 4; i++) vu().vf[1][i] = (float)(i + 1);
    eeRegs.pc = BASE;
    // Translates the block at eeRegs.pc, so the code and the pc have to be in place first.
    recCompileBlock();
    // The upper half of the guest address picks a table and the lower half a 4-byte slot in it,
    // one per instruction word, holding the host address of the block. For BASE that is entry
    // 0x10, offset 0.
    const void *block = (const void *)(uintptr_t) * (u32 *)(recBlockLut[BASE >> 16] + (BASE & 0xFFFC));
    u32 edi;
    // Setting EDI, the call and reading EDI back are one asm statement, so the compiler cannot use
    // the register in between. Listing edi as clobbered also keeps the block's address out of it,
    // where the first move would overwrite it.
    asm volatile("movl $0x5A5A1234, %%edi\n\tcall *%1\n\tmovl %%edi, %0"
                 : "=r"(edi)
                 : "r"(block)
                 : "eax", "ecx", "edx", "edi", "memory", "cc");
    EXPECT_EQ(0x5A5A1234u, edi);
    EXPECT_EQ(2.0f, vu().vf[2][0]);
    EXPECT_EQ(1.0f, vu().vf[2][3]);
    eeGuestUseCpu(1);
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
}

} // namespace
