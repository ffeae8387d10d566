// A guest C program started through the built-in BIOS by the headless
// runner: its console output (Deci2Call and 0x1000F180) on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/types.h"
#include "support/paths.h"
#include "support/runner.h"

namespace {

TEST(HleProgram, StartsUpThroughTheKernel)
{
    RunnerResult r = runRunner(guestProgram("ee", "hle_startup"));
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {
        "hleBootstrap", "biosReset OK",
        "frame ok 1", "argc 2", "argv hle_startup.elf", "argv ez.ipu", "heap ok 1",
        "sema 0", "poll 0", "poll empty -1", "wait empty 0", "signal 0", "poll signalled 0",
        "delete 0", "sema again 0",
        "thread 1", "start 1", "state 2", "priority 10", "self 0",
        "AddIntcHandler: INTC_VBLANK_S, vblank_handler", "handler 1", "enable 1",
        "vblank seen 1", "disable 1", "memory 33554432",
        "deci2 says hello", "deci2 status 0",
        // A 300-byte send prints its first 255 bytes.
        std::string(255, 'x') + "deci2 status 0",
        "done",
    });
}

// Handler lists pointed at nodes that are not wholly in EE RAM: the walk
// ends there, with one line, and the program goes on.
TEST(HleProgram, HandlerListWalksStayInRam)
{
    RunnerResult r = runRunner(guestProgram("ee", "hle_handler_lists"));
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {
        "in ram calls 1",
        "# INTC(2) handler list link 81FFFFFC is not in EE RAM", "past the end calls 0",
        "straddling the end calls 0", "register alias calls 0", "unmapped alias calls 0",
        "unaligned calls 0", "scratchpad calls 0",
        "# INTC(2) handler list link 81FFFFFC is not in EE RAM", "then past the end calls 1",
        "dmac in ram calls 1",
        "# DMAC(5) handler list link 81FFFFFC is not in EE RAM", "dmac past the end calls 0",
        "dmac register alias calls 0",
        "done",
    });
}

// A semaphore at its largest count counted up once more, by each path that
// counts: it stays there, and a poll still takes one.
TEST(HleProgram, SemaphoreCountsStopAtTheirLargest)
{
    RunnerResult r = runRunner(guestProgram("ee", "hle_semaphores"));
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out,
                {"signal polls 1", "isignal polls 1", "bind polls 1", "call polls 1", "completion polls 1", "done"});
}

// A program that erases all memory, its own code included, and slides into
// unmapped space: each fetch there ends its block, so the runner still
// stops at its budget, with the program somewhere in the slide.
TEST(HleProgram, ASlideThroughUnmappedSpaceStopsAtTheBudget)
{
    RunnerResult r = runRunner("--budget 20000000 " + guestProgram("ee", "ee_slide"));
    EXPECT_EQ(1, r.status) << r.out;
    expectLines(r.out, {"wiping"});
    EXPECT_EQ(std::string::npos, r.out.find("came back"));
    size_t at = r.out.find("spent at pc 0x");
    ASSERT_NE(std::string::npos, at) << r.out;
    u32 pc = (u32)std::stoul(r.out.substr(at + 14, 8), nullptr, 16);
    EXPECT_GE(pc, 0x02000000u) << r.out;
    EXPECT_LT(pc, 0x1E000000u) << r.out;
}

TEST(HleProgram, ArgumentsReachTheProgram)
{
    RunnerResult r = runRunner("--args 'one  two' " + guestProgram("ee", "hle_startup"));
    EXPECT_EQ(0, r.status);
    expectLines(r.out, {"argc 3", "argv hle_startup.elf", "argv one", "argv two"});
}

TEST(HleProgram, RunnerExitStatus)
{
    RunnerResult budget = runRunner("--budget 1000 " + guestProgram("ee", "hle_startup"));
    EXPECT_EQ(1, budget.status);
    EXPECT_NE(std::string::npos, budget.out.find("cycle budget"));

    std::string dir = makeTempDir("runner");
    std::string bad = dir + "/short.elf";
    FILE *f = fopen(bad.c_str(), "wb");
    fputs("\x7F" "ELF truncated", f);
    fclose(f);
    RunnerResult damaged = runRunner(bad);
    EXPECT_EQ(2, damaged.status);
    EXPECT_NE(std::string::npos, damaged.out.find("Invalid ELF file")) << damaged.out;

    EXPECT_EQ(2, runRunner(dir + "/missing.elf").status);
}

// main returns 3 through a start-up that calls Exit: the run ends there
// with one line carrying the status, and none of the calls the start-up
// makes after a returning Exit.
TEST(HleProgram, ExitEndsTheRun)
{
    RunnerResult r = runRunner(guestProgram("ee", "hle_exit"));
    EXPECT_EQ(0, r.status) << r.out;
    const std::string ending = "the program runs and ends\nExit: the program ended with status 3\n";
    ASSERT_GE(r.out.size(), ending.size()) << r.out;
    EXPECT_EQ(ending, r.out.substr(r.out.size() - ending.size())) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("dummy call")) << r.out;
}

} // namespace
