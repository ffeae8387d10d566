// MMI lanes, permutations, multiply/divide and the dispatch tables, driven
// through the main table with encoded words: rs = r1, rt = r2, rd = r3.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "frontend/config.h"
#include "platform/output.h"
#include "support/ee_guest.h"

namespace {

// Lanes are given from the least significant up, so W(1, 0, 0, 0) is the number 1. hex() prints
// them the other way round.
u128 W(u32 w0, u32 w1, u32 w2, u32 w3)
{
    u128 q;
    q.UL[0] = w0;
    q.UL[1] = w1;
    q.UL[2] = w2;
    q.UL[3] = w3;
    return q;
}
u128 H(u16 h0, u16 h1, u16 h2, u16 h3, u16 h4, u16 h5, u16 h6, u16 h7)
{
    // Each odd halfword is cast before the shift because a u16 promotes to int, and 0x8000 << 16
    // does not fit there. H(0xA000, 0xA010, ...) starts with the word 0xA010A000.
    return W(h0 | (u32)h1 << 16, h2 | (u32)h3 << 16, h4 | (u32)h5 << 16, h6 | (u32)h7 << 16);
}
// Same order as W: the low doubleword comes first.
u128 D(u64 dw0, u64 dw1)
{
    u128 q;
    q.UD[0] = dw0;
    q.UD[1] = dw1;
    return q;
}

// Halfword lanes easy to follow through permutations: rs.hi = 0xA0i0, rt.hi = 0xB0i0.
const u128 HS = H(0xA000, 0xA010, 0xA020, 0xA030, 0xA040, 0xA050, 0xA060, 0xA070);
const u128 HT = H(0xB000, 0xB010, 0xB020, 0xB030, 0xB040, 0xB050, 0xB060, 0xB070);
// The first hex digit names the source and the second its lane, so 0xA2 in a result is word 2 of
// rs.
const u128 WS = W(0xA0, 0xA1, 0xA2, 0xA3);
const u128 WT = W(0xB0, 0xB1, 0xB2, 0xB3);

// The values index the funct array in mmiWord, so the two must keep the same order.
enum Table { T_MMI, T_MMI0, T_MMI1, T_MMI2, T_MMI3 };

// Encodes an MMI word. In the top table op is the function field itself; in a sub-table op goes
// into bits 6 to 10 and the function field selects the table. PEXTLW, slot 18 of T_MMI0 with the
// default registers, becomes 0x70221C88.
u32 mmiWord(Table t, u32 op, u32 rs = 1, u32 rt = 2, u32 rd = 3)
{
    // The first entry is a placeholder, as T_MMI takes the other branch below.
    static const u32 funct[] = {0, 8, 40, 9, 41};
    u32 code = (28u << 26) | (rs << 21) | (rt << 16) | (rd << 11);
    return t == T_MMI ? code | op : code | (op << 6) | funct[t];
}

void run(u32 code)
{
    // Handlers take no argument and find their operand fields in eeRegs.code, so it has to be set
    // before the call. Nothing here moves pc.
    eeRegs.code = code;
    eeIntTables.main[code >> 26]();
}

// Prints the high word first, as the value would be written. Tests compare these strings instead
// of the raw values so that a failure shows readable lanes.
std::string hex(const u128 &q)
{
    // Four words of 8 digits, three underscores and the terminator need 36 bytes.
    char s[40];
    snprintf(s, sizeof s, "%08x_%08x_%08x_%08x", q.UL[3], q.UL[2], q.UL[1], q.UL[0]);
    return s;
}

class Mmi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears r0, HI, LO and SA along with the rest. Several cases rely on it: an instruction
        // that doesn't write rd is expected to leave r3 at zero.
        memset(&eeRegs, 0, sizeof eeRegs);
        memset(&eeFpuRegs, 0, sizeof eeFpuRegs);
    }
};

struct LaneCase {
    // The part before the first space or colon goes into the test's name, so it may hold only
    // letters, digits and underscores. What follows is free text.
    const char *name;
    Table table;
    u32 op;
    // Two operands and the expected result. For PSLLVW, the count 35 uses only its low five bits,
    // 3, so 0x80000001 becomes 8. For PEXT5, 0x8C41 splits into 1, 2, 3 and A = 1; each colour
    // moves up by 3, giving 0x80181008.
    u128 rs, rt, rd;
};

