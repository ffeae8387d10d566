// Read-only file handles and raw sector reads.
#include "iop/files/cdfs.h"

#include "tests/iop/files/cdfs_disc.h"

using namespace testdisc;

namespace {

// Every byte tells its offset, so a misplaced copy shows.
std::string patterned(size_t n)
{
    // The i * 7 term repeats every 256 bytes, so alone it would make all sectors alike. The i /
    // 251 term breaks that: between offsets i and i + 2048 it grows by 8 or 9, so data taken from
    // the wrong sector differs.
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i * 7 + i / 251);
    return s;
}

// 6844 bytes fill three whole sectors and 700 bytes of a fourth, which gives the reads a partial
// last sector to stop in.
const std::string bigFile = patterned(3 * 2048 + 700);

class CdFsHandles : public ::testing::Test {
protected:
    void SetUp() override
    {
        cdFsInit();
        // A test may end with handles still open, and the lowest-free-first check needs an empty
        // table. Closing a handle that isn't open just answers -1, which is ignored here.
        for (int h = 0; h < CdFsMaxHandles; h++)
            cdFsClose(h);
        image = buildImage({{"BIG.BIN", bigFile}, {"SMALL.TXT", "hello"}}, false);
        insert(image);
    }
    void TearDown() override { eject(); }
    std::vector<u8> image;
};

TEST_F(CdFsHandles, ReadsAtAnyPosition)
{
    int h = cdFsOpen("BIG.BIN", 1);
    ASSERT_GE(h, 0);
    CdFsTocEntry entry;
    // The lookup supplies the file's first sector, needed below to turn the logged absolute sector
    // numbers into relative ones.
    ASSERT_EQ(1, cdFsFindFile("BIG.BIN", &entry));

    struct Case {
        s32 position, count, expected;
        // The list runs from position / 2048 to (position + expected - 1) / 2048. For 100 and 5000
        // the last byte is 5099, so sectors 0, 1 and 2 are read, each once.
        std::vector<u32> sectors;  // relative to the file's first sector
    } cases[] = {
        {1000, 3000, 3000, {0, 1}},          // partial first and last sector
        {0, 2048 * 2, 4096, {0, 1}},         // whole sectors straight into the buffer
        {2047, 2, 2, {0, 1}},
        {100, 5000, 5000, {0, 1, 2}},
        {6000, 100000, (s32)bigFile.size() - 6000, {2, 3}},  // cut at the end
        {(s32)bigFile.size(), 10, 0, {}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.position, cdFsLseek(h, c.position, 0));
        // The 16 spare bytes keep a guard in the buffer even when the full count is delivered.
        std::vector<char> buffer(c.count + 16, 'z');
        // Cleared after the seek and right before the read, so the log holds the sectors of this
        // read alone.
        disc().reads.clear();
        EXPECT_EQ(c.expected, cdFsRead(h, buffer.data(), c.count)) << c.position;
        EXPECT_EQ(bigFile.substr(c.position, c.expected), std::string(buffer.data(), c.expected));
        EXPECT_EQ('z', buffer[c.expected]);
        std::vector<u32> relative;
        for (u32 lsn : disc().reads)
            relative.push_back(lsn - entry.fileLba);
        EXPECT_EQ(c.sectors, relative) << c.position;
        // Offset 0 with whence 1 reports the position without moving it. After 3000 bytes from
        // 1000 it must be 4000.
        EXPECT_EQ(c.position + c.expected, cdFsLseek(h, 0, 1));
    }
    EXPECT_EQ(0, cdFsClose(h));
}

