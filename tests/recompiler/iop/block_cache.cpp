// The IOP recompiler's frame: block ends, the slots that writes forget, the
// fatal exits, the buffer reset deferred past running blocks, and the shape
// of a few translations.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "frontend/config.h"
#include "iop/hle/bios.h"
#include "iop/hle/modules.h"
#include "recompiler/iop/iop_rec.h"
#include "recompiler/iop/compile.h"
#include "recompiler/ee/rec_ee.h"
#include "support/ee_guest.h"
#include "support/iop_guest.h"
#include "tests/recompiler/iop/rec_harness.h"

namespace {

using namespace ioprec;

sigjmp_buf fatalExit;

void fatalToTest() { siglongjmp(fatalExit, 1); }

const u32 NOP = 0;
const u32 ADDIU_V0 = 0x24420001; // addiu v0, v0, 1

u32 *slot(u32 address) { return (u32 *)(iopRecBlockLut[address >> 16] + (address & 0xFFFC)); }

class IopBlockCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole machine: the EE's stores reach IOP RAM too.
        ASSERT_TRUE(eeGuestReset());
        iopGuestReset();
        if (!iopRecCodeBuffer) {
            ASSERT_EQ(0, iopCpuRecompiler.init());
        }
        config.Cpu = 0;
        iopCpu = &iopCpuRecompiler;
        iopRecReset();
        recFatalHook = fatalToTest;
    }
    void TearDown() override
    {
        recFatalHook = nullptr;
        config.Cpu = 1;
        iopCpu = &iopCpuInterpreter;
    }

    void place(u32 address, const std::vector<u32> &words)
    {
        ASSERT_TRUE(iopMemCopyTo(address, words.data(), (u32)words.size() * 4));
    }

    // Runs one block at pc; false when it left through recFatalError.
    bool runBlock(u32 pc)
    {
        iopRegs.pc = pc;
        if (sigsetjmp(fatalExit, 1) != 0) return false;
        iopCpu->executeBlock();
        return true;
    }
};

TEST_F(IopBlockCache, AStraightRunEndsAtTheLimitWithPcOnTheNextWord)
{
    std::vector<u32> code(IOP_REC_BLOCK_LIMIT + 8, ADDIU_V0);
    place(CODE_BASE, code);
    iopRegs.gpr[2] = 0;
    u32 cycle = iopRegs.cycle;
    ASSERT_TRUE(runBlock(CODE_BASE));
    EXPECT_EQ(CODE_BASE + 4 * IOP_REC_BLOCK_LIMIT, iopRegs.pc);
    EXPECT_EQ(IOP_REC_BLOCK_LIMIT, iopRegs.cycle - cycle);
    EXPECT_EQ(IOP_REC_BLOCK_LIMIT, iopRegs.gpr[2]);
}

TEST_F(IopBlockCache, CodeWithoutSlotsOrPagesIsFatal)
{
    struct Case {
        const char *what;
        u32 pc;
        std::vector<u32> words; // placed at pc when not empty
    } cases[] = {
        {"ROM1 past its 256 KiB", 0x1E040000, {}},
        {"the hardware page", 0x1F801000, {}},
        {"unaligned pc at the end of RAM's last mirror", 0x007FFFF8, {NOP, NOP}},
        {"a delay slot in an unmapped page", 0x007FFFFC, {0x10000003}},
    };
    for (const Case &c : cases) {
        if (!c.words.empty()) {
            std::memcpy(iopMemRam + (c.pc & 0x1FFFFF), c.words.data(), 4 * c.words.size());
            iopRecReset();
        }
        EXPECT_FALSE(runBlock(c.pc)) << c.what;
        if (iopRecBlockLut[c.pc >> 16]) {
            EXPECT_EQ(0u, *slot(c.pc)) << c.what << ": the half-made block is forgotten";
        }
    }
    // The machine goes on after a fatal exit.
    place(CODE_BASE, {ADDIU_V0, 0x03E00008, NOP});
    iopRegs.gpr[31] = CODE_BASE + 64;
    EXPECT_TRUE(runBlock(CODE_BASE));
    EXPECT_EQ(CODE_BASE + 64, iopRegs.pc);
}

// One of the HLE BIOS's A0 calls with its arguments.
void libcCall(u32 number, u32 a0, u32 a1, u32 a2)
{
    iopRegs.gpr[4] = a0;
    iopRegs.gpr[5] = a1;
    iopRegs.gpr[6] = a2;
    if (!iopBiosTableA0[number]) iopHleInstallLibc();
    iopBiosTableA0[number]();
}