// Lane operations on one instruction each.
const LaneCase laneCases[] = {
    {"PADDW wraps", T_MMI0, 0, W(0xFFFFFFFF, 1, 0x7FFFFFFF, 5), W(1, 2, 1, 0xFFFFFFFF), W(0, 3, 0x80000000, 4)},
    {"PSUBW wraps", T_MMI0, 1, W(0, 5, 0x80000000, 1), W(1, 2, 1, 1), W(0xFFFFFFFF, 3, 0x7FFFFFFF, 0)},
    {"PCGTW signed", T_MMI0, 2, W(1, 0xFFFFFFFF, 5, 0x80000000), W(0xFFFFFFFF, 1, 5, 0x7FFFFFFF),
     W(0xFFFFFFFF, 0, 0, 0)},
    {"PMAXW signed", T_MMI0, 3, W(1, 0xFFFFFFFF, 5, 0x80000000), W(0xFFFFFFFF, 1, 7, 0x7FFFFFFF),
     W(1, 1, 7, 0x7FFFFFFF)},
    {"PADDH wraps", T_MMI0, 4, H(0xFFFF, 1, 0x7FFF, 0, 0, 0, 0, 0x8000), H(1, 1, 1, 0, 0, 0, 0, 0x8000),
     H(0, 2, 0x8000, 0, 0, 0, 0, 0)},
    {"PSUBH wraps", T_MMI0, 5, H(0, 3, 0x8000, 0, 0, 0, 0, 9), H(1, 1, 1, 0, 0, 0, 0, 9),
     H(0xFFFF, 2, 0x7FFF, 0, 0, 0, 0, 0)},
    {"PCGTH signed", T_MMI0, 6, H(1, 0xFFFF, 0, 0x8000, 0x7FFF, 2, 0, 0), H(0xFFFF, 1, 0, 0x7FFF, 0x8000, 2, 0, 0),
     H(0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0)},
    {"PMAXH signed", T_MMI0, 7, H(1, 0xFFFF, 0, 0x8000, 0x7FFF, 2, 0, 0), H(0xFFFF, 1, 0, 0x7FFF, 0x8000, 3, 0, 0),
     H(1, 1, 0, 0x7FFF, 0x7FFF, 3, 0, 0)},
    {"PADDB wraps", T_MMI0, 8, W(0x7F01FF80, 0, 0, 0), W(0x01010180, 0, 0, 0), W(0x80020000, 0, 0, 0)},
    {"PSUBB wraps", T_MMI0, 9, W(0x00000180, 0, 0, 0), W(0x01000101, 0, 0, 0), W(0xFF00007F, 0, 0, 0)},
    {"PCGTB signed", T_MMI0, 10, W(0x7F0180FF, 0, 0, 0), W(0x80000080, 0, 0, 0), W(0xFFFF00FF, 0, 0, 0)},
    {"PADDSW clamps both ways", T_MMI0, 16, W(0x7FFFFFFF, 0x80000000, 5, 0xFFFFFFFF), W(1, 0xFFFFFFFF, 6, 0x80000000),
     W(0x7FFFFFFF, 0x80000000, 11, 0x80000000)},
    {"PSUBSH clamps", T_MMI0, 21, H(0x8000, 0x7FFF, 5, 0, 0, 0, 0, 0), H(1, 0xFFFF, 7, 0x8000, 0, 0, 0, 0),
     H(0x8000, 0x7FFF, 0xFFFE, 0x7FFF, 0, 0, 0, 0)},
    {"PADDSB clamps", T_MMI0, 24, W(0x05807F80, 0, 0, 0), W(0x0380017F, 0, 0, 0), W(0x08807FFF, 0, 0, 0)},
    {"PSUBSB clamps", T_MMI0, 25, W(0x00807F00, 0, 0, 0), W(0x01018080, 0, 0, 0), W(0xFF807F7F, 0, 0, 0)},
    {"PADSBH subtracts low, adds high", T_MMI1, 4, H(5, 5, 5, 5, 5, 5, 5, 5), H(1, 2, 3, 6, 1, 2, 3, 0xFFFF),
     H(4, 3, 2, 0xFFFF, 6, 7, 8, 4)},
    {"PABSH keeps 0x8000", T_MMI1, 5, W(0, 0, 0, 0), H(0x8000, 0xFFFF, 3, 0x8001, 0, 0x7FFF, 0xFFFE, 1),
     H(0x8000, 1, 3, 0x7FFF, 0, 0x7FFF, 2, 1)},
    {"PCEQW", T_MMI1, 2, W(1, 2, 3, 4), W(1, 0, 3, 5), W(0xFFFFFFFF, 0, 0xFFFFFFFF, 0)},
    {"PMINW signed", T_MMI1, 3, W(1, 0xFFFFFFFF, 5, 0x80000000), W(0xFFFFFFFF, 1, 7, 0x7FFFFFFF),
     W(0xFFFFFFFF, 0xFFFFFFFF, 5, 0x80000000)},
    {"PCEQH", T_MMI1, 6, H(1, 2, 3, 4, 5, 6, 7, 8), H(1, 0, 3, 0, 5, 0, 7, 0),
     H(0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0)},
    {"PMINH signed", T_MMI1, 7, H(1, 0xFFFF, 0, 0x8000, 0x7FFF, 2, 0, 0), H(0xFFFF, 1, 0, 0x7FFF, 0x8000, 3, 0, 0),
     H(0xFFFF, 0xFFFF, 0, 0x8000, 0x8000, 2, 0, 0)},
    {"PCEQB", T_MMI1, 10, W(0x01020304, 0, 0, 0), W(0x01000300, 0, 0, 1), W(0xFF00FF00, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF00)},
    {"PADDUW clamps", T_MMI1, 16, W(0xFFFFFFF0, 1, 0x80000000, 0), W(0x20, 2, 0x80000000, 0), W(0xFFFFFFFF, 3, 0xFFFFFFFF, 0)},
    {"PSUBUW floors at 0", T_MMI1, 17, W(1, 5, 0x80000000, 3), W(2, 3, 1, 3), W(0, 2, 0x7FFFFFFF, 0)},
    {"PADDUH clamps", T_MMI1, 20, H(0xFFF0, 1, 0x8000, 0, 0, 0, 0, 0), H(0x20, 2, 0x8000, 0, 0, 0, 0, 0),
     H(0xFFFF, 3, 0xFFFF, 0, 0, 0, 0, 0)},
    {"PSUBUB floors at 0", T_MMI1, 25, W(0x01058000, 0, 0, 0), W(0x02030100, 0, 0, 0), W(0x00027F00, 0, 0, 0)},
    {"PAND", T_MMI2, 18, W(0xFF00FF00, 1, 2, 3), W(0x0FF00FF0, 3, 3, 3), W(0x0F000F00, 1, 2, 3)},
    {"PXOR", T_MMI2, 19, W(0xFF00FF00, 1, 2, 3), W(0x0FF00FF0, 3, 3, 3), W(0xF0F0F0F0, 2, 1, 0)},
    {"POR", T_MMI3, 18, W(0xFF00FF00, 1, 2, 3), W(0x0FF00FF0, 3, 3, 4), W(0xFFF0FFF0, 3, 3, 7)},
    {"PNOR", T_MMI3, 19, W(0xFF00FF00, 1, 2, 3), W(0x0FF00FF0, 3, 3, 4), W(0x000F000F, 0xFFFFFFFC, 0xFFFFFFFC, 0xFFFFFFF8)},
    {"PSLLVW: w0 and w2 only, sign-extended", T_MMI2, 2, W(1, 0, 35, 0), W(0x40000001, 7, 0x80000001, 7),
     D(0xFFFFFFFF80000002ull, 0x0000000000000008ull)},
    {"PSRAVW", T_MMI3, 3, W(4, 0, 31, 0), W(0x80000000, 7, 0x80000000, 7), D(0xFFFFFFFFF8000000ull, 0xFFFFFFFFFFFFFFFFull)},
    // Packing and permutations, read against the named source lanes.
    {"PEXTLW", T_MMI0, 18, WS, WT, W(0xB0, 0xA0, 0xB1, 0xA1)},
    {"PEXTUW", T_MMI1, 18, WS, WT, W(0xB2, 0xA2, 0xB3, 0xA3)},
    {"PEXTLH", T_MMI0, 22, HS, HT, H(0xB000, 0xA000, 0xB010, 0xA010, 0xB020, 0xA020, 0xB030, 0xA030)},
    {"PEXTUH", T_MMI1, 22, HS, HT, H(0xB040, 0xA040, 0xB050, 0xA050, 0xB060, 0xA060, 0xB070, 0xA070)},
    {"PEXTLB", T_MMI0, 26, W(0x13121110, 0x17161514, 0, 0), W(0x23222120, 0x27262524, 0, 0),
     W(0x11211020, 0x13231222, 0x15251424, 0x17271626)},
    {"PEXTUB", T_MMI1, 26, W(0, 0, 0x13121110, 0x17161514), W(0, 0, 0x23222120, 0x27262524),
     W(0x11211020, 0x13231222, 0x15251424, 0x17271626)},
    {"PPACW", T_MMI0, 19, WS, WT, W(0xB0, 0xB2, 0xA0, 0xA2)},
    {"PPACH", T_MMI0, 23, HS, HT, H(0xB000, 0xB020, 0xB040, 0xB060, 0xA000, 0xA020, 0xA040, 0xA060)},
    {"PPACB", T_MMI0, 27, W(0x13121110, 0x17161514, 0x1B1A1918, 0x1F1E1D1C),
     W(0x23222120, 0x27262524, 0x2B2A2928, 0x2F2E2D2C), W(0x26242220, 0x2E2C2A28, 0x16141210, 0x1E1C1A18)},
    {"PINTH", T_MMI2, 10, HS, HT, H(0xB000, 0xA040, 0xB010, 0xA050, 0xB020, 0xA060, 0xB030, 0xA070)},
    {"PINTEH", T_MMI3, 10, HS, HT, H(0xB000, 0xA000, 0xB020, 0xA020, 0xB040, 0xA040, 0xB060, 0xA060)},
    {"PCPYLD", T_MMI2, 14, WS, WT, W(0xB0, 0xB1, 0xA0, 0xA1)},
    {"PCPYUD", T_MMI3, 14, WS, WT, W(0xA2, 0xA3, 0xB2, 0xB3)},
    {"PCPYH", T_MMI3, 27, HS, HT, H(0xB000, 0xB000, 0xB000, 0xB000, 0xB040, 0xB040, 0xB040, 0xB040)},
    {"PEXEH", T_MMI2, 26, HS, HT, H(0xB020, 0xB010, 0xB000, 0xB030, 0xB060, 0xB050, 0xB040, 0xB070)},
    {"PREVH", T_MMI2, 27, HS, HT, H(0xB030, 0xB020, 0xB010, 0xB000, 0xB070, 0xB060, 0xB050, 0xB040)},
    {"PEXCH", T_MMI3, 26, HS, HT, H(0xB000, 0xB020, 0xB010, 0xB030, 0xB040, 0xB060, 0xB050, 0xB070)},
    {"PEXEW", T_MMI2, 30, WS, WT, W(0xB2, 0xB1, 0xB0, 0xB3)},
    {"PROT3W", T_MMI2, 31, WS, WT, W(0xB1, 0xB2, 0xB0, 0xB3)},
    {"PEXCW", T_MMI3, 30, WS, WT, W(0xB0, 0xB2, 0xB1, 0xB3)},
    // R = 1, G = 2, B = 3, A = 1; then A = 0 with all-ones colour; the upper halfword is ignored.
    {"PEXT5", T_MMI0, 30, WS, W(0x8C41, 0xFFFF7FFF, 0, 0x8000), W(0x80181008, 0x00F8F8F8, 0, 0x80000000)},
    {"PPAC5", T_MMI0, 31, WS, W(0x80181008, 0x00F8F8F8, 0x07070707, 0x80000000), W(0x8C41, 0x7FFF, 0, 0x8000)},
};

