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
    statsCollect();
    memcpy(before, statsCounters, sizeof before);
    for (int i = 0; i < 100 && eeRegs.pc != end; i++)
        eeCpu->step();
    ASSERT_EQ(eeRegs.pc, end);
    statsCollect();
    std::map<int, u32> expected = {{St_Add, 2}, {St_Addu, 1}, {St_Addiu, 1}, {St_lwc1, 1}, {St_pmthi, 1},
                                   {St_mthi, 1}, {St_break, 1}, {St_bc0f, 2}, {St_sll, 1}};
    for (int i = 0; i < STATS_COUNT; i++)
        EXPECT_EQ(statsCounters[i] - before[i], expected.count(i) ? expected[i] : 0u) << "counter " << i;
}

// All 387 counters over a loop of every counting table's forms, seven
// rounds: each instruction that runs is counted once, a taken branch as
// itself and its delay slot once (ADDIU, BEQ and the others sit in delay
// slots here, SLL as the NOPs).
TEST(Stats, EveryCounterOverAMixedProgram)
{
    u32 before[STATS_COUNT];
    statsCollect();
    memcpy(before, statsCounters, sizeof before);
    EeGuestProgram program;
    ASSERT_TRUE(eeGuestRunProgram("stats_mix", &program));
    statsCollect();
    std::map<int, u32> expected = {
        {St_Add, 7}, {St_Addi, 7}, {St_Addiu, 39}, {St_Addu, 7}, {St_And, 7}, {St_Andi, 7}, {St_Beq, 9},
        {St_Beql, 7}, {St_Bgez, 7}, {St_Bgezal, 7}, {St_Bgtz, 14}, {St_Blez, 7}, {St_bltz, 7}, {St_bne, 15},
        {St_bnel, 7}, {St_daddiu, 7}, {St_daddu, 7}, {St_divu, 7}, {St_dsll32, 7}, {St_dsra, 7}, {St_dsr32, 7},
        {St_jal, 8}, {St_jr, 15}, {St_lb, 7}, {St_lbu, 7}, {St_ld, 8}, {St_ldl, 7}, {St_ldr, 7}, {St_lh, 7},
        {St_lhu, 7}, {St_lq, 7}, {St_lui, 20}, {St_lw, 7}, {St_lwl, 7}, {St_lwr, 7}, {St_lwu, 7}, {St_mfhi, 7},
        {St_mflo, 21}, {St_mfsa, 7}, {St_movn, 7}, {St_movz, 7}, {St_mtsa, 7}, {St_mult, 7}, {St_nor, 7},
        {St_or, 15}, {St_ori, 7}, {St_sb, 7}, {St_sd, 8}, {St_sdl, 7}, {St_sdr, 7}, {St_sh, 7}, {St_sll, 102},
        {St_sllv, 7}, {St_slt, 7}, {St_slti, 7}, {St_sltiu, 7}, {St_sltu, 8}, {St_sq, 7}, {St_sra, 7},
        {St_srl, 7}, {St_sub, 7}, {St_sw, 8}, {St_swl, 7}, {St_swr, 7}, {St_sync, 7}, {St_xor, 7}, {St_xori, 7},
        {St_madd, 7}, {St_mflo1, 7}, {St_mult1, 7}, {St_pabsw, 7}, {St_paddw, 7}, {St_pand, 7}, {St_pceqw, 7},
        {St_pcpyld, 7}, {St_pcpyud, 7}, {St_pextlw, 7}, {St_plzcw, 7}, {St_pmfhi, 7}, {St_pmthi, 7},
        {St_pnor, 7}, {St_por, 7}, {St_psllh, 7}, {St_psubb, 7}, {St_pxor, 7}, {St_qfsrv, 7}, {St_bc0f, 7},
        {St_mtc0, 7}, {St_mfc0, 7}, {St_lwc1, 7}, {St_swc1, 7}, {St_abs_s, 7}, {St_add_s, 7}, {St_bc1fl, 7},
        {St_bc1t, 7}, {St_c_eq, 7}, {St_c_lt, 7}, {St_cfc1, 7}, {St_cvt_s, 14}, {St_cvt_w, 7}, {St_div_s, 7},
        {St_max_s, 7}, {St_mfc1, 7}, {St_min_s, 7}, {St_mov_s, 7}, {St_mtc1, 14}, {St_mul_s, 7}, {St_neg_s, 7},
        {St_sqrt_s, 7}, {St_sub_s, 7}, {St_lqc2, 7}, {St_sqc2, 7}, {St_cfc2, 7}, {St_qmfc2, 7}, {St_qmtc2, 14},
        {St_vadd, 7}, {St_vftoi0, 7}, {St_vitof0, 7}, {St_vmadda, 7}, {St_vmulx, 7}, {St_vnop, 7}, {St_vsub, 7}
    };
    for (int i = 0; i < STATS_COUNT; i++)
        EXPECT_EQ(statsCounters[i] - before[i], expected.count(i) ? expected[i] : 0u) << "counter " << i;
}

} // namespace
