// Opcode statistics: what a run of real instructions counts, and the dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/r5900/r5900.h"
#include "debug/stats.h"
#include "support/ee_guest.h"
#include "support/paths.h"

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char *const EmptyDump = "------------\n--R5900ops--\n------------\n"
                              "------------\n--MMI  ops--\n------------\n"
                              "------------\n--COP0 ops--\n------------\n"
                              "------------\n--COP1 ops--\n------------\n"
                              "------------\n--COP2 ops--\n------------\n";

// Each test runs in its own process, so nothing has been counted yet.
TEST(Stats, ADumpRightAfterStartHoldsOnlyTheSections)
{
    std::string dir = makeTempDir("stats");
    char old[512];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    statsDump();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(readFile(dir + "/cpuops.txt"), EmptyDump);
}

TEST(Stats, TheDumpListsPositiveCountsInItsOrder)
{
    statsCounters[St_Addiu] = 1;
    statsCounters[St_Add] = 12;
    statsCounters[St_lwc1] = 1;
    statsCounters[St_vcallmsr] = 0x7FFFFFFF;
    statsCounters[St_vaddx] = 0x80000000;  // past the sign: left out until it wraps
    statsCounters[St_pxor] = 0xFFFFFFFF;
    statsCounters[St_mfc0] = 3;
    std::string path = makeTempDir("stats") + "/ops.txt";
    ASSERT_TRUE(statsDumpTo(path.c_str()));
    EXPECT_EQ(readFile(path), "------------\n--R5900ops--\n------------\n"
                              "Add     12\nAddiu   1\n"
                              "------------\n--MMI  ops--\n------------\n"
                              "------------\n--COP0 ops--\n------------\n"
                              "mfc0    3\n"
                              "------------\n--COP1 ops--\n------------\n"
                              "lwc1    1\n"
                              "------------\n--COP2 ops--\n------------\n"
                              "vcallmsr 2147483647\n");
    EXPECT_FALSE(statsDumpTo("/nonexistent-dir/cpuops.txt"));
}

// The interpreter counts every instruction it runs, by the counting
// tables' own decoding: ADD and ADDU apart, PMTHI apart from MTHI, BREAK
// and both BC0F forms counted, an empty MMI slot not.
TEST(Stats, TheInterpreterCountsWhatItRuns)
{
    EeGuestProgram program;
    ASSERT_TRUE(eeGuestRunProgram("stats_ops", &program));
    eeRegs.pc = eeGuestSymbol(program, "counted");
    u32 end = eeGuestSymbol(program, "counted_end");
    u32 before[STATS_COUNT];
    memcpy(before, statsCounters, sizeof before);
    for (int i = 0; i < 100 && eeRegs.pc != end; i++)
        eeCpu->step();
    ASSERT_EQ(eeRegs.pc, end);
    std::map<int, u32> expected = {{St_Add, 2}, {St_Addu, 1}, {St_Addiu, 1}, {St_lwc1, 1}, {St_pmthi, 1},
                                   {St_mthi, 1}, {St_break, 1}, {St_bc0f, 2}, {St_sll, 1}};
    for (int i = 0; i < STATS_COUNT; i++)
        EXPECT_EQ(statsCounters[i] - before[i], expected.count(i) ? expected[i] : 0u) << "counter " << i;
}

} // namespace
