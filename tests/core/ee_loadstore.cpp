// Loads and stores run as a guest program. The left/right forms are checked
// at every offset against a byte-by-byte model of the unaligned access.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "support/ee_guest.h"
#include "support/paths.h"

namespace {

const u64 REG = 0xA7A6A5A4A3A2A1A0ull; // register before each case
const u8 SRC0 = 0xB0;                  // memory byte i holds SRC0 + i
const u8 DST0 = 0xC0;                  // store blocks: byte i holds DST0 + i

u8 regByte(u64 v, int i) { return (u8)(v >> (8 * i)); }

// A left load at offset k of an n-byte unit fills the register's top k + 1
// bytes with memory bytes 0..k; a right load fills its low n - k bytes with
// memory bytes k..n-1. Stores mirror this.
u64 modelLoad(bool left, int n, int k)
{
    u8 bytes[8];
    for (int i = 0; i < 8; i++) bytes[i] = regByte(REG, i);
    if (left)
        for (int i = 0; i <= k; i++) bytes[n - 1 - k + i] = (u8)(SRC0 + i);
    else
        for (int i = 0; i < n - k; i++) bytes[i] = (u8)(SRC0 + k + i);
    u64 v;
    std::memcpy(&v, bytes, 8);
    if (n == 4) {
        // The word forms leave a sign-extended word, except LWR that replaced
        // only part of it, which keeps bits 32-63.
        u32 w = (u32)v;
        if (left || k == 0) return (u64)(s64)(s32)w;
        return (REG & 0xFFFFFFFF00000000ull) | w;
    }
    return v;
}

void modelStore(bool left, int n, int k, u8 *block)
{
    for (int i = 0; i < 16; i++) block[i] = (u8)(DST0 + i);
    if (left)
        for (int i = 0; i <= k; i++) block[i] = regByte(REG, n - 1 - k + i);
    else
        for (int i = 0; i < n - k; i++) block[k + i] = regByte(REG, i);
}

class EeLoadStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(eeGuestReset());
        std::memcpy(eeMemBios, "\x78\x56\x34\x12", 4);
        std::string error;
        ASSERT_TRUE(eeGuestLoad(guestProgram("ee", "ee_loadstore"), &program, &error)) << error;
        ASSERT_TRUE(eeGuestRun(program));
    }
    static EeGuestProgram program;
    static u32 sym(const char *name) { return eeGuestSymbol(program, name); }
};
EeGuestProgram EeLoadStore::program;

TEST_F(EeLoadStore, LeftRightLoadsAtEveryOffset)
{
    struct Form {
        const char *name;
        bool left;
        int size;
    } forms[] = {{"lwl_results", true, 4}, {"lwr_results", false, 4}, {"ldl_results", true, 8}, {"ldr_results", false, 8}};
    for (const Form &f : forms)
        for (int k = 0; k < f.size; k++)
            EXPECT_EQ(eeGuestRead64(sym(f.name) + 8 * k), modelLoad(f.left, f.size, k)) << f.name << " k = " << k;
}

TEST_F(EeLoadStore, LeftRightStoresAtEveryOffset)
{
    struct Form {
        const char *name;
        bool left;
        int size;
    } forms[] = {{"swl_blocks", true, 4}, {"swr_blocks", false, 4}, {"sdl_blocks", true, 8}, {"sdr_blocks", false, 8}};
    for (const Form &f : forms)
        for (int k = 0; k < f.size; k++) {
            u8 expected[16], got[16];
            modelStore(f.left, f.size, k, expected);
            ASSERT_TRUE(eeMemCopyFrom(got, sym(f.name) + 16 * k, 16));
            EXPECT_EQ(0, std::memcmp(got, expected, 16)) << f.name << " k = " << k;
        }
}

TEST_F(EeLoadStore, OtherLoadsStoresAndRegions)
{
    struct Case {
        const char *what;
        u32 offset;
        u64 expected;
        int size;
    } cases[] = {
        {"LB 0x80", 0, 0xFFFFFFFFFFFFFF80ull, 8},
        {"LBU 0x80", 8, 0x80, 8},
        {"LH at an odd address", 16, 0xFFFFFFFFFFFFB2B1ull, 8},
        {"LHU at an odd address", 24, 0xB2B1, 8},
        {"LWU", 32, 0xBFBEBDBCull, 8},
        {"LW", 40, 0xFFFFFFFFBFBEBDBCull, 8},
        {"LQ from 0x1234: low", 48, 0x0706050403020100ull, 8},
        {"LQ from 0x1234: high", 56, 0x0F0E0D0C0B0A0908ull, 8},
        {"SQ upper doubleword at + 8", 64, 0x0F0E0D0C0B0A0908ull, 8},
        {"RAM mirror 0x20000000", 72, 0x600DF00D, 4},
        {"RAM mirror 0x30000000", 76, 0x600DF00D, 4},
        {"RAM mirror 0x80000000", 80, 0x600DF00D, 4},
        {"RAM mirror 0xA0000000", 84, 0x600DF00D, 4},
        {"BIOS at 0x9FC00000 after stores", 88, 0x12345678, 4},
        {"BIOS at 0x1FC00000", 92, 0x12345678, 4},
        {"BIOS at 0xBFC00000", 96, 0x12345678, 4},
        {"scratchpad last word", 100, 0x5C5C5C5C, 4},
        {"scratchpad 0x70004000 reads 0", 104, 0, 4},
        {"scratchpad start untouched", 108, 0x11111111, 4},
        {"word past the scratchpad end wraps inside it", 112, 0x115C5C5C, 4},
        {"word past the RAM end wraps inside it", 116, 0x005C5C5C, 4},
        {"IOP RAM at 0x1C000010", 120, 0x600DF00D, 4},
        {"IOP RAM mirror at 0xBC200010", 124, 0x600DF00D, 4},
        {"load into r0", 128, 0, 8},
    };
    u32 misc = sym("misc");
    for (const Case &c : cases) {
        u64 got = c.size == 8 ? eeGuestRead64(misc + c.offset) : eeGuestRead32(misc + c.offset);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    EXPECT_EQ(0, std::memcmp(eeMemBios, "\x78\x56\x34\x12", 4)) << "BIOS stores are dropped";
}

} // namespace