TEST_F(CdFsHandles, SeekClamps)
{
    int h = cdFsOpen("SMALL.TXT", 1);
    ASSERT_GE(h, 0);
    // The file has 5 bytes, and the cases share one handle, so order matters for whence 1: {-2, 2}
    // leaves position 3, from which {1, 1} reaches 4. 0x7FFFFFFF from the end would overflow a
    // signed 32-bit sum and must still clamp to 5. A whence outside 0 to 2 is refused.
    struct Case {
        s32 offset;
        int whence, result;
    } cases[] = {
        {-5, 0, 0}, {3, 0, 3}, {10, 2, 5}, {-2, 2, 3}, {1, 1, 4}, {100, 1, 5},
        {-100, 1, 0}, {0x7FFFFFFF, 2, 5}, {2, 3, -1}, {2, -1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, cdFsLseek(h, c.offset, c.whence)) << c.offset << " " << c.whence;
    cdFsClose(h);
}

TEST_F(CdFsHandles, OpenAndHandleErrors)
{
    // The three failures of open have their own codes: -1 for a missing file, -2 for mode 2, and
    // -3 further down when the table is full.
    EXPECT_EQ(-1, cdFsOpen("NOPE.BIN", 1));
    EXPECT_EQ(-2, cdFsOpen("SMALL.TXT", 2));
    std::vector<int> handles;
    for (int i = 0; i < CdFsMaxHandles; i++)
        handles.push_back(cdFsOpen("SMALL.TXT", 1));
    for (int i = 0; i < CdFsMaxHandles; i++)
        EXPECT_EQ(i, handles[i]);  // lowest free first
    EXPECT_EQ(-3, cdFsOpen("SMALL.TXT", 1));
    // Handle 5 becomes the single gap in a full table, so the next open has to return it.
    EXPECT_EQ(0, cdFsClose(5));
    EXPECT_EQ(5, cdFsOpen("BIG.BIN", 1));

    char buffer[8];
    // If the handle were reduced modulo the table size, this would close handle 5, which is open.
    EXPECT_EQ(-1, cdFsClose(5 + CdFsMaxHandles));
    for (int bad : {-1, (int)CdFsMaxHandles, 1000}) {
        EXPECT_EQ(-1, cdFsRead(bad, buffer, 1));
        EXPECT_EQ(-1, cdFsLseek(bad, 0, 0));
        EXPECT_EQ(-1, cdFsClose(bad));
    }
    EXPECT_EQ(0, cdFsClose(3));
    EXPECT_EQ(-1, cdFsClose(3));       // already closed
    EXPECT_EQ(-1, cdFsRead(3, buffer, 1));
    // Handle 4 is still open here, so the -1 comes from writing itself; a write of zero bytes
    // succeeds.
    EXPECT_EQ(-1, cdFsWrite(4, buffer, 1));
    EXPECT_EQ(0, cdFsWrite(4, buffer, 0));
}

TEST_F(CdFsHandles, FailedReadKeepsPosition)
{
    int h = cdFsOpen("BIG.BIN", 1);
    ASSERT_GE(h, 0);
    CdFsTocEntry entry;
    ASSERT_EQ(1, cdFsFindFile("BIG.BIN", &entry));
    ASSERT_EQ(1000, cdFsLseek(h, 1000, 0));
    char buffer[6000];
    // From position 1000, 1048 bytes finish sector 0, 2048 take all of sector 1, and 10 come from
    // sector 2. Each value of failing therefore breaks a different stage of the same read.
    for (u32 failing : {0u, 1u, 2u}) {  // the partial head, a whole sector, the partial tail
        disc().failFrom = entry.fileLba + failing;
        // The answer is 0 even when the tail fails after 3096 bytes were available, and the
        // position stays at 1000, so a caller can simply retry.
        EXPECT_EQ(0, cdFsRead(h, buffer, 1048 + 2048 + 10)) << failing;
        EXPECT_EQ(1000, cdFsLseek(h, 0, 1));
    }
    disc().failFrom = -1;
    EXPECT_EQ(10, cdFsRead(h, buffer, 10));
    cdFsClose(h);
}

TEST_F(CdFsHandles, SectorReadModes)
{
    CdFsTocEntry entry;
    ASSERT_EQ(1, cdFsFindFile("BIG.BIN", &entry));
    // The third mode byte selects the layout, and with it the mode passed to the plugin and the
    // distance between copies. In the 2340-byte layout 12 bytes precede the user data.
    struct Case {
        u8 layout;
        s32 pluginMode;
        u32 size, dataAt;  // where the sector's user data lands in each copy
    } cases[] = {
        {0, 3, 2048, 0},
        {1, 2, 2328, 0},
        {2, 1, 2340, 12},
    };
    for (const Case &c : cases) {
        u8 mode[3] = {0, 0, c.layout};
        // One byte beyond the two sectors serves as a guard against writing too far.
        std::vector<u8> buffer(2 * c.size + 1, 0xEE);
        disc().modes.clear();
        ASSERT_EQ(1, cdFsReadSectors(entry.fileLba, 2, buffer.data(), 2 * c.size, mode));
        // One entry per sector: both must be requested in the same mode.
        EXPECT_EQ(std::vector<s32>(2, c.pluginMode), disc().modes);
        for (u32 i = 0; i < 2; i++)
            EXPECT_EQ(bigFile.substr(i * 2048, 2048), std::string((char *)&buffer[i * c.size + c.dataAt], 2048));
        EXPECT_EQ(0xEE, buffer[2 * c.size]);
        // A destination too small for the count is refused before any read.
        disc().reads.clear();
        EXPECT_EQ(0, cdFsReadSectors(entry.fileLba, 2, buffer.data(), 2 * c.size - 1, mode));
        EXPECT_TRUE(disc().reads.empty());
    }
    u8 bad[3] = {0, 0, 3};
    u8 buffer[4096];
    EXPECT_EQ(0, cdFsReadSectors(entry.fileLba, 1, buffer, sizeof buffer, bad));
    u8 good[3] = {0, 0, 0};
    // A count of zero succeeds even with a destination size of 0.
    EXPECT_EQ(1, cdFsReadSectors(entry.fileLba, 0, buffer, 0, good));
    // The first sector can be read and the second cannot; the whole call must then fail.
    disc().failFrom = entry.fileLba + 1;
    EXPECT_EQ(0, cdFsReadSectors(entry.fileLba, 2, buffer, sizeof buffer, good));
}

TEST_F(CdFsHandles, DvdBlocks)
{
    u8 mode[3] = {};
    // The 0x5A fill makes the bytes that the call leaves alone recognisable.
    std::vector<u8> blocks(2 * CdFsDvdBlockSize, 0x5A);
    ASSERT_EQ(1, cdFsReadDvdSector(5, 2, blocks.data(), blocks.size(), mode));
    for (u32 i = 0; i < 2; i++) {
        const u8 *b = &blocks[i * CdFsDvdBlockSize];
        u32 word;
        memcpy(&word, b, 4);
        // The leading word is 0x30000 plus the sector number, so the two blocks carry 0x30005 and
        // 0x30006.
        EXPECT_EQ(0x30005u + i, word);
        EXPECT_EQ(std::vector<u8>(8, 0x5A), std::vector<u8>(b + 4, b + 12));  // untouched
        EXPECT_EQ(0, memcmp(b + 12, &image[(5 + i) * 2048], 2048));
    }
    EXPECT_EQ(1, cdFsReadDvdSector(5, 0, nullptr, 0, mode));
    EXPECT_EQ(0, cdFsReadDvdSector(5, 2, blocks.data(), blocks.size() - 1, mode));
    // The sector count of the image is one past its last sector number.
    EXPECT_EQ(0, cdFsReadDvdSector((u32)(image.size() / 2048), 1, blocks.data(), blocks.size(), mode));
}

} // namespace
