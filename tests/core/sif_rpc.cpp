// SIF RPC through the kernel's DMA syscall, driven by the guest program
// tests/guest/ee/sif_rpc.c on a machine booted with the built-in kernel.
// Recording servers stand in the server table for two ids; the program's
// globals and the recordings show what each call did.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/disc_boot.h"
#include "core/ee_machine.h"
#include "core/hle/hle.h"
#include "core/hle/sif_rpc.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "platform/output.h"
#include "support/ee_guest.h"
#include "support/paths.h"

namespace {

// Boots the machine and runs one guest program to its end in SetUpTestSuite; most tests then only
// inspect what it left in its globals, in recorded and in console. recordCall answers for both
// ids, notes what it was handed and writes a recognisable reply. The later tests act on the
// machine themselves, changing the server table or calling the syscall handlers directly. Tests
// that read the run's console text must come before HostileRecordsAreRefused, which clears it.
const u32 RecServer = 0x5EC00001, RecServer2 = 0x5EC00002;

// Holds copies instead of the pointers in RpcCall, so a record stays valid when guest memory
// changes after the call.
struct Recorded {
    u32 server;   // from the packet view
    u32 function;
    bool hasSend;
    u32 sendAddress;
    std::vector<u8> send;
    u32 receiveSize;
    s32 sema1, sema3; // counts when the server ran
};

std::vector<Recorded> recorded;
std::string console;

void recordCall(const RpcCall &c)
{
    Recorded r{};
    EXPECT_EQ(sizeof(SifRpcPacket), c.packetSize);
    SifRpcPacket p;
    memcpy(&p, c.packet, sizeof p);
    r.server = p.serverId;
    r.function = c.function;
    r.hasSend = c.send != nullptr;
    r.sendAddress = c.sendAddress;
    // A call without send data leaves the vector empty; hasSend tells that apart from an empty
    // view.
    if (c.send)
        r.send.assign(c.send, c.send + c.sendSize);
    r.receiveSize = c.receiveSize;
    // Read while the server is running, so these show which counts were made before it was called.
    r.sema1 = hleSemaphores[1].block[0];
    r.sema3 = hleSemaphores[3].block[0];
    // Four words fill the guest's 16-byte receive buffer, and the value of each gives its
    // position.
    for (u32 k = 0; k < 4; k++)
        rpcReply(c, k, 0x600D0000 + k);
    recorded.push_back(r);
}

class SifRpc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        config.Cpu = 1;
        config.PsxOut = 1;
        snprintf(config.Bios, sizeof config.Bios, "HLE");
        ASSERT_EQ(0, eeMachineInit());
        // Saved before the recorders are registered, so TearDownTestSuite can restore the table
        // without them.
        memcpy(savedServers, sifRpcServers, sizeof savedServers);
        ASSERT_EQ(0, sifRpcRegisterServer(RecServer, recordCall));
        ASSERT_EQ(0, sifRpcRegisterServer(RecServer2, recordCall));
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
        memset(hleSemaphores, 0, sizeof hleSemaphores);
        sifRegister4 = sifRegister4Toggle = 0;
        // A starting value that differs from the "2430" expected after the guest's reset request,
        // so the change can be seen.
        memcpy(ioprpVersion, "2000", 4);
        eeMachineReset();
        ExecuteBios();
        std::string error;
        ASSERT_TRUE(eeGuestLoad(guestProgram("ee", "sif_rpc"), &program, &error)) << error;
        // The limit makes a stuck guest end as a failure. If an assertion above fails, ran keeps
        // its initial false and SetUp fails each test as well.
        ran = eeGuestRun(program, 20000000);
        platformSetConsoleHook(nullptr, nullptr);
    }

    static void TearDownTestSuite() { memcpy(sifRpcServers, savedServers, sizeof savedServers); }

    void SetUp() override { ASSERT_TRUE(ran) << "sif_rpc did not reach its end; pc = " << std::hex << eeRegs.pc; }

    // The index counts 32-bit words from the symbol. A symbol address of 0 is reported as a
    // failure.
    static u32 word(const char *symbol, u32 index = 0)
    {
        u32 at = eeGuestSymbol(program, symbol);
        EXPECT_NE(0u, at) << symbol;
        return eeGuestRead32(at + 4 * index);
    }

    // Returns the first matching call, or null with a failure noted. The pointer goes into the
    // recorded vector, so a further recorded call may invalidate it.
    static const Recorded *callOf(u32 function)
    {
        for (const Recorded &r : recorded)
            if (r.function == function)
                return &r;
        ADD_FAILURE() << "no call of function " << function;
        return nullptr;
    }

    // Static because the suite's single guest run fills them and GoogleTest creates a new fixture
    // object for each test.
    static inline SifRpcServerEntry savedServers[SIF_RPC_SERVER_SLOTS];
    static inline EeGuestProgram program;
    static inline bool ran;
};