// Joins the register-clearing fixture with a parameter, so SetUp runs before each row of the
// table.
class MmiLanes : public Mmi, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(MmiLanes, GiveTheLanesOfRd)
{
    const LaneCase &c = GetParam();
    eeRegs.gpr[1] = c.rs;
    eeRegs.gpr[2] = c.rt;
    run(mmiWord(c.table, c.op));
    // The sources are checked after rd, so a handler that works in place on rs or rt also fails.
    EXPECT_EQ(hex(c.rd), hex(eeRegs.gpr[3]));
    EXPECT_EQ(hex(c.rs), hex(eeRegs.gpr[1]));
    EXPECT_EQ(hex(c.rt), hex(eeRegs.gpr[2]));
}

INSTANTIATE_TEST_SUITE_P(Cases, MmiLanes, ::testing::ValuesIn(laneCases),
                         [](const ::testing::TestParamInfo<LaneCase> &i) {
                             std::string n;
                             // googletest accepts only letters, digits and underscores in these
                             // names, hence the cut at a space or colon. "PADDW wraps" at index 0
                             // becomes PADDW_0.
                             for (const char *p = i.param.name; *p && *p != ' ' && *p != ':'; p++)
                                 n += *p;
                             // The index keeps names distinct even where two rows share a
                             // mnemonic.
                             return n + "_" + std::to_string(i.index);
                         });

