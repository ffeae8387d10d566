// A guest program drives both VIFs through their channel registers: the
// vector units' memories, the GS packets and the channel state it saw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/plugins.h"
#include "support/ee_guest.h"
#include "vu/vu.h"

namespace {

std::vector<std::vector<u32>> packets;

std::vector<u32> quadword(const u8 *mem, u32 n)
{
    u32 q[4];
    memcpy(q, mem + n * 16, 16);
    return {q[0], q[1], q[2], q[3]};
}

TEST(VifGuest, ChainUnpacksSendsToTheGsAndResumesAfterItsStall)
{
    gsPlugin.GSgifTransfer2 = [](u32 *data, u32 qwc) { packets.emplace_back(data, data + qwc * 4); };
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("vif_chain", &p));
    EXPECT_EQ(eeGuestConsole(), "stalled\nresumed\nvif0 done\n");

    EXPECT_EQ(quadword(vu1State.mem, 0x10), std::vector<u32>({0x100, 0x101, 0x102, 0x103}));
    EXPECT_EQ(quadword(vu1State.mem, 0x11), std::vector<u32>({0x104, 0x105, 0x106, 0x107}));
    // Halfwords from the referenced block, sign-extended into every lane.
    EXPECT_EQ(quadword(vu1State.mem, 0x20), std::vector<u32>(4, 0xFFFFFFFE));
    EXPECT_EQ(quadword(vu1State.mem, 0x21), std::vector<u32>(4, 3));
    EXPECT_EQ(quadword(vu1State.mem, 0x22), std::vector<u32>(4, 0x7FFF));
    EXPECT_EQ(quadword(vu1State.mem, 0x23), std::vector<u32>(4, 0xFFFF8000));
    EXPECT_EQ(quadword(vu1State.mem, 0x30), std::vector<u32>({1, 0xFFFFFFFF, 0xFFFFFF80, 0x7F}))
        << "the UNPACK after the stall ran on resume";

    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], std::vector<u32>({0x8001, 0x10000000, 0xE, 0, 0x1234, 0, 0x4C, 0}));
    EXPECT_EQ(packets[1], std::vector<u32>({0x8000, 0, 0, 0}));

    const EeGuestWord words[] = {
        {0, 0x20, "the stall raised INTC_VIF1"},
        {1, 2, "the stalled transfer ended on D_STAT"},
        {2, 0x90, "MADR names the stalled quadword"},
        {3, 0, "the held code did not raise again"},
        {4, 0, "TADR after the end tag"},
        {5, 0x70000005, "CHCR holds the end tag's bits, STR clear"},
        {6, 3, "both channels ended"},
    };
    eeGuestExpectWords(eeGuestSymbol(p, "vif_results"), words);

    // VIF0: one instruction pair into VU0 micro memory, one quadword of data.
    u32 pair[2];
    memcpy(pair, vu0State.micro + 16, 8);
    EXPECT_EQ(pair[0], 0x8000033Cu);
    EXPECT_EQ(pair[1], 0x400002FFu);
    EXPECT_EQ(quadword(vu0State.mem, 3), std::vector<u32>({1, 2, 3, 4}));
    gsPlugin.GSgifTransfer2 = nullptr;
}

} // namespace