TEST_F(SifRpc, BindThenCallReachesTheServerWithTheGuestsBytes)
{
    EXPECT_EQ(1u, word("bind_v0"));
    EXPECT_EQ(RecServer, word("bound_server"));
    EXPECT_EQ(1u, word("call_v0"));
    const Recorded *r = callOf(7);
    ASSERT_TRUE(r);
    EXPECT_EQ(RecServer, r->server);
    std::vector<u8> sent(20);
    memcpy(sent.data(), eeMemRam + eeGuestSymbol(program, "send_data"), 20);
    // Checking guest memory against literal bytes first ensures that the comparison with the
    // recording is not between two equally wrong copies.
    EXPECT_EQ(std::vector<u8>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0x80}), sent);
    EXPECT_EQ(sent, r->send);
    EXPECT_EQ(eeGuestSymbol(program, "send_data"), r->sendAddress);
    EXPECT_EQ(16u, r->receiveSize);
    for (u32 k = 0; k < 4; k++)
        EXPECT_EQ(0x600D0000 + k, word("receive", k));
    // The call cleared bit 0 of the record word.
    EXPECT_EQ(0xFFFFFFFEu, word("record_after"));
}

TEST_F(SifRpc, SemaphoresCountBeforeTheServerRuns)
{
    // Semaphore 3: once by the bind, once more by the call, before it ran.
    const Recorded *first = callOf(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(2, first->sema3);
    // Semaphore -1 counts semaphore 1; the bind of such a client counts none.
    const Recorded *noSema = callOf(8);
    ASSERT_TRUE(noSema);
    EXPECT_EQ(first->sema1 + 1, noSema->sema1);
    EXPECT_EQ(3, noSema->sema3);
}

TEST_F(SifRpc, EndFunctionRunsAfterTheServerOnlyWhenAsked)
{
    EXPECT_EQ(1u, word("end_calls"));
    EXPECT_EQ(0x1234u, word("end_arg_seen"));
    // This is word 0 of recordCall's reply, so the end function saw the buffer after the server
    // had written it.
    EXPECT_EQ(0x600D0000u, word("end_saw_reply"));
}

TEST_F(SifRpc, UnknownIdsGetTheFixedReply)
{
    EXPECT_EQ(1u, word("unknown_v0"));
    EXPECT_NE(std::string::npos, console.find("UNHANDLED SERVER 777700 call 3\n")) << console;
    struct {
        const char *buffer;
        // 0xCCCCCCCC marks a word that the reply must leave untouched.
        std::vector<u32> words;
    } cases[] = {
        {"unknown_reply", {1, 1, 0xCCCCCCCC}},
        {"short_reply", {1, 0xCCCCCCCC}}, // a 4-byte buffer gets no word 1
        {"reply_905", {768, 1}},
    };
    for (auto &c : cases)
        for (u32 k = 0; k < c.words.size(); k++)
            EXPECT_EQ(c.words[k], word(c.buffer, k)) << c.buffer << " word " << k;
}

TEST_F(SifRpc, ViewsStopWhereTheGuestsMemoryDoes)
{
    // One descriptor: no send data at all.
    EXPECT_EQ(1u, word("single_v0"));
    const Recorded *single = callOf(9);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->hasSend);
    EXPECT_TRUE(single->send.empty());
    EXPECT_EQ(16u, single->receiveSize);
    // Send data past the end of RAM is left out, with a console line.
    const Recorded *outside = callOf(11);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->hasSend);
    // Only 8 of the 64 bytes lie below the end of RAM at 0x02000000; the view is withheld
    // entirely, not cut to 8.
    EXPECT_NE(std::string::npos, console.find("send data at 0x01FFFFF8 (64 bytes) is not mapped")) << console;
    // So is a receive buffer: the fixed reply is not written there.
    EXPECT_EQ(1u, word("outside_v0"));
    EXPECT_EQ(0xCCCCCCCCu, word("end_of_ram_after"));
}