struct ShiftCase {
    const char *name;
    // The function code in the top MMI table and the immediate shift amount from the instruction
    // word, not from a register.
    u32 funct, sa;
    u128 rt, rd;
};

// Halfword shifts use the low four bits of the amount: 17 acts as 1, so 0x8000 shifted
// arithmetically gives 0xC000. Word shifts can use all five bits, up to 31.
const ShiftCase shiftCases[] = {
    {"PSLLH", 52, 4, H(0x8001, 0x0FFF, 0, 0, 0, 0, 0, 0xFFFF), H(0x0010, 0xFFF0, 0, 0, 0, 0, 0, 0xFFF0)},
    {"PSRLH", 54, 15, H(0x8001, 0x7FFF, 0, 0, 0, 0, 0, 0xFFFF), H(1, 0, 0, 0, 0, 0, 0, 1)},
    {"PSRAH", 55, 15, H(0x8001, 0x7FFF, 0, 0, 0, 0, 0, 0xFFFF), H(0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF)},
    {"PSRAH uses sa & 15", 55, 17, H(0x8000, 0x4000, 0, 0, 0, 0, 0, 0), H(0xC000, 0x2000, 0, 0, 0, 0, 0, 0)},
    {"PSLLW", 60, 31, W(1, 3, 0x80000000, 0), W(0x80000000, 0x80000000, 0, 0)},
    {"PSRLW", 62, 31, W(0x80000000, 0x7FFFFFFF, 0xFFFFFFFF, 0), W(1, 0, 1, 0)},
    {"PSRAW", 63, 4, W(0x80000000, 0x7FFFFFFF, 0xFFFFFFFF, 0x10), W(0xF8000000, 0x07FFFFFF, 0xFFFFFFFF, 1)},
};

class MmiShifts : public Mmi, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(MmiShifts, ShiftEachLaneOfRt)
{
    const ShiftCase &c = GetParam();
    eeRegs.gpr[2] = c.rt;
    // mmiWord leaves bits 6 to 10 zero for the top table, so the shift amount can be OR-ed in
    // there.
    run(mmiWord(T_MMI, c.funct, 0, 2, 3) | (c.sa << 6));
    EXPECT_EQ(hex(c.rd), hex(eeRegs.gpr[3]));
}

INSTANTIATE_TEST_SUITE_P(Cases, MmiShifts, ::testing::ValuesIn(shiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase> &i) {
                             // The mnemonics here are all five letters long. PSRAH appears twice,
                             // and the index separates PSRAH_2 from PSRAH_3.
                             return std::string(i.param.name).substr(0, 5) + "_" + std::to_string(i.index);
                         });

// A case with HI and LO as inputs as well as outputs, for the instructions that accumulate into
// them, move them or keep part of them.
struct HiLoCase {
    const char *name;
    Table table;
    u32 op;
    // Starting values first, then the expected ones. Where the instruction does not write rd, the
    // expected rd is zero, the value SetUp left there.
    u128 rs, rt, hiIn, loIn, rd, hi, lo;
};

