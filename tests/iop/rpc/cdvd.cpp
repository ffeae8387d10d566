// The CDVD servers: sector reads with their fix-up records and byte
// counts, the file search's record, and the drive answers.
#include <cstdlib>
#include <sys/stat.h>

#include "tests/iop/files/cdfs_disc.h"
#include "iop/files/cdfs.h"
#include "iop/iop_memory.h"
#include "iop/rpc/cdfs.h"
#include "iop/rpc/cdvd.h"
#include "fixture.h"

namespace {

// A disc whose files are dated 31 December 1999.
std::vector<u8> datedDisc()
{
    std::string root = makeTempDir("cdvd");
    std::string dir = root + "/tree", iso = root + "/disc.iso";
    mkdir(dir.c_str(), 0755);
    testdisc::writeFile(dir + "/SYSTEM.CNF", "BOOT2 = cdrom0:\\MAIN.ELF;1\n");
    testdisc::writeFile(dir + "/LONGER_NAME_THAN_15.BIN", std::string(5000, 'x'));
    // The files must exist before touch runs, since writing them afterwards would give them the
    // current time. The glob stands outside the quotes so that the shell expands it to both files.
    // TZ=UTC on both commands keeps the recorded time at 10:20:30 in any time zone, which the
    // search test relies on.
    std::string cmd = "TZ=UTC touch -d '1999-12-31 10:20:30' '" + dir + "'/* && TZ=UTC xorriso -as mkisofs -quiet -l "
                      "-V VORNA -o '" + iso + "' '" + dir + "' >/dev/null 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << cmd;
    return testdisc::readFile(iso);
}

class RpcCdvd : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        // Built on the first SetUp and kept for the process, so xorriso runs once however many
        // tests follow.
        static const std::vector<u8> image = datedDisc();
        testdisc::insert(image);
        cdFsInit();
    }
    void TearDown() override
    {
        testdisc::eject();
        RpcTest::TearDown();
    }

    // Takes a plain offset into EE RAM, with no masking and no bounds check, so callers pass
    // addresses without their upper segment bits.
    static u32 word(u32 at) { return *(const u32 *)(eeMemRam + at); }

    // A read request: first sector, count, buffer, mode byte 2, fix-up and
    // byte-count addresses.
    static rpctest::Request read(u32 first, u32 count, u32 buffer, u8 layout, u32 fixup, u32 bytes)
    {
        rpctest::Request r;
        // The words land at bytes 0, 4, 8, 12, 16 and 20 of the request.
        r.word(first).word(count).word(buffer).word((u32)layout << 16).word(fixup).word(bytes);
        return r;
    }
};

TEST_F(RpcCdvd, ReadsStoreTheirByteCountsAndFixups)
{
    struct {
        u8 layout;
        // The totals follow from the sector size of each layout: 2,048 bytes for 0, 2,328 for 1
        // (4,656 / 2) and 2,340 for 2 (4,680 / 2).
        u32 count, bytes;
    } cases[] = {{0, 1, 2048}, {1, 2, 4656}, {2, 2, 4680}};
    for (const auto &c : cases) {
        const u32 buffer = 0x00100008, fixup = 0x00180000, bytes = 0x00180100, request = 0x00190000;
        memset(eeMemRam + buffer, 0, 8192);
        // The server has to drop the extra top bits before using either address; the checks below
        // look for the bare values in the caller's own request.
        std::vector<u32> reply = callAt(rpcCdvdNCmdServer, 1, read(16, c.count, buffer | 0x20000000, c.layout,
                                                                   fixup | 0x80000000, bytes), request);
        EXPECT_EQ(1u, reply[0]) << (int)c.layout;
        EXPECT_EQ(c.bytes, word(bytes)) << (int)c.layout;
        EXPECT_EQ(buffer, word(request + 8)) << "addresses are stored back masked";
        EXPECT_EQ(fixup, word(request + 16));
        EXPECT_EQ(8u, word(fixup)) << "head: to the next 16-byte boundary";
        // Layout 0 ends at 0x00100808, which leaves a tail of 8 bytes from 0x00100800. Layout 2
        // ends at 0x00101250, already on a boundary, so its tail is 0 and the tail address is the
        // end itself.
        EXPECT_EQ((buffer + c.bytes) & 15, word(fixup + 4));
        EXPECT_EQ(buffer, word(fixup + 8));
        EXPECT_EQ((buffer + c.bytes) & ~15u, word(fixup + 12));
        // The record's four words fill 16 bytes, and the copied head bytes follow them.
        EXPECT_EQ(0, memcmp(eeMemRam + fixup + 16, eeMemRam + buffer, 8));
    }
    // Sector 16 is the volume descriptor: in 2,048-byte mode it starts the buffer.
    callAt(rpcCdvdNCmdServer, 1, read(16, 1, 0x00100000, 0, 0x00180000, 0x00180100), 0x00190000);
    // A volume descriptor opens with a type byte, so its identifier starts at offset 1.
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00100001, "CD001", 5));
}