TEST_F(SifRpc, HostServersOfTheTableAnswer)
{
    EXPECT_NE(std::string::npos, console.find("sif says hello\n")) << console;
    // The cast gives both sides of the comparison the same function pointer type.
    EXPECT_EQ((SifRpcServerFn)recordCall, sifRpcFindServer(RecServer));
    EXPECT_EQ(nullptr, sifRpcFindServer(0x00777700));
}

TEST_F(SifRpc, DescriptorCountAndUnmappedPacket)
{
    // Neither 0 nor 1, the results seen for refused and accepted transfers: a count of zero leaves
    // v0 alone.
    EXPECT_EQ(0x5A5Au, word("zero_count_v0"));
    EXPECT_EQ(0u, word("unmapped_v0"));
    EXPECT_NE(std::string::npos, console.find("packet at 0x14000000")) << console;
}

TEST_F(SifRpc, IopResetPicksTheVersionOfADiscImage)
{
    EXPECT_EQ(1u, word("reset_v0"));
    // The version is four characters, so the length is given instead of relying on a terminator.
    EXPECT_EQ(std::string("2430"), std::string(ioprpVersion, 4));
}

TEST_F(SifRpc, OtherSifSyscallsAnswerFixedValues)
{
    EXPECT_EQ(0x20000u, word("getreg", 0));
    EXPECT_EQ(0x60000u, word("getreg", 1));
    EXPECT_EQ(0x20000u, word("getreg", 2));
    EXPECT_EQ(0u, word("getreg_zero"));
    EXPECT_EQ(0x60000u, word("getreg_other"));
    EXPECT_EQ(1u, word("setreg_flag"));
    EXPECT_EQ(0xFFFFFFFFu, word("dmastat"));
}

TEST_F(SifRpc, RegistrationReplacesAndRemoves)
{
    const u32 id = 0x5EC0FFFF;
    ASSERT_EQ(0, sifRpcRegisterServer(id, recordCall));
    EXPECT_EQ((SifRpcServerFn)recordCall, sifRpcFindServer(id));
    ASSERT_EQ(0, sifRpcRegisterServer(id, nullptr));
    EXPECT_EQ(nullptr, sifRpcFindServer(id));
    // A full table refuses a new id but still replaces a known one.
    SifRpcServerEntry before[SIF_RPC_SERVER_SLOTS];
    // The loop below uses up the free slots, so the table is kept aside and put back at the end.
    memcpy(before, sifRpcServers, sizeof before);
    u32 next = 0x5EC10000;
    // Stops at the first refusal, which leaves next holding the id that did not fit.
    while (sifRpcRegisterServer(next, recordCall) == 0)
        next++;
    EXPECT_EQ(nullptr, sifRpcFindServer(next));
    EXPECT_EQ(0, sifRpcRegisterServer(RecServer, recordCall));
    memcpy(sifRpcServers, before, sizeof before);
}

