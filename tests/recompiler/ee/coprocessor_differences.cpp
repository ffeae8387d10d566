// The FPU, MMI and COP2 translations beside the interpreter on the edges
// that matter: each row has one result that both back ends must leave, or
// (for NaN bits, which the interpreter's host code decides) the
// interpreter's result, which the recompiler must match. The timing rows
// are in ee_expected_differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/ee/rec_ee.h"
#include "support/ee_guest.h"
#include "vu/vu.h"

namespace {

// Runs short guest programs on the interpreter and on the recompiler, the latter both with and
// without SSE, and compares one 32-bit result of each. The tables hold Case rows, and check()
// hands each row to runUnder(), which resets the machine, loads the code at BASE, applies the
// row's setup, runs blocks until the pc is back at BASE and reads the result. The word builders
// encode the instructions, and the small accessors give setups and reads their registers. The last
// test stands apart: it translates one block and calls its host code directly to watch a host
// register. The tests end by selecting the interpreter again.
const u32 BASE = 0x00100000;
const u32 NOP = 0;
// Serves as a counter in the BC2 rows: v0 ends up as the number of these that ran.
const u32 ADDIU_V0 = 0x24420001; // addiu v0, v0, 1
// The jump opcode 2 in the top six bits and BASE >> 2 = 0x40000 below it, so this word has to
// change together with BASE.
const u32 J_BASE = 0x08040000;   // j BASE

// Results are compared as bits because a float comparison would call +0 and -0 equal and a NaN
// unequal to itself.
u32 bitsOf(float f)
{
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

float &fpr(int n) { return eeFpuRegs.fpr[n].f; }
// Setups write NaNs, infinities and denormals through this view. Passing a signalling NaN through
// a float could quiet it on an x87 host before the guest code ever sees it.
u32 &fprBits(int n) { return eeFpuRegs.fpr[n].ul; }
VuRegisters &vu() { return vu0State.regs; }

// The code from BASE until it is back at BASE: a block of the recompiler
// may end earlier than the interpreter's run, so blocks are run until then.
// `withoutSse` has the recompiler translate as for a host without SSE (the
// FPU's x87 road).
u32 runUnder(int cpu, const std::vector<u32> &code, const std::function<void()> &setup,
             const std::function<u32()> &read, bool withoutSse = false)
{
    // No row wants 0xBAD0BAD0, so in a row with a value of its own a back end that fails to start
    // shows as a mismatch.
    if (!eeGuestUseCpu(cpu) || !eeGuestReset()) return 0xBAD0BAD0;
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    eeRegs.pc = BASE;
    eeFpuRegs.fcr[0] = 0x2E00;
    // These defaults are written before setup() so that a row can build on them. The compare rows
    // rely on 0x01000001: with C set it must read 0x01800001, and with C clear it must read
    // 0x01000001 again.
    eeFpuRegs.fcr[31] = 0x01000001;
    vu().vi[VU_VPU_STAT] = VU_STOPPED;
    // Saved before setup() because a row may clear feature bits itself, as the PMFHI row does; the
    // restore below undoes both changes.
    u32 features = cpuidInfo.features;
    // Cleared before the first executeBlock(), since the recompiler picks its instructions when it
    // translates the block.
    if (withoutSse) cpuidInfo.features &= ~CPUID_SSE;
    setup();
    // The limit keeps a program that never comes back to BASE from hanging the test; its result is
    // then read wherever it stopped.
    for (int i = 0; i < 8; i++) {
        eeCpu->executeBlock();
        if (eeRegs.pc == BASE) break;
    }
    cpuidInfo.features = features;
    return read();
}

// COP1.S word with fd, fs, ft and the function.
u32 fpuS(u32 fd, u32 fs, u32 ft, u32 funct) { return 17u << 26 | 16u << 21 | ft << 16 | fs << 11 | fd << 6 | funct; }
// Fields aren't masked in these builders, so an argument too wide for its field would spill into
// the next one. Shift amounts go in `sa`, up to 31.
u32 mmiWord(u32 rs, u32 rt, u32 rd, u32 sa, u32 funct) { return 28u << 26 | rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct; }
u32 cop2Special1(u32 lanes, u32 ft, u32 fs, u32 fd, u32 funct)
{
    // `lanes` is a four-bit mask whose top bit is x: 15 selects all four fields and 8 only x. The
    // integer operations pass 0 and use ft, fs and fd for VI register numbers; VIADDI puts its
    // five-bit immediate in fd, so 31 there means -1.
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | fd << 6 | funct;
}
u32 cop2Special2(u32 lanes, u32 ft, u32 fs, u32 idx)
{
    // The index is split: its upper bits go in the fd field and its lower two into the function,
    // whose other four bits are all set. Index 49 gives 12 in the field and 0x3D as the function,
    // 67 gives 16 and 0x3F.
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | (idx >> 2) << 6 | 0x3C | (idx & 3);
}

const u32 INTERPRETERS = 0xFFFFFFFF; // the row's result is the interpreter's, whatever its bits

// One program with its start and its observed word. The code has to end with J_BASE and its delay
// slot, or the run never gets back to BASE. The setup is called once for each of the three runs,
// so it must give the same state every time.
struct Case {
    std::string what;
    std::vector<u32> code;
    std::function<void()> setup;
    // Only one word is looked at, so a row about a 128-bit result picks the word in which a
    // mistake would show.
    std::function<u32()> read;
    u32 want;
};

void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // The interpreter goes first because its result is the yardstick for both recompiler runs.
        // Comparing those with `interp` and not with `want` keeps a wrong interpreter apart from a
        // recompiler that disagrees with it.
        u32 interp = runUnder(1, c.code, c.setup, c.read);
        if (c.want != INTERPRETERS) {
            EXPECT_EQ(c.want, interp) << "interpreter: " << c.what;
        }
        EXPECT_EQ(interp, runUnder(0, c.code, c.setup, c.read)) << "recompiler against the interpreter: " << c.what;
        // The same program once more with the SSE bit cleared during translation, which takes the
        // FPU's x87 road.
        EXPECT_EQ(interp, runUnder(0, c.code, c.setup, c.read, true))
            << "recompiler without SSE against the interpreter: " << c.what;
    }
    // The last run left the recompiler selected, so the interpreter is put back for whatever runs
    // next.
    eeGuestUseCpu(1);
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
}

