// The CD file system server and fileio's CD descriptors over an xorriso
// image, with results written behind the request and kept inside EE memory.
#include "fixture.h"

#include "tests/iop/files/cdfs_disc.h"
#include "iop/files/cdfs.h"
#include "iop/rpc/cdfs.h"
#include "iop/rpc/fileio.h"

namespace {

using rpctest::Request;

class RpcCdFs : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        static const std::vector<u8> image = testdisc::buildImage(
            {{"SYSTEM.CNF", "BOOT2 = cdrom0:\\MAIN.ELF;1\n"},
             {"DATA/A.BIN", std::string(3000, 'a') + "end"},
             {"DATA/B.TXT", "b"},
             {"DATA/C.BIN", "c"},
             {"DATA/SUB/D.BIN", "d"}},
            false);
        testdisc::insert(image);
        cdFsInit();
    }
    void TearDown() override
    {
        for (int h = 0; h < CdFsMaxHandles; h++)
            cdFsClose(h);
        testdisc::eject();
        RpcTest::TearDown();
    }
    // Listing record k behind a request at EE address at.
    static CdFsTocEntry entryAt(u32 at, u32 k)
    {
        CdFsTocEntry e;
        memcpy(&e, eeMemRam + at + 1024 + k * sizeof e, sizeof e);
        return e;
    }
};

TEST_F(RpcCdFs, FileioReadsTheDiscThroughCdDescriptors)
{
    Request open;
    open.word(1).text("cdrom0:\\DATA\\A.BIN;1");
    s32 fd = (s32)call(rpcFileioServer, 0, open)[0];
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FILEIO_CD_FD, (u32)fd & FILEIO_CD_FD);
    Request seek;
    seek.word(fd).word(2990).word(0);
    EXPECT_EQ(2990, (s32)call(rpcFileioServer, 4, seek)[0]);
    Request read;
    read.word(fd).word(0x00100000).word(64).word(0x00300000);
    EXPECT_EQ(13, (s32)call(rpcFileioServer, 2, read)[0]);
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00100000, "aaaaaaaaaaend", 13));
    Request write;
    write.word(fd).word(0x00100000).word(4);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 3, write)[0]);
    Request close;
    close.word(fd);
    EXPECT_EQ(0, (s32)call(rpcFileioServer, 1, close)[0]);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 1, close)[0]);

    Request missing;
    missing.word(1).text("cdfs:NONE.BIN");
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 0, missing)[0]);
}

// A homebrew library sends a 1024-byte request and finds its results in
// the same buffer past it, outside what it declared as sent.
TEST_F(RpcCdFs, LookupAndListingWriteBehindTheRequest)
{
    const u32 at = 0x00200000;
    memset(eeMemRam + at, 0xAB, 1024 + 8 * sizeof(CdFsTocEntry));
    Request find;
    find.text("\\DATA\\B.TXT").padTo(1024);
    EXPECT_EQ(1u, callAt(rpcCdFsServer, 1, find, at)[0]);
    EXPECT_STREQ("B.TXT;1", entryAt(at, 0).filename);
    EXPECT_EQ(1u, entryAt(at, 0).fileSize);

    // Files with the extension ".BIN", directories too; the filter lies
    // past the 1024 bytes sent.
    Request list;
    list.word(1).text("\\DATA").padTo(1024);
    list.text(".BIN");
    EXPECT_EQ(3u, callAt(rpcCdFsServer, 2, list, at, 1024)[0]);

    Request next;
    next.word(8);
    EXPECT_EQ(3u, callAt(rpcCdFsServer, 3, next, at)[0]);
    std::set<std::string> names;
    for (u32 k = 0; k < 3; k++)
        names.insert(entryAt(at, k).filename);
    EXPECT_EQ(std::set<std::string>({"A.BIN;1", "C.BIN;1", "SUB"}), names);
}

