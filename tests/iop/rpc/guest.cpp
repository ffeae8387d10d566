// Guest programs calling the host-side RPC servers through real SIF RPC
// packets and the kernel's DMA syscall, run by the headless runner in a
// working directory of their own with a "host/" folder and a disc image.
#include "tests/iop/files/cdfs_disc.h"
#include "fixture.h"
#include "support/runner.h"

namespace {

class RpcGuest : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        mkdir("host/data", 0755);
        for (int i = 0; i < 120; i++)
            fileText += (char)('A' + i % 26);
        writeHostFile("host/data/file.bin", fileText);
        iso = testdisc::buildImageFile({{"SYSTEM.CNF", "BOOT2 = cdrom0:\\MAIN.ELF;1\n"}}, false);
    }

    // env: more variables for the runner; args: more of its options.
    RunnerResult run(const char *program, const std::string &env = "", const std::string &args = "")
    {
        return runRunner(args + " " + guestProgram("ee", program),
                         "cd '" + work + "' && VORNA_TEST_CDVD_ISO='" + iso + "' " + env);
    }

    std::string fileText, iso;
};

TEST_F(RpcGuest, FilesOnTheHostAndTheDisc)
{
    RunnerResult r = run("rpc_files");
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {
        "open data 3", "read 100", "text " + fileText.substr(0, 100),
        "head 8", "tail 12", "head address ok 1", "tail address ok 1",
        "size 120", "back 4", "read again 5", "text EFGHI", "close 0",
        "open out 3", "write 20", "close out 0", "read out 20", "text written by the guest",
        "escape -1", "absolute -1",
        "cd descriptor 1", "cd read 27", "cd text BOOT2 = cdrom0:\\MAIN.ELF;1", "cd size 27", "cd close 0",
        "cd missing -1",
        "read into bios -1", "read into rom1 -1", "bios kept 1", "dump 32", "dump matches 1",
        "done",
    });
    EXPECT_EQ("written by the guest", readHostFile(work + "/host/out.txt"));
    EXPECT_EQ(32u, readHostFile(work + "/host/bios.bin").size());
    EXPECT_EQ(std::set<std::string>({".", "..", "host"}), listDir(work));
    EXPECT_EQ(std::set<std::string>({".", "..", "data", "out.txt", "bios.bin"}), listDir(work + "/host"));
}

TEST_F(RpcGuest, CompletionFormsCountTheirSemaphore)
{
    RunnerResult r = run("rpc_completion");
    EXPECT_EQ(0, r.status) << r.out;
    // Each call counts the client's semaphore once; a completion record
    // naming the same semaphore counts it once more.
    expectLines(r.out, {
        "version 30303032", "call counts 1",
        "open 3", "open result 3", "open record 1", "open counts 2",
        "read 40", "read result 40", "read head 12", "read tail 12", "read record 1",
        "text " + fileText.substr(0, 40), "read counts 2",
        "lseek 1", "lseek result 120",
        "close 0", "close record 1", "lseek and close counts 4", "done",
    });
}

TEST_F(RpcGuest, HeapAllocateFreeAndAgain)
{
    RunnerResult r = run("rpc_heap");
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {"allocate 100 00001600", "allocate 300 00001700", "free 0", "allocate 200 00001600",
                        "free again -1", "done"});
}

TEST_F(RpcGuest, CdFileServerWritesBehindTheRequest)
{
    RunnerResult r = run("rpc_cdfs");
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {"find 1", "size 27", "name SYSTEM.CNF;1", "missing 0", "untouched 1", "list 1", "next 1",
                        "listed SYSTEM.CNF;1", "done"});
}

TEST_F(RpcGuest, LogServers)
{
    RunnerResult r = run("rpc_log");
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {"log server line", "text log without newline|", "stub log line", "stub 2 00000001",
                        "stub 9 00000000", "stub 17 ffffffff", "done"});
}

// What the program wrote, one write per character or many lines in one:
// the console shows exactly those bytes after the boot lines.
TEST_F(RpcGuest, ConsoleWritesPrintExactlyTheirText)
{
    const struct {
        const char *program;
        const char *text;
    } cases[] = {
        {"rpc_putchar", "one character at a time\nand a second line\n"},
        {"rpc_printf", "hello from printf: -42 text 0xbeef !\nand a second line\nprintf returned 55\n"},
    };
    const std::string booted = "* VORNA *: ExecuteBios Complete\n";
    for (const auto &c : cases) {
        RunnerResult r = run(c.program);
        EXPECT_EQ(0, r.status) << r.out;
        size_t at = r.out.find(booted);
        ASSERT_NE(std::string::npos, at) << r.out;
        EXPECT_EQ(c.text, r.out.substr(at + booted.size())) << c.program;
    }
}

TEST_F(RpcGuest, PadStateThroughThePadServer)
{
    // The scripted pad: id 0x41, a dropped byte, then 0xBF 0xFF held.
    RunnerResult r = run("rpc_pad", "VORNA_TEST_PAD1_BYTES='41 5A BF FF'");
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {"open 1", "pad 0000bfff", "count reached 3 1", "record byte 4 6", "done"});
}

TEST_F(RpcGuest, AServerThatIopCodeRegistered)
{
    RunnerResult r = run("rpc_iop_server", "", "--iop " + guestProgram("iop", "hle_server"));
    EXPECT_EQ(0, r.status) << r.out;
    expectLines(r.out, {"sifcmd: sceSifRegisterRpc", "sifcmd: sceSifRpcLoop", "sifServerCall found c0ffee0 call 5",
                        "reply 47", "size 12", "done"});
}

} // namespace
