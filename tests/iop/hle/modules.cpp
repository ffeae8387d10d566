// The HLE IRX modules: the export stubs after reset, thbase's parameter
// checks, the server registry and calls into servers that IOP code
// registers, and ioman over "host/".
#include <cstring>
#include <string>

#include "iop/iop_cpu.h"
#include "iop/hle/bios.h"
#include "iop/hle/modules.h"
#include "iop/iop_memory.h"
#include "tests/iop/rpc/fixture.h"
#include "support/iop_guest.h"

namespace {

// Each test starts with a reset IOP and a freshly installed HLE BIOS. A test then either jumps
// straight into an export through call(), or loads a guest program with loadHle() and lets IOP
// code use the exports itself. Both routes share iopRegs, the server registry and the ioman table
// with the host side, so results are read back from those and from the captured console text.
class IopHleModules : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        iopGuestReset();
        // The flag and the stubs are set up after the guest reset, so the tests see what the init
        // leaves behind.
        config.HleBios = 1;
        iopHleBiosInit();
    }
    void TearDown() override
    {
        // Some tests leave descriptors open while others expect their first open to answer 1, so
        // the ioman state must not outlive a test.
        iomanReset();
        config.HleBios = 0;
        RpcTest::TearDown();
    }

    // Runs export slot n as IOP code calling it would.
    u32 call(u32 slot, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0)
    {
        // Follows the MIPS calling convention: arguments in a0 to a2 (registers 4 to 6), return
        // address in ra (31), result in v0 (2). The ra value is a marker; an export has to leave
        // pc there, just as a real function return would.
        iopRegs.gpr[4] = a0;
        iopRegs.gpr[5] = a1;
        iopRegs.gpr[6] = a2;
        iopRegs.gpr[31] = 0x80001234;
        iopHleOpTable[slot]();
        EXPECT_EQ(0x80001234u, iopRegs.pc) << "slot " << slot;
        return iopRegs.gpr[2];
    }

    // Loads the program, then installs the HLE BIOS under it.
    static void loadHle(const char *name, IopGuestProgram *p)
    {
        ASSERT_TRUE(iopGuestLoad(name, p)) << p->error;
        // iopGuestLoad has set the program's entry pc and stack. They are kept across
        // iopHleBiosInit so that the program still starts at its own entry whatever the init does
        // to the registers.
        u32 pc = iopRegs.pc, sp = iopRegs.gpr[29];
        config.HleBios = 1;
        iopHleBiosInit();
        iopRegs.pc = pc;
        iopRegs.gpr[29] = sp;
    }

    // Copies the string with its terminator. The default address is the same for every call, so a
    // second string overwrites the first.
    u32 text(const char *t, u32 at = 0x80180000)
    {
        EXPECT_TRUE(iopMemCopyTo(at, t, (u32)strlen(t) + 1));
        return at;
    }
};

TEST_F(IopHleModules, ResetPlantsTheStubsAndTheFileioServer)
{
    struct {
        u32 address, word;
    } stubs[] = {
        {0x100000, 0xEC000008}, {0x100004, 0xEC00000C}, {0x100028, 0xEC000015}, {0x100030, 0xEC000017},
        {0x100034, 0xEC000018}, {0x100050, 0xEC00001F}, {0x1000B0, 0xEC000037}, {0x1000E8, 0xEC000045},
        {0x1000EC, 0xEC000048}, {0x1000F0, 0xEC000049}, {0x1000F4, 0xEC00004C}, {0x100104, 0xEC000050},
        {0x100108, 0xEC000054},
    };
    for (const auto &s : stubs)
        EXPECT_EQ(s.word, iopGuestWord(s.address)) << std::hex << s.address;
    EXPECT_EQ(1u, sifServerTable[0].used);
    EXPECT_EQ(0x80000001u, sifServerTable[0].id);
    // The entry is the address of a stub checked above, so the built-in server is registered by an
    // IOP address just like one from a module.
    EXPECT_EQ(0x100050u, sifServerTable[0].entry);
    EXPECT_EQ(0u, sifServerTable[1].used);
}