// All eight words of HI0 and LO0 differ, so a result shows exactly which lanes were kept and from
// which register.
const u128 HI0 = W(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const u128 LO0 = W(0x55555555, 0x66666666, 0x77777777, 0x88888888);

// In the word forms each lane joins word 0 or 2 of HI and LO into 64 bits. PMSUBW lane 0 has 0:5
// and computes 5 - 2 * 3 = -1; lane 1 has 1:0 and gives 2^32 + 1, so HI and LO both receive 1.
// PHMSBH takes the lower product from the upper: 2 * 6 - 1 * 5 = 7.
const HiLoCase hiLoCases[] = {
    {"PMULTW signed", T_MMI2, 12, W(0xFFFFFFFF, 9, 0x40000000, 9), W(3, 9, 4, 9), HI0, LO0,
     D(0xFFFFFFFFFFFFFFFDull, 0x0000000100000000ull), D(0xFFFFFFFFFFFFFFFFull, 1), D(0xFFFFFFFFFFFFFFFDull, 0)},
    {"PMULTUW unsigned", T_MMI3, 12, W(0xFFFFFFFF, 9, 0x80000000, 9), W(3, 9, 2, 9), HI0, LO0,
     D(0x00000002FFFFFFFDull, 0x0000000100000000ull), D(2, 1), D(0xFFFFFFFFFFFFFFFDull, 0)},
    {"PMSUBW from HI:LO words", T_MMI2, 4, W(2, 0, 0xFFFFFFFF, 0), W(3, 0, 1, 0), W(0, 0, 1, 0), W(5, 0, 0, 0),
     D(0xFFFFFFFFFFFFFFFFull, 0x0000000100000001ull), D(0xFFFFFFFFFFFFFFFFull, 1), D(0xFFFFFFFFFFFFFFFFull, 1)},
    {"PMADDUW unsigned", T_MMI3, 0, W(0xFFFFFFFF, 0, 2, 0), W(0xFFFFFFFF, 0, 3, 0), W(1, 7, 0, 7), W(1, 7, 0xFFFFFFFF, 7),
     D(0xFFFFFFFF00000002ull, 0x0000000100000005ull), D(0xFFFFFFFFFFFFFFFFull, 1), D(2, 5)},
    {"PDIVUW: unsigned, lane 1 by 0 kept", T_MMI3, 13, W(0xFFFFFFFF, 0, 5, 0), W(0x10, 0, 0, 0), HI0, LO0, D(0, 0),
     D(0x000000000000000Full, 0x4444444433333333ull), D(0x000000000FFFFFFFull, 0x8888888877777777ull)},
    {"PDIVW: INT_MIN / -1 does not trap", T_MMI2, 13, W(0x80000000, 0, 0x80000000, 0), W(0xFFFFFFFF, 0, 1, 0), HI0, LO0,
     D(0, 0), D(0, 0), D(0xFFFFFFFF80000000ull, 0xFFFFFFFF80000000ull)},
    {"PDIVBW: INT_MIN / -1 does not trap", T_MMI2, 29, W(0x80000000, 7, 0xFFFFFFF9, 0), W(0xFFFF, 0, 0, 0), HI0, LO0,
     D(0, 0), W(0, 0, 0, 0), W(0x80000000, 0xFFFFFFF9, 7, 0)},
    {"PMULTH", T_MMI2, 28, H(1, 2, 3, 4, 0xFFFF, 0x8000, 0x8000, 7), H(5, 6, 7, 8, 2, 0x8000, 1, 0xFFFF), HI0, LO0,
     W(5, 21, 0xFFFFFFFE, 0xFFFF8000), W(21, 32, 0xFFFF8000, 0xFFFFFFF9), W(5, 12, 0xFFFFFFFE, 0x40000000)},
    {"PMADDH wraps each word", T_MMI2, 16, H(1, 2, 3, 4, 0xFFFF, 0x8000, 0x8000, 7), H(5, 6, 7, 8, 2, 0x8000, 1, 0xFFFF),
     W(1, 1, 1, 1), W(1, 1, 1, 0xC0000000), W(6, 22, 0xFFFFFFFF, 0xFFFF8001), W(22, 33, 0xFFFF8001, 0xFFFFFFFA),
     W(6, 13, 0xFFFFFFFF, 0)},
    {"PMSUBH", T_MMI2, 20, H(1, 2, 3, 4, 0, 0, 0, 0), H(5, 6, 7, 8, 0, 0, 0, 0), W(0, 0, 0, 0), W(0, 0, 0, 0),
     W(0xFFFFFFFB, 0xFFFFFFEB, 0, 0), W(0xFFFFFFEB, 0xFFFFFFE0, 0, 0), W(0xFFFFFFFB, 0xFFFFFFF4, 0, 0)},
    {"PHMADH: pairwise sums, odd words kept", T_MMI2, 17, H(1, 2, 3, 4, 0x8000, 0x8000, 0xFFFF, 1),
     H(5, 6, 7, 8, 0x8000, 0x8000, 3, 3), HI0, LO0, W(17, 53, 0x80000000, 0), W(53, 0x22222222, 0, 0x44444444),
     W(17, 0x66666666, 0x80000000, 0x88888888)},
    {"PHMSBH: h1 - h0 products", T_MMI2, 21, H(1, 2, 3, 4, 0x8000, 0x8000, 0xFFFF, 1),
     H(5, 6, 7, 8, 0x8000, 0, 3, 3), HI0, LO0, W(7, 11, 0xC0000000, 6), W(11, 0x22222222, 6, 0x44444444),
     W(7, 0x66666666, 0xC0000000, 0x88888888)},
    {"PMFHI", T_MMI2, 8, WS, WT, HI0, LO0, HI0, HI0, LO0},
    {"PMFLO", T_MMI2, 9, WS, WT, HI0, LO0, LO0, HI0, LO0},
    {"PMTHI", T_MMI3, 8, WS, WT, HI0, LO0, D(0, 0), WS, LO0},
    {"PMTLO", T_MMI3, 9, WS, WT, HI0, LO0, D(0, 0), HI0, WS},
};

class MmiHiLo : public Mmi, public ::testing::WithParamInterface<HiLoCase> {};

TEST_P(MmiHiLo, SetHiLoAndRd)
{
    const HiLoCase &c = GetParam();
    eeRegs.gpr[1] = c.rs;
    eeRegs.gpr[2] = c.rt;
    // Loaded before the run because the accumulating forms read them, and a division by zero has
    // to leave its lane as it was.
    eeRegs.hi = c.hiIn;
    eeRegs.lo = c.loIn;
    run(mmiWord(c.table, c.op));
    EXPECT_EQ(hex(c.rd), hex(eeRegs.gpr[3]));
    // HI and LO are checked even for instructions that should not change them, such as PMFHI,
    // where the expected values equal the inputs.
    EXPECT_EQ(hex(c.hi), hex(eeRegs.hi));
    EXPECT_EQ(hex(c.lo), hex(eeRegs.lo));
}

// With rd = r0 the HI/LO results still land and r0 stays zero.
TEST_P(MmiHiLo, RdZeroKeepsHiLoResults)
{
    const HiLoCase &c = GetParam();
    eeRegs.gpr[1] = c.rs;
    eeRegs.gpr[2] = c.rt;
    eeRegs.hi = c.hiIn;
    eeRegs.lo = c.loIn;
    // The same rows with rd = 0. A handler may skip only the write to rd: one that returned early
    // for r0 would lose the HI and LO results expected here.
    run(mmiWord(c.table, c.op, 1, 2, 0));
    // Most rows would give a non-zero rd, so an unguarded write to r0 is seen.
    EXPECT_EQ(hex(D(0, 0)), hex(eeRegs.gpr[0]));
    EXPECT_EQ(hex(c.hi), hex(eeRegs.hi));
    EXPECT_EQ(hex(c.lo), hex(eeRegs.lo));
}

INSTANTIATE_TEST_SUITE_P(Cases, MmiHiLo, ::testing::ValuesIn(hiLoCases),
                         [](const ::testing::TestParamInfo<HiLoCase> &i) {
                             std::string n;
                             for (const char *p = i.param.name; *p && *p != ' ' && *p != ':'; p++)
                                 n += *p;
                             return n + "_" + std::to_string(i.index);
                         });

TEST_F(Mmi, PmthlSetsTheEvenWordsOfHiAndLo)
{
    eeRegs.gpr[1] = W(1, 2, 3, 4);
    eeRegs.hi = HI0;
    eeRegs.lo = LO0;
    // With the form field at 0, words 0 and 2 of rs go to LO and words 1 and 3 to HI, each into an
    // even word. The odd words keep their old contents, 0x66666666 in LO for example.
    run(mmiWord(T_MMI, 49, 1, 0, 0));
    EXPECT_EQ(hex(W(2, 0x22222222, 4, 0x44444444)), hex(eeRegs.hi));
    EXPECT_EQ(hex(W(1, 0x66666666, 3, 0x88888888)), hex(eeRegs.lo));
    // Any other form does nothing.
    run(mmiWord(T_MMI, 49, 1, 0, 0) | (1 << 6));
    EXPECT_EQ(hex(W(2, 0x22222222, 4, 0x44444444)), hex(eeRegs.hi));
}

TEST_F(Mmi, PmfhlFormsAboveFourLeaveRd)
{
    eeRegs.hi = HI0;
    eeRegs.lo = LO0;
    // A marker that matches none of the HI0 or LO0 words, so any form that writes rd destroys it.
    eeRegs.gpr[3] = WS;
    // Forms 0 to 4 are the ones that exist. Nothing is reset between the runs, so the single check
    // afterwards covers all the others up to 31.
    for (u32 sa = 5; sa < 32; sa++)
        run(mmiWord(T_MMI, 48, 0, 0, 3) | (sa << 6));
    EXPECT_EQ(hex(WS), hex(eeRegs.gpr[3]));
}

TEST_F(Mmi, LaneOperationsIntoR0ChangeNothing)
{
    // Operands chosen so that each instruction below has a non-zero result: 6 in the first lane
    // for PADDW, and a copy of rt for QFSRV, as SetUp left SA at 0.
    eeRegs.gpr[1] = W(1, 2, 3, 4);
    eeRegs.gpr[2] = W(5, 6, 7, 8);
    run(mmiWord(T_MMI0, 0, 1, 2, 0)); // PADDW r0
    run(mmiWord(T_MMI1, 27, 1, 2, 0)); // QFSRV r0
    run(mmiWord(T_MMI, 4, 1, 0, 0));  // PLZCW r0
    EXPECT_EQ(hex(D(0, 0)), hex(eeRegs.gpr[0]));
}

struct QfsrvCase {
    // The shift amount in bits, as eeRegs.sa holds it here, not in bytes.
    u32 sa;
    u128 rd;
};

// rs:rt = 0x1F1E..10 : 0x0F0E..00, bytes counting up from rt.b0.
const QfsrvCase qfsrvCases[] = {
    {0, W(0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C)},
    {64, W(0x0B0A0908, 0x0F0E0D0C, 0x13121110, 0x17161514)},
    {120, W(0x1211100F, 0x16151413, 0x1A191817, 0x1E1D1C1B)},
    {128, W(0x13121110, 0x17161514, 0x1B1A1918, 0x1F1E1D1C)},
    {192, W(0x1B1A1918, 0x1F1E1D1C, 0, 0)},
    {255, W(0, 0, 0, 0)},
    {256, W(0, 0, 0, 0)},
    {0xFFFFFFFF, W(0, 0, 0, 0)},
};

// Bits SA..SA+127 of rs:rt, SA of 128 and more included (zeros from above).
TEST_F(Mmi, QfsrvFunnelsRsRtBySa)
{
    const u128 rs = W(0x13121110, 0x17161514, 0x1B1A1918, 0x1F1E1D1C);
    const u128 rt = W(0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C);
    for (const QfsrvCase &c : qfsrvCases) {
        // Reloaded for every case so that each shift starts from the same operands, whatever the
        // previous run did.
        eeRegs.gpr[1] = rs;
        eeRegs.gpr[2] = rt;
        eeRegs.sa = c.sa;
        // SA = 120 skips 15 bytes: the result starts with byte 0x0F, the last of rt, and goes on
        // with 0x10 from rs. At 192 only the upper half of rs is left, with zeros above it.
        run(mmiWord(T_MMI1, 27));
        EXPECT_EQ(hex(c.rd), hex(eeRegs.gpr[3])) << "SA " << c.sa;
    }
    // SA = 127: bit 127 of rt, then rs shifted up by one.
    eeRegs.gpr[1] = W(0, 0, 0, 0x80000001);
    eeRegs.gpr[2] = W(0, 0, 0, 0x80000000);
    // Not a multiple of 8, so a funnel that moves whole bytes would fail here. Bit 127 of rt lands
    // in bit 0, bit 96 of rs in bit 97, and the top bit of rs falls off the end, which gives W(1,
    // 0, 0, 2).
    eeRegs.sa = 127;
    run(mmiWord(T_MMI1, 27));
    EXPECT_EQ(hex(W(1, 0, 0, 2)), hex(eeRegs.gpr[3]));
}

// The slots that hold instructions; every other MMI slot reports itself.
struct Slots {
    // The table and the slot numbers in it: function codes for T_MMI, values of bits 6 to 10 for
    // the four sub-tables.
    Table table;
    std::set<u32> used;
};

// Keep this in step with the dispatch tables. A slot listed here must print nothing, and any other
// must print the message and leave the registers alone.
const Slots usedSlots[] = {
    {T_MMI, {0, 1, 4, 8, 9, 16, 17, 18, 19, 24, 25, 26, 27, 32, 33, 40, 41, 48, 49, 52, 54, 55, 60, 62, 63}},
    {T_MMI0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31}},
    {T_MMI1, {1, 2, 3, 4, 5, 6, 7, 10, 16, 17, 18, 20, 21, 22, 24, 25, 26, 27}},
    {T_MMI2, {0, 2, 3, 4, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29, 30, 31}},
    {T_MMI3, {0, 3, 8, 9, 10, 12, 13, 14, 18, 19, 26, 27, 30}},
};

