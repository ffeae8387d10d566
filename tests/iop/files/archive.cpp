// The "qvdata" archive reader over xorriso images: entry names, the
// byte-delta decoding across reads and chunks, handles and seeks, archives
// that fail to initialise or carry unsound entries, and a guest program
// that reads an archive through the fileio server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "iop/files/archive.h"
#include "iop/files/cdfs.h"
#include "iop/hle/heap.h"
#include "iop/rpc/loader.h"
#include "support/iop_guest.h"
#include "support/runner.h"
#include "tests/iop/files/cdfs_disc.h"

namespace {

// Builds archives in memory, puts them on an xorriso image and checks what the reader returns for
// them. The archive builder lays out header, entry table and coded data; the fixture's disc step
// writes that into an image, inserts it in the fake CDVD plugin and sets the global archive path,
// after which the tests open, seek and read by handle. The reader, the plugin and the console hook
// are shared global state, so the fixture resets them around each test. The guest test instead
// runs a separate process and hands it the image by path.
enum : s32 { NONE = INT32_MIN };

struct Entry {
    std::string name;
    std::string plain;          // coded by the builder
    std::string stored = "";    // or these bytes as they are
    // NONE is INT32_MIN, so zero and small negative values such as -5 can still be written as
    // overrides.
    s32 size = NONE, offset = NONE; // overrides
    bool unterminated = false;
};

// Writes little-endian over existing bytes; s must already hold at + 4 of them.
void put32(std::string &s, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = (char)(v >> (8 * i));
}

std::string code(const std::string &plain)
{
    // Each stored byte is the plain byte XORed with the stored byte before it. Plain 41 02 03
    // becomes 41, 02^41 = 43, 03^43 = 40. Decoding from any position therefore needs just one
    // earlier stored byte.
    std::string s = plain;
    for (size_t i = 1; i < s.size(); i++)
        s[i] = (char)(plain[i] ^ s[i - 1]);
    return s;
}

std::string archive(const std::vector<Entry> &entries, const char *magic = "QVDF", s64 count = -1)
{
    std::string a(16 + 64 * entries.size(), '\0');
    memcpy(&a[0], magic, 4);
    // A count of -1 means the real number of entries. As an s64, 0x80000000 is still positive, so
    // it gets through and is stored unchanged.
    put32(a, 4, (u32)(count >= 0 ? count : (s64)entries.size()));
    for (size_t i = 0; i < entries.size(); i++) {
        const Entry &e = entries[i];
        std::string data = e.stored.empty() ? code(e.plain) : e.stored;
        size_t at = 16 + 64 * i;
        // Name characters are stored with 43 added, so the end mark is the byte 43 and not zero.
        // Names must be shorter than 56 characters to leave room for it.
        for (size_t k = 0; k < 56; k++)
            a[at + k] = e.unterminated ? (char)('Z' + 43) : k < e.name.size() ? (char)(e.name[k] + 43) : '\0';
        if (!e.unterminated)
            a[at + e.name.size()] = (char)43;
        put32(a, at + 56, (u32)(e.size != NONE ? e.size : (s32)data.size()));
        // The offset counts from the start of the archive and is taken before the data is
        // appended. With three entries the first data lands at 16 + 64 * 3 = 208.
        put32(a, at + 60, (u32)(e.offset != NONE ? e.offset : (s32)a.size()));
        a += data;
    }
    return a;
}

std::string pattern(size_t n, u32 seed)
{
    std::string s(n, '\0');
    // i * 7 alone repeats every 256 bytes; the i / 251 term breaks that, so data taken from the
    // wrong sector or chunk does not match.
    for (size_t i = 0; i < n; i++)
        s[i] = (char)((i * 7 + i / 251 + seed) & 0xFF);
    return s;
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        cdFsInit();
        config.PsxOut = 1;
        platformSetConsoleHook([](const char *t, size_t n, void *user) { ((std::string *)user)->append(t, n); },
                               &console);
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture's console string, so it must be gone before the
        // fixture is destroyed.
        platformSetConsoleHook(nullptr, nullptr);
        testdisc::eject();
        arcReset();
    }

