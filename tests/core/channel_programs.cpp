// Guest programs that read back what the channels, the VIFs and the
// kernel's DMAC handler chains leave, as programs built with the usual SDK
// see them; each prints the same under both back ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/runner.h"

namespace {

struct ProgramCase {
    const char *name;
    const char *text; // what the program prints after the kernel's start-up
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.name; }

const ProgramCase programs[] = {
    // Normal transfers leave MADR past the data and QWC 0, so a chain start
    // whose only tag is END sends nothing again; SADR moves on and wraps.
    {"dmac_registers",
     "vif0 normal: madr past the block by 00000020\n"
     "vif0 normal: qwc 00000000\n"
     "vu0 quadword 2 x 00000011\n"
     "vif0 end chain: vu0 quadword 2 x 00000000\n"
     "vif0 end chain: madr past the tag by 00000010\n"
     "vif0 end chain: qwc 00000000\n"
     "vif0 end chain: tadr 00000000\n"
     "to spr: madr past the source by 00000020\n"
     "to spr: qwc 00000000\n"
     "to spr: sadr 00000010\n"
     "spr 3ff0 000000a0\n"
     "spr 0000 000000b0\n"
     "from spr: madr past the copy by 00000020\n"
     "from spr: qwc 00000000\n"
     "from spr: sadr 00000010\n"
     "copy 0 000000a0\n"
     "copy 4 000000b0\n"
     "to spr ret chain: qwc 00000000\n"
     "to spr ret chain: sadr 00000110\n"
     "spr 0100 000000c1\n"},
    // W from ROW, the offset and difference modes, a filling cycle from COL,
    // and the lanes S-8, V2-16 and V3-8 fill.
    {"vif_unpack_modes",
     "v3-32 w from row: 00000001 00000002 00000003 3f800000\n"
     "v3-32 w from row: 00000004 00000005 00000006 3f800000\n"
     "v3-32 w from row: eeeeeeee eeeeeeee eeeeeeee eeeeeeee\n"
     "v3-32 offset: 00000065 000000ca 0000012f 3f800000\n"
     "v3-32 offset: 00000068 000000cd 00000132 3f800000\n"
     "row after offset: 00000064 000000c8 0000012c 3f800000\n"
     "v3-32 difference: 00000065 000000ca 0000012f 3f800000\n"
     "v3-32 difference: 00000069 000000cf 00000135 3f800000\n"
     "row after difference: 00000069 000000cf 00000135 3f800000\n"
     "filling from col: 00000001 00000002 00000003 00000004\n"
     "filling from col: 000000c1 000000c1 000000c1 000000c1\n"
     "filling from col: 00000005 00000006 00000007 00000008\n"
     "filling from col: 000000c1 000000c1 000000c1 000000c1\n"
     "filling from col: eeeeeeee eeeeeeee eeeeeeee eeeeeeee\n"
     "lanes: 00000001 00000001 00000001 00000001\n"
     "lanes: ffffffff ffffffff ffffffff ffffffff\n"
     "lanes: ffffff80 ffffff80 ffffff80 ffffff80\n"
     "lanes: 00000001 fffffffe 00000001 fffffffe\n"
     "lanes: 00000003 00000004 00000003 00000004\n"
     "lanes: 00000001 00000002 00000003 00000004\n"
     "lanes: 00000004 00000005 00000006 00000007\n"
     "lanes: eeeeeeee eeeeeeee eeeeeeee eeeeeeee\n"},
    // What the codes set, a stall in STAT and CODE, its cancel, and M3P.
    {"vif_registers",
     "stat before 00000000\n"
     "cycle 00000402\n"
     "mask a5a5a5a5\n"
     "mode 00000001\n"
     "row 3f800000\n"
     "row 00000002\n"
     "row 00000003\n"
     "row 00000004\n"
     "col 00000005\n"
     "col 00000006\n"
     "col 00000007\n"
     "col 00000008\n"
     "mark 0000005a\n"
     "code 0700005a\n"
     "stat 00000040\n"
     "gif m3p 00000002\n"
     "stalled: stat 00000c40\n"
     "stalled: code 87001234\n"
     "stalled: mark 0000005a\n"
     "stalled: intc vif1 00000020\n"
     "stalled: qwc 00000002\n"
     "gif m3p 00000000\n"
     "cancelled: stat 00000040\n"
     "restarted: mark 00001234\n"
     "restarted: stat 00000040\n"
     "restarted: num 00000003\n"
     "restarted: qwc 00000000\n"
     "mark stored: stat 00000000\n"},
    // 0 and positive returns go on; the negative third ends the chain.
    {"hle_dmac_returns",
     "returning 0, two ends: 10 11 12 10 11 12\n"
     "returning 0x01234567 0x76543210 0x89abcdef 0xdeadbeef, two ends: 1 2 3 1 2 3\n"},
};

class ChannelProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ChannelProgram, PrintsWhatTheHardwareLeavesUnderBothBackEnds)
{
    expectTextUnderBothBackEnds(guestProgram("ee", GetParam().name), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Programs, ChannelProgram, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<ProgramCase> &info) { return std::string(info.param.name); });

} // namespace
