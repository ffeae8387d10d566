// IOP memory map: mirrors, block ends, cache isolation and checked spans.
#include <cstring>

#include <gtest/gtest.h>

#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

// Checks the IOP address map by writing through one route and reading through another: a mirror, a
// host pointer, a checked span or a copy helper. Every test starts from a guest reset. The word at
// 0xFFFE0130 controls whether RAM stores take effect, and that state outlives a CPU reset, so the
// teardown writes the value that enables stores again; without it, a test ending in isolation
// could make later ones lose their writes.
class IopMemory : public ::testing::Test {
protected:
    void SetUp() override { iopGuestReset(); }
    void TearDown() override { iopMemWrite32(0xFFFE0130, 0x1E988); }
};

TEST_F(IopMemory, RamIsMirroredInEverySegment)
{
    iopMemWrite32(0x00000010, 0x12345678);
    // RAM is 2 MB and repeats four times per segment, so 0x00600010 lies in the last mirror and
    // 0x00800010 is the first such alias outside.
    static const u32 aliases[] = {0x00000010, 0x00200010, 0x00600010, 0x80000010,
                                  0x80200010, 0xA0000010, 0xA0600010};
    for (u32 a : aliases)
        EXPECT_EQ(0x12345678u, iopMemRead32(a)) << std::hex << a;
    // The EE sees the same word through its view of IOP RAM.
    u32 ee;
    memcpy(&ee, iopMemRamHost(0x00200010), 4);
    EXPECT_EQ(0x12345678u, ee);
    // Past the four mirrors nothing is mapped.
    EXPECT_EQ(0u, iopMemRead32(0x00800010));
    // If this address wrapped like a mirror, the store would overwrite the word at 0x10, which the
    // next check would notice.
    iopMemWrite32(0x00800010, 1);
    EXPECT_EQ(0x12345678u, iopMemRead32(0x00000010));
}

TEST_F(IopMemory, AccessesAtTheLastBytesOfABlockStayInside)
{
    // Unaligned accesses are aligned down; these would otherwise run past
    // the end of RAM, the hardware page and the SIF area.
    struct Case {
        u32 address;
        u32 aligned32;
    };
    static const Case cases[] = {
        {0x001FFFFF, 0x001FFFFC},
        {0x801FFFFE, 0x801FFFFC},
        {0x1F80FFFF, 0x1F80FFFC},
        {0xBF800FFF, 0xBF800FFC},
    };
    for (const Case &c : cases) {
        iopMemWrite32(c.address, 0xA1B2C3D4);
        EXPECT_EQ(0xA1B2C3D4u, iopMemRead32(c.aligned32)) << std::hex << c.address;
        EXPECT_EQ(0xA1B2C3D4u, iopMemRead32(c.address)) << std::hex << c.address;
        // Comes after the 32-bit checks because it overwrites part of the same word: 0x001FFFFF
        // aligns down to the halfword at 0x001FFFFE.
        iopMemWrite16(c.address, 0x5566);
        EXPECT_EQ(0x5566u, iopMemRead16(c.address & ~1u)) << std::hex << c.address;
    }
    iopMemWrite32(0x1D00FFFF, 0x01020304);
    u32 sif;
    // 0xFFFF aligned down to a word is offset 0xFFFC, the last word of the SIF block.
    memcpy(&sif, iopMemSifHost(0xFFFC), 4);
    EXPECT_EQ(0x01020304u, sif);
    EXPECT_EQ(0x01020304u, iopMemRead32(0xBD00FFFF));
}

TEST_F(IopMemory, ScratchBytesReadBackAlsoAsWords)
{
    iopMemWrite8(0x1F800010, 0x5A);
    iopMemWrite8(0x1F800013, 0xA5);
    EXPECT_EQ(0x5Au, iopMemRead8(0x1F800010));
    // Little-endian order puts the byte at offset 0 lowest and the one at offset 3 highest; the
    // two between are still zero from the reset.
    EXPECT_EQ(0xA500005Au, iopMemRead32(0x1F800010));
}

TEST_F(IopMemory, CacheIsolationDropsRamStoresUntilRestored)
{
    iopMemWrite32(0x1000, 0x11111111);
    // Turns isolation on: from here RAM stores are dropped in both segments tried below, while the
    // control word itself stays writable.
    iopMemWrite32(0xFFFE0130, 0x800);
    EXPECT_EQ(0x800u, iopMemRead32(0xFFFE0130));
    EXPECT_EQ(0u, iopMemWritable);
    iopMemWrite32(0x1000, 0x22222222);
    iopMemWrite8(0x80001000, 0x33);
    EXPECT_EQ(0x11111111u, iopMemRead32(0x1000));  // reads still see RAM

    iopMemWrite32(0xFFFE0130, 0x12345);  // any other value only updates the word
    EXPECT_EQ(0x12345u, iopMemRead32(0xFFFE0130));
    EXPECT_EQ(0u, iopMemWritable);

    // Besides updating the word, this particular value lifts the isolation.
    iopMemWrite32(0xFFFE0130, 0x1E988);
    EXPECT_EQ(1u, iopMemWritable);
    iopMemWrite32(0x1000, 0x44444444);
    EXPECT_EQ(0x44444444u, iopMemRead32(0x80001000));
}