TEST_F(RpcCdvd, FailedReadsStillWriteTheirRecords)
{
    const u32 fixup = 0x00180000, bytes = 0x00180100;
    // The fill makes a written zero distinguishable from a record that was never touched.
    memset(eeMemRam + fixup, 0xEE, 48);
    *(u32 *)(eeMemRam + bytes) = 0;
    EXPECT_EQ(0u, callAt(rpcCdvdNCmdServer, 1, read(100000, 2, 0x00100000, 2, fixup, bytes), 0x00190000)[0]);
    // Sector 100000 lies far past this small image, yet the count is still the full amount asked
    // for, 2 x 2,340.
    EXPECT_EQ(4680u, word(bytes));
    EXPECT_EQ(0u, word(fixup));
    // A buffer past the end of EE RAM is refused, not written.
    EXPECT_EQ(0u, callAt(rpcCdvdNCmdServer, 1, read(16, 2, 0x01FFF800, 0, fixup, bytes), 0x00190000)[0]);
    // Two sectors need 4,096 bytes and 0x01FFF800 leaves 2,048 before the end of RAM. The message
    // shows that the address was refused, rather than the sector as above.
    EXPECT_NE(std::string::npos, console.find("not in EE memory")) << console;
}

TEST_F(RpcCdvd, ReadsIntoIopMemory)
{
    const u32 buffer = 0x00140000;
    memset(iopMemRam + buffer, 0, 4096);
    EXPECT_EQ(1u, callAt(rpcCdvdNCmdServer, 13, read(16, 1, buffer, 0, 0x00180000, 0x00180100), 0x00190000)[0]);
    EXPECT_EQ(0, memcmp(iopMemRam + buffer + 1, "CD001", 5));
    // Only the data goes to IOP memory; the byte count is still stored in EE RAM.
    EXPECT_EQ(2048u, word(0x00180100));
}

TEST_F(RpcCdvd, DvdReadsTakeBlocksAndNoByteCount)
{
    const u32 bytes = 0x00180100;
    *(u32 *)(eeMemRam + bytes) = 0x12345678;
    EXPECT_EQ(1u, callAt(rpcCdvdNCmdServer, 3, read(16, 2, 0x00100000, 0, 0x00180000, bytes), 0x00190000)[0]);
    // The marker must survive, because function 3 leaves the address in the sixth request word
    // alone.
    EXPECT_EQ(0x12345678u, word(bytes));
    EXPECT_EQ(16u + 0x30000, word(0x00100000)) << "block word 0";
    EXPECT_EQ(0u, word(0x00180004)) << "2 x 2,064 bytes end on a boundary";
}