// Packets, clients and sizes that point anywhere: every span is checked,
// nothing is read or written outside EE RAM, and the syscall returns.
TEST_F(SifRpc, HostileRecordsAreRefused)
{
    const u32 desc = 0x00180000, pkt = 0x00180100, client = 0x00180200, ra = 0x00100400;
    struct Case {
        const char *name;
        u32 packetAt;
        // Element i lies at byte 8 + 4 * i: element 5 at +28 is the client address and element 11
        // at +52 the server id, the last word of a 56-byte packet.
        std::vector<u32> packet; // from +8: command, option, 0, 0, +24 ...
        u32 sendSource, count;
        u64 v0;
        const char *line; // expected on the console, or ""
    } cases[] = {
        {"descriptor count past the address space", pkt, {}, 0, 0x7FFFFFFF, 0, "descriptor 2147483646"},
        {"packet in its last bytes of RAM", 0x01FFFFF0, {SIF_CMD_RPC_CALL}, 0, 1, 0, "runs past its memory"},
        {"client outside memory", pkt, {SIF_CMD_RPC_CALL, 0, 0, 0, 0, 0xFFFFFFF8, 0x7001, 0, 0, 0, 1, RecServer}, 0, 1,
         1, "RPC client at 0xFFFFFFF8 is not mapped"},
        {"sizes past the end of RAM", pkt,
         {SIF_CMD_RPC_CALL, 0, 0, 0, 0, client, 0x7002, 0x80000000, 0x01FFFFF0, 0xFFFFFFFF, 0, 0x00777700}, 0x01FFFFFF,
         2, 1, "receive buffer at 0x01FFFFF0 (4294967295 bytes) is not mapped"},
        {"reset text running off the end of RAM", 0x01FFFFE0, {SIF_CMD_IOP_RESET, 0, 0, 0, 0x6F726463, 0x3A30626D},
         0, 1, 1, ""},
    };
    // Clears what the guest run left there, so the cases at the end of RAM see only their own
    // bytes.
    memset(eeMemRam + 0x01FFFF00, 0, 0x100);
    memset(eeMemRam + client, 0, sizeof(SifRpcClient));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
        size_t before = recorded.size();
        // Two 16-byte descriptors, the send data and then the packet, whose descriptor has to be
        // the last one counted.
        u32 d[8] = {c.sendSource, 0x30000, 0, 0, c.packetAt, 0x20000, 56, 0};
        u32 *last = d + (c.count == 2 ? 4 : 0);
        // With any count but 2 the packet's descriptor is moved into the first slot. For
        // 0x7FFFFFFF the last index is 2147483646, and 16 times that exceeds a 32-bit address.
        if (c.count != 2)
            memcpy(last, d + 4, 16);
        ASSERT_TRUE(eeMemCopyTo(desc, d, sizeof d));
        std::vector<u32> words = {0, 0};
        words.insert(words.end(), c.packet.begin(), c.packet.end());
        // Keeps the copy inside RAM. At 0x01FFFFE0 there are 32 bytes of room and 8 words to
        // write, so the reset text reaches the last byte without a terminator.
        u32 room = c.packetAt >= 0x01FFFF00 ? 0x02000000 - c.packetAt : 4 * (u32)words.size();
        memcpy(eeMemRam + c.packetAt, words.data(), std::min<u32>(room, 4 * (u32)words.size()));
        eeRegs.gpr[4].UD[0] = desc;
        eeRegs.gpr[5].UD[0] = c.count;
        eeRegs.gpr[31].UD[0] = ra;
        // A value that no case expects back, so the 0 or 1 checked below must have been written by
        // the call.
        eeRegs.gpr[2].UD[0] = 0x5A5A;
        sceSifSetDma_isceSifSetDma();
        platformSetConsoleHook(nullptr, nullptr);
        EXPECT_EQ(ra, eeRegs.pc);
        EXPECT_EQ(c.v0, eeRegs.gpr[2].UD[0]);
        if (*c.line) {
            EXPECT_NE(std::string::npos, console.find(c.line)) << console;
        }
        // A call whose client is gone still reaches its server.
        if (c.packet.size() > 11 && c.packet[11] == RecServer) {
            // The size test comes first because shorter packets have no element 11. The server
            // must run exactly once even though the client record cannot be updated.
            EXPECT_EQ(before + 1, recorded.size());
        }
    }
    // The unterminated reset text must leave the version set by the guest run in place.
    EXPECT_EQ(std::string("2430"), std::string(ioprpVersion, 4));
}

// Syscall 120 leaves SIF0's CHCR, read back after the chain start, below
// the caller's stack pointer.
TEST_F(SifRpc, SetDChainStoresTheChannelControlBelowSp)
{
    const u32 sp = 0x00180000, ra = 0x00100400;
    eeRegs.gpr[29].UD[0] = sp;
    eeRegs.gpr[31].UD[0] = ra;
    // A marker, so that the value read back must have been stored by the syscall.
    eeMemPoke32(sp - 16, 0xDEADBEEF);
    sceSifSetDChain_isceSifSetDChain();
    EXPECT_EQ(ra, eeRegs.pc);
    // The word goes below the stack pointer, but the pointer itself must not move.
    EXPECT_EQ(sp, eeRegs.gpr[29].UL[0]);
    u32 chcr = 0;
    ASSERT_TRUE(eeMemPeek32(sp - 16, &chcr));
    EXPECT_EQ(0x84u, chcr); // the start ran and ended at once
}

} // namespace