// At namespace scope because the hook is a plain function and can't carry test state by capture.
std::string captured;
// Appends instead of assigning, so a line that arrives in several pieces is still compared whole.
// The length is passed on, so the text need not end in a zero.
void capture(const char *text, size_t len, void *) { captured.append(text, len); }

TEST_F(Mmi, EmptySlotsPrintTheirLineAndChangeNoRegister)
{
    // Set together with the hook for the length of this test. Both are put back at the end, so
    // that later tests don't print through this hook.
    config.PsxOut = 1;
    platformSetConsoleHook(capture, nullptr);
    for (const Slots &s : usedSlots) {
        // The top table is indexed by a six-bit field and the sub-tables by a five-bit one.
        const u32 slots = s.table == T_MMI ? 64 : 32;
        for (u32 op = 0; op < slots; op++) {
            // Starts each slot from the same state, because used slots really run and change
            // registers.
            memset(&eeRegs, 0, sizeof eeRegs);
            for (int r = 1; r < 32; r++)
                eeRegs.gpr[r] = W(r, r * 3, 0x80000000u + r, 0xFFFFFFF0u - r);
            eeRegs.hi = HI0;
            eeRegs.lo = LO0;
            EeRegisters before;
            captured.clear();
            // An empty slot must not touch anything; a used one must stay silent.
            const u32 code = mmiWord(s.table, op);
            // These four only lead on to slot 0 of their sub-table. For op 40 that slot is empty
            // and prints the message, although 40 itself counts as used, so checking it here would
            // fail.
            if (s.table == T_MMI && (op == 8 || op == 9 || op == 40 || op == 41))
                continue; // the sub-table entries are covered by their own rows
            memcpy(&before, &eeRegs, sizeof before);
            // run() stores the word in eeRegs.code, so the saved copy gets it too. Otherwise the
            // comparison would differ for every slot.
            before.code = code;
            run(code);
            if (s.used.count(op)) {
                EXPECT_EQ("", captured) << "table " << s.table << " slot " << op;
            } else {
                // Compares the whole captured text, so a message printed twice or with something
                // added fails as well.
                EXPECT_EQ("Unknown MMI opcode called\n", captured) << "table " << s.table << " slot " << op;
                EXPECT_EQ(0, memcmp(&before, &eeRegs, sizeof before)) << "table " << s.table << " slot " << op;
            }
        }
    }
    // Passing null takes the hook out again.
    platformSetConsoleHook(nullptr, nullptr);
    config.PsxOut = 0;
}

