// R3000A interpreter behaviour, shown by real guest programs.
#include <gtest/gtest.h>

#include "iop/iop_cpu.h"
#include "support/iop_guest.h"

namespace {

struct WordCase {
    const char *array;
    u32 index;
    u32 expected;
};

void runProgram(const char *name, IopGuestProgram *p)
{
    ASSERT_TRUE(iopGuestLoad(name, p)) << p->error;
    ASSERT_TRUE(iopGuestRun(*p));
    EXPECT_EQ(0u, iopGuestWord(iopGuestSymbol(*p, "vorna_exit_code")));
}

void checkWords(const IopGuestProgram &p, const WordCase *cases, size_t count)
{
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(cases[i].expected, iopGuestArray(p, cases[i].array, cases[i].index))
            << std::hex << cases[i].array << "[" << cases[i].index << "]";
}

TEST(IopInterpreter, UnalignedLoadsAndStoresAtEveryOffset)
{
    IopGuestProgram p;
    runProgram("iop_unaligned", &p);
    // Memory bytes 11 22 33 44; register 0xAABBCCDD for loads; stores of
    // 0x11223344 over 0xAABBCCDD.
    static const WordCase cases[] = {
        {"lwl_out", 0, 0x11BBCCDD}, {"lwl_out", 1, 0x2211CCDD}, {"lwl_out", 2, 0x332211DD}, {"lwl_out", 3, 0x44332211},
        {"lwr_out", 0, 0x44332211}, {"lwr_out", 1, 0xAA443322}, {"lwr_out", 2, 0xAABB4433}, {"lwr_out", 3, 0xAABBCC44},
        {"swl_out", 0, 0xAABBCC11}, {"swl_out", 1, 0xAABB1122}, {"swl_out", 2, 0xAA112233}, {"swl_out", 3, 0x11223344},
        {"swr_out", 0, 0x11223344}, {"swr_out", 1, 0x223344DD}, {"swr_out", 2, 0x3344CCDD}, {"swr_out", 3, 0x44BBCCDD},
    };
    checkWords(p, cases, sizeof cases / sizeof cases[0]);
}

TEST(IopInterpreter, ControlFlowAndArithmeticCorners)
{
    IopGuestProgram p;
    runProgram("iop_control", &p);
    u32 site = iopGuestSymbol(p, "bltzal_site");
    const WordCase cases[] = {
        // sltiu with 0xFFFF: only 0xFFFFFFFF is not below.
        {"results", 0, 1}, {"results", 1, 1}, {"results", 2, 1}, {"results", 3, 1}, {"results", 4, 0},
        // bltzal not taken links to the branch + 8.
        {"results", 5, site + 8}, {"results", 6, site},
        // branch in a delay slot: inner slot once, inner target skipped.
        {"results", 7, 1}, {"results", 8, 0},
        // div by zero keeps LO and HI.
        {"results", 9, 0x1234}, {"results", 10, 0x5678},
        // 0x80000000 / -1 wraps to itself, no remainder.
        {"results", 11, 0x80000000}, {"results", 12, 0},
        // a load's value is there for the next instruction.
        {"results", 13, 0xCAFE},
        // jalr $0 jumps without linking.
        {"results", 14, 1},
        // -7 / 2 truncates: quotient -3, remainder -1.
        {"results", 15, (u32)-3}, {"results", 16, (u32)-1},
        // -3 * 0x40000000 = 0xFFFFFFFF_40000000.
        {"results", 17, 0x40000000}, {"results", 18, 0xFFFFFFFF},
        // lw $0 from I_CTRL toggled it: the next read sees 0.
        {"results", 19, 0}, {"results", 20, 0},
    };
    checkWords(p, cases, sizeof cases / sizeof cases[0]);
}

TEST(IopInterpreter, ExecuteBlockStopsAfterOneTakenBranch)
{
    IopGuestProgram p;
    ASSERT_TRUE(iopGuestLoad("iop_control", &p)) << p.error;
    // crt0 starts with bnez sp (taken, sp was set): one block ends after it.
    u32 before = iopRegs.cycle;
    iopCpu->executeBlock();
    EXPECT_EQ(2u, iopRegs.cycle - before);  // the branch and its delay slot
    EXPECT_EQ(p.entry + 16, iopRegs.pc);    // past the bnez, its nop and the la
}

} // namespace