// The condition bit of FCR31, bit 23; 0x01000001 | C is 0x01800001.
const u32 C = 0x00800000;
u32 fcr31() { return eeFpuRegs.fcr[31]; }
u32 f3() { return eeFpuRegs.fpr[3].ul; }
// For operations that leave their result in the accumulator and not in fd.
u32 accBits() { return eeFpuRegs.acc.ul; }
u32 gpr5lo() { return eeRegs.gpr[5].UL[0]; }

// Where an instruction must leave something alone or clear it, the row first puts in a value that
// would give it away: fd starts as 7.0 before a skipped division or root, and C starts set before
// a compare that has to clear it. An instruction that wrongly wrote fd, or one that did nothing to
// C, would then fail.
TEST(EeCoprocessorAgreements, Fpu)
{
    // Several wanted values come from rounding to nearest even. The denormal 3 divided by 2 is 1.5
    // units and becomes 2; 0x00800001 halved is 0x00400000 and a half and becomes 0x00400000. In
    // the MADD.S row the product is 1 + 2^-22 + 2^-46, which single precision rounds to 1 + 2^-22,
    // so adding -1 leaves exactly 2^-22; a product kept at higher precision would leave a little
    // more.
    const std::vector<Case> cases = {
        {"C.LT of equal operands clears C", {fpuS(0, 1, 2, 52), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 1.0f; eeFpuRegs.fcr[31] |= C; }, fcr31, 0x01000001},
        {"C.LE of equal operands sets C", {fpuS(0, 1, 2, 54), J_BASE, NOP}, [] { fpr(1) = fpr(2) = 1.0f; }, fcr31,
         0x01000001 | C},
        {"C.EQ sets C alone in FCR31 = 0x01000001", {fpuS(0, 1, 2, 50), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 2.5f; }, fcr31, 0x01800001},
        {"C.EQ of +0 and -0 sets C", {fpuS(0, 1, 2, 50), J_BASE, NOP},
         [] { fpr(1) = 0.0f; fpr(2) = -0.0f; }, fcr31, 0x01800001},
        {"C.F of equal operands clears C", {fpuS(0, 1, 2, 48), J_BASE, NOP},
         [] { fpr(1) = fpr(2) = 1.0f; eeFpuRegs.fcr[31] |= C; }, fcr31, 0x01000001},
        {"C.EQ with a NaN clears C", {fpuS(0, 1, 2, 50), J_BASE, NOP},
         [] { fprBits(1) = 0x7FC00000; fpr(2) = 1.0f; eeFpuRegs.fcr[31] |= C; }, fcr31, 0x01000001},
        {"C.LT with a NaN clears C", {fpuS(0, 1, 2, 52), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fprBits(2) = 0xFF800001; eeFpuRegs.fcr[31] |= C; }, fcr31, 0x01000001},
        {"C.LE with a NaN clears C", {fpuS(0, 1, 2, 54), J_BASE, NOP},
         [] { fprBits(1) = 0x7FFFFFFF; fprBits(2) = 0x7FFFFFFF; eeFpuRegs.fcr[31] |= C; }, fcr31, 0x01000001},
        {"C.LT of -Inf and the largest float sets C", {fpuS(0, 1, 2, 52), J_BASE, NOP},
         [] { fprBits(1) = 0xFF800000; fprBits(2) = 0x7F7FFFFF; }, fcr31, 0x01800001},
        {"DIV.S by +0.0 leaves fd", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = 0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"DIV.S by -0.0 leaves fd", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"DIV.S of a denormal by 2", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fprBits(1) = 0x00000003; fpr(2) = 2.0f; }, f3, 0x00000002},
        {"DIV.S of the largest float by the smallest normal overflows", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fprBits(1) = 0x7F7FFFFF; fprBits(2) = 0x00800000; }, f3, 0x7F800000},
        {"DIV.S of Inf by Inf is the default NaN", {fpuS(3, 1, 2, 3), J_BASE, NOP},
         [] { fprBits(1) = 0x7F800000; fprBits(2) = 0xFF800000; }, f3, 0xFFC00000},
        {"SQRT.S of a negative leaves fd", {fpuS(3, 0, 2, 4), J_BASE, NOP},
         [] { fpr(2) = -4.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"SQRT.S of -Inf leaves fd", {fpuS(3, 0, 2, 4), J_BASE, NOP},
         [] { fprBits(2) = 0xFF800000; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"SQRT.S of a NaN leaves fd", {fpuS(3, 0, 2, 4), J_BASE, NOP},
         [] { fprBits(2) = 0x7FC12345; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"SQRT.S of -0.0 is -0.0", {fpuS(3, 0, 2, 4), J_BASE, NOP},
         [] { fpr(2) = -0.0f; fpr(3) = 7.0f; }, f3, 0x80000000},
        {"SQRT.S of +Inf is +Inf", {fpuS(3, 0, 2, 4), J_BASE, NOP}, [] { fprBits(2) = 0x7F800000; }, f3, 0x7F800000},
        {"SQRT.S of the smallest denormal", {fpuS(3, 0, 2, 4), J_BASE, NOP}, [] { fprBits(2) = 1; }, f3,
         bitsOf(std::sqrt(1.4012985e-45f))},
        {"RSQRT.S of 1 and 4", {fpuS(3, 1, 2, 22), J_BASE, NOP}, [] { fpr(1) = 1.0f; fpr(2) = 4.0f; }, f3,
         bitsOf(0.5f)},
        {"RSQRT.S of a negative leaves fd", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -4.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"RSQRT.S by +0.0 leaves fd", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = 0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"RSQRT.S by -0.0 leaves fd", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -0.0f; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"RSQRT.S by a NaN leaves fd", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fprBits(2) = 0x7F800001; fpr(3) = 7.0f; }, f3, bitsOf(7.0f)},
        {"RSQRT.S by +Inf gives 0", {fpuS(3, 1, 2, 22), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fprBits(2) = 0x7F800000; fpr(3) = 7.0f; }, f3, 0},
        // A skipped division or root after MMX code must still have emptied
        // the MMX state for the x87 code that follows.
        {"ADD.S after MMX code and a DIV.S by zero", {mmiWord(0, 6, 5, 1, 55), fpuS(3, 1, 0, 3), fpuS(4, 1, 1, 0), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(0) = 0.0f; }, [] { return eeFpuRegs.fpr[4].ul; }, bitsOf(2.0f)},
        {"ADD.S after MMX code and a SQRT.S of a negative", {mmiWord(0, 6, 5, 1, 55), fpuS(3, 0, 2, 4), fpuS(4, 1, 1, 0), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -4.0f; }, [] { return eeFpuRegs.fpr[4].ul; }, bitsOf(2.0f)},
        {"ADD.S after MMX code and a RSQRT.S of a negative", {mmiWord(0, 6, 5, 1, 55), fpuS(3, 1, 2, 22), fpuS(4, 1, 1, 0), J_BASE, NOP},
         [] { fpr(1) = 1.0f; fpr(2) = -4.0f; }, [] { return eeFpuRegs.fpr[4].ul; }, bitsOf(2.0f)},
        {"MSUB.S: ACC 10 minus 2 * 3", {fpuS(3, 1, 2, 29), J_BASE, NOP},
         [] { fpr(1) = 2.0f; fpr(2) = 3.0f; eeFpuRegs.acc.f = 10.0f; }, f3, bitsOf(4.0f)},
        {"MADD.S rounds the product to single before the add", {fpuS(3, 1, 2, 28), J_BASE, NOP},
         [] { fpr(1) = 1.0f + 0x1p-23f; fpr(2) = 1.0f + 0x1p-23f; eeFpuRegs.acc.f = -1.0f; }, f3,
         bitsOf(0x1p-22f)},
        {"MUL.S of the largest floats overflows to Inf", {fpuS(3, 1, 2, 2), J_BASE, NOP},
         [] { fprBits(1) = 0x7F7FFFFF; fprBits(2) = 0xFF7FFFFF; }, f3, 0xFF800000},
        {"MUL.S of the smallest normal by 0.5 is a denormal", {fpuS(3, 1, 2, 2), J_BASE, NOP},
         [] { fprBits(1) = 0x00800001; fpr(2) = 0.5f; }, f3, 0x00400000},
        {"ADD.S of denormals", {fpuS(3, 1, 2, 0), J_BASE, NOP},
         [] { fprBits(1) = 0x00000001; fprBits(2) = 0x807FFFFF; }, f3, 0x807FFFFE},
        {"ADD.S of +Inf and -Inf is the default NaN", {fpuS(3, 1, 2, 0), J_BASE, NOP},
         [] { fprBits(1) = 0x7F800000; fprBits(2) = 0xFF800000; }, f3, 0xFFC00000},
        {"SUB.S of a signalling NaN and 1 gives it quieted", {fpuS(3, 1, 2, 1), J_BASE, NOP},
         [] { fprBits(1) = 0x7F800001; fpr(2) = 1.0f; }, f3, 0x7FC00001},
        {"MULA.S of 0 and Inf is the default NaN", {fpuS(0, 1, 2, 26), J_BASE, NOP},
         [] { fpr(1) = 0.0f; fprBits(2) = 0x7F800000; }, accBits, 0xFFC00000},
        {"MAX.S without 3DNow! through the interpreter", {fpuS(3, 1, 2, 40), J_BASE, NOP},
         [] { fpr(1) = -2.0f; fpr(2) = 5.0f; }, f3, bitsOf(5.0f)},
        {"CVT.W.S truncates (the x87 road converts through the interpreter)", {fpuS(3, 1, 0, 36), J_BASE, NOP},
         [] { fpr(1) = 2.75f; }, f3, 2},
        {"CTC1 leaves FCR0, the revision", {17u << 26 | 6u << 21 | 5u << 16 | 0u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0xFFFF; }, [] { return eeFpuRegs.fcr[0]; }, 0x2E00},
        {"CTC1 to FCR31 writes all 32 bits", {17u << 26 | 6u << 21 | 5u << 16 | 31u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0xFFFFFFFF; }, fcr31, 0xFFFFFFFF},
        {"CFC1 of FCR7 leaves rt", {17u << 26 | 2u << 21 | 5u << 16 | 7u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0x55; }, gpr5lo, 0x55},
        {"CFC1 of FCR0 reads the revision", {17u << 26 | 2u << 21 | 5u << 16 | 0u << 11, J_BASE, NOP},
         [] { eeRegs.gpr[5].UL[0] = 0x55; }, gpr5lo, 0x2E00},
    };
    check(cases);
}