TEST_F(RpcCdvd, SearchFillsTheRequestRecord)
{
    // The send size tells the server where the name starts: byte 32 for 292 bytes, byte 36 for 296
    // or 300.
    struct {
        u32 sendSize, nameAt;
        const char *name;
        u32 found;
    } cases[] = {
        {296, 36, "\\SYSTEM.CNF;1", 1},
        {292, 32, "\\SYSTEM.CNF;1", 1},
        {300, 36, "\\LONGER_NAME_THAN_15.BIN;1", 1},
        {300, 36, "\\MISSING.BIN;1", 0},
    };
    for (const auto &c : cases) {
        rpctest::Request r;
        r.padTo(c.nameAt).text(c.name).padTo(c.sendSize);
        const u32 at = 0x00190000;
        EXPECT_EQ(c.found, callAt(rpcCdvdSearchServer, 0, r, at)[0]) << c.name;
        if (!c.found)
            continue;
        const u8 *out = eeMemRam + at;
        EXPECT_NE(0u, word(at)) << "first sector";
        // The leading backslash is dropped and the version suffix kept, so the long name is cut to
        // "LONGER_NAME_THA" while "SYSTEM.CNF;1" fits whole.
        EXPECT_EQ(std::string(c.name + 1).substr(0, 15), std::string((const char *)out + 8)) << "15 characters";
        EXPECT_EQ(0, out[23]);
        // Second, minute, hour, day and month are plain binary, but the year is two BCD bytes with
        // the century first.
        const u8 date[8] = {30, 20, 10, 31, 12, 0x19, 0x99, 0};
        EXPECT_EQ(0, memcmp(out + 24, date, 8)) << c.name;
    }
    rpctest::Request odd;
    odd.padTo(36).text("\\SYSTEM.CNF;1").padTo(290);
    EXPECT_EQ(0u, callAt(rpcCdvdSearchServer, 0, odd, 0x00190000)[0]) << "an unknown send size";
}

TEST_F(RpcCdvd, DriveAnswers)
{
    rpctest::Request none;
    EXPECT_EQ(1u, call(rpcCdvdInitServer, 0, none)[0]);
    EXPECT_EQ(0u, call(rpcCdvdInitServer, 1, none)[0]);
    EXPECT_EQ(2u, call(rpcCdvdReadyServer, 0, none)[0]);
    EXPECT_EQ(0u, call(rpcCdvdReadyServer, 3, none)[0]);
    EXPECT_EQ(0u, call(rpcCdvdStubServer, 7, none)[0]);
    struct {
        u32 function, answer;
    } scmd[] = {{12, 10}, {14, 1}, {15, 1}, {16, 1}, {22, 1}, {40, 0}};
    for (const auto &c : scmd)
        EXPECT_EQ(c.answer, call(rpcCdvdSCmdServer, c.function, none)[0]) << c.function;
    // Function 34 stores a mode that function 3 reports in later calls; returning to 1 shows that
    // the change works both ways.
    struct {
        u32 mode, answer;
    } modes[] = {{1, 18}, {0, 20}, {1, 18}};
    for (const auto &m : modes) {
        rpctest::Request set;
        set.word(m.mode);
        EXPECT_EQ(1u, call(rpcCdvdSCmdServer, 34, set)[0]);
        EXPECT_EQ(m.answer, call(rpcCdvdSCmdServer, 3, none)[0]) << m.mode;
    }
    rpctest::Request changed, ask;
    changed.word(0);
    ask.word(2);
    // This call has to come first: sending 0 raises the flag that the next call asks for with 2.
    call(rpcCdvdSCmdServer, 5, changed);
    EXPECT_EQ(1u, call(rpcCdvdSCmdServer, 5, ask)[1]) << "the disc-change flag";
    rpctest::Request nine;
    // Function 9 answers with the second word sent, so it needs a request of its own, unlike the
    // functions tried with an empty one.
    nine.word(0).word(0x4321);
    struct {
        u32 function, answer;
    } ncmd[] = {{5, 1}, {6, 1}, {7, 1}, {8, 1}, {14, 2}, {20, 0}};
    for (const auto &c : ncmd)
        EXPECT_EQ(c.answer, call(rpcCdvdNCmdServer, c.function, none)[0]) << c.function;
    EXPECT_EQ(0x4321u, call(rpcCdvdNCmdServer, 9, nine)[0]);
}

} // namespace
