// The fileio server called with host views: fix-up and completion records,
// the console descriptors, the request formats and refused spans.
#include "fixture.h"

#include "core/disc_boot.h"
#include "core/hle/hle.h"
#include "iop/rpc/fileio.h"

namespace {

using rpctest::Request;

u32 ee32(u32 address)
{
    u32 w;
    memcpy(&w, eeMemRam + address, 4);
    return w;
}

class RpcFileio : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        memset(eeMemRam + 0x100000, 0xEE, 0x300000);
        memset(hleSemaphores, 0, sizeof hleSemaphores);
        memcpy(ioprpVersion, "2000", 4);
        std::string data;
        for (int i = 0; i < 256; i++)
            data += (char)i;
        writeHostFile("host/bytes.bin", data);
    }

    s32 open(const std::string &path, u32 mode)
    {
        Request r;
        r.word(mode).text(path);
        return (s32)call(rpcFileioServer, 0, r)[0];
    }
    s32 seek(s32 fd, s32 offset, u32 whence)
    {
        Request r;
        r.word(fd).word(offset).word(whence);
        return (s32)call(rpcFileioServer, 4, r)[0];
    }
    void setCompletionArea(u32 address)
    {
        Request r;
        r.word(address);
        call(rpcFileioServer, 255, r);
    }
};

TEST_F(RpcFileio, PlainReadWritesTheFixupRecord)
{
    s32 fd = open("host:bytes.bin", 1);
    ASSERT_EQ(3, fd);
    struct Case {
        u32 buffer, count;
        s32 result;
        u32 head, tail, tailAddress;
    } cases[] = {
        {0x00100008, 100, 100, 8, 12, 0x00100060},
        {0x80100008, 100, 100, 8, 12, 0x00100060}, // bit 31 of the buffer is ignored
        {0x00100000, 32, 32, 0, 0, 0x00100020},
        {0x00100004, 300, 256, 12, 4, 0x00100100}, // cut at the end of the file
        {0x0010000C, 3, 3, 3, 0, 0x0010000F},      // shorter than the head gap: all head
        {0x00100001, 15, 15, 15, 0, 0x00100010},
    };
    const u32 record = 0x00300000;
    for (const Case &c : cases) {
        seek(fd, 0, 0);
        Request r;
        r.word(fd).word(c.buffer).word(c.count).word(record);
        EXPECT_EQ(c.result, (s32)call(rpcFileioServer, 2, r)[0]) << std::hex << c.buffer;
        u32 buffer = c.buffer & 0x7FFFFFFF;
        for (s32 i = 0; i < c.result; i++)
            ASSERT_EQ((u8)i, eeMemRam[buffer + i]);
        EXPECT_EQ(c.head, ee32(record));
        EXPECT_EQ(c.tail, ee32(record + 4));
        EXPECT_EQ(buffer, ee32(record + 8));
        EXPECT_EQ(c.tailAddress, ee32(record + 12));
        EXPECT_EQ(0, memcmp(eeMemRam + record + 16, eeMemRam + buffer, c.head));
        EXPECT_EQ(0, memcmp(eeMemRam + record + 32, eeMemRam + c.tailAddress, c.tail));
    }

    // At the end of the file: 0 bytes, and no record.
    memset(eeMemRam + record, 0xEE, 48);
    seek(fd, 0, 2);
    Request atEnd;
    atEnd.word(fd).word(0x00100000).word(16).word(record);
    EXPECT_EQ(0, (s32)call(rpcFileioServer, 2, atEnd)[0]);
    EXPECT_EQ(0xEEEEEEEEu, ee32(record));

    // A failed read (a write-only file) has neither head nor tail.
    s32 wo = open("host:bytes.bin", 2);
    Request failed;
    failed.word(wo).word(0x00100008).word(100).word(record);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 2, failed)[0]);
    EXPECT_EQ(0u, ee32(record));
    EXPECT_EQ(0u, ee32(record + 4));
    EXPECT_EQ(0x00100008u, ee32(record + 12));
}