// Blocks at four consecutive words; then one write, and which of the four
// slots it forgot.
TEST_F(IopBlockCache, WritesForgetTheBlocksOfTheWordsTheyWrite)
{
    struct Case {
        const char *what;
        void (*write)(u32 base);
        u32 cleared; // bit n: the slot of word n
    } cases[] = {
        {"a byte at offset 3", [](u32 b) { iopMemWrite8(b + 4 + 3, 1); }, 1u << 1},
        {"a halfword at offset 2", [](u32 b) { iopMemWrite16(b + 8 + 2, 1); }, 1u << 2},
        {"a word through the 0x8000 mirror", [](u32 b) { iopMemWrite32(0x80000000 | b, 0); }, 1u << 0},
        {"a word through the 0xA000 mirror", [](u32 b) { iopMemWrite32(0xA0000000 | (b + 12), 0); }, 1u << 3},
        {"a word through RAM's 2 MiB mirror", [](u32 b) { iopMemWrite32(0x00200000 + b + 4, 0); }, 1u << 1},
        {"host code copying over two words", [](u32 b) { u32 w[2] = {}; iopMemCopyTo(b + 6, w, 6); }, 3u << 1},
        {"host code taking a span", [](u32 b) { iopMemSpan(b + 12, 4); }, 1u << 3},
        {"the EE storing into IOP RAM", [](u32 b) { eeMemWrite32(0x1C000000 + b + 8, 0); }, 1u << 2},
        {"an EE host span over IOP RAM", [](u32 b) { eeMemHostSpan(0xBC000000 + b, 16); }, 0xF},
        {"a page without slots", [](u32) { iopRecClear(0x1F800000, 4); iopRecClear(0x00800000, 4); }, 0},
        // The HLE BIOS's string writers, their text at b + 0x100.
        {"strcpy", [](u32 b) { libcCall(0x19, b + 4, b + 0x100, 0); }, 1u << 1},
        {"strcat", [](u32 b) { libcCall(0x15, b + 8, b + 0x100, 0); }, 3u << 2}, // after "a,"
        {"strncpy", [](u32 b) { libcCall(0x1A, b + 12, b + 0x100, 4); }, 1u << 3},
        {"strncat", [](u32 b) { libcCall(0x16, b, b + 0x100, 1); }, 1u << 0},
        {"strtok", [](u32 b) { libcCall(0x23, b + 8, b + 0x104, 0); }, 1u << 2},
    };
    for (const Case &c : cases) {
        iopRecReset();
        // Word 2 reads as the text "a," (addu a1, zero, zero).
        place(CODE_BASE, {NOP, NOP, 0x00002C61, NOP, 0x03E00008, NOP});
        place(CODE_BASE + 0x100, {0x00006261 /* "ab" */, 0x0000002C /* "," */});
        iopRegs.gpr[31] = CODE_BASE;
        for (u32 i = 0; i < 4; i++) ASSERT_TRUE(runBlock(CODE_BASE + 4 * i));
        c.write(CODE_BASE);
        for (u32 i = 0; i < 4; i++)
            EXPECT_EQ((c.cleared >> i) & 1, *slot(CODE_BASE + 4 * i) == 0 ? 1u : 0u) << c.what << ", word " << i;
    }
}

TEST_F(IopBlockCache, ARewrittenWordIsTranslatedAgain)
{
    place(CODE_BASE, {ADDIU_V0, 0x03E00008, NOP});
    iopRegs.gpr[2] = 0;
    iopRegs.gpr[31] = CODE_BASE;
    ASSERT_TRUE(runBlock(CODE_BASE));
    iopMemWrite32(CODE_BASE, 0x24420010); // addiu v0, v0, 16
    ASSERT_TRUE(runBlock(CODE_BASE));
    EXPECT_EQ(17u, iopRegs.gpr[2]);
}

// An HLE handler inside a block resets the recompiler and runs guest code
// of its own: the slots go at once, the bytes only once the block returned.
u8 *savedInside;
void resetInside()
{
    iopRecReset();
    savedInside = iopRecSavedPtr;
    u32 pc = iopRegs.pc;
    iopRegs.pc = CODE_BASE + 0x100;
    iopCpu->executeBlock();
    iopRegs.pc = pc;
}

TEST_F(IopBlockCache, AResetUnderARunningBlockWaitsForItsEnd)
{
    const u32 SLOT = 0xC8;
    ASSERT_EQ(nullptr, iopHleOpTable[SLOT]);
    iopHleOpTable[SLOT] = resetInside;
    place(CODE_BASE, {ADDIU_V0, 0xEC000000 | SLOT, ADDIU_V0});
    place(CODE_BASE + 0x100, {ADDIU_V0, ADDIU_V0, 0x03E00008, NOP});
    iopRegs.gpr[2] = 0;
    iopRegs.gpr[31] = CODE_BASE + 0x200;
    bool ran = runBlock(CODE_BASE);
    iopHleOpTable[SLOT] = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_NE(iopRecCodeBuffer, savedInside);
    EXPECT_EQ(3u, iopRegs.gpr[2]);
    EXPECT_EQ(CODE_BASE + 8, iopRegs.pc); // the handler set no pc: on past the word
    EXPECT_EQ(iopRecCodeBuffer, iopRecSavedPtr);
    EXPECT_EQ(0u, *slot(CODE_BASE));
    EXPECT_EQ(0u, *slot(CODE_BASE + 0x100));
}