// Two NaN operands: the x87 keeps the larger payload, SSE the first
// operand; each pair comes in both orders so either choice would show.
TEST(EeCoprocessorAgreements, NanOperandBits)
{
    // `toAcc` marks the operations whose result is read from the accumulator; the others are read
    // from f3, the fd of every word built here.
    struct Op {
        const char *name;
        u32 funct;
        bool toAcc;
    } const ops[] = {
        {"ADD.S", 0, false},  {"SUB.S", 1, false},   {"MUL.S", 2, false},   {"DIV.S", 3, false},
        {"ADDA.S", 24, true}, {"SUBA.S", 25, true},  {"MULA.S", 26, true},  {"MADD.S", 28, false},
        {"MSUB.S", 29, false}, {"MADDA.S", 30, true}, {"MSUBA.S", 31, true},
    };
    // The payloads and signs differ, so the result tells which operand was kept. 0x7F800002 has
    // its quiet bit clear, which makes it a signalling NaN; quieted it reads 0x7FC00002.
    const u32 small = 0x7FC00001, large = 0xFFC12345, quietedSignalling = 0x7F800002;
    std::vector<Case> cases;
    for (const Op &op : ops) {
        // Functions 28 to 31 are the four multiply-adds, which have a third operand in the
        // accumulator and so a second place where two NaNs can meet.
        const bool multiplyAdds = op.funct >= 28;
        for (int order = 0; order < 3; order++) {
            // Order 0 is small then large, order 1 the reverse, and order 2 the signalling NaN
            // then large.
            u32 a = order == 0 ? small : order == 1 ? large : quietedSignalling;
            u32 b = order == 0 ? large : order == 1 ? small : large;
            std::function<u32()> read = op.toAcc ? std::function<u32()>(accBits) : std::function<u32()>(f3);
            // With 11 operations in 3 orders this adds 33 rows, and the multiply-adds bring 12
            // more below. The lambdas copy a and b because they run only in check(), after the
            // loop's variables are gone.
            cases.push_back({std::string(op.name) + " of two NaNs, order " + std::to_string(order),
                             {fpuS(3, 1, 2, op.funct), J_BASE, NOP},
                             [a, b] {
                                 fprBits(1) = a;
                                 fprBits(2) = b;
                                 // An ordinary number, so in the multiply-add rows the NaN can
                                 // only come from the two factors.
                                 eeFpuRegs.acc.f = 1.0f;
                             },
                             read, INTERPRETERS});
            if (multiplyAdds)
                cases.push_back({std::string(op.name) + " of a NaN ACC and a NaN product, order " + std::to_string(order),
                                 {fpuS(3, 1, 2, op.funct), J_BASE, NOP},
                                 [a, b] {
                                     // Here a single NaN goes into the multiplication, so the
                                     // product is a NaN made from `a`, and the addition or
                                     // subtraction then meets it with the NaN `b` in the
                                     // accumulator.
                                     fprBits(1) = a;
                                     fpr(2) = 2.0f;
                                     eeFpuRegs.acc.ul = b;
                                 },
                                 read, INTERPRETERS});
        }
    }
    check(cases);
}