TEST_F(RpcFileio, ReadSpansOutsideEeMemoryAreRefused)
{
    s32 fd = open("host:bytes.bin", 1);
    struct Case {
        u32 buffer, count;
    } cases[] = {
        {0x01FFFFF0, 0x100},      // runs past the end of RAM
        {0x00100000, 0xFFFFFFFF}, // a negative count
        {0x10000000, 16},         // registers, not memory
    };
    for (const Case &c : cases) {
        Request r;
        r.word(fd).word(c.buffer).word(c.count).word(0x00300000);
        EXPECT_EQ(-1, (s32)call(rpcFileioServer, 2, r)[0]) << std::hex << c.buffer;
    }
    EXPECT_EQ(0, seek(fd, 0, 1)); // nothing was read
    // A fix-up address outside memory loses only the record.
    Request r;
    r.word(fd).word(0x00100000).word(16).word(0x1FFFFFF0);
    EXPECT_EQ(16, (s32)call(rpcFileioServer, 2, r)[0]);
    EXPECT_NE(std::string::npos, console.find("[RPC] fix-up record address 1FFFFFF0 is not in EE memory"));
    // fd -1 ends the call without a reply.
    Request none;
    none.word(0xFFFFFFFF).word(0x00100000).word(16).word(0x00300000);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcFileioServer, 2, none)[0]);
    // No receive buffer at all.
    RpcCall noReply{2, r.bytes.data(), (u32)r.bytes.size(), nullptr, 0};
    rpcFileioServer(noReply);
}

TEST_F(RpcFileio, CompletionFormRead)
{
    setCompletionArea(0x00320000);
    s32 fd = open("host:bytes.bin", 1);
    Request r; // semaphore 3, result to 0x310000 (1000 bytes asked), then the plain fields
    r.word(3).word(0x80310000).word(1000).word(fd).word(0x00100008).word(100).word(0).word(0);
    ASSERT_EQ(32u, r.bytes.size());
    EXPECT_EQ(100, (s32)call(rpcFileioServer, 2, r)[0]);
    const u32 rec = 0x00320000;
    u32 expect[9] = {3, 2, 0x80310000, 1000, 100, 8, 12, 0x00100008, 0x00100060};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(expect[i], ee32(rec + 4 * i)) << i;
    EXPECT_EQ(0, memcmp(eeMemRam + rec + 36, eeMemRam + 0x00100008, 8));
    EXPECT_EQ(0, memcmp(eeMemRam + rec + 100, eeMemRam + 0x00100060, 12));
    // The caller's copy holds the record from its result word, as far as
    // the record goes, and nothing after it.
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00310000, eeMemRam + rec + 16, 148));
    EXPECT_EQ(0xEEu, eeMemRam[0x00310000 + 148]);
    EXPECT_EQ(1, hleSemaphores[3].block[0]);
}

TEST_F(RpcFileio, CompletionFormsOfOpenLseekAndClose)
{
    setCompletionArea(0x00320000);
    Request open;
    open.word(7).word(0x00310000).word(4).word(1).word(0).text("host:bytes.bin").padTo(1048);
    s32 fd = (s32)call(rpcFileioServer, 0, open)[0];
    ASSERT_EQ(3, fd);
    u32 openRecord[8] = {7, 0, 0x00310000, 4, 3, 0, 0, 0};
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00320000, openRecord, 32));
    EXPECT_EQ(3u, ee32(0x00310000));
    EXPECT_EQ(1, hleSemaphores[7].block[0]);

    Request seek;
    seek.word(7).word(0x00310004).word(4).word(fd).word(10).word(2).word(0);
    EXPECT_EQ(1u, call(rpcFileioServer, 4, seek)[0]); // the reply is 1, the position goes to the record
    EXPECT_EQ(4u, ee32(0x00320004));
    EXPECT_EQ(266u, ee32(0x00310004));

    Request close;
    close.word(300).word(0x00310008).word(4).word(fd).word(0); // no such semaphore: nothing counted
    EXPECT_EQ(0u, call(rpcFileioServer, 1, close)[0]);
    EXPECT_EQ(1u, ee32(0x00320004));
    EXPECT_EQ(0u, ee32(0x00310008));
    EXPECT_EQ(2, hleSemaphores[7].block[0]);

    // A failed open writes no record and counts nothing.
    memset(eeMemRam + 0x00320000, 0xEE, 32);
    Request missing;
    missing.word(7).word(0x00310000).word(4).word(1).word(0).text("host:none.bin").padTo(1048);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 0, missing)[0]);
    EXPECT_EQ(0xEEEEEEEEu, ee32(0x00320000));
    EXPECT_EQ(2, hleSemaphores[7].block[0]);
}