TEST_F(IopHleModules, CreateThreadChecksItsParameters)
{
    // The pairs pin the limits: priority 125 passes and 126 fails, stack 0x130 passes and 0x12F
    // fails, and the entry must be word aligned. Errors are 16-bit negatives without sign
    // extension: 0xFE6F is -401 in 16 bits but arrives as a positive 32-bit value.
    struct {
        u32 attr, entry, stack, priority, answer;
    } cases[] = {
        {0, 0x10000, 0x800, 32, 1},
        {0x2000000, 0x10000, 0x800, 32, 0xFE6F},
        {0, 0x10000, 0x800, 126, 0xFE6D},
        {0, 0x10002, 0x800, 32, 0xFE6E},
        {0, 0x10000, 0x12F, 32, 0xFE6C},
        {0, 0x10000, 0x130, 125, 1},
    };
    for (const auto &c : cases) {
        u32 block[5] = {c.attr, 0, c.entry, c.stack, c.priority};
        ASSERT_TRUE(iopMemCopyTo(0x80180000, block, sizeof block));
        EXPECT_EQ(c.answer, call(12, 0x80180000)) << c.priority << " " << c.stack;
    }
    EXPECT_NE(std::string::npos, console.find("thbase: CreateThread\n"));
}

TEST_F(IopHleModules, TheThirtyThirdServerIsRefused)
{
    // Starts at 1 because the fileio server already holds entry 0; the loop fills exactly the rest
    // of the table.
    for (u32 i = 1; i < IOP_HLE_SERVERS; i++)
        sifAddServer(0x1000 + i, 0x80020000);
    EXPECT_EQ(std::string::npos, console.find("reached max"));
    sifAddServer(0x2000, 0x80020000);
    EXPECT_NE(std::string::npos, console.find("sifAddServer reached max!!!\n"));
    for (const SifServerEntry &e : sifServerTable)
        EXPECT_NE(0x2000u, e.id);
    // The filler shows that a call to an unknown server fails without touching the reply buffer.
    u32 reply = 0xCCCCCCCC;
    EXPECT_FALSE(sifServerCall(0x2000, 7, nullptr, 0, (u8 *)&reply, 4));
    EXPECT_NE(std::string::npos, console.find("UNHANDLED SERVER 2000 call 7\n"));
    EXPECT_EQ(0xCCCCCCCCu, reply);
}

TEST_F(IopHleModules, AServerRegisteredByIopCodeAnswersCalls)
{
    IopGuestProgram p;
    ASSERT_NO_FATAL_FAILURE(loadHle("hle_server", &p));
    ASSERT_TRUE(iopHleRunUntil(IOP_HLE_RETURN_ROM, 1000000, "module start"));
    EXPECT_NE(std::string::npos, console.find("sifcmd: sceSifRegisterRpc\nsifcmd: sceSifRpcLoop\n")) << console;

    u32 send[3] = {21, 0, 0}, reply[2] = {};
    EXPECT_TRUE(sifServerCall(0x0C0FFEE0, 5, (const u8 *)send, sizeof send, (u8 *)reply, sizeof reply));
    EXPECT_EQ(47u, reply[0]);
    EXPECT_EQ(12u, reply[1]);
    EXPECT_NE(std::string::npos, console.find("sifServerCall found c0ffee0 call 5\n"));
    // The call ran server code on the IOP, yet pc is back where the module start left it.
    EXPECT_EQ(IOP_HLE_RETURN_ROM, iopRegs.pc);
}