// The destination is r5 throughout and the sources are r6 and r7. Rows about the upper half of a
// register read word 2 or 3, since a translation that handled only the low 64 bits would still get
// word 0 right.
TEST(EeCoprocessorAgreements, Mmi)
{
    // Halfword shifts use only the low four bits of the amount: 20 acts as 4, so 0x8765F001
    // becomes 0x08760F00, and 31 acts as 15, so 0x8000 becomes 0xFFFF and 0x7FFF becomes 0. PSUBB
    // works byte by byte without borrows: 0 minus 80, FF, 02, 01 gives 80, 01, FE, FF. The PMFHI
    // row clears the SSE bit in its own setup, so even its first recompiler run translates without
    // SSE.
    const std::vector<Case> cases = {
        {"PSUBB rd, r0, rt negates the bytes", {mmiWord(0, 6, 5, 9, 8), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x80FF0201; }, gpr5lo, 0x8001FEFF},
        {"PADDSW saturates", {mmiWord(6, 7, 5, 16, 8), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x7FFFFFFF; eeRegs.gpr[7].UL[0] = 1; }, gpr5lo, 0x7FFFFFFF},
        {"PCPYH copies halfword 4 into the upper four", {mmiWord(0, 6, 5, 27, 41), J_BASE, NOP},
         [] { eeRegs.gpr[6].US[0] = 0x1234; eeRegs.gpr[6].US[4] = 0xABCD; }, [] { return eeRegs.gpr[5].UL[3]; },
         0xABCDABCD},
        {"PNOR r5, r0, r0 is all ones", {mmiWord(0, 0, 5, 19, 41), J_BASE, NOP}, [] {},
         [] { return eeRegs.gpr[5].UL[0] & eeRegs.gpr[5].UL[3]; }, 0xFFFFFFFF},
        {"PMFHI without SSE moves all 128 bits", {mmiWord(0, 0, 5, 8, 9), J_BASE, NOP},
         [] { cpuidInfo.features &= ~CPUID_SSE; eeRegs.hi.UL[3] = 0x13572468; },
         [] { return eeRegs.gpr[5].UL[3]; }, 0x13572468},
        {"PSLLH by 16 shifts by 0", {mmiWord(0, 6, 5, 16, 52), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x12345678; }, gpr5lo, 0x12345678},
        {"PSRLH by 20 shifts by 4", {mmiWord(0, 6, 5, 20, 54), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[3] = 0x8765F001; }, [] { return eeRegs.gpr[5].UL[3]; }, 0x08760F00},
        {"PSRAH by 31 shifts by 15", {mmiWord(0, 6, 5, 31, 55), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[0] = 0x80007FFF; }, gpr5lo, 0xFFFF0000},
        {"PSRAW by 31 keeps the sign", {mmiWord(0, 6, 5, 31, 63), J_BASE, NOP},
         [] { eeRegs.gpr[6].UL[2] = 0x80000000; }, [] { return eeRegs.gpr[5].UL[2]; }, 0xFFFFFFFF},
    };
    check(cases);
}

