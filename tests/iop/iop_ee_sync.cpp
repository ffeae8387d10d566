// The EE's branch test drives the IOP: one IOP cycle per 8 EE cycles, in
// whole IOP blocks, the overshoot carried in the balance.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

class IopEeSync : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        ASSERT_EQ(0, eeMachineInit());
    }
    void SetUp() override
    {
        ASSERT_TRUE(iopGuestLoad("iop_spin", &program)) << program.error;
        // Run into the spin loop and start the accounts from there.
        while (iopRegs.pc != iopGuestSymbol(program, "spin"))
            iopCpu->executeBlock();
        eeIopSyncBalance = 0;
        eeIopSyncLastEeCycle = eeRegs.cycle;
        eeIopSyncLastIopCycle = iopRegs.cycle;
    }
    IopGuestProgram program;
};

TEST_F(IopEeSync, IopRunsOneCyclePerEightEeCyclesInWholeBlocks)
{
    struct Step {
        u32 eeCycles;
    };
    static const Step steps[] = {{800}, {80}, {8}, {1}, {2400}};
    u32 eeTotal = 0;
    u32 iopStart = iopRegs.cycle;
    for (const Step &s : steps) {
        eeRegs.cycle += s.eeCycles;
        eeTotal += s.eeCycles;
        eeBranchTest();
        u32 iopRan = iopRegs.cycle - iopStart;
        // The IOP has caught up, overshooting by less than one block (3).
        EXPECT_GE(iopRan * 8, eeTotal);
        EXPECT_LT(iopRan * 8, eeTotal + 3 * 8);
        EXPECT_LE(eeIopSyncBalance, 0);
        EXPECT_EQ(iopRegs.cycle, eeIopSyncLastIopCycle);
    }
}

TEST_F(IopEeSync, LargeDebtIsClampedAndTheIopWaits)
{
    eeIopSyncBalance = -5000;
    u32 before = iopRegs.cycle;
    eeRegs.cycle += 16;
    eeBranchTest();
    EXPECT_EQ(-100, eeIopSyncBalance);
    EXPECT_EQ(before, iopRegs.cycle);
}

TEST_F(IopEeSync, HleBiosParkedIopOnlyCounts)
{
    iopRegs.pc = 0xBFC00004;
    config.HleBios = 1;
    u32 before = iopRegs.cycle;
    eeRegs.cycle += 40;
    eeBranchTest();
    config.HleBios = 0;
    EXPECT_EQ(0xBFC00004u, iopRegs.pc);
    EXPECT_EQ(6u, iopRegs.cycle - before);  // 2 per pass until 40 EE cycles are paid
}

// With the EE's memory in place the IOP also sees the ROM images and EE RAM.
TEST_F(IopEeSync, RomImagesAndEeRamAreMapped)
{
    u32 bios = 0x600DB105, rom1 = 0x0000A0A1;
    memcpy(eeMemBios + 0x3F0010, &bios, 4);
    memcpy(eeMemRom1 + 0x30010, &rom1, 4);
    static const u32 biosAliases[] = {0x1FFF0010, 0x9FFF0010, 0xBFFF0010};
    for (u32 a : biosAliases)
        EXPECT_EQ(bios, iopMemRead32(a)) << std::hex << a;
    static const u32 rom1Aliases[] = {0x1E030010, 0x9E030010, 0xBE030010};
    for (u32 a : rom1Aliases)
        EXPECT_EQ(rom1, iopMemRead32(a)) << std::hex << a;
    EXPECT_EQ(0u, iopMemRead32(0x1E040010));  // past ROM1's 256 KiB

    iopMemWrite32(0xBFFF0010, 0);  // ROM is read-only
    EXPECT_EQ(bios, iopMemRead32(0xBFFF0010));

    iopMemWrite32(0x41FFFFFC, 0x12345678);
    u32 ee;
    memcpy(&ee, eeMemRam + 0x1FFFFFC, 4);
    EXPECT_EQ(0x12345678u, ee);
    EXPECT_EQ(0u, iopMemRead32(0x42000000));
}

} // namespace
