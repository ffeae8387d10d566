// The FPU through a guest program of edge cases, and the encodings that
// must do nothing.
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "support/ee_guest.h"

namespace {

const u32 KEEP = 0x12345678; // the program's "fd unchanged" marker

// Results are raw bits, so signed zeros and NaN payloads are told apart. The C flag is bit 23:
// slot 29 expects 0x00800003, C on top of the 3 that slot 28 left in FCR31. Slots 35 and 36 are
// not checked.
const EeGuestWord fpuCases[] = {
    {0, KEEP, "DIV.S by -0 leaves fd"},
    {1, KEEP, "DIV.S by +0 leaves fd"},
    {2, 0x3E800000, "DIV.S 1 / 4"},
    {3, KEEP, "SQRT.S of -1 leaves fd"},
    {4, 0x80000000, "SQRT.S of -0 is -0"},
    {5, 0x40000000, "SQRT.S of 4"},
    {6, KEEP, "SQRT.S of NaN leaves fd"},
    {7, 0x3F000000, "RSQRT.S 1 / sqrt(4)"},
    {8, KEEP, "RSQRT.S by 0 leaves fd"},
    {9, 0x7FFFFFFF, "CVT.W.S 2^31"},
    {10, 0x80000000, "CVT.W.S -2^31"},
    {11, 1500000000, "CVT.W.S 1.5e9"},
    {12, 0xFFFFFFFE, "CVT.W.S -2.7 truncates"},
    {13, 0x7FFFFFFF, "CVT.W.S +inf"},
    {14, 0x7FFFFFFF, "CVT.W.S NaN"},
    {15, 0x80000000, "CVT.W.S -inf"},
    {16, 0x7FFFFF80, "CVT.W.S largest float below 2^31"},
    {17, 0x4F000000, "CVT.W.S leaves fs"},
    {18, 0x00000000, "MAX.S(-0, +0) is ft"},
    {19, 0x80000000, "MAX.S(+0, -0) is ft"},
    {20, 0x00000000, "MIN.S(-0, +0) is ft"},
    {21, 0x80000000, "MIN.S(+0, -0) is ft"},
    {22, 0x3F800000, "MAX.S(NaN, 1) is ft"},
    {23, 0x40000000, "MAX.S(2, 1)"},
    {24, 0x3F800000, "MIN.S(2, 1)"},
    {25, 0x2E00, "FCR0 revision"},
    {26, 0x2E00, "CTC1 to FCR0 ignored"},
    {27, 0xDEAD, "CFC1 from FCR5 leaves rt"},
    {28, 3, "CTC1 FCR31 all bits"},
    {29, 0x00800003, "C.EQ.S sets C only"},
    {30, 3, "C.F.S clears C when fs = ft"},
    {31, 2, "BC1FL taken after C.F.S"},
    {32, 1, "taken BC1FL runs its delay slot"},
    {33, 0, "untaken BC1TL skips its delay slot"},
    {34, 1, "untaken BC1F runs its delay slot"},
    {37, 0x00000000, "MADD.S rounds the product to single first"},
    {38, 0x41500000, "MADD.S 3 + 2 * 5"},
    {39, 0xC0E00000, "MSUB.S 3 - 2 * 5"},
    {40, 0x41500000, "MADDA.S"},
    {41, 0x40400000, "MSUBA.S"},
    {42, 0x41200000, "MULA.S"},
    {43, 0xBF800000, "SUBA.S"},
    {44, 0, "C.LT.S with NaN clears C"},
    {45, 0x00800000, "C.LE.S equal"},
    {46, 0x00800000, "C.LT.S 1 < 2"},
    {47, 0, "C.EQ.S NaN, NaN"},
    {48, 0xC0400000, "CVT.S.W -3"},
    {49, 0x4F000000, "CVT.S.W INT_MAX rounds to 2^31"},
    {50, 0x80000000, "NEG.S +0"},
    {51, 0x7FC00001, "ABS.S clears only the sign of a NaN"},
    {52, 0x7FA00001, "LWC1, MOV.S, SWC1 keep a signalling NaN"},
    {53, 0x3FC00000, "MUL.S 3 * 0.5"},
    {54, 0xBF800000, "SUB.S 1 - 2"},
    {55, 0x40400000, "ADD.S 1 + 2"},
};

TEST(Fpu, GuestEdgeCases)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("r5900_fpu", &p));
    const u32 base = eeGuestSymbol(p, "fpu_results");
    ASSERT_NE(0u, base);
    eeGuestExpectWords(base, fpuCases);
    // The low word has its sign bit set, so a zero-extending move would give 0x0000000080000000
    // and fail.
    EXPECT_EQ(0xFFFFFFFF80000000ull, eeGuestRead64(eeGuestSymbol(p, "fpu_mfc1"))) << "MFC1 sign-extends";
}