// Small programs under the recompiler alone, with the values they must
// leave.
TEST_F(IopBlockCache, TranslationsOfTheEdges)
{
    struct Case {
        const char *what;
        std::vector<u32> code;
        u32 reg;      // register checked; 32 pc, 33 lo, 34 hi
        u32 expected; // CODE_BASE-relative for pc and links when `relative`
        bool relative;
    } cases[] = {
        {"sllv with rt = r0 stores 0", {0x00052004, 0x03E00008, NOP}, 4, 0, false},
        {"bltzal not taken still links", {0x04100004, NOP}, 31, 8, true},
        {"bltzal not taken goes on past its slot", {0x04100004, NOP}, 32, 8, true},
        {"bgezal taken lands and links", {0x04110004, NOP}, 32, 20, true},
        {"div by zero keeps lo", {0x0085001A, 0x03E00008, NOP}, 33, 0x1234, false},
        {"0x80000000 / -1 gives 0x80000000", {0x00C7001A, 0x03E00008, NOP}, 33, 0x80000000, false},
        {"and its remainder is 0", {0x00C7001A, 0x03E00008, NOP}, 34, 0, false},
    };
    for (const Case &c : cases) {
        iopRecReset();
        place(CODE_BASE, c.code);
        iopRegs.gpr[4] = 77;
        iopRegs.gpr[5] = 0; // also the BLTZAL/BGEZAL operand
        iopRegs.gpr[6] = 0x80000000;
        iopRegs.gpr[7] = 0xFFFFFFFF;
        iopRegs.gpr[31] = CODE_BASE + 0x40;
        iopRegs.lo = 0x1234;
        iopRegs.hi = 0x5678;
        ASSERT_TRUE(runBlock(CODE_BASE)) << c.what;
        const u32 other[3] = {iopRegs.pc, iopRegs.lo, iopRegs.hi};
        u32 got = c.reg < 32 ? iopRegs.gpr[c.reg] : other[c.reg - 32];
        EXPECT_EQ(c.expected + (c.relative ? (u32)CODE_BASE : 0u), got) << c.what;
    }
}

// beq r5, r5 is always taken and compares nothing: the block is the target
// store, the landing, the branch test and the end.
TEST_F(IopBlockCache, BeqOfOneRegisterWithItselfEmitsNoCompare)
{
    place(CODE_BASE, {0x10A50003, NOP});
    ASSERT_TRUE(runBlock(CODE_BASE));
    EXPECT_EQ(CODE_BASE + 16, iopRegs.pc);
    const u8 *code = (const u8 *)(uintptr_t)*slot(CODE_BASE);
    std::vector<u8> expected;
    auto put32 = [&](u32 v) {
        for (int i = 0; i < 4; i++) expected.push_back((u8)(v >> (8 * i)));
    };
    auto addr = [&](const void *p) { put32((u32)(uintptr_t)p); };
    expected.insert(expected.end(), {0xC7, 0x05});
    addr(&iopRecBranchTarget);
    put32(CODE_BASE + 16);
    expected.insert(expected.end(), {0x8B, 0x05});
    addr(&iopRecBranchTarget);
    expected.insert(expected.end(), {0x89, 0x05});
    addr(&iopRegs.pc);
    expected.push_back(0xE8);
    put32((u32)((uintptr_t)iopBranchTest - ((uintptr_t)code + expected.size() + 4)));
    expected.insert(expected.end(), {0x81, 0x05});
    addr(&iopRegs.cycle);
    put32(2);
    expected.push_back(0xC3);
    EXPECT_EQ(expected, std::vector<u8>(code, code + expected.size()));
}

TEST_F(IopBlockCache, SyscallEndsTheBlockThroughTheExceptionEntry)
{
    place(CODE_BASE, {ADDIU_V0, 0x0000000C, ADDIU_V0});
    iopRegs.gpr[2] = 0;
    iopRegs.cp0[IOP_CP0_STATUS] = 0;
    u32 cycle = iopRegs.cycle;
    ASSERT_TRUE(runBlock(CODE_BASE));
    EXPECT_EQ(1u, iopRegs.gpr[2]);
    EXPECT_EQ(2u, iopRegs.cycle - cycle);
    EXPECT_EQ(0x20u, iopRegs.cp0[IOP_CP0_CAUSE]);
    EXPECT_EQ(CODE_BASE + 4, iopRegs.cp0[IOP_CP0_EPC]);
    EXPECT_EQ(0x80000080u, iopRegs.pc);
}

} // namespace
