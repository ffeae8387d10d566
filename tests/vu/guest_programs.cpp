// Guest programs that use the vector units as programs see them, run under
// the headless runner with both back ends: each prints what it read back,
// and both back ends print the same text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/paths.h"
#include "support/runner.h"

namespace {

// What the program printed after the built-in kernel handed over to it.
std::string programText(const std::string &out)
{
    const std::string mark = "ExecuteBios Complete\n";
    size_t at = out.find(mark);
    return at == std::string::npos ? out : out.substr(at + mark.size());
}

struct Program {
    const char *name;
    const char *text;
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

class VuGuestProgram : public ::testing::TestWithParam<Program> {};

TEST_P(VuGuestProgram, PrintsWhatTheUnitsHoldUnderBothBackEnds)
{
    const Program &p = GetParam();
    RunnerResult interp = runRunner("--cpu interp " + guestProgram("ee", p.name));
    RunnerResult rec = runRunner("--cpu rec " + guestProgram("ee", p.name));
    EXPECT_EQ(0, interp.status) << interp.out;
    EXPECT_EQ(0, rec.status) << rec.out;
    EXPECT_EQ(p.text, programText(interp.out));
    EXPECT_EQ(programText(interp.out), programText(rec.out));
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
};

INSTANTIATE_TEST_SUITE_P(Programs, VuGuestProgram, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

} // namespace
