// The CD file system server and fileio's CD descriptors over an xorriso
// image, with results in the send data's offset area kept inside it.
#include "rpc_fixture.h"

#include "cdfs_disc.h"
#include "iop/cdfs.h"
#include "iop/rpc_cdfs.h"
#include "iop/rpc_fileio.h"

namespace {

using rpctest::Request;

// Mounts a small generated disc image for each test and drives it through two servers: fileio,
// which hands out CD descriptors, and the CD file system server, which looks up and lists entries.
// Those entries do not come in the reply words: the server writes them into the request's own
// bytes from offset 1024, where entryAt reads them back. A listing takes two calls, function 2 to
// choose directory and extension and then function 3 to fetch the entries.
class RpcCdFs : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        // Static, so the image is built once and shared by the tests of this class; insert and
        // eject run for each one.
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
        // Closes by number, whether open or not, since a failed assertion can leave a test before
        // its own close.
        for (int h = 0; h < CdFsMaxHandles; h++)
            cdFsClose(h);
        testdisc::eject();
        RpcTest::TearDown();
    }
    static CdFsTocEntry entryAt(const Request &r, u32 k)
    {
        CdFsTocEntry e;
        memcpy(&e, r.bytes.data() + 1024 + k * sizeof e, sizeof e);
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
    // A.BIN holds 3003 bytes, so from 2990 a request for 64 gets the 13 left: ten 'a' and "end".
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

TEST_F(RpcCdFs, LookupAndListing)
{
    Request find;
    find.text("\\DATA\\B.TXT").padTo(1024 + sizeof(CdFsTocEntry));
    EXPECT_EQ(1u, call(rpcCdFsServer, 1, find)[0]);
    EXPECT_STREQ("B.TXT;1", entryAt(find, 0).filename);
    EXPECT_EQ(1u, entryAt(find, 0).fileSize);

    // Files with the extension ".BIN", directories too.
    Request list;
    list.word(1).text("\\DATA").padTo(1024);
    list.text(".BIN");
    // A.BIN, C.BIN and the directory SUB; B.TXT fails the extension and D.BIN lies a level deeper.
    EXPECT_EQ(3u, call(rpcCdFsServer, 2, list)[0]);

    Request next;
    next.word(8).padTo(1024 + 8 * sizeof(CdFsTocEntry));
    EXPECT_EQ(3u, call(rpcCdFsServer, 3, next)[0]);
    std::set<std::string> names;
    for (u32 k = 0; k < 3; k++)
        names.insert(entryAt(next, k).filename);
    EXPECT_EQ(std::set<std::string>({"A.BIN;1", "C.BIN;1", "SUB"}), names);
}

TEST_F(RpcCdFs, ResultsStayInsideTheSendData)
{
    // A lookup without room for its entry is refused.
    Request find;
    find.text("\\SYSTEM.CNF").padTo(1024 + 100);
    EXPECT_EQ(0xFFFFFFFFu, call(rpcCdFsServer, 1, find)[0]);

    // A listing asking for more entries than fit gets what fits.
    Request list;
    list.word(1).text("\\DATA").padTo(1024);
    list.text("");
    // Three files and SUB: more than the two that fit below, so the room is what limits the
    // answer.
    EXPECT_EQ(4u, call(rpcCdFsServer, 2, list)[0]);
    Request next;
    next.word(100).padTo(1024 + 2 * sizeof(CdFsTocEntry) + 100);
    // Copied before the call, which writes into next.bytes; the last 100 bytes, too few for a
    // third entry, must come back unchanged.
    std::vector<u8> copy = next.bytes;
    EXPECT_EQ(2u, call(rpcCdFsServer, 3, next)[0]);
    EXPECT_NE(std::string::npos, console.find("room for 2 of 100 entries"));
    EXPECT_EQ(0, memcmp(copy.data() + 1024 + 2 * sizeof(CdFsTocEntry),
                        next.bytes.data() + 1024 + 2 * sizeof(CdFsTocEntry), 100));

    // A path that fills the request without a NUL ends at the send data.
    Request unterminated;
    unterminated.bytes.assign(1024 + sizeof(CdFsTocEntry), 'A');
    EXPECT_EQ(0xFFFFFFFFu, call(rpcCdFsServer, 1, unterminated)[0]);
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
    // The steps share this flag and depend on their order: word 0 sets it, the next word 2 reports
    // 1 and clears it, and the one after reports 0.
    rpcCdFsDiscChanged = 0;
    for (const Step &s : steps) {
        Request r;
        r.word(s.word);
        EXPECT_EQ(s.reply, call(rpcCdFsServer, s.function, r, 2)) << s.function << " " << s.word;
    }
}

} // namespace
