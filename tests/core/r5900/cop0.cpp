// COP0 and the TLB: a guest program that maps, stores and returns through
// the real instructions, and the look-up's own rules on host-built entries.
#include <cstring>

#include <gtest/gtest.h>

#include "core/r5900/cop0.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "core/r5900/tlb.h"
#include "support/ee_guest.h"

namespace {

// Each row is a result slot, the word expected there and the message for a mismatch. Slots 22 and
// 23 are left out because their values depend on the rest of Status; the test compares them with
// each other instead.
const EeGuestWord cop0Cases[] = {
    {0, 0xAAAA0001, "index 47: even page stored through the mapping"},
    {1, 0xAAAA0002, "index 47: odd page uses EntryLo1"},
    {2, 0xAAAA0001, "index 47: load through the mapping"},
    {3, 0, "index 48 and -1 write no entry: store dropped"},
    {4, 0, "index 48 and -1 write no entry: load misses"},
    {5, 0xCCCC0001, "two matches: the higher index wins"},
    {6, 0, "two matches: the lower index's frame untouched"},
    {7, 0, "V = 0: store dropped"},
    {8, 0, "V = 0: load misses"},
    {9, 0xDDDD0002, "V = 0 in EntryLo0 only: odd page still maps"},
    {10, 0xEEEE0001, "16 KiB page: bit 14 clear uses EntryLo0"},
    {11, 0xEEEE0002, "16 KiB page: bit 14 set uses EntryLo1"},
    {12, 0xFFFF0001, "TLBWR writes at Random"},
    {13, 0, "ERET has no delay slot"},
    {14, 2, "ERET with ERL and EXL: to ErrorEPC, EXL kept"},
    {15, 0, "ERET with EXL: to EPC, EXL cleared"},
    {16, 0, "BC0FL skips its delay slot"},
    {17, 1, "BC0F runs its delay slot"},
    {18, 1, "BC0T runs its delay slot"},
    {19, 1, "BC0T is taken"},
    {20, 2, "BC0TL runs its delay slot"},
    {21, 1, "BC0TL is taken"},
    {24, 0x2E20, "PRId"},
};

TEST(Cop0, GuestProgram)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("r5900_cop0", &p));
    const u32 base = eeGuestSymbol(p, "cop0_results");
    // A zero address stops the test here, before any result is read from a wrong place.
    ASSERT_NE(0u, base);
    eeGuestExpectWords(base, cop0Cases);
    const u32 afterDi = eeGuestRead32(base + 22 * 4), afterEi = eeGuestRead32(base + 23 * 4);
    EXPECT_EQ(0u, afterDi & 0x10000) << "DI clears EIE";
    // Comparing with afterDi | 0x10000, not just testing the bit, also catches an EI that disturbs
    // another bit of Status.
    EXPECT_EQ(afterDi | 0x10000, afterEi) << "EI sets EIE and nothing else";
    EXPECT_EQ(0xFFFFFFFF80000001ull, eeGuestRead64(eeGuestSymbol(p, "cop0_mfc0"))) << "MFC0 sign-extends";
}

// Builds an EntryLo word: frame number from bit 6, V in bit 1 and G in bit 0. lo(0x100000) is
// 0x100 << 6 | 3 = 0x4003, and 0x4001 with valid false. The low 12 bits of phys are dropped.
u32 lo(u32 phys, bool valid = true) { return ((phys >> 12) << 6) | (valid ? 2 : 0) | 1; }

class Tlb : public ::testing::Test {
protected:
    // The TLB is a global that other tests write too. Zeroed entries have V clear and map nothing,
    // so each test sees just the entries it writes.
    void SetUp() override { memset(eeTlb, 0, sizeof eeTlb); }
};

TEST_F(Tlb, EntryFieldsAreStoredMasked)
{
    // G is set in the first EntryLo word and cleared in the second, to show that one alone doesn't
    // make the entry global.
    eeTlbWrite(7, 0x6000, 0x40406055, lo(0x100000), lo(0x104000) & ~1u);
    EXPECT_EQ(0x6000u, eeTlb[7].pageMask);
    // The page mask bits are cleared from EntryHi: 0x40406055 without 0x6000 is 0x40400055. The
    // low byte, the ASID, stays.
    EXPECT_EQ(0x40400055u, eeTlb[7].entryHi);
    // G does not stay in the stored word, so 0x4003 is kept as 0x4002.
    EXPECT_EQ(lo(0x100000) & ~1u, eeTlb[7].entryLo0);
    EXPECT_EQ(0, eeTlb[7].global) << "global needs bit 0 of both EntryLo words";
}

struct TranslateCase {
    // A hit is expected as the physical address with bit 31 set, such as 0x00300ABC as 0x80300ABC.
    // A miss is 0xFFFFFFFF.
    u32 va, expect;
    const char *what;
};