// The integer rows hold a rule about the 32-bit slots behind the 16-bit VI registers: an operation
// computes on the low halves and replaces only the low half of its destination. So 0xFFFF + 1 over
// 0xABCD1234 leaves 0xABCD0000, and 0x12345678 OR 1 into a zero slot gives 0x5679.
TEST(EeCoprocessorAgreements, Cop2)
{
    // In the BC2 rows v0 counts the instructions run: 1 when the branch falls through past its
    // delay slot, 2 when the word is no branch at all. CFC2 extends from bit 31 and not bit 15, so
    // 0x8000 gives an upper word of 0. The VRXOR row wants the XOR of the numbers, 5 ^ 3 = 6,
    // written as a float; the XOR of the two bit patterns would be 0x00E00000. The VRNEXT mask
    // 0xFF800000 keeps sign and exponent, which read 0x3F800000 for a float in [1, 2).
    const std::vector<Case> cases = {
        {"VADD with fd = VF0 leaves VF0", {cop2Special1(15, 2, 1, 0, 40), J_BASE, NOP},
         [] { vu().vf[1][0] = 1.0f; vu().vf[2][0] = 2.0f; }, [] { return bitsOf(vu().vf[0][0]); }, 0},
        {"VADDx with fd = VF0 clears the MAC flags", {cop2Special1(15, 2, 1, 0, 0), J_BASE, NOP},
         [] { vu().vi[VU_MAC] = 0xFFFF; }, [] { return vu().vi[VU_MAC]; }, 0},
        {"VADD with fd = VF0 leaves the MAC flags", {cop2Special1(15, 2, 1, 0, 40), J_BASE, NOP},
         [] { vu().vi[VU_MAC] = 0xFFFF; }, [] { return vu().vi[VU_MAC]; }, 0xFFFF},
        {"BC2F not taken runs its delay slot and goes on", {18u << 26 | 8u << 21 | 3, NOP, ADDIU_V0, J_BASE, NOP},
         [] {}, [] { return eeRegs.gpr[2].UL[0]; }, 1},
        {"BC2 with rt = 4 is no branch", {18u << 26 | 8u << 21 | 4u << 16 | 3, ADDIU_V0, ADDIU_V0, J_BASE, NOP},
         [] {}, [] { return eeRegs.gpr[2].UL[0]; }, 2},
        {"BC2 with rt = 29 is no branch", {18u << 26 | 8u << 21 | 29u << 16 | 3, ADDIU_V0, ADDIU_V0, J_BASE, NOP},
         [] {}, [] { return eeRegs.gpr[2].UL[0]; }, 2},
        {"CFC2 sign-extends the slot into bits 32-63", {18u << 26 | 2u << 21 | 5u << 16 | 1u << 11, J_BASE, NOP},
         [] { vu().vi[1] = 0x8000; eeRegs.gpr[5].UL[1] = 0x12345678; }, [] { return eeRegs.gpr[5].UL[1]; }, 0},
        {"CFC2 of a slot with bit 31 set", {18u << 26 | 2u << 21 | 5u << 16 | 1u << 11, J_BASE, NOP},
         [] { vu().vi[1] = 0x80000000; }, [] { return eeRegs.gpr[5].UL[1]; }, 0xFFFFFFFF},
        {"VIADD of 0xFFFF and 0xFFFF is 0xFFFE", {cop2Special1(0, 2, 1, 3, 48), J_BASE, NOP},
         [] { vu().vi[1] = 0xFFFF; vu().vi[2] = 0xFFFF; }, [] { return vu().vi[3]; }, 0xFFFE},
        {"VIADD of 0xFFFF and 1 keeps the upper half of the slot", {cop2Special1(0, 2, 1, 3, 48), J_BASE, NOP},
         [] { vu().vi[1] = 0xFFFF; vu().vi[2] = 1; vu().vi[3] = 0xABCD1234; }, [] { return vu().vi[3]; },
         0xABCD0000},
        {"VIADD of 0x7FFF and 1", {cop2Special1(0, 2, 1, 3, 48), J_BASE, NOP},
         [] { vu().vi[1] = 0x7FFF; vu().vi[2] = 1; }, [] { return vu().vi[3]; }, 0x8000},
        {"VISUB of 0 and 1 (is = VI0)", {cop2Special1(0, 2, 0, 3, 49), J_BASE, NOP},
         [] { vu().vi[2] = 1; }, [] { return vu().vi[3]; }, 0xFFFF},
        {"VISUB of 0x8000 and 1", {cop2Special1(0, 2, 1, 3, 49), J_BASE, NOP},
         [] { vu().vi[1] = 0x8000; vu().vi[2] = 1; }, [] { return vu().vi[3]; }, 0x7FFF},
        {"VIADDI of -1 and 0 is 0xFFFF", {cop2Special1(0, 2, 1, 31, 50), J_BASE, NOP},
         [] { vu().vi[1] = 0; }, [] { return vu().vi[2]; }, 0xFFFF},
        {"VIOR keeps 16 bits of a slot CTC2 filled", {cop2Special1(0, 2, 1, 3, 53), J_BASE, NOP},
         [] { vu().vi[1] = 0x12345678; vu().vi[2] = 0x0001; }, [] { return vu().vi[3]; }, 0x5679},
        {"VIAND with is = VI0 clears the low half only", {cop2Special1(0, 2, 0, 3, 52), J_BASE, NOP},
         [] { vu().vi[2] = 0xFFFF; vu().vi[3] = 0x00017777; }, [] { return vu().vi[3]; }, 0x00010000},
        {"VRNEXT with R = 0 draws a float in [1, 2)", {cop2Special2(8, 4, 0, 64), J_BASE, NOP},
         [] { vu().vi[VU_R] = 0; }, [] { return vu().vi[VU_R] & 0xFF800000; }, 0x3F800000},
        {"VRNEXT writes R into the masked fields", {cop2Special2(8, 4, 0, 64), J_BASE, NOP},
         [] { vu().vi[VU_R] = 0; }, [] { return bitsOf(vu().vf[4][0]) ^ vu().vi[VU_R]; }, 0},
        {"VRINIT takes the field's bits as they are", {cop2Special2(8, 0, 1, 66), J_BASE, NOP},
         [] { vu().vf[1][0] = -3.0f; }, [] { return vu().vi[VU_R]; }, bitsOf(-3.0f)},
        {"VRXOR of 5.0 and R = 3.0", {cop2Special2(8, 0, 1, 67), J_BASE, NOP},
         [] { vu().vf[1][0] = 5.0f; vu().vi[VU_R] = bitsOf(3.0f); }, [] { return vu().vi[VU_R]; }, bitsOf(6.0f)},
    };
    check(cases);
}