struct GuestExpect {
    // Counted in quadwords from the start of the result array, so slot 3 lies 48 bytes in.
    u32 slot;
    u128 value;
    const char *what;
};

// PLZCW counts the bits equal to the sign bit, less one: 31 for 0 and -1, 30 for 1, 0 for
// 0x40000000. It leaves the upper half of rd alone. Slots 25 to 28 use a source as the
// destination, so a handler that writes a lane before it has read all its inputs gives wrong words
// there.
const GuestExpect guestCases[] = {
    {0, H(0x8000, 0x7FFF, 0x1235, 0x0000, 0, 0x7FFF, 0x8000, 0x0000), "PADDSH clamps"},
    {1, W(0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0xFFFFFFFE), "PSUBSW clamps"},
    {2, W(0xFFFF03FF, 0xFFFFFF00, 0x0302FFFF, 0xFF060504), "PADDUB clamps"},
    {3, H(0, 2, 0xFFFE, 0, 0, 0, 1, 3), "PSUBUH floors at 0"},
    {4, W(0x80000000, 1, 5, 0x7FFFFFFF), "PABSW keeps 0x80000000"},
    {5, D(0x000000007FFFFFFFull, 0xFFFFFFFFFFFFFFFEull), "PMFHL.SLW"},
    {6, D(0xFFFFFFFF80000000ull, 0x000000007FFFFFFFull), "PMFHL.SLW from -2^63"},
    {7, H(0x7FFF, 0x8000, 0x7FFF, 0x8000, 0x8000, 0x0010, 0xFFFF, 0x7FFF), "PMFHL.SH"},
    {8, W(0x00012345, 0x00007FFF, 0xFFFF7FFF, 0xFFFFFFFF), "PMFHL.LW"},
    {9, W(0xFFFF8000, 0x80000000, 0x00000010, 0x00008000), "PMFHL.UW"},
    {10, H(0x2345, 0x8000, 0x7FFF, 0x0000, 0x7FFF, 0x0010, 0xFFFF, 0x8000), "PMFHL.LH"},
    {11, D(0x0000000080000000ull, 0x0000000100000000ull), "PMADDW rd"},
    {12, D(0, 1), "PMADDW HI"},
    {13, D(0xFFFFFFFF80000000ull, 0), "PMADDW LO"},
    {14, W(2, 0, 0x77777777, 0x88888888), "PDIVW HI, lane 1 by 0 kept"},
    {15, W(0xFFFFFFF2, 0xFFFFFFFF, 0x33333333, 0x44444444), "PDIVW LO, lane 1 by 0 kept"},
    {16, W(0x55555555, 0x66666666, 0x77777777, 0x88888888), "PDIVBW by 0 keeps HI"},
    {17, W(0x11111111, 0x22222222, 0x33333333, 0x44444444), "PDIVBW by 0 keeps LO"},
    {18, W(2, 0xFFFFFFFE, 1, 0xFFFFFFFE), "PDIVBW remainders"},
    {19, W(0xFFFFFFF2, 0x0000000E, 0xEDB6DB6E, 0x12492492), "PDIVBW quotients"},
    {20, W(0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D), "QFSRV after MTSAB 1"},
    {21, W(0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C), "QFSRV with SA 0 copies rt"},
    {22, W(0x0C0B0A09, 0x100F0E0D, 0x14131211, 0x18171615), "QFSRV after MTSAB 9"},
    {23, W(31, 31, 0x1B1A1918, 0x1F1E1D1C), "PLZCW of 0 and -1"},
    {24, W(0, 30, 0x1B1A1918, 0x1F1E1D1C), "PLZCW of 0x40000000 and 1"},
    {25, W(5, 1, 6, 2), "PEXTLW with rd = rs"},
    {26, W(5, 7, 1, 3), "PPACW with rd = rt"},
    {27, W(2, 4, 6, 8), "PADDW with rd = rs = rt"},
    {28, W(1, 3, 2, 4), "PEXCW in place"},
    {29, D(0xFFFFFFFF80000000ull, 1), "PSRLVW by 0 sign-extends"},
};

TEST(MmiGuest, EdgeCases)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("r5900_mmi", &p));
    const u32 base = eeGuestSymbol(p, "mmi_results");
    ASSERT_NE(0u, base);
    // Every slot is checked even after a mismatch, so one run reports all the wrong ones.
    for (const GuestExpect &e : guestCases) {
        const u32 a = base + e.slot * 16;
        // A quadword is read as two doublewords, the low one at the lower address.
        const u128 got = D(eeGuestRead64(a), eeGuestRead64(a + 8));
        EXPECT_EQ(hex(e.value), hex(got)) << "slot " << e.slot << ": " << e.what;
    }
}

} // namespace