TEST_F(IopMemory, UnmappedReadsAreZeroAndWritesDropped)
{
    static const u32 unmapped[] = {0x00800000, 0x1F010000, 0x30000000, 0xFFFF0000};
    for (u32 a : unmapped) {
        // Writes ones in every width first, so the zeros read afterwards also show that nothing
        // was kept.
        iopMemWrite32(a, 0xFFFFFFFF);
        iopMemWrite16(a, 0xFFFF);
        iopMemWrite8(a, 0xFF);
        EXPECT_EQ(0u, iopMemRead32(a)) << std::hex << a;
        EXPECT_EQ(0u, iopMemRead16(a)) << std::hex << a;
        EXPECT_EQ(0u, iopMemRead8(a)) << std::hex << a;
    }
}

TEST_F(IopMemory, SpansAreGivenOnlyInsideOneBlock)
{
    struct Case {
        u32 address, size;
        bool ok;
    };
    // A span may end exactly at the block's end: 0x001FFFF0 + 0x10 is 0x00200000 and passes, one
    // byte more fails. In the last row the 32-bit sum wraps to 0x10, so comparing the end address
    // alone would let it through.
    static const Case cases[] = {
        {0x00000000, IOP_RAM_SIZE, true},
        {0x80100000, 0x100000, true},
        {0x001FFFF0, 0x10, true},
        {0x001FFFF0, 0x11, false},  // would wrap into the next mirror
        {0x007FFFF0, 0x20, false},  // runs off the last mirror
        {0x1F800000, IOP_BLOCK_SIZE, true},
        {0x1F80FFF0, 0x20, false},
        {0x30000000, 4, false},
        {0xFFFFFFF0, 0x20, false},  // address wraps
    };
    for (const Case &c : cases) {
        u8 *span = iopMemSpan(c.address, c.size);
        EXPECT_EQ(c.ok, span != nullptr) << std::hex << c.address << "+" << c.size;
    }
    // Segment and mirror bits both drop out, leaving RAM offset 0x1234.
    EXPECT_EQ(iopMemRam + 0x1234, iopMemSpan(0xA0201234, 4));

    u8 buf[32];
    memset(buf, 0xEE, sizeof buf);
    EXPECT_FALSE(iopMemCopyTo(0x001FFFF0, buf, 0x11));
    EXPECT_TRUE(iopMemCopyTo(0x001FFFE0, buf, 0x20));
    u8 back[32] = {};
    // Reads back through another segment into a zeroed buffer, so the match with the 0xEE fill
    // proves that both copies took place.
    EXPECT_TRUE(iopMemCopyFrom(back, 0x801FFFE0, 0x20));
    EXPECT_EQ(0, memcmp(buf, back, sizeof buf));
    EXPECT_FALSE(iopMemCopyFrom(back, 0x30000000, 1));
}

TEST_F(IopMemory, StringReadsAreBounded)
{
    const char text[] = "ioman";
    // The size includes the terminator, so six bytes are copied, while the length returned below
    // is 5 without it.
    ASSERT_TRUE(iopMemCopyTo(0x2000, text, sizeof text));
    char out[16];
    EXPECT_EQ(5, iopMemReadString(0x2000, out, sizeof out));
    EXPECT_STREQ("ioman", out);

    // Too long for the buffer: truncated, terminated, refused.
    char small[4];
    // Four bytes hold three characters and the terminator.
    EXPECT_EQ(-1, iopMemReadString(0x2000, small, sizeof small));
    EXPECT_STREQ("iom", small);

    // Runs into an unmapped page.
    memset(iopMemRam + 0x1FFFF0, 'x', 0x10);
    // Eight x characters remain before the last mirror ends at 0x00800000. They would fit in the
    // 16-byte buffer, so the refusal comes from the unmapped page and not from the size.
    EXPECT_EQ(-1, iopMemReadString(0x007FFFF8, out, sizeof out));
    EXPECT_EQ(-1, iopMemReadString(0x30000000, out, sizeof out));
    // With no readable first byte, the buffer still ends up as an empty string, replacing the
    // earlier content.
    EXPECT_STREQ("", out);
}

TEST_F(IopMemory, SifAreaIsSharedWithTheEe)
{
    u32 v = 0xF00D;
    memcpy(iopMemSifHost(0x20), &v, 4);  // as the EE's SIF register window
    EXPECT_EQ(0xF00Du, iopMemRead32(0x1D000020));
    EXPECT_EQ(0xF00Du, iopMemRead32(0xBD000020));
    iopMemWrite32(0xBD000030, 0xBEEF);
    memcpy(&v, iopMemSifHost(0x30), 4);
    EXPECT_EQ(0xBEEFu, v);
}

TEST_F(IopMemory, ResetClearsRamButKeepsCacheIsolation)
{
    // Must precede the isolation, or this store would be dropped and the zero read later would
    // prove nothing.
    iopMemWrite32(0x100, 7);
    iopMemWrite32(0xFFFE0130, 0x800);
    // Clears RAM even while guest stores to it are being dropped.
    iopCpuReset();
    EXPECT_EQ(0u, iopMemRead32(0x100));
    EXPECT_EQ(0u, iopMemWritable);
    EXPECT_EQ(0x800u, iopMemRead32(0xFFFE0130));
}

} // namespace