namespace {

TEST(IopInterpreter, SyscallEntersTheVectorAndRfeReturns)
{
    IopGuestProgram p;
    runProgram("iop_syscall", &p);
    u32 site = iopGuestSymbol(p, "syscall_site");
    const WordCase cases[] = {
        {"results", 0, 0x20},   // Cause: syscall
        {"results", 1, site},   // EPC: the syscall itself
        {"results", 2, 0x404},  // Status inside: interrupt enable pushed
        {"results", 3, 0x77},   // returned past the syscall
        {"results", 4, 0x401},  // RFE popped it back
    };
    checkWords(p, cases, sizeof cases / sizeof cases[0]);
}

} // namespace

#include <string>

#include "frontend/config.h"
#include "platform/output.h"

namespace {

void appendText(const char *text, size_t len, void *user)
{
    static_cast<std::string *>(user)->append(text, len);
}

TEST(IopInterpreter, ImportTracerNamesTheCallsOnTheConsole)
{
    IopGuestProgram p;
    ASSERT_TRUE(iopGuestLoad("iop_imports", &p)) << p.error;
    std::string out;
    platformSetConsoleHook(appendText, &out);
    config.PsxOut = 1;
    bool done = iopGuestRun(p);
    config.PsxOut = 0;
    platformSetConsoleHook(nullptr, nullptr);
    ASSERT_TRUE(done);

    char expected[512];
    snprintf(expected, sizeof expected,
             "sicmd sceSifRegisterRpc (%x): rpc_id 80000123\n"
             "intrman RegisterIntrHandler (%x): intr INT_SPU, handler 1234\n"
             "intrman RegisterIntrHandler (%x): intr INT_?, handler 1234\n"
             "loadcore RegisterLibraryEntries (%x):    mylib\n",
             iopGuestSymbol(p, "sifcmd_17") + 8, iopGuestSymbol(p, "intrman_4") + 8,
             iopGuestSymbol(p, "intrman_4") + 8, iopGuestSymbol(p, "loadcore_6") + 8);
    // sifcmd 5 is not traced; the stub past the page boundary finds no header.
    EXPECT_EQ(expected, out);
}

TEST(IopInterpreter, ImportTracerIsQuietWithoutConsoleOutput)
{
    IopGuestProgram p;
    ASSERT_TRUE(iopGuestLoad("iop_imports", &p)) << p.error;
    std::string out;
    platformSetConsoleHook(appendText, &out);
    config.PsxOut = 0;
    bool done = iopGuestRun(p);
    platformSetConsoleHook(nullptr, nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ("", out);
}

} // namespace

#include "iop/iop_memory.h"

namespace {

// Random words as a program: whatever they load, store, jump to or compute,
// the host stays inside its blocks (run under the sanitizers) and every
// block returns. Registers start at block edges and device pages.
TEST(IopInterpreter, RandomCodeStaysInsideTheEmulatedMemory)
{
    static const u32 seeds[] = {1, 0x1234567, 0xDEADBEEF, 42};
    static const u32 bases[] = {0x001FFFF8, 0x801FFFFC, 0x1F80FFF8, 0x1F801000, 0x1F801070,
                                0x1F8010C0, 0x1F808200, 0x1D00FFF8, 0x1F900000, 0xFFFE0130,
                                0xBFC00000, 0x1E03FFF8, 0x41FFFFF8, 0x00010000};
    for (u32 seed : seeds) {
        iopGuestReset();
        u32 x = seed;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (u32 i = 0; i < IOP_RAM_SIZE / 4; i++) {
            u32 w = next();
            memcpy(iopMemRam + 4 * i, &w, 4);
        }
        for (u32 r = 1; r < 32; r++)
            iopRegs.gpr[r] = bases[r % (sizeof bases / sizeof bases[0])];
        iopRegs.pc = 0x00010000;
        u32 start = iopRegs.cycle;
        for (int block = 0; block < 100000; block++) {
            iopCpu->executeBlock();
            if (!iopMemReadLut[iopRegs.pc >> 16] || iopRegs.pc >= 0x80000000)
                iopRegs.pc = (next() % IOP_RAM_SIZE) & ~3u;
        }
        EXPECT_GT(iopRegs.cycle - start, 20000u) << "seed " << seed;
        iopMemWrite32(0xFFFE0130, 0x1E988);
    }
}

TEST(IopInterpreter, AChainOfBranchesInDelaySlotsDoesNotExhaustTheHostStack)
{
    IopGuestProgram p;
    runProgram("iop_branch_chain", &p);
}

TEST(IopInterpreter, RunningIntoUnmappedMemoryEndsTheBlock)
{
    iopGuestReset();
    iopRegs.pc = 0x30000000;
    u32 before = iopRegs.cycle;
    iopCpu->executeBlock();
    EXPECT_EQ(1u, iopRegs.cycle - before);
    EXPECT_EQ(0x30000004u, iopRegs.pc);
}

} // namespace