// Entry 2: 4 KiB pair at 0x40000000 -> 0x00300000 / 0x00301000.
// Entry 3: 16 MiB pair at 0x50000000 -> 0x01000000 / 0x02000000.
// Entry 4: valid 0x60000000 -> 0x00500000; entry 5, same page, invalid.
// Entry 9: 0x7000E000 with an ASID in EntryHi, which is not compared.
const TranslateCase translateCases[] = {
    {0x40000ABC, 0x80300ABC, "even 4 KiB page"},
    {0x40001FFC, 0x80301FFC, "odd 4 KiB page"},
    {0x40002000, 0xFFFFFFFF, "past the pair"},
    {0x50ABCDEF, 0x81ABCDEF, "even 16 MiB page"},
    {0x51ABCDEF, 0x82ABCDEF, "odd 16 MiB page"},
    {0x60000010, 0x80500010, "a later invalid match keeps the earlier hit"},
    {0x7000E123, 0x80700123, "ASID ignored"},
    {0x00000000, 0xFFFFFFFF, "empty entries map nothing with V clear"},
};

TEST_F(Tlb, TranslateFollowsMaskParityAndValidity)
{
    eeTlbWrite(2, 0, 0x40000000, lo(0x300000), lo(0x301000));
    // With this mask bit 24 chooses between the two pages: 0x51ABCDEF has it set, takes the second
    // frame and gives 0x02ABCDEF.
    eeTlbWrite(3, 0x01FFE000, 0x50000000, lo(0x1000000), lo(0x2000000));
    eeTlbWrite(4, 0, 0x60000000, lo(0x500000), lo(0x501000));
    // Same page as entry 4 at a higher index but with V clear, so a look-up that let the last
    // match win regardless of V would lose the hit.
    eeTlbWrite(5, 0, 0x60000000, lo(0x600000, false), lo(0x601000, false));
    eeTlbWrite(9, 0, 0x7000E0FF, lo(0x700000), lo(0x701000));
    for (const TranslateCase &c : translateCases)
        EXPECT_EQ(c.expect, eeTlbTranslate(c.va)) << std::hex << c.va << ": " << c.what;
}

TEST_F(Tlb, IndexOutsideTheTableWritesNothing)
{
    // The table has indices 0 to 47, so 48 is the first one outside. The whole table is compared,
    // which also catches an index that wraps round to a real entry.
    unsigned char before[sizeof eeTlb];
    memcpy(before, eeTlb, sizeof eeTlb);
    for (u32 index : {48u, 49u, 0x80000000u, 0xFFFFFFFFu})
        eeTlbWrite(index, 0, 0x40000000, lo(0x300000), lo(0x301000));
    EXPECT_EQ(0, memcmp(before, eeTlb, sizeof eeTlb));
}

// Slots of the COP0, BC0 and C0 tables that name no instruction (TLBR and
// TLBP among them) change nothing.
TEST(Cop0Tables, UndefinedEncodingsDoNothing)
{
    ASSERT_TRUE(eeGuestReset());
    std::vector<u32> words;
    // Leaves out the rs values in use: MFC0, MTC0, BC0 and the C0 group. The rt and rd fields are
    // non-zero, so a slot that acted as a move would change a register.
    for (u32 rs = 0; rs < 32; rs++)
        if (rs != 0 && rs != 4 && rs != 8 && rs != 16)
            words.push_back((16u << 26) | (rs << 21) | (3 << 16) | (2 << 11));
    // The functions left out are TLBWI, TLBWR, ERET, EI and DI.
    for (u32 f = 0; f < 64; f++)
        if (f != 2 && f != 6 && f != 24 && f != 56 && f != 57)
            words.push_back((16u << 26) | (16u << 21) | f);
    words.push_back((16u << 26) | (8u << 21) | (0 << 16) | 0x10); // BC0F: never taken
    for (u32 code : words) {
        // A valid index, so a slot that wrongly wrote the TLB would hit a real entry and show in
        // the comparison.
        eeRegs.cp0[EE_CP0_INDEX] = 1;
        eeRegs.pc = 0x00100000;
        eeRegs.code = code;
        EeRegisters regs;
        // Taken after code and pc are set, so any difference comes from the handler. memcpy brings
        // padding bytes along, which the memcmp below also compares.
        memcpy(&regs, &eeRegs, sizeof regs);
        unsigned char tlb[sizeof eeTlb];
        memcpy(tlb, eeTlb, sizeof eeTlb);
        eeIntTables.main[code >> 26]();
        EXPECT_EQ(0, memcmp(&regs, &eeRegs, sizeof regs)) << std::hex << code;
        EXPECT_EQ(0, memcmp(tlb, eeTlb, sizeof eeTlb)) << std::hex << code;
    }
}

// ERET ends the block, so executeBlock hands back with pc at the target.
TEST(Cop0Tables, EretEndsTheBlock)
{
    ASSERT_TRUE(eeGuestReset());
    // EXL is set and ERL clear, so ERET must go to EPC and clear EXL, leaving 0x10000000.
    eeRegs.cp0[EE_CP0_STATUS] = 0x10000002;
    eeRegs.cp0[EE_CP0_EPC] = 0x00123450;
    // Cleared first, so that a 1 afterwards can only come from ERET.
    eeIntBranchDone = 0;
    // ERET: opcode 16, rs 16, function 24.
    eeRegs.code = 0x42000018;
    eeIntTables.main[16]();
    EXPECT_EQ(0x00123450u, eeRegs.pc);
    EXPECT_EQ(0x10000000u, eeRegs.cp0[EE_CP0_STATUS]);
    EXPECT_EQ(1u, eeIntBranchDone);
}

} // namespace