// Every COP1 encoding that names no instruction leaves all registers alone.
TEST(Fpu, UndefinedEncodingsDoNothing)
{
    ASSERT_TRUE(eeGuestReset());
    // The rs values that do name something: the moves MFC1, CFC1, MTC1 and CTC1, then BC1, the S
    // format and the W format.
    const std::set<u32> cop1 = {0, 2, 4, 6, 8, 16, 20};
    // Function codes in use under the S format. A new S instruction has to be added here, or the
    // test will demand that it does nothing.
    const std::set<u32> s = {0, 1, 2, 3, 4, 5, 6, 7, 22, 24, 25, 26, 28, 29, 30, 31, 36, 40, 41, 48, 50, 52, 54};
    std::vector<u32> words;
    // The words use rt = 3, fs = 2 and fd = 1, three different registers, so a stray move in any
    // direction changes a value.
    for (u32 rs = 0; rs < 32; rs++)
        if (!cop1.count(rs))
            words.push_back((17u << 26) | (rs << 21) | (3 << 16) | (2 << 11) | (1 << 6));
    for (u32 f = 0; f < 64; f++) {
        if (!s.count(f))
            words.push_back((17u << 26) | (16u << 21) | (3 << 16) | (2 << 11) | (1 << 6) | f);
        // The W format has a single instruction, CVT.S.W at function 32.
        if (f != 32)
            words.push_back((17u << 26) | (20u << 21) | (3 << 16) | (2 << 11) | (1 << 6) | f);
    }
    for (u32 rt = 4; rt < 32; rt++) // BC1 slots past the four branches
        words.push_back((17u << 26) | (8u << 21) | (rt << 16) | 0x10);
    for (u32 code : words) {
        // Refilled for each word, so one failure doesn't spill into the next. All registers
        // differ: fpr[i] is the bit pattern of 1.0 plus i, and a copy from one to another can't go
        // unnoticed. r0 must stay zero.
        for (int i = 0; i < 32; i++) {
            eeRegs.gpr[i].UD[0] = i ? 0x0101010101010101ull * i : 0;
            eeFpuRegs.fpr[i].ul = 0x3F800000 + i;
        }
        // With C set, a comparison that wrongly clears it is seen, and so is a BC1 slot that
        // wrongly branches on true, since pc is compared too.
        eeFpuRegs.fcr[31] = 0x00800000;
        eeRegs.pc = 0x00100000;
        eeRegs.code = code;
        EeRegisters regs;
        EeFpuRegisters fpu;
        // Both register files are saved after the code word is stored, so code is equal on both
        // sides and only the handler's own changes count.
        memcpy(&regs, &eeRegs, sizeof regs);
        memcpy(&fpu, &eeFpuRegs, sizeof fpu);
        // The top six bits are 17 for all these words, so each one goes through the COP1 entry of
        // the main table.
        eeIntTables.main[code >> 26]();
        EXPECT_EQ(0, memcmp(&regs, &eeRegs, sizeof regs)) << std::hex << code;
        EXPECT_EQ(0, memcmp(&fpu, &eeFpuRegs, sizeof fpu)) << std::hex << code;
    }
}

} // namespace
