// Integer, multiply/divide, branch and trap instructions, each family run as
// a guest program whose results are read back from guest memory.
#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "support/ee_guest.h"

namespace {

// Runs one guest program per instruction family and compares the tables it leaves in guest memory
// with the expected values listed here. A row is matched to a guest result purely by position, so
// adding, removing or moving one needs the same change in the guest program. Each test runs its
// program first, then finds the tables by symbol name and reads them back as 64-bit or 32-bit
// values.
struct Case {
    const char *what;
    u64 expected;
};

// Entries lie 8 bytes apart, so row i is read from base + 8 * i. A missing symbol ends only this
// helper, not the calling test, because ASSERT returns from the function it stands in.
void expectDoublewords(const EeGuestProgram &p, const char *table, const Case *cases, size_t n)
{
    u32 base = eeGuestSymbol(p, table);
    ASSERT_NE(base, 0u);
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(eeGuestRead64(base + 8 * (u32)i), cases[i].expected) << "case " << i << ": " << cases[i].what;
}

// Entries lie 4 bytes apart, and only the low 32 bits of the expected value are compared.
void expectWords(const EeGuestProgram &p, const char *table, const Case *cases, size_t n)
{
    u32 base = eeGuestSymbol(p, table);
    ASSERT_NE(base, 0u);
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(eeGuestRead32(base + 4 * (u32)i), (u32)cases[i].expected) << "case " << i << ": " << cases[i].what;
}

TEST(EeInt, AluShiftAndSaCases)
{
    // Results of 32-bit operations are sign-extended to 64 bits, even for SRL by 0. SLTIU
    // sign-extends its immediate before comparing unsigned: 0xFFFF becomes all ones, so 0 and -2
    // are below it and -1 is not. Variable shifts use the low five bits of the count, or six for
    // doublewords, so 33 and 65 both shift by 1. MOVZ and MOVN test all 64 bits, so 0x100000000 is
    // not zero. MTSAB 3, 0 stores 3 * 8 = 24, and MTSAH 1, 2 stores (1 ^ 2) * 16 = 48.
    const Case cases[] = {
        {"ADDIU 0x7FFFFFFF + 1", 0xFFFFFFFF80000000ull},
        {"ADDIU keeps bits 64-127", 0x1111222233334444ull},
        {"ORI keeps bits 32-63", 0x123456789ABCFFFFull},
        {"ANDI clears bits 32-63", 0xDEF0},
        {"XORI keeps bits 32-63", 0x123456789ABC210Full},
        {"SLTIU -2 < 0xFFFF", 1},
        {"SLTIU -1 < 0xFFFF", 0},
        {"SLTIU 0 < 0xFFFF", 1},
        {"SLTI 64-bit negative", 1},
        {"SLT 0x100000000 < 0xFFFFFFFF00000000", 0},
        {"SLTU 0x100000000 < 0xFFFFFFFF00000000", 1},
        {"LUI 0x8000", 0xFFFFFFFF80000000ull},
        {"LUI into r0", 0},
        {"ADDU on low words", 0xFFFFFFFF80000000ull},
        {"SUBU 0 - 1", 0xFFFFFFFFFFFFFFFFull},
        {"DADDIU/DADDU wrap", 0},
        {"DSUBU", 0xFFFFFFFF00000000ull},
        {"NOR", ~0x123456789ABCDEF0ull},
        {"MOVZ with rt = 0x100000000", 7},
        {"MOVN with rt = 0x100000000", 0x123456789ABCDEF0ull},
        {"SRL by 0 of 0x80000000", 0xFFFFFFFF80000000ull},
        {"SRA by 31", 0xFFFFFFFFFFFFFFFFull},
        {"SLLV by 33", 6},
        {"DSRA32 by 31 of a negative value", 0xFFFFFFFFFFFFFFFFull},
        {"DSLL32 by 0", 0x100000000ull},
        {"DSRL32 by 4", 0x0F000000},
        {"DSLLV by 65", 2},
        {"DSRAV by 60", 0xFFFFFFFFFFFFFFFFull},
        {"DSRL by 8", 0x00F0000000000000ull},
        {"MTSAB 3, 0", 24},
        {"MTSAH 1, 2", 48},
        {"MTSA/MFSA", 0xDEADBEEF},
        {"SRLV + SRAV by 4 of 0x80000000", 0x08000000ull + 0xFFFFFFFFF8000000ull},
        {"DADDIU 0x7FFFFFFF + 1", 0x80000000},
    };
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_alu", &p));
    expectDoublewords(p, "results", cases, sizeof cases / sizeof cases[0]);
}

TEST(EeInt, MultiplyDivideCases)
{
    // LO and HI each receive a sign-extended 32-bit half: all ones squared is 0xFFFFFFFE00000001,
    // which gives LO 1 and HI 0xFFFFFFFFFFFFFFFE. Division truncates toward zero, so -7 / 2 is -3
    // with remainder -1. Dividing by 0 leaves both registers alone, and -2^31 / -1 wraps to -2^31,
    // a case that faults if handed to the x86 host's own IDIV. The instructions ending in 1 work
    // on the second pair, LO1 and HI1.
    const Case cases[] = {
        {"MULT -3 * 5 LO", 0xFFFFFFFFFFFFFFF1ull},
        {"MULT -3 * 5 HI", 0xFFFFFFFFFFFFFFFFull},
        {"MULT rd = LO", 0xFFFFFFFFFFFFFFF1ull},
        {"MULTU all ones LO", 1},
        {"MULTU all ones HI", 0xFFFFFFFFFFFFFFFEull},
        {"DIV by 0 keeps LO", 0x1234},
        {"DIV by 0 keeps HI", 0x5A5A},
        {"DIV -7 / 2 quotient", 0xFFFFFFFFFFFFFFFDull},
        {"DIV -7 / 2 remainder", 0xFFFFFFFFFFFFFFFFull},
        {"DIV -2^31 / -1 quotient", 0xFFFFFFFF80000000ull},
        {"DIV -2^31 / -1 remainder", 0},
        {"DIVU all ones / 1 quotient", 0xFFFFFFFFFFFFFFFFull},
        {"DIVU remainder", 0},
        {"MADD carries: LO", 0},
        {"MADD carries: HI", 1},
        {"MADD rd", 0},
        {"MADDU LO", 1},
        {"MADDU HI", 0xFFFFFFFFFFFFFFFEull},
        {"MULT1 LO1", 0},
        {"MULT1 HI1", 3},
        {"MULT1 leaves LO", 77},
        {"MULT1 rd = LO1", 0},
        {"DIV1 -2^31 / -1", 0xFFFFFFFF80000000ull},
        {"DIVU1 100 % 7", 2},
        {"MADD1 LO1", 3},
        {"MADD1 HI1", 1},
        {"MULTU1 + MADDU1 HI1", 2},
    };
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_muldiv", &p));
    expectDoublewords(p, "results", cases, sizeof cases / sizeof cases[0]);
}

TEST(EeInt, BranchAndJumpCases)
{
    // The likely forms run their delay slot only when taken: BEQL taken yields the slot's 5, while
    // BNEL not taken leaves 0. An ordinary untaken branch simply carries on, and a linking branch
    // writes its return address even when it is not taken.
    const Case cases[] = {
        {"JALR r31, r31 reaches the old r31", 1},
        {"JALR r31, r31 links past the delay slot", 0},
        {"BGEZALL not taken skips its delay slot", 0},
        {"BGEZALL not taken still links", 0},
        {"BEQL taken runs its delay slot", 5},
        {"BNEL not taken skips its delay slot", 0},
        {"untaken BEQ runs the next instruction", 7},
        {"BLTZAL taken", 8},
        {"inner delay slot of a branch in a delay slot", 1},
        {"outer branch lands on its own target", 1},
        {"BGTZL/BLEZL on 64 bits", 1},
        {"a chain of branches in delay slots ends", 1},
        {"JAL/JR", 21},
    };
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_branch", &p));
    expectWords(p, "results", cases, sizeof cases / sizeof cases[0]);
}

TEST(EeInt, TrapAndSyscallCases)
{
    // A 1 means the instruction raised its exception, a 0 that execution went on. TGEIU
    // sign-extends 0x8000 to 0xFFFFFFFFFFFF8000 and compares unsigned, so a value one below does
    // not trap, the equal one does, and 0 does not.
    const Case cases[] = {
        {"TGEIU 0xFFFFFFFFFFFF7FFF >= 0x8000", 0},
        {"TGEIU 0xFFFFFFFFFFFF8000 >= 0x8000", 1},
        {"TGEIU 0 >= 0x8000", 0},
        {"TGEI -5 >= -5", 1},
        {"TLTI -5 < -6", 0},
        {"TLTIU 5 < all ones", 1},
        {"TEQI 5 == 5", 1},
        {"TNEI 5 != 5", 0},
        {"TGE -5 >= 5", 0},
        {"TGEU -5 >= 5 unsigned", 1},
        {"TLT -5 < 5", 1},
        {"TLTU -5 < 5 unsigned", 0},
        {"TEQ", 1},
        {"TNE", 1},
        {"SYSCALL", 1},
        {"TEQ r0, r0", 1},
    };
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_trap", &p));
    expectWords(p, "results", cases, sizeof cases / sizeof cases[0]);
    // The last exception was the trap at trap_site: Cause 0x34, EPC its address.
    EXPECT_EQ(eeGuestRead32(eeGuestSymbol(p, "last_cause")), 0x34u);
    // The Cause value 0x34 holds the exception code from bit 2 up: 0x34 >> 2 = 13, the MIPS trap
    // code.
    EXPECT_EQ(eeGuestRead32(eeGuestSymbol(p, "last_epc")), eeGuestSymbol(p, "trap_site"));
}

TEST(EeInt, UndefinedEncodingsDoNothing)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_undefined", &p));
    // The guest saves its registers on both sides of the undefined words, one 32-bit slot per
    // register number, so register 29 is at offset 116 in each table.
    u32 before = eeGuestSymbol(p, "before"), after = eeGuestSymbol(p, "after");
    for (u32 r : {8u, 9u, 10u, 11u, 16u, 17u, 29u, 31u})
        EXPECT_EQ(eeGuestRead32(after + 4 * r), eeGuestRead32(before + 4 * r)) << "register " << r;
    // An HLE word with no handler must report itself on the console while leaving the registers as
    // they were.
    EXPECT_NE(eeGuestConsole().find("HLE opcode ec00ffff"), std::string::npos) << eeGuestConsole();
}

} // namespace
