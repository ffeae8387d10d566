// A C program compiled for the R5900 runs to its end: its results in guest
// memory match the same computation done on the host, and the bytes it
// stores to 0x1000F180 reach the console.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ee_guest.h"

namespace {

// The guest's struct Report, at the offsets the MIPS ABI gives it.
struct Expected {
    u32 sorted = 1, checksum = 0;
    u64 fib90;
    s32 quotients = 0;
    u32 uquotients = 0, switched = 0, strlength = 12;
    u64 mulhi;
};

u32 classify(u32 x)
{
    switch (x % 9) {
    case 0: return 3;
    case 1: return x + 1;
    case 2: return x * 2;
    case 3: return x ^ 0x55;
    case 4: return x >> 1;
    case 5: return ~x;
    case 6: return x - 100;
    case 7: return x << 3;
    default: return 11;
    }
}

Expected hostReference()
{
    Expected e;
    s32 values[40];
    u32 seed = 12345;
    for (s32 &v : values) {
        seed = seed * 1103515245u + 12345u;
        v = (s32)(seed >> 8) - 0x400000;
    }
    std::sort(values, values + 40);
    for (u32 i = 0; i < 40; i++) e.checksum += i * (u32)values[i];
    u64 a = 0, b = 1;
    for (int i = 0; i < 90; i++) {
        u64 t = a + b;
        a = b;
        b = t;
    }
    e.fib90 = a;
    for (s32 n = -50; n <= 50; n += 7)
        for (s32 d = -9; d <= 9; d += 4) e.quotients += n / d + n % d;
    for (u32 i = 0, n = 0xFFFF0000u; i < 180; i++, n += 0x1357) e.uquotients += n / 13 + n % 13;
    for (u32 x = 0; x < 200; x++) e.switched += classify(x);
    e.mulhi = ((u64)0x89ABCDEFu * 0xFEDCBA98u) >> 32;
    return e;
}

TEST(EeCProgram, RunsToItsEndWithTheHostsResults)
{
    EeGuestProgram p;
    ASSERT_TRUE(eeGuestRunProgram("ee_cprog", &p));
    Expected e = hostReference();
    u32 r = eeGuestSymbol(p, "report");
    ASSERT_NE(r, 0u);
    EXPECT_EQ(eeGuestRead32(r + 0), e.sorted);
    EXPECT_EQ(eeGuestRead32(r + 4), e.checksum);
    EXPECT_EQ(eeGuestRead64(r + 8), e.fib90);
    EXPECT_EQ((s32)eeGuestRead32(r + 16), e.quotients);
    EXPECT_EQ(eeGuestRead32(r + 20), e.uquotients);
    EXPECT_EQ(eeGuestRead32(r + 24), e.switched);
    EXPECT_EQ(eeGuestRead32(r + 28), e.strlength);
    EXPECT_EQ(eeGuestRead64(r + 32), e.mulhi);
    EXPECT_EQ(eeGuestRead32(eeGuestSymbol(p, "vorna_exit_code")), e.checksum ^ 0x5A5A5A5Au);
    EXPECT_EQ(eeGuestConsole(), "vorna ee ok\n");
}

} // namespace