TEST_F(RpcFileio, ConsoleDescriptorsPrintAtMostCountBytes)
{
    const u32 text = 0x00200000;
    memcpy(eeMemRam + text, "hello world\0after", 17);
    struct Case {
        u32 fd, count;
        s32 reply;
        const char *printed;
    } cases[] = {
        {1, 5, 5, "hello"}, // nothing added: no newline of its own
        {2, 11, 11, "hello world"},
        {1, 17, 17, "hello world"}, // stops at the NUL
        {1, 0, 0, ""},
        {0, 5, -1, ""},
    };
    for (const Case &c : cases) {
        console.clear();
        Request r;
        r.word(c.fd).word(text).word(c.count);
        EXPECT_EQ(c.reply, (s32)call(rpcFileioServer, 3, r)[0]) << c.fd << " " << c.count;
        EXPECT_EQ(c.printed, console);
    }
    // A text running out of memory prints nothing.
    console.clear();
    Request r;
    r.word(1).word(0x01FFFFF8).word(64);
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 3, r)[0]);
    EXPECT_EQ(std::string::npos, console.find("\n\n"));
    EXPECT_NE(std::string::npos, console.find("not in EE memory"));
}

TEST_F(RpcFileio, RequestFormatsFollowTheLibraryVersion)
{
    Request version;
    EXPECT_EQ(0x30303032u, call(rpcFileioServer, 255, version)[0]); // "2000"

    // Up to "2100" the plain open path starts at byte 4, later at byte 8.
    Request oldForm;
    oldForm.word(1).text("host:bytes.bin");
    EXPECT_EQ(3, (s32)call(rpcFileioServer, 0, oldForm)[0]);
    memcpy(ioprpVersion, "2200", 4);
    Request newForm;
    newForm.word(1).word(0).text("host:bytes.bin");
    EXPECT_EQ(4, (s32)call(rpcFileioServer, 0, newForm)[0]);
    EXPECT_EQ(0x30303232u, call(rpcFileioServer, 255, version)[0]);

    Request other;
    EXPECT_EQ(0xFFFFFFFFu, call(rpcFileioServer, 9, other)[0]);
    // Devices that are not files answer -1.
    Request pad;
    pad.word(1).word(0).text("pad:x");
    EXPECT_EQ(-1, (s32)call(rpcFileioServer, 0, pad)[0]);
    EXPECT_NE(std::string::npos, console.find("[RPC:fileio] open(\"host:bytes.bin\", mode=00000001)"));
    EXPECT_NE(std::string::npos, console.find("name: bytes.bin, file2open: host/bytes.bin"));
}

TEST_F(RpcFileio, HostFilesReadWriteAndSeek)
{
    s32 fd = open("host:data\\out.bin", 0x603);
    EXPECT_EQ(-1, fd); // the folder is not there
    mkdir("host/data", 0755);
    fd = open("host:data\\out.bin", 0x603);
    ASSERT_EQ(3, fd);
    memcpy(eeMemRam + 0x00200000, "0123456789", 10);
    Request w;
    w.word(fd).word(0x00200000).word(10);
    EXPECT_EQ(10, (s32)call(rpcFileioServer, 3, w)[0]);
    EXPECT_EQ(4, seek(fd, 4, 0));
    EXPECT_EQ(6, seek(fd, 2, 1));
    EXPECT_EQ(8, seek(fd, -2, 2));
    EXPECT_EQ(-1, seek(fd, 0, 3));
    Request r;
    r.word(fd).word(0x00100000).word(64).word(0x00300000);
    EXPECT_EQ(2, (s32)call(rpcFileioServer, 2, r)[0]);
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00100000, "89", 2));
    EXPECT_EQ("0123456789", readHostFile("host/data/out.bin"));
}

} // namespace