TEST_F(RpcCdFs, FailedLookupLeavesTheEntryArea)
{
    const u32 at = 0x00200000;
    struct Case {
        const char *path;
        s32 reply;
    } cases[] = {
        {"\\DATA\\NONE.BIN", 0}, // not in the directory
        {"\\NODIR\\A.BIN", -1},  // a directory is missing
    };
    for (const Case &c : cases) {
        memset(eeMemRam + at + 1024, 0xAB, sizeof(CdFsTocEntry));
        Request find;
        find.text(c.path).padTo(1024);
        EXPECT_EQ(c.reply, (s32)callAt(rpcCdFsServer, 1, find, at)[0]) << c.path;
        for (u32 i = 0; i < sizeof(CdFsTocEntry); i++)
            ASSERT_EQ(0xAB, eeMemRam[at + 1024 + i]) << c.path << " byte " << i;
    }
}

TEST_F(RpcCdFs, ResultsStayInsideEeMemory)
{
    // A lookup whose entry would run off the end of RAM is refused.
    const u32 findAt = EE_RAM_SIZE - 1024 - 100;
    memset(eeMemRam + findAt + 1024, 0xAB, 100);
    Request find;
    find.text("\\SYSTEM.CNF").padTo(1024);
    EXPECT_EQ(0xFFFFFFFFu, callAt(rpcCdFsServer, 1, find, findAt)[0]);
    EXPECT_NE(std::string::npos, console.find("is not in EE memory")) << console;
    for (u32 i = 0; i < 100; i++)
        ASSERT_EQ(0xAB, eeMemRam[findAt + 1024 + i]) << i;

    // So is a filter that runs off it without ending.
    const u32 filterAt = EE_RAM_SIZE - 1024 - 3;
    Request filter;
    filter.word(1).text("\\DATA").padTo(1024);
    filter.bytes.insert(filter.bytes.end(), {'.', 'B', 'I'});
    EXPECT_EQ(0xFFFFFFFFu, callAt(rpcCdFsServer, 2, filter, filterAt, 1024)[0]);

    // A listing asking for more entries than fit gets what fits.
    Request list;
    list.word(1).text("\\DATA").padTo(1024);
    list.text("");
    EXPECT_EQ(4u, callAt(rpcCdFsServer, 2, list, 0x00200000)[0]);
    const u32 nextAt = EE_RAM_SIZE - 1024 - 2 * sizeof(CdFsTocEntry) - 100;
    memset(eeMemRam + nextAt + 1024, 0xAB, 2 * sizeof(CdFsTocEntry) + 100);
    Request next;
    next.word(100);
    EXPECT_EQ(2u, callAt(rpcCdFsServer, 3, next, nextAt)[0]);
    EXPECT_NE(std::string::npos, console.find("room for 2 of 100 entries"));
    EXPECT_STRNE("", entryAt(nextAt, 1).filename);
    for (u32 i = 0; i < 100; i++)
        ASSERT_EQ(0xAB, eeMemRam[EE_RAM_SIZE - 100 + i]) << i;

    // A path that fills the request without a NUL ends at the send data.
    Request unterminated;
    unterminated.bytes.assign(1024, 'A');
    EXPECT_EQ(0xFFFFFFFFu, callAt(rpcCdFsServer, 1, unterminated, 0x00200000)[0]);
    // Without send data there is no request.
    Request none;
    EXPECT_EQ(0xFFFFFFFFu, call(rpcCdFsServer, 1, none)[0]);
}

TEST_F(RpcCdFs, SmallFunctions)
{
    struct Step {
        u32 function, word;
        std::vector<u32> reply;
    } steps[] = {
        {5, 2, {1, 0}}, // not changed yet
        {5, 0, {1, 0xCCCCCCCC}},
        {5, 2, {1, 1}}, // changed, and the flag clears
        {5, 2, {1, 0}},
        {5, 7, {1, 0xCCCCCCCC}},
        {6, 0, {2, 0xCCCCCCCC}},
        {4, 0, {0xCCCCCCCC, 0xCCCCCCCC}},
        {9, 0, {0xFFFFFFFF, 0xCCCCCCCC}},
    };
    rpcCdFsDiscChanged = 0;
    for (const Step &s : steps) {
        Request r;
        r.word(s.word);
        EXPECT_EQ(s.reply, call(rpcCdFsServer, s.function, r, 2)) << s.function << " " << s.word;
    }
}

} // namespace
