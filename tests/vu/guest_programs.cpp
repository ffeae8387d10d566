// Guest programs that use the vector units as programs see them, run under
// the headless runner with both back ends: each prints what it read back,
// and both back ends print the same text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/paths.h"
#include "support/runner.h"

namespace {

struct Program {
    const char *name;
    const char *text;
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

class VuGuestProgram : public ::testing::TestWithParam<Program> {};

TEST_P(VuGuestProgram, PrintsWhatTheUnitsHoldUnderBothBackEnds)
{
    expectTextUnderBothBackEnds(guestProgram("ee", GetParam().name), GetParam().text);
}

const Program programs[] = {
    // VIF-unpacked words read back in every width, sign- and zero-extended;
    // stores of every width read by VU0 micro code; 4 KiB wraps of VU0.
    {"vu_windows",
     "vif0 lb lbu lh lhu lw lw-wrap ffffff99 00000055 ffff99aa 0000ff00 4b5a6978 0f1e2d3c\n"
     "vif0 ld 99aabbcc ddeeff00 0f1e2d3c 4b5a6978\n"
     "vif0 lq 0f1e2d3c 4b5a6978 8796a5b4 c3d2e1f0\n"
     "vif1 lq lhu cafe0001 cafe0002 cafe0003 cafe0004 0000cafe\n"
     "vu0 copied beefa55a 13579bdf 01234567 89abcdef a0a1a2a3 b0b1b2b3 c0c1c2c3 d0d1d2d3 600df00d 00000000 "
     "00000000 00007e57\n"
     "micro 01e10010\n"},
    // An LOI beside a MULi; a JALR jump table of pair indexes whose targets
    // return through the link; ISW over words of all ones.
    {"vu_pairs",
     "vf1*3 vf1*2 40400000 40c00000 41100000 c0400000 40000000 40800000 40c00000 c0000000\n"
     "i 40000000\n"
     "jumped link 00000222 00000023 00000333 00000023 00000111 00000023\n"},
    // The interlocked transfers after VCALLMS; CTC2 into VI5 and CMSAR0;
    // CTC2 to CMSAR1 starts VU1.
    {"vu_cop2",
     "qmfc2.i cfc2.i 40000000 40800000 40c00000 41000000 00000000\n"
     "vi5 cmsar0 00002345 00012345\n"
     "vu1 by cmsar1 40000000 40800000 40c00000 41000000 00004321\n"},
};

// A chain that names itself, four MSCALs of a program that never stops
// per pass: the start waits once, for one bound, says so once, and
// returns; the program runs on until the runner's budget ends the run.
TEST(VuGuest, AChainOfMscalsToALoopingProgramReturnsAfterOneBound)
{
    const std::string expected = "VIF1: VU1 micro program still running after 16777216 pairs in one transfer, "
                                 "no longer waited for\n"
                                 "DMA chain stopped after 65536 tags\n"
                                 "store returned\n"
                                 "vorna-run: cycle budget of 3000000 spent at pc ";
    for (const char *cpu : {"interp", "rec"}) {
        SCOPED_TRACE(cpu);
        RunnerResult r = runRunner(std::string("--budget 3000000 --cpu ") + cpu + " " +
                                   guestProgram("ee", "vif_mscal_loop"));
        EXPECT_NE(0, r.status) << r.out;
        EXPECT_EQ(expected, guestProgramText(r.out).substr(0, expected.size())) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, VuGuestProgram, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

} // namespace
