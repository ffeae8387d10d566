// The remote-debugging server over a real loopback connection: a scripted
// DECI2 host drives a guest program through the serve and run threads, then
// hostile streams try to break the server. Every wait is bounded; none of
// them is a measure of speed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/deci2/fixture.h"
#include "debug/deci2/server.h"
#include "frontend/config.h"
#include "frontend/keys.h"
#include "frontend/plugins.h"
#include "platform/output.h"
#include "support/ee_guest.h"
#include "support/paths.h"

namespace {

// What the server logs, for the test thread to wait on.
std::mutex logLock;
std::condition_variable logChanged;
std::vector<std::string> logLines;
int breakAfterCleared = 0;

void collectLog(const char *line, void *)
{
    std::lock_guard<std::mutex> hold(logLock);
    logLines.push_back(line);
    logChanged.notify_all();
}
void collectBreakAfter(void *)
{
    std::lock_guard<std::mutex> hold(logLock);
    breakAfterCleared++;
}

std::string messageBoxText;
void collectBox(const char *text, size_t len, void *) { messageBoxText.assign(text, len); }

// Waits (at most 20 s) until a log line holds `text`.
bool waitForLog(const std::string &text)
{
    std::unique_lock<std::mutex> hold(logLock);
    return logChanged.wait_for(hold, std::chrono::seconds(20), [&] {
        for (const std::string &l : logLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    });
}

// Waits (at most 20 s) until `times` log lines hold `text`.
bool waitForLogCount(const std::string &text, int times)
{
    std::unique_lock<std::mutex> hold(logLock);
    return logChanged.wait_for(hold, std::chrono::seconds(20), [&] {
        int n = 0;
        for (const std::string &l : logLines) n += l.find(text) != std::string::npos;
        return n >= times;
    });
}

bool logHas(const std::string &text)
{
    std::lock_guard<std::mutex> hold(logLock);
    for (const std::string &l : logLines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

class Deci2Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestReset());
        config.HleBios = 1;
        std::string error;
        ASSERT_TRUE(eeGuestLoad(guestProgram("ee", "deci2_target"), &program, &error)) << error;
        {
            std::lock_guard<std::mutex> hold(logLock);
            logLines.clear();
            breakAfterCleared = 0;
        }
        rdbgSetServerHooks({collectLog, nullptr, collectBreakAfter, nullptr});
        rdbgStepCount = 1;
        rdbgStepMode = 0;
        rdbgBreakAt.store(0);
        rdbgBreakAfter.store(0);
        rdbgEeBreakpointCount = 0;
        platformSetMessageBoxHook(collectBox, nullptr);
        messageBoxText.clear();
    }
    void TearDown() override
    {
        if (host >= 0) close(host);
        rdbgStopServer();
        rdbgSetServerHooks({});
        platformSetMessageBoxHook(nullptr, nullptr);
    }

    void startAndConnect()
    {
        ASSERT_EQ(1, rdbgStartServer(nullptr, 0));
        ASSERT_NE(0u, rdbgBoundPort());
        ASSERT_EQ(1, rdbgStartThreads());
        connectHost();
        ASSERT_TRUE(waitForLog("[VORNA] Start serving..."));
    }

    void connectHost()
    {
        host = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(host, 0);
        timeval limit = {20, 0};
        setsockopt(host, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons((u16)rdbgBoundPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, connect(host, (sockaddr *)&to, sizeof to));
    }

    void sendBytes(const Bytes &b)
    {
        ASSERT_EQ((ssize_t)b.size(), send(host, b.data(), b.size(), MSG_NOSIGNAL));
    }
    // One packet from the server; empty on a time-out or a closed connection.
    Bytes receive()
    {
        Bytes p(2);
        if (!readAll(p.data(), 2)) return {};
        u32 length = get16(p, 0);
        if (length < 2) return p;
        p.resize(length);
        if (!readAll(p.data() + 2, length - 2)) return {};
        return p;
    }
    bool readAll(u8 *to, size_t n)
    {
        while (n) {
            ssize_t got = recv(host, to, n, 0);
            if (got <= 0) return false;
            to += got;
            n -= (size_t)got;
        }
        return true;
    }
    Bytes request(const Bytes &packet)
    {
        sendBytes(packet);
        return receive();
    }
    // A break notification after a start.
    void expectBreak(u8 result, u8 count, u8 mode)
    {
        Bytes n = receive();
        ASSERT_EQ(16u, n.size()) << "no break notification";
        EXPECT_EQ(DECI2_PROTO_DBGP_EE, get16(n, 4));
        EXPECT_EQ('E', n[6]);
        EXPECT_EQ('H', n[7]);
        EXPECT_EQ(DBGP_BREAK_NOTIFY, n[10]);
        EXPECT_EQ(mode, n[11]);
        EXPECT_EQ(result, n[12]);
        EXPECT_EQ(count, n[13]);
    }
    u32 pc()
    {
        Bytes r = request(dbgpPacket(DBGP_GETREG, 0, 1, {2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        return get32(r, 20);
    }
    u32 gpr(u8 number)
    {
        Bytes r = request(dbgpPacket(DBGP_GETREG, 0, 1, {0, number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        return get32(r, 20);
    }
    void setPc(u32 address)
    {
        Bytes entry = {2, 14, 0, 0};
        put32(entry, 4, address);
        entry.resize(20);
        Bytes r = request(dbgpPacket(DBGP_PUTREG, 0, 1, entry));
        ASSERT_EQ(DBGP_PUTREG + 1, r[10]);
    }
    u32 symbol(const char *name)
    {
        u32 a = eeGuestSymbol(program, name);
        EXPECT_NE(0u, a) << name;
        return a;
    }

    EeGuestProgram program;
    int host = -1;
};

Bytes netmp(u8 code, const Bytes &data = {})
{
    Bytes body = {code, 0};
    body.insert(body.end(), data.begin(), data.end());
    return deci2Packet(DECI2_PROTO_NETMP, 'H', 'H', body);
}

Bytes breakpoints(std::initializer_list<std::pair<u32, u32>> list, u8 dst = 'E')
{
    Bytes data;
    for (auto &b : list) {
        put32(data, data.size(), b.first);
        put32(data, data.size(), b.second);
    }
    return dbgpPacket(DBGP_PUTBRKPT, 0, (u8)list.size(), data, dst);
}

TEST_F(Deci2Server, AScriptedHostDrivesTheProgram)
{
    startAndConnect();
    EXPECT_TRUE(logHas("[VORNA] Port "));
    EXPECT_TRUE(logHas(" is opened on 127.0.0.1"));
    EXPECT_TRUE(logHas("[VORNA] Connected to 127.0.0.1 on remote port "));

    // RESET: the reply and exactly 25 control packets.
    Bytes reset(18, 0);
    Bytes r = request(netmp(2, reset));
    ASSERT_EQ(10u, r.size());
    EXPECT_EQ(3, r[8]);
    for (int i = 0; i < 25; i++) {
        Bytes c = receive();
        ASSERT_EQ(14u, c.size()) << i;
        EXPECT_EQ(DECI2_PROTO_CONTROL, get16(c, 4));
    }
    r = request(netmp(10, {'1', 0}));
    ASSERT_EQ(15u, r.size());
    EXPECT_EQ("0.2.0", std::string(r.begin() + 10, r.end()));
    EXPECT_EQ(12u, request(netmp(6, {0, 0})).size());
    EXPECT_EQ(program.entry, pc());

    // Run to main's first line on a breakpoint that stops on every hit.
    u32 start = symbol("start");
    r = request(breakpoints({{start, 0xFFFFFFFF}}));
    EXPECT_EQ(0, r[12]);
    r = request(dbgpPacket(DBGP_CONTINUE, 0, 0));
    EXPECT_EQ(DBGP_CONTINUE + 1, r[10]);
    expectBreak(DBGP_BREAKPOINT, 0, 0);
    EXPECT_EQ(start, pc());

    // STEP with count 3 stops on the call.
    request(dbgpPacket(DBGP_CONTINUE, 1, 3));
    expectBreak(DBGP_STEPPED, 0, 1);
    EXPECT_EQ(symbol("call_site"), pc());
    EXPECT_EQ(2u, gpr(8));

    // NEXT over the JAL runs the whole call and stops after its delay slot.
    request(dbgpPacket(DBGP_CONTINUE, 2, 1));
    expectBreak(DBGP_STEPPED, 0, 2);
    EXPECT_EQ(symbol("after_call"), pc());
    EXPECT_EQ(10u, gpr(12));
    EXPECT_EQ(3u, gpr(8));

    // Memory: 64 bytes at the kseg0 view of the program.
    r = request(dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 2, 0x80100000, 64)));
    ASSERT_EQ(92u, r.size());
    EXPECT_EQ(0, std::memcmp(r.data() + 28, eeMemRam + 0x100000, 64));
    u32 data = symbol("data_word");
    r = request(dbgpPacket(DBGP_WRMEM, 0, 0, memData(0, 2, data, 4, words({0xA5A5A5A5}))));
    EXPECT_EQ(28u, r.size());
    r = request(dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 2, data, 4)));
    EXPECT_EQ(0xA5A5A5A5u, get32(r, 28));

    // Breakpoints: 33 are too many; one with count 2 stops on its second hit.
    r = request(dbgpPacket(DBGP_PUTBRKPT, 0, 33, Bytes(33 * 8, 0)));
    EXPECT_EQ(DBGP_ERROR, r[12]);
    EXPECT_TRUE(waitForLog("CPU/PUTBRKPT count=33TOO MANY"));
    u32 spin = symbol("spin");
    request(breakpoints({{spin, 2}}));
    request(dbgpPacket(DBGP_CONTINUE, 0, 0));
    expectBreak(DBGP_BREAKPOINT, 0, 0);
    EXPECT_EQ(spin, pc());
    EXPECT_EQ(1u, gpr(11));
    r = request(dbgpPacket(DBGP_GETBRKPT, 0, 0));
    ASSERT_EQ(24u, r.size());
    EXPECT_EQ(0u, get32(r, 20)); // spent

    // BREAK: stopped answers 0x20; a running machine 0x21.
    r = request(dbgpPacket(DBGP_BREAK, 0, 0));
    EXPECT_EQ(DBGP_WAS_STOPPED, r[12]);
    request(dbgpPacket(DBGP_CONTINUE, 0, 0));
    r = request(dbgpPacket(DBGP_BREAK, 0, 0));
    EXPECT_EQ(DBGP_STOPPED, r[12]);
    EXPECT_EQ(0xFF, r[11]);
    u32 spun = gpr(11);
    EXPECT_EQ(spun, gpr(11)); // it stays stopped

    // A BREAK instruction stops before it, again and again.
    u32 breakSite = symbol("break_site");
    setPc(breakSite);
    for (int i = 0; i < 2; i++) {
        request(dbgpPacket(DBGP_CONTINUE, 0, 0));
        expectBreak(DBGP_BREAKPOINT, 0, 0);
        EXPECT_EQ(breakSite, pc());
    }

    // RUN starts from a new entry without a limit.
    r = request(dbgpPacket(DBGP_RUN, 0, 0, words({start, 0, 0, 0, 0})));
    ASSERT_EQ(16u, r.size());
    EXPECT_EQ(0, r[12]);
    r = request(dbgpPacket(DBGP_BREAK, 0, 0));
    EXPECT_EQ(DBGP_STOPPED, r[12]);
    EXPECT_EQ(0u, gpr(28)); // the gp it was given

    // ILOADP LIST with the HLE BIOS.
    r = request(deci2Packet(DECI2_PROTO_ILOADP, 'H', 'I', {4, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(28u, r.size());
    EXPECT_EQ(3u, get32(r, 24));

    // An unknown protocol is logged, not answered; the next is served.
    sendBytes(deci2Packet(0x0999, 'H', 'E', {1}));
    EXPECT_EQ(12u, request(netmp(6, {0, 0})).size());
    EXPECT_TRUE(logHas("[DECI2 H->E/0009] Protocol=0x0999"));
}

TEST_F(Deci2Server, BreakAddressAndBreakCycleStopOnce)
{
    startAndConnect();
    u32 spin = symbol("spin");
    rdbgBreakAt.store(spin);
    request(dbgpPacket(DBGP_CONTINUE, 0, 0));
    expectBreak(DBGP_STOPPED, 0, 0);
    EXPECT_EQ(spin, pc());
    rdbgBreakAt.store(0);

    // From spin: the add (+1), the branch with its delay slot (+2), the add
    // (+1), the branch (+2): the fifth cycle lies inside the second branch.
    u32 cycle = eeRegs.cycle;
    rdbgBreakAfter.store(cycle + 5);
    request(dbgpPacket(DBGP_CONTINUE, 0, 0));
    expectBreak(DBGP_STOPPED, 0, 0);
    EXPECT_EQ(0u, rdbgBreakAfter.load());
    EXPECT_EQ(cycle + 6, eeRegs.cycle);
    EXPECT_EQ(spin, pc());
    std::lock_guard<std::mutex> hold(logLock);
    EXPECT_EQ(1, breakAfterCleared);
}

TEST_F(Deci2Server, PipelinedAndHostilePacketsAreServedInOrder)
{
    startAndConnect();
    // Every hostile request is answered (or, for short headers and unknown
    // protocols, skipped) and the stream stays in step.
    std::vector<Bytes> hostile = {
        deci2Packet(DECI2_PROTO_DBGP_EE, 'H', 'E', {1, 2}),                             // short DBGP header
        dbgpPacket(DBGP_GETREG, 0, 255),                                                 // count past the packet
        dbgpPacket(DBGP_PUTBRKPT, 0, 200, Bytes(16, 0)),                                 // too many
        dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 0, 0x01FFFFF0, 0x1000)),                 // past the end of RAM
        dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 0, 0x00100000, 0x7FFFFFF0)),             // huge size
        dbgpPacket(DBGP_WRMEM, 0, 0, memData(0, 0, 0x01FFFFFC, 0x100, words({1}))),      // data past the packet
        dbgpPacket(DBGP_RUN, 0, 0, words({0, 0, 0, 0, 0xFFFFFFFF})),                     // argc past the packet
        deci2Packet(DECI2_PROTO_NETMP, 'H', 'E', Bytes(0xFFF0, 0xFF)),                   // a huge NETMP packet
    };
    Bytes stream;
    for (const Bytes &p : hostile) stream.insert(stream.end(), p.begin(), p.end());
    Bytes status = netmp(6, {7, 9});
    stream.insert(stream.end(), status.begin(), status.end());
    sendBytes(stream);
    std::vector<u8> types = {DBGP_GETREG + 1, DBGP_PUTBRKPT + 1, DBGP_RDMEM + 1, DBGP_RDMEM + 1, DBGP_WRMEM + 1,
                             DBGP_RUN + 1};
    for (u8 type : types) {
        Bytes r = receive();
        ASSERT_GE(r.size(), 16u);
        EXPECT_EQ(type, r[10]);
        EXPECT_NE(0, r[12]) << (int)type;
    }
    Bytes big = receive();
    EXPECT_EQ(10u, big.size());
    Bytes r = receive();
    ASSERT_EQ(12u, r.size());
    EXPECT_EQ(7, r[10]);
    EXPECT_EQ(9, r[11]);
    EXPECT_EQ(program.entry, pc());

    // A packet split across sends is read whole.
    Bytes version = netmp(10, {'x', 0});
    sendBytes(Bytes(version.begin(), version.begin() + 1));
    sendBytes(Bytes(version.begin() + 1, version.begin() + 9));
    sendBytes(Bytes(version.begin() + 9, version.end()));
    EXPECT_EQ(15u, receive().size());
}

TEST_F(Deci2Server, TheConnectionEndsCleanly)
{
    struct Case {
        Bytes tail;
        bool leave;
        const char *why;
    } cases[] = {
        {{0x40, 0x00, 0x00}, true, "a peer that leaves in the middle of a packet"},
        {{0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, false, "a length below the header's"},
        {deci2Packet(0, 'H', 'E', {}), false, "protocol 0"},
    };
    for (const Case &c : cases) {
        SetUp();
        startAndConnect();
        sendBytes(c.tail);
        if (c.leave) shutdown(host, SHUT_WR);
        EXPECT_TRUE(waitForLog("[VORNA] Connection closed. THE END")) << c.why;
        close(host);
        // The next host is served, and so on.
        for (int next = 2; next <= 3; next++) {
            connectHost();
            EXPECT_TRUE(waitForLogCount("[VORNA] Start serving...", next)) << c.why;
            Bytes r = request(dbgpPacket(DBGP_GETCONF, 0, 0));
            ASSERT_EQ(16u, r.size()) << c.why;
            EXPECT_EQ(DBGP_GETCONF + 1, r[10]) << c.why;
            close(host);
            EXPECT_TRUE(waitForLogCount("[VORNA] Connection closed. THE END", next)) << c.why;
        }
        host = -1;
        rdbgStopServer();
    }
}

TEST_F(Deci2Server, APortInUseIsReported)
{
    int other = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(other, (sockaddr *)&at, sizeof at));
    ASSERT_EQ(0, listen(other, 1));
    socklen_t size = sizeof at;
    getsockname(other, (sockaddr *)&at, &size);
    u32 port = ntohs(at.sin_port);
    EXPECT_EQ(0, rdbgStartServer("127.0.0.1", port));
    EXPECT_EQ("Could not bind to port " + std::to_string(port) + "\n[Is there another server running on that port?]",
              messageBoxText);
    close(other);
    EXPECT_EQ(0, rdbgStartServer("not an address", 0));
    // Leaving a server that never got a connection ends its threads.
    ASSERT_EQ(1, rdbgStartServer(nullptr, 0));
    ASSERT_EQ(1, rdbgStartThreads());
    rdbgStopServer();
    EXPECT_TRUE(logHas("[VORNA] Commmunication lost. THE END"));
}

// Esc on the run thread (the frame clock polls the keys there) neither
// closes the plugins under the stepping machine nor touches the window.
int closes = 0;
void countClose() { closes++; }

TEST(Deci2RunThread, EscOnTheRunThreadLeavesThePluginsOpen)
{
    GsPluginEntryPoints gs = gsPlugin;
    PadPluginEntryPoints pad1 = pad1Plugin, pad2 = pad2Plugin;
    Spu2PluginEntryPoints spu2 = spu2Plugin;
    CdvdPluginEntryPoints cdvd = cdvdPlugin;
    static int handle;
    gsPlugin.handle = pad1Plugin.handle = pad2Plugin.handle = spu2Plugin.handle = cdvdPlugin.handle = &handle;
    gsPlugin.GSclose = pad1Plugin.PADclose = pad2Plugin.PADclose = spu2Plugin.SPU2close = cdvdPlugin.CDVDclose =
        countClose;
    PluginKeyEvent esc = {PLUGIN_KEY_ESCAPE, PLUGIN_KEY_PRESS};
    std::thread runThread([&esc] { guiHandleKeyEvent(&esc); });
    runThread.join();
    EXPECT_EQ(0, closes);
    guiHandleKeyEvent(&esc); // the GUI thread outside a run closes them
    EXPECT_EQ(5, closes);
    gsPlugin = gs;
    pad1Plugin = pad1;
    pad2Plugin = pad2;
    spu2Plugin = spu2;
    cdvdPlugin = cdvd;
}

} // namespace