// VMR32 moves its fourth lane through EDI, which a block must hand back as
// it found it.
TEST(EeCoprocessorTranslations, Vmr32KeepsEdi)
{
    ASSERT_TRUE(eeGuestUseCpu(0));
    ASSERT_TRUE(eeGuestReset());
    // All four lanes, from VF1 to VF2.
    const std::vector<u32> code = {cop2Special2(15, 2, 1, 49), J_BASE, NOP};
    eeMemCopyTo(BASE, code.data(), (u32)code.size() * 4);
    // VF1 becomes 1, 2, 3, 4, so each lane can be told from the others after the move.
    for (int i = 0; i < 4; i++) vu().vf[1][i] = (float)(i + 1);
    eeRegs.pc = BASE;
    // Translates the block at eeRegs.pc without running it, so both the pc and the guest code have
    // to be in place first.
    recCompileBlock();
    // The table is picked by the upper 16 bits of the guest address, and the lower ones serve
    // directly as the byte offset, as each guest word has a four-byte entry. That entry holds the
    // host address of the translated block, which fits in 32 bits on this host.
    const void *block = (const void *)(uintptr_t) * (u32 *)(recBlockLut[BASE >> 16] + (BASE & 0xFFFC));
    u32 edi;
    // Puts a known pattern in EDI, calls the block and copies EDI out before the compiler can
    // reuse it. Listing edi as clobbered keeps the block's address out of the register that the
    // first instruction overwrites, and "memory" makes the compiler read VF2 afresh afterwards.
    // EBX, ESI and EBP aren't listed, so the block has to preserve those as well.
    asm volatile("movl $0x5A5A1234, %%edi\n\tcall *%1\n\tmovl %%edi, %0"
                 : "=r"(edi)
                 : "r"(block)
                 : "eax", "ecx", "edx", "edi", "memory", "cc");
    EXPECT_EQ(0x5A5A1234u, edi);
    // These two checks show that the block really did the move: lanes 1, 2, 3, 4 rotate to 2, 3,
    // 4, 1, so the first is 2 and the fourth, the one that goes through EDI, is 1.
    EXPECT_EQ(2.0f, vu().vf[2][0]);
    EXPECT_EQ(1.0f, vu().vf[2][3]);
    // This test doesn't go through check(), so it puts the interpreter back itself.
    eeGuestUseCpu(1);
    config.Cpu = 1;
    eeCpu = &eeCpuInterpreter;
}

} // namespace