TEST_F(IopHleModules, AServerCallDoesNotWaitForEverOnABusyIop)
{
    sifAddServer(0x0C0FFEE1, IOP_HLE_FILEIO_STUB);
    // Idle: nothing to wait for, and nothing said.
    iopRegs.pc = IOP_HLE_IDLE;
    u32 request[4] = {0, 0, 0, 0};
    sifServerCall(0x0C0FFEE1, 255, (const u8 *)request, sizeof request, (u8 *)request, sizeof request);
    EXPECT_EQ(std::string::npos, console.find("did not return")) << console;
    EXPECT_EQ(0x30303032u, request[0]) << "the fileio server's version";
    // Stuck in a loop of its own: the wait gives up with one line.
    IopGuestProgram p;
    ASSERT_NO_FATAL_FAILURE(loadHle("iop_spin", &p));
    u32 pc = iopRegs.pc;
    // loadHle ran iopHleBiosInit again, so the server is registered anew. The pc is put back
    // afterwards so that the call finds the IOP inside the spinning program.
    sifAddServer(0x0C0FFEE1, IOP_HLE_FILEIO_STUB);
    iopRegs.pc = pc;
    // Clears the version left by the first call; otherwise the last check would pass even if the
    // second call did nothing.
    request[0] = 0;
    sifServerCall(0x0C0FFEE1, 255, (const u8 *)request, sizeof request, (u8 *)request, sizeof request);
    EXPECT_NE(std::string::npos, console.find("code before a server call did not return")) << console;
    EXPECT_EQ(0x30303032u, request[0]) << "the call still runs";
}

TEST_F(IopHleModules, IomanOpensHostFilesOnly)
{
    writeHostFile("host/SYSTEM.CNF", "BOOT2 = cdrom0:\\MAIN.ELF;1\n");
    // Open takes its path in a1 and its mode in a2. The device prefix, the backslash and the ";1"
    // version are dropped, which gives host/SYSTEM.CNF.
    u32 fd = call(24, 0, text("cdrom0:\\SYSTEM.CNF;1"), 1);
    ASSERT_EQ(1u, fd);
    EXPECT_NE(std::string::npos, console.find("opening host/SYSTEM.CNF\n")) << console;
    EXPECT_EQ(5u, call(26, fd, 0x80181000, 5));
    char got[6] = {};
    ASSERT_TRUE(iopMemCopyFrom(got, 0x80181000, 5));
    EXPECT_STREQ("BOOT2", got);
    // Seeking 0 from the end (whence 2) answers the file size: the line written above is 27 bytes
    // with its newline.
    EXPECT_EQ(27u, call(28, fd, 0, 2));
    EXPECT_EQ(2u, call(24, 0, text("host:SYSTEM.CNF"), 1)) << "a second descriptor";

    struct {
        const char *path;
        const char *why;
    } refused[] = {
        {"host:../outside", "leaves host/"},
        {"host:/etc/passwd", "absolute"},
        {"host:missing", "no such file"},
        {"mc0:save", "an unknown device"},
    };
    for (const auto &r : refused)
        EXPECT_EQ(0xFFFFFFFFu, call(24, 0, text(r.path), 1)) << r.why;
    // Descriptors are one-based, so index 2 is descriptor 3, the next one free after the two
    // successful opens.
    EXPECT_EQ(IOMAN_FREE, iomanFiles[2].state) << "failed opens keep no record";
    EXPECT_EQ(0u, call(25, fd));
    EXPECT_EQ(0xFFFFFFFFu, call(26, fd, 0x80181000, 5)) << "a closed descriptor";
    EXPECT_EQ(0xFFFFFFFFu, call(26, 40, 0x80181000, 5)) << "past the table";
}

TEST_F(IopHleModules, AFullFileTableRefusesTheOpen)
{
    // The file exists, so the refusal can come only from the full table.
    writeHostFile("host/a", "x");
    for (u32 i = 1; i <= IOMAN_FILES; i++)
        iomanFiles[i - 1].state = IOMAN_DEVICE;
    EXPECT_EQ(0xFFFFFFFFu, call(24, 0, text("host:a"), 1));
    // The faked records have no device behind them, so they are wiped before TearDown resets
    // ioman.
    memset(iomanFiles, 0, sizeof iomanFiles);
}