    // Does not reset the reader; a test that changes discs after an open has to call arcReset
    // itself if it needs a fresh start.
    void disc(const testdisc::Tree &files, const char *path = "\\QV\\A.QV;1")
    {
        image = testdisc::readFile(testdisc::buildImageFile(files, false));
        testdisc::insert(image);
        snprintf(arcArchivePath, sizeof arcArchivePath, "%s", path);
    }

    // Returns fewer than n bytes at the end of an entry. An error code fails the test and yields
    // an empty string.
    std::string read(int h, s32 n)
    {
        std::string out(n > 0 ? (size_t)n : 0, '\0');
        int got = arcRead(h, &out[0], n);
        EXPECT_GE(got, 0);
        out.resize(got > 0 ? (size_t)got : 0);
        return out;
    }

    std::vector<u8> image;
    std::string console;
};

TEST_F(Archive, EntriesDecodeAcrossReads)
{
    std::string big = pattern(40000, 3), odd = pattern(1001, 9);
    // ABC is given as stored bytes written by hand, so decoding is also checked against data that
    // code() did not make.
    disc({{"QV/A.QV", archive({{"ABC", "", std::string("\x41\x43\x40", 3)}, {"BIG", big}, {"ODD", odd}})}});
    int h = arcOpen("ABC", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(std::string("\x41\x02\x03", 3), read(h, 100));
    EXPECT_EQ(0, arcRead(h, nullptr, 0));

    // Halves, a read from inside, and one byte at a time give the same bytes.
    int o = arcOpen("ODD", 1);
    std::string half = read(o, 500);
    // Only 501 bytes are left, so the request for 600 comes back short.
    EXPECT_EQ(odd, half + read(o, 600));
    EXPECT_EQ(333, arcSeek(o, 333, 0));
    EXPECT_EQ(odd.substr(333, 10), read(o, 10));
    arcSeek(o, 0, 0);
    std::string bytes;
    for (int i = 0; i < 1001; i++)
        bytes += read(o, 1);
    EXPECT_EQ(odd, bytes);

    // 40,000 bytes in chunks of 16,384, 16,384 and 7,232: each later chunk
    // starts one stored byte early, in the sector where the last one ended.
    int b = arcOpen("BIG", 1);
    std::vector<u32> &reads = testdisc::disc().reads;
    // Cleared after the open, so that only the sectors of the read below are logged.
    reads.clear();
    EXPECT_EQ(big, read(b, 40000));
    // reads refers to the live log, so it is copied before cdFsFindFile can add lookups to it.
    std::vector<u32> chunks = reads;
    u32 offset = (u32)(16 + 64 * 3 + 3);
    CdFsTocEntry entry;
    ASSERT_EQ(1, cdFsFindFile("\\QV\\A.QV;1", &entry));
    u32 first = entry.fileLba + (offset + 0) / 2048;
    auto sectorOf = [&](u32 at) { return entry.fileLba + at / 2048; };
    std::vector<u32> want;
    // Lists each sector touched by n bytes from the given archive offset, both ends included. With
    // offset 211 the three chunks cover file sectors 0 to 8, 8 to 16 and 16 to 19, so 8 and 16 are
    // expected twice.
    auto chunk = [&](u32 from, u32 n) {
        for (u32 s = sectorOf(from); s <= sectorOf(from + n - 1); s++)
            want.push_back(s);
    };
    chunk(offset, 16384);
    chunk(offset + 16383, 16385);
    chunk(offset + 32767, 7233);
    EXPECT_EQ(first, want[0]);
    EXPECT_EQ(want, chunks);
}

TEST_F(Archive, HandlesAndSeeks)
{
    disc({{"QV/A.QV", archive({{"E", pattern(100, 1)}, {"F", pattern(10, 2)}})}});
    EXPECT_EQ(-1, arcOpen("e", 1));   // names are case-sensitive
    EXPECT_EQ(-1, arcOpen("G", 1));
    EXPECT_EQ(-2, arcOpen("E", 2));
    int h[16];
    // One entry may be open many times, each handle with its own slot; the 16 slots are handed out
    // from the lowest up, and a 17th open gives -3.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(i, h[i] = arcOpen(i & 1 ? "F" : "E", 1));
    EXPECT_EQ(-3, arcOpen("E", 1));

    // The cases run in order on one handle, each starting where the last one ended: 40, then 45 by
    // a relative seek. Targets outside the 100-byte entry are clamped to 0 or 100, while an
    // unknown whence is an error.
    struct Case {
        s32 offset;
        int whence, expected;
    } seeks[] = {
        {40, 0, 40}, {5, 1, 45}, {-5, 0, 0}, {10, 2, 100}, {-30, 2, 70}, {1000, 0, 100}, {-1000, 1, 0}, {0, 3, -1},
    };
    for (const Case &c : seeks)
        EXPECT_EQ(c.expected, arcSeek(h[0], c.offset, c.whence)) << c.offset << " " << c.whence;
    arcSeek(h[0], 0, 2);
    EXPECT_EQ(0, arcRead(h[0], nullptr, 10));

    // Handles outside the table or not open answer -1.
    char buffer[4];
    for (int bad : {-1, -100, 16, 1000}) {
        EXPECT_EQ(-1, arcSeek(bad, 0, 0)) << bad;
        EXPECT_EQ(-1, arcRead(bad, buffer, 4)) << bad;
        EXPECT_EQ(-1, arcClose(bad)) << bad;
    }
    EXPECT_EQ(0, arcClose(h[3]));
    EXPECT_EQ(-1, arcClose(h[3]));
    EXPECT_EQ(-1, arcRead(h[3], buffer, 4));
    // Slot 3 is the only free one, so this open must reuse it.
    EXPECT_EQ(3, arcOpen("E", 1));
    EXPECT_EQ(-1, arcWrite(3, buffer, 4));
    EXPECT_EQ(0, arcWrite(3, buffer, 0));

    // The archive's CD handle is closed with the last entry.
    for (int i = 0; i < 16; i++)
        arcClose(i);
    for (int i = 0; i < CdFsMaxHandles; i++)
        EXPECT_EQ(0u, cdFsHandleUsed[i]) << i;
}

TEST_F(Archive, ArchivesThatNeverInitialise)
{
    // Notes the address a clean heap hands out. Getting the same address after a failed open shows
    // that no block was left allocated.
    u32 fresh = iopHeapAllocate(16);
    iopHeapFree(fresh);
    // A count of 1000 would need a table ending at byte 64,016, while the archive has 81 bytes.
    struct Case {
        const char *name;
        std::string bytes;
        const char *path;
    } cases[] = {
        {"bad magic", archive({{"ABC", "x"}}, "QVDX"), "\\QV\\A.QV;1"},
        {"count beyond the file", archive({{"ABC", "x"}}, "QVDF", 1000), "\\QV\\A.QV;1"},
        {"negative count", archive({{"ABC", "x"}}, "QVDF", 0x80000000), "\\QV\\A.QV;1"},
        {"shorter than a header", "QVDF", "\\QV\\A.QV;1"},
        {"no such file", archive({{"ABC", "x"}}), "\\QV\\NONE.QV;1"},
    };
    for (const Case &c : cases) {
        arcReset();
        disc({{"QV/A.QV", c.bytes}}, c.path);
        EXPECT_EQ(-1, arcOpen("ABC", 1)) << c.name;
        EXPECT_EQ(-1, arcOpen("ABC", 1)) << c.name;
        EXPECT_EQ(-1, arcRead(0, nullptr, 4)) << c.name;
        // A failed try keeps no heap block and no open file.
        EXPECT_EQ(fresh, iopHeapAllocate(16)) << c.name;
        iopHeapFree(fresh);
        for (int i = 0; i < CdFsMaxHandles; i++)
            EXPECT_EQ(0u, cdFsHandleUsed[i]) << c.name;
    }
    // Once the path names a good archive, the next call reads it.
    disc({{"QV/A.QV", archive({{"ABC", "x"}}, "QVDX")}, {"QV/B.QV", archive({{"ABC", "xyz"}})}});
    EXPECT_EQ(-1, arcOpen("ABC", 1));
    // Only the path changes here, with no arcReset, so the failed open must not have been
    // remembered.
    snprintf(arcArchivePath, sizeof arcArchivePath, "\\QV\\B.QV;1");
    int h = arcOpen("ABC", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ("xyz", read(h, 3));
}

TEST_F(Archive, UnsoundEntriesAreLeftOut)
{
    Entry past{"PAST", "abc"};
    past.size = 1000;
    Entry negative{"NEG", "abc"};
    // Positive despite the variable's name: the data would end at 0x7FFFFFF3, far past the archive
    // but still within a signed 32-bit value.
    negative.offset = 0x7FFFFFF0;
    Entry longName{"", "abc"};
    longName.unterminated = true;
    Entry sizeBelow{"BELOW", "abc"};
    sizeBelow.size = -5;
    // The order matters: the console messages below number entries from 0, so PAST is 0 and the
    // unterminated name is 3. GOOD sits between unsound entries to show that they do not stop the
    // table from being read.
    disc({{"QV/A.QV", archive({past, {"GOOD", "fine"}, negative, longName, sizeBelow})}});
    EXPECT_EQ(-1, arcOpen("PAST", 1));
    EXPECT_EQ(-1, arcOpen("NEG", 1));
    EXPECT_EQ(-1, arcOpen("BELOW", 1));
    EXPECT_EQ(-1, arcOpen(std::string(56, 'Z').c_str(), 1));
    int h = arcOpen("GOOD", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ("fine", read(h, 4));
    EXPECT_NE(std::string::npos, console.find("entry 0 has data outside the archive")) << console;
    EXPECT_NE(std::string::npos, console.find("entry 3 has no name ending in its field")) << console;
}

TEST_F(Archive, ReadFailuresOfTheDisc)
{
    std::string big = pattern(20000, 5);
    disc({{"QV/A.QV", archive({{"BIG", big}})}});
    int h = arcOpen("BIG", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(big.substr(0, 100), read(h, 100));
    // Makes reads of every sector fail until failFrom is -1 again.
    testdisc::disc().failFrom = 0;
    char buffer[64];
    EXPECT_EQ(-3, arcRead(h, buffer, 64));
    testdisc::disc().failFrom = -1;
    // Continues at byte 100: the failed read must leave the position where it was.
    EXPECT_EQ(big.substr(100, 64), read(h, 64));
}

TEST(ArchiveGuest, ReadThroughTheFileioServer)
{
    std::string big = pattern(40000, 7);
    std::string good = archive({{"ABC", "", std::string("\x41\x43\x40", 3)}, {"BIG", big}});
    std::string iso = testdisc::buildImageFile({{"QV/GOOD.QV", good}, {"QV/BAD.QV", archive({{"ABC", "x"}}, "QVDX")}},
                                               false);
    std::string work = makeTempDir("archive_guest");
    RunnerResult r =
        runRunner(guestProgram("ee", "rpc_archive"), "cd '" + work + "' && VORNA_TEST_CDVD_ISO='" + iso + "'");
    EXPECT_EQ(0, r.status) << r.out;
    u32 h = 0x811C9DC5;
    // 32-bit FNV-1a over the plain bytes, to match against the hash the guest prints. The cast to
    // u8 keeps a signed char of 0x80 or more from extending its sign into the upper bits.
    for (char c : big)
        h = (h ^ (u8)c) * 0x01000193;
    char fnv[32];
    snprintf(fnv, sizeof fnv, "big fnv %08x", h);
    const std::vector<std::string> lines = {
        "bad magic -1", "bad magic again -1", "abc archive fd 1", "abc read 3", "abc bytes 00410203", "abc close 0",
        "missing -1", "big whole 40000", fnv, "big rewind 0", "big first half 20000", "big second half 20000",
        "halves equal whole 1", "big at end 0", "big end 40000", "big close 0", "done",
    };
    expectLines(r.out, lines);
}

} // namespace
