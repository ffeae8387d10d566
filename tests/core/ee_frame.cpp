// The interpreter frame: fetch, counting, and where a block ends.
#include <gtest/gtest.h>

#include <cstring>

#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "core/r5900/tables.h"
#include "support/ee_guest.h"

namespace {

class EeFrame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(eeGuestRunProgram("ee_frame", &program)); }
    u32 sym(const char *name) { return eeGuestSymbol(program, name); }
    EeGuestProgram program;
};

TEST_F(EeFrame, FetchOutsideMemoryIsANop)
{
    // An unmapped page, the scratchpad page past its 16 KiB, and an
    // unaligned pc at the end of RAM.
    for (u32 pc : {0x40000000u, 0x70004000u, 0x7000FFFCu, 0x01FFFFFEu}) {
        eeRegs.pc = pc;
        u32 cycle = eeRegs.cycle, count = eeRegs.cp0[EE_CP0_COUNT];
        eeCpu->step();
        EXPECT_EQ(eeRegs.pc, pc + 4);
        EXPECT_EQ(eeRegs.cycle, cycle + 1);
        EXPECT_EQ(eeRegs.cp0[EE_CP0_COUNT], count + 2);
    }
}

// A block ends after a fetch from an unmapped page, so a guest sliding
// through nothing comes back between blocks: it never reaches the taken
// branch that starts ROM1 here.
TEST_F(EeFrame, UnmappedFetchEndsTheBlock)
{
    const u32 branchToSelf = 0x1000FFFF;
    std::memcpy(eeMemRom1, &branchToSelf, 4);
    std::memset(eeMemRam + 0x01FFFFF8, 0, 8);
    struct Case {
        u32 pc, endPc, steps;
    } cases[] = {
        {0x40000000, 0x40000004, 1},
        {0x1DFFFFF8, 0x1DFFFFFC, 1},
        {0x01FFFFF8, 0x02000004, 3}, // the last two RAM words, then past its end
    };
    for (const Case &c : cases) {
        eeRegs.pc = c.pc;
        u32 cycle = eeRegs.cycle;
        eeCpu->executeBlock();
        EXPECT_EQ(c.endPc, eeRegs.pc) << std::hex << c.pc;
        EXPECT_EQ(c.steps, eeRegs.cycle - cycle) << std::hex << c.pc;
    }
}

TEST_F(EeFrame, TakenBranchEndsTheBlockAfterItsDelaySlot)
{
    eeRegs.pc = sym("taken_branch");
    u32 cycle = eeRegs.cycle, count = eeRegs.cp0[EE_CP0_COUNT];
    eeCpu->executeBlock();
    EXPECT_EQ(eeRegs.pc, sym("taken_target"));
    EXPECT_EQ(eeRegs.cycle, cycle + 2);
    EXPECT_EQ(eeRegs.cp0[EE_CP0_COUNT], count + 4);
}

TEST_F(EeFrame, SyscallDoesNotEndTheBlock)
{
    eeRegs.pc = sym("syscall_block");
    eeCpu->executeBlock();
    // The block went on at the vector until its jump (into kseg0).
    EXPECT_EQ(eeRegs.pc, 0x80000000u | sym("after_vector"));
    EXPECT_EQ(eeRegs.cp0[EE_CP0_CAUSE], 0x20u);
    EXPECT_EQ(eeRegs.cp0[EE_CP0_EPC], sym("syscall_block"));
}

TEST_F(EeFrame, UntakenLikelyBranchDoesNotEndTheBlock)
{
    eeRegs.pc = sym("untaken_likely");
    eeRegs.gpr[24].UD[0] = 0;
    u32 cycle = eeRegs.cycle;
    eeCpu->executeBlock();
    EXPECT_EQ(eeRegs.pc, sym("likely_target"));
    EXPECT_EQ(eeRegs.gpr[24].UD[0], 1u) << "the delay slot was skipped";
    EXPECT_EQ(eeRegs.cycle, cycle + 5);
}

TEST_F(EeFrame, BranchToItselfRunsItsDelaySlotFirst)
{
    eeRegs.pc = sym("self_loop");
    eeRegs.gpr[15].UD[0] = 0;
    for (u32 i = 1; i <= 3; i++) {
        eeCpu->executeBlock();
        EXPECT_EQ(eeRegs.pc, sym("self_loop"));
        EXPECT_EQ(eeRegs.gpr[15].UD[0], i);
    }
}

int hleCalls;
void countingHandler() { hleCalls++; }

TEST_F(EeFrame, HleOpcodeCallsItsSlotAndEndsTheBlock)
{
    HleHandler saved = hleTrapTable[1];
    hleTrapTable[1] = countingHandler;
    hleCalls = 0;
    eeRegs.pc = sym("hle_word");
    eeCpu->executeBlock();
    hleTrapTable[1] = saved;
    EXPECT_EQ(hleCalls, 1);
    EXPECT_EQ(eeRegs.pc, sym("hle_word") + 4);

    // Past the table: one console line, and the block still ends.
    eeRegs.pc = sym("hle_far_word");
    eeCpu->executeBlock();
    EXPECT_EQ(eeRegs.pc, sym("hle_far_word") + 4);
    EXPECT_NE(eeGuestConsole().find("HLE opcode ec0000c8"), std::string::npos) << eeGuestConsole();
}

} // namespace