TEST_F(IopHleModules, DevicesAddedByIopCodeServeTheirFiles)
{
    IopGuestProgram p;
    ASSERT_NO_FATAL_FAILURE(loadHle("hle_device", &p));
    ASSERT_TRUE(iopGuestRun(p));
    struct {
        u32 slot, value;
        const char *what;
    } cases[] = {
        {0, 1, "open takes the first free record"},
        {1, 10, "read answers what the device's read did"},
        {2, 'D', "and the device filled the buffer"},
        {3, 41, "lseek"},
        {4, 101, "close, with the caller's descriptor in a0"},
        {5, 1, "the record was freed by close"},
        {6, 0xFFFFFFFF, "an unknown device"},
        {8, 0x201, "the open operation saw the mode"},
    };
    // The guest program stores its answers in its results array, and the host compares them once
    // it has finished.
    for (const auto &c : cases)
        EXPECT_EQ(c.value, iopGuestArray(p, "results", c.slot)) << c.what;
    char path[32] = {};
    ASSERT_TRUE(iopMemCopyFrom(path, iopGuestSymbol(p, "opened_path"), 31));
    EXPECT_STREQ("some/file", path);
    EXPECT_NE(std::string::npos, console.find("dev, test device\n")) << console;
}

TEST_F(IopHleModules, TheIopFileioServerGoesThroughIoman)
{
    writeHostFile("host/data.txt", "fileio through the IOP");
    // The request holds the mode in its first word and the path from byte 4. The reply goes into
    // the same buffer, with the descriptor replacing the mode.
    u8 request[64] = {1};
    snprintf((char *)request + 4, sizeof request - 4, "host:data.txt");
    ASSERT_TRUE(sifServerCall(0x80000001, 0, request, sizeof request, request, sizeof request));
    u32 fd;
    memcpy(&fd, request, 4);
    EXPECT_EQ(1u, fd);
    // The words are descriptor, EE address and length; the first comes back as the number of bytes
    // read.
    u32 read[3] = {fd, 0x00180000, 7};
    ASSERT_TRUE(sifServerCall(0x80000001, 2, (const u8 *)read, sizeof read, (u8 *)read, sizeof read));
    EXPECT_EQ(7u, read[0]);
    EXPECT_EQ(0, memcmp(eeMemRam + 0x00180000, "fileio ", 7)) << "read into EE RAM through the IOP's window";
}

TEST_F(IopHleModules, ChangeThSwitchesRegisterSets)
{
    memset(iopHleThreadTable, 0, sizeof iopHleThreadTable);
    // Entry 0 is marked in use as the running thread, so OpenTh hands out entry 1.
    iopHleThreadTable[0].state = 2;
    iopHleThreadCurrent = 0;
    iopRegs.gpr[4] = 0x80020000; // OpenTh(pc, sp, gp)
    iopRegs.gpr[5] = 0x801E0000;
    iopRegs.gpr[6] = 0x80030000;
    iopRegs.gpr[31] = 0x80001234;
    iopBiosTableB0[0x0E]();
    ASSERT_EQ(1u, iopRegs.gpr[2]);
    struct {
        // Switching to thread 1 enters it at its opening pc. Switching to the current thread or to
        // 9 is refused and simply returns to ra. Switching back to 0 resumes at 0x80005678, the ra
        // saved when it left, not the 0x80009999 set just before the call.
        u32 to, answer, pc;
    } cases[] = {{1, 1, 0x80020000}, {1, 0, 0}, {9, 0, 0}, {0, 1, 0x80005678}};
    for (const auto &c : cases) {
        iopRegs.gpr[4] = c.to;
        iopRegs.gpr[16] = 0x1000 + c.to;
        iopRegs.gpr[31] = c.to == 0 ? 0x80009999 : 0x80005678;
        u32 before = iopRegs.pc = 0x80004444;
        iopBiosTableB0[0x10]();
        if (!c.answer) {
            EXPECT_EQ(0u, iopRegs.gpr[2]) << c.to;
            EXPECT_EQ(iopRegs.gpr[31], iopRegs.pc) << c.to;
            continue;
        }
        (void)before;
        EXPECT_EQ(c.pc, iopRegs.pc) << c.to;
        EXPECT_EQ(c.to, iopHleThreadCurrent);
    }
    EXPECT_EQ(0x801E0000u, iopHleThreadTable[1].gpr[29]) << "the new thread's sp";
    // s0 was 0x1000 + 1 when thread 0 left and 0x1000 just before the switch back, so 0x1001 can
    // only come from the saved set.
    EXPECT_EQ(0x1001u, iopRegs.gpr[16]) << "thread 0 came back with the s0 it left with";
}

} // namespace
