// The DECI2 handlers on crafted packets, without sockets or threads: what
// each request answers and logs, what it changes in the machine, and that
// hostile lengths, counts and ranges change nothing outside guest memory.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "debug/deci2/fixture.h"
#include "debug/deci2/text.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "iop/iop_memory.h"
#include "support/ee_guest.h"
#include "vu/vu.h"

namespace {

// Sends hand-made DECI2 requests through rdbgDispatch and checks the reply, the log line and the
// change in the emulated machine. handle copies a request into rx; the dispatcher picks a handler
// by protocol, which writes its log text to `line` and sends its reply through rdbgSendFn, set
// here to capture, which appends a copy to this vector. reply wraps that for requests with one
// answer, and empties the vector first. The handlers work on global registers, memory, breakpoint
// lists and run state, so SetUp resets these before each test and tests set the values they depend
// on.
std::vector<Bytes> sent;

// The bytes are copied because the handlers build their next packet in the same tx buffer.
// Returning the full length reports everything as sent.
u32 capture(const u8 *packet, u32 length)
{
    sent.emplace_back(packet, packet + length);
    return length;
}

class Deci2Packets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestReset());
        // With HleBios set, module requests are answered from a fixed list of three; the chain
        // test clears it to have IOP memory walked instead.
        config.HleBios = 1;
        sent.clear();
        rdbgSendFn = capture;
        rdbgRunFlag.store(0);
        rdbgStepCount = 1;
        rdbgStepMode = 0;
        rdbgEeBreakpointCount = rdbgIopBreakpointCount = 0;
        rdbgEventReset(&rdbgRunStateEvent);
        rx.assign(RDBG_BUFFER_SIZE, 0);
        tx.assign(RDBG_BUFFER_SIZE, 0);
    }
    void TearDown() override { rdbgSendFn = nullptr; }

    // Dispatches the packet as the server would; false for protocol 0.
    bool handle(const Bytes &packet)
    {
        // The whole buffer is zeroed first, so bytes of a longer earlier request cannot pass for
        // data behind a shorter one.
        std::fill(rx.begin(), rx.end(), 0);
        std::copy(packet.begin(), packet.end(), rx.begin());
        bool changed;
        return rdbgDispatch(rx.data(), tx.data(), line, &status, &changed);
    }
    // The one reply of a request.
    Bytes reply(const Bytes &packet)
    {
        sent.clear();
        handle(packet);
        EXPECT_EQ(1u, sent.size()) << line;
        return sent.empty() ? Bytes() : sent.back();
    }
    std::string log() const { return line; }

    // A memory request's result, reply length and log line ("[" starts a
    // whole line to match; other texts only name the case).
    struct MemCase {
        u8 dst;
        u16 id;
        Bytes mem;
        u8 result;
        u32 length;
        const char *log;
    };
    void expectMem(u8 type, const MemCase &c)
    {
        // dbgpPacket puts the id at offset 8, the type at 10, the code at 11 and the count at 13,
        // which leaves offset 12 for the result checked below.
        Bytes r = reply(dbgpPacket(type, 0, 0, c.mem, c.dst, c.id));
        if (c.log[0] == '[') {
            EXPECT_EQ(c.log, log());
        }
        EXPECT_EQ(c.result, r[12]) << c.log;
        EXPECT_EQ(c.length, r.size()) << c.log;
    }

    Bytes rx, tx;
    char line[RDBG_LOG_SIZE] = "";
    RdbgStatus status = {};
};

// --- NETMP, control, unknown protocols --------------------------------------

TEST_F(Deci2Packets, NetmpAnswersEachCodeWithNodesAsSent)
{
    // The body starts with the code and the result. CONNECT is followed by four-byte entries with
    // the protocol in the upper half: 5, 0, 0x30, 0x02 is logged as 0230/5. The first body is 14
    // bytes, so the packet is 22, or 0016 in the log.
    struct Case {
        Bytes body;
        u32 length;
        const char *log;
    } cases[] = {
        {{0, 0, 5, 0, 0x30, 0x02, 7, 0, 0x50, 0x01, 9, 0, 0x00, 0x04}, 10,
         "[NETMP H->E/0016] code=CONNECT 0230/5 0150/7 0400/9"},
        {{0, 0}, 10, "[NETMP H->E/000A] code=CONNECT"},
        {{4, 0, 'h', 'i', 0}, 10, "[NETMP H->E/000D] code=MESSAGE hi"},
        {{4, 0, 'a', 'b', 'c'}, 10, "[NETMP H->E/000D] code=MESSAGE abc"}, // no zero inside the packet
        {{6, 0, 0x12, 0x34}, 12, "[NETMP H->E/000C] code=STATUS"},
        {{8, 0, 0x30, 0x02}, 10, "[NETMP H->E/000C] code=KILL protocol=0x0230"},
        {{10, 0, '1', '.', '0', 0}, 15, "[NETMP H->E/000E] code=VERSION 1.0"},
        {{12, 3}, 10, "[NETMP H->E/000A] code=12[unknown] result=3"},
    };
    for (const Case &c : cases) {
        Bytes r = reply(deci2Packet(DECI2_PROTO_NETMP, 'H', 'E', c.body));
        ASSERT_GE(r.size(), 10u);
        EXPECT_EQ(c.length, r.size()) << c.log;
        EXPECT_EQ(c.length, get16(r, 0)) << c.log;
        EXPECT_EQ(c.body[0] + 1, r[8]) << c.log;
        EXPECT_EQ(0, r[9]) << c.log;
        // NETMP replies keep source and destination as they came, whereas ILOADP replies swap
        // them.
        EXPECT_EQ('H', r[6]) << c.log;
        EXPECT_EQ('E', r[7]) << c.log;
        EXPECT_EQ(c.log, log());
    }
    // The reply carries five characters without a closing zero, so 10 + 5 = 15 bytes. STATUS sends
    // back its two bytes, which read little-endian as 0x3412.
    Bytes version = reply(deci2Packet(DECI2_PROTO_NETMP, 'H', 'E', {10, 0}));
    EXPECT_EQ("0.2.0", std::string(version.begin() + 10, version.end()));
    Bytes statusReply = reply(deci2Packet(DECI2_PROTO_NETMP, 'H', 'E', {6, 0, 0x12, 0x34}));
    EXPECT_EQ(0x3412u, get16(statusReply, 10));
}

TEST_F(Deci2Packets, NetmpResetAnswersThenAnnouncesTwentyFiveControlPackets)
{
    Bytes body = {2, 0, 0, 0};
    put32(body, 4, 0x11223344);
    put32(body, 12, 0x55);
    sent.clear();
    // reply cannot be used here because it expects exactly one packet, while a reset sends its
    // answer and then the announcements.
    handle(deci2Packet(DECI2_PROTO_NETMP, 'H', 'H', body));
    EXPECT_EQ("[NETMP H->H/0018] code=RESET EE=0x11223344 IOP=0x55", log());
    ASSERT_EQ(26u, sent.size());
    EXPECT_EQ(10u, sent[0].size());
    EXPECT_EQ(3, sent[0][8]);
    struct Want {
        u8 source, code;
        u16 data;
    };
    // Three packets come first, then ten pairs that alternate 0x220 + i and 0x110 + i, then two
    // closing ones: 3 + 20 + 2 = 25. With the answer in front that makes 26, which is why the loop
    // compares with sent[i + 1].
    std::vector<Want> want = {{'H', 0, 'I'}, {'H', 0, 'E'}, {'I', 1, 0x150}};
    for (u16 i = 0; i < 10; i++) {
        want.push_back({'E', 1, (u16)(0x220 + i)});
        want.push_back({'E', 1, (u16)(0x110 + i)});
    }
    want.push_back({'E', 1, 0x22F});
    want.push_back({'E', 1, 0x11F});
    for (size_t i = 0; i < want.size(); i++) {
        const Bytes &p = sent[i + 1];
        ASSERT_EQ(14u, p.size()) << i;
        EXPECT_EQ(14u, get16(p, 0)) << i;
        EXPECT_EQ(0u, get16(p, 2)) << i;
        EXPECT_EQ(DECI2_PROTO_CONTROL, get16(p, 4)) << i;
        EXPECT_EQ(want[i].source, p[6]) << i;
        EXPECT_EQ('H', p[7]) << i;
        EXPECT_EQ(2, p[8]) << i;
        EXPECT_EQ(want[i].code, p[9]) << i;
        EXPECT_EQ(want[i].data, get16(p, 12)) << i;
    }
}

TEST_F(Deci2Packets, ControlAndUnknownProtocolsAreNotAnswered)
{
    sent.clear();
    EXPECT_TRUE(handle(deci2Packet(DECI2_PROTO_CONTROL, 'H', 'E', {1, 0, 0, 0})));
    EXPECT_EQ("", log());
    EXPECT_TRUE(handle(deci2Packet(0x0777, 'H', 'E', {1, 2, 3})));
    EXPECT_EQ("[DECI2 H->E/000B] Protocol=0x0777", log());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(handle(deci2Packet(0, 'H', 'E', {})));
}

TEST_F(Deci2Packets, HeadersTooShortForTheirProtocolAreLoggedOnly)
{
    // The length field agrees with the real size in these packets; they merely end inside the
    // protocol's own header. DBGP needs 16 bytes and gets 15, NETMP needs 10 and gets 9.
    struct Case {
        u16 protocol;
        u32 length;
    } cases[] = {{DECI2_PROTO_DBGP_EE, 15}, {DECI2_PROTO_DBGP_IOP, 8},    {DECI2_PROTO_ILOADP, 12},
                 {DECI2_PROTO_NETMP, 9},    {DECI2_PROTO_CONTROL, 11}};
    for (const Case &c : cases) {
        sent.clear();
        Bytes p = deci2Packet(c.protocol, 'H', 'E', Bytes(c.length - 8, 0));
        EXPECT_TRUE(handle(p));
        EXPECT_TRUE(sent.empty()) << c.protocol;
        EXPECT_NE(std::string::npos, log().find("too short")) << log();
    }
}

// --- ILOADP -----------------------------------------------------------------

Bytes iloadp(u8 cmd, u32 moduleId, u8 action = 0, u8 stamp = 0)
{
    // The command lands at packet offset 8, the action at 9, the stamp at 11 and the module id at
    // 12. put32 grows the body by its four bytes, which makes 16 in all.
    Bytes body = {cmd, action, 0, stamp};
    put32(body, 4, moduleId);
    return deci2Packet(DECI2_PROTO_ILOADP, 'H', 'I', body);
}

TEST_F(Deci2Packets, IloadpListsAndDescribesTheHleModules)
{
    Bytes list = reply(iloadp(4, 0, 1, 2));
    EXPECT_EQ("[ILOADP H->I/0010] code=LIST action=1 stamp=2 moduleId=0x0", log());
    ASSERT_EQ(28u, list.size());
    EXPECT_EQ(5, list[8]);
    EXPECT_EQ('I', list[6]);
    EXPECT_EQ('H', list[7]);
    EXPECT_EQ(1u, get32(list, 16));
    EXPECT_EQ(2u, get32(list, 20));
    EXPECT_EQ(3u, get32(list, 24));

    // The reply is 48 bytes plus the name with its closing zero, rounded up to a multiple of four:
    // System_Memory_Manager has 21 characters, so 22 becomes 24 and the total is 72.
    struct Case {
        u32 id;
        u32 length, text, textSize;
        const char *name;
    } cases[] = {{1, 72, 0x830, 0xC40, "System_Memory_Manager"},
                 {2, 64, 0x1630, 0x1C30, "Module_Manager"},
                 {3, 68, 0x3430, 0x6D0, "Exception_Manager"}};
    for (const Case &c : cases) {
        Bytes info = reply(iloadp(6, c.id));
        ASSERT_EQ(c.length, info.size()) << c.name;
        EXPECT_EQ(0x101u, get16(info, 16));
        EXPECT_EQ(c.text, get32(info, 20));
        EXPECT_EQ(c.textSize, get32(info, 24));
        EXPECT_EQ(0u, get32(info, 36) | get32(info, 40) | get32(info, 44));
        EXPECT_STREQ(c.name, (const char *)info.data() + 48);
    }
    // An id that is not in the list gets the 16-byte header without a description.
    EXPECT_EQ(16u, reply(iloadp(6, 4)).size());
    reply(iloadp(9, 0));
    EXPECT_EQ("[ILOADP H->I/0010] code=9[unknown]", log());
}

// A record of the IOP kernel's module chain.
void chainRecord(u32 at, u32 next, u32 name, u16 id, u32 text)
{
    // The layout the walk relies on: next record at 0, name pointer at 4, version at 8, id at 12
    // and text address at 24. A next of 0 ends the chain.
    u8 r[40] = {};
    rdbgPut32(r, next);
    rdbgPut32(r + 4, name);
    rdbgPut16(r + 8, 0x0203);
    rdbgPut16(r + 12, id);
    rdbgPut32(r + 24, text);
    ASSERT_TRUE(iopMemCopyTo(at, r, sizeof r));
}

TEST_F(Deci2Packets, IloadpWalksTheIopChainWithABound)
{
    config.HleBios = 0;
    // Eight bytes, so the closing zero of the name is copied too. The chain itself starts at
    // 0x800.
    ASSERT_TRUE(iopMemCopyTo(0x2000, "sio2man", 8));
    chainRecord(0x800, 0x1000, 0x2000, 7, 0x4000);
    chainRecord(0x1000, 0, 0x1A000000, 9, 0x5000); // the name's page is missing
    Bytes list = reply(iloadp(4, 0));
    ASSERT_EQ(24u, list.size());
    EXPECT_EQ(7u, get32(list, 16));
    EXPECT_EQ(9u, get32(list, 20));
    Bytes named = reply(iloadp(6, 7));
    ASSERT_EQ(56u, named.size());
    EXPECT_EQ(0x0203u, get16(named, 16));
    EXPECT_STREQ("sio2man", (const char *)named.data() + 48);
    // A name that cannot be read counts as empty and the other fields are still filled in: 48
    // bytes plus a lone zero rounded up to 4 gives 52.
    Bytes unnamed = reply(iloadp(6, 9));
    ASSERT_EQ(52u, unnamed.size());
    EXPECT_EQ(0x5000u, get32(unnamed, 20));
    EXPECT_EQ(0, unnamed[48]);

    // A chain that points back into itself is cut at the walk's bound.
    chainRecord(0x1000, 0x800, 0x2000, 9, 0x5000);
    // The packet length is a 16-bit field, so the list has to stop before it overflows; comparing
    // the field with the real size shows that nothing was cut off. The search for an absent id has
    // to end on the same loop.
    Bytes loop = reply(iloadp(4, 0));
    EXPECT_LT(loop.size(), 0x10000u);
    EXPECT_EQ(loop.size(), get16(loop, 0));
    EXPECT_EQ(16u, reply(iloadp(6, 0x1234)).size());
}

// --- DBGP: configuration, registers -----------------------------------------

TEST_F(Deci2Packets, GetconfAnswersTheUnitsBlock)
{
    // The destination picks the processor and the id the unit. Id 7 matches no unit's block and
    // must answer zeros, although the earlier rows left other values in the same tx buffer.
    struct Case {
        u8 dst;
        u16 id;
        u32 word2, word15;
        const char *log;
    } cases[] = {
        {'E', 0, 0x230, 0x80020C70, "[DBGP H->E/0010] CPU/GETCONF"},
        {'E', 2, 0x230, 0x80020C70, "[DBGP H->E/0010] VU1/GETCONF"},
        {'I', 0, 0x130, 0x1E670, "[DBGP H->I/0010] CPU/GETCONF"},
        {'E', 7, 0, 0, "[DBGP H->E/0010] VU1/GETCONF"},
    };
    for (const Case &c : cases) {
        Bytes r = reply(dbgpPacket(DBGP_GETCONF, 0, 0, {}, c.dst, c.id));
        EXPECT_EQ(c.log, log());
        EXPECT_EQ(16u, r.size()); // the length stays the request's
        EXPECT_EQ(1, r[10]);
        // The length field covers the 16 header bytes alone, so the captured packet lacks the
        // block and it is read from tx instead, where word n lies at 16 + 4 * n.
        EXPECT_EQ(c.word2, rdbgGet32(tx.data() + 16 + 8)) << c.log;
        EXPECT_EQ(c.word15, rdbgGet32(tx.data() + 16 + 60)) << c.log;
    }
}

// An EE register entry is 20 bytes: kind, number, two zeros, then a 128-bit value as two 64-bit
// halves.
Bytes regEntry(u8 kind, u8 number, u64 low = 0, u64 high = 0)
{
    Bytes e = {kind, number, 0, 0};
    e.resize(20);
    std::memcpy(e.data() + 4, &low, 8);
    std::memcpy(e.data() + 12, &high, 8);
    return e;
}

// Entries start behind the 16-byte header and their value 4 bytes in, so the upper half of entry 1
// is at 16 + 20 + 4 + 8 = 48.
u64 entryValue(const Bytes &r, size_t index, int half = 0)
{
    u64 v;
    std::memcpy(&v, r.data() + 16 + 20 * index + 4 + 8 * half, 8);
    return v;
}

TEST_F(Deci2Packets, GetregReadsOnlyEachRegistersWidth)
{
    eeRegs.hi.UD[0] = 0x1111111122222222ull;
    eeRegs.hi.UD[1] = 0x3333333344444444ull;
    eeRegs.gpr[5].UD[0] = 0xAAAA;
    eeRegs.gpr[5].UD[1] = 0xBBBB;
    eeRegs.pc = 0x00100040;
    eeRegs.sa = 0x78;
    eeFpuRegs.fcr[31] = 0x00800000;
    vu1State.regs.vi[3] = 0x1234;
    // Each entry is sent full of this pattern, so what survives shows how wide the store was. A
    // 32-bit register replaces the low four bytes: pc 0x00100040 comes back as 0x5A5A5A5A00100040.
    // Unknown kinds and numbers leave the entry as it was sent.
    const u64 junk = 0x5A5A5A5A5A5A5A5Aull;
    struct Case {
        u8 kind, number;
        u64 low, high;
    } cases[] = {
        {1, 0, 0x1111111122222222ull, junk},  {1, 2, 0x3333333344444444ull, junk},
        {0, 5, 0xAAAA, 0xBBBB},               {2, 14, 0x5A5A5A5A00100040ull, junk},
        {1, 4, 0x5A5A5A5A00000078ull, junk},  {6, 31, 0x5A5A5A5A00800000ull, junk},
        {10, 3, 0x5A5A5A5A00001234ull, junk}, {0, 40, junk, junk}, // past the file: as sent
        {3, 1, junk, junk},                   {12, 0, junk, junk}, // no register
    };
    Bytes data;
    for (const Case &c : cases) {
        Bytes e = regEntry(c.kind, c.number, junk, junk);
        data.insert(data.end(), e.begin(), e.end());
    }
    Bytes r = reply(dbgpPacket(DBGP_GETREG, 0, (u8)(sizeof cases / sizeof cases[0]), data));
    EXPECT_EQ("[DBGP H->E/00D8] CPU/GETREG count=10 kind[0]=1 number[0]=0", log());
    EXPECT_EQ(data.size() + 16, r.size());
    EXPECT_EQ(0, r[12]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        EXPECT_EQ(cases[i].low, entryValue(r, i, 0)) << i;
        EXPECT_EQ(cases[i].high, entryValue(r, i, 1)) << i;
    }
    // Kind 2, number 14 is EPC. Reading it answers the pc and also copies the pc into the COP0
    // register.
    EXPECT_EQ(eeRegs.pc, eeRegs.cp0[EE_CP0_EPC]);
}

TEST_F(Deci2Packets, PutregStoresAndEpcMovesThePc)
{
    eeRegs.pc = 0x00100000;
    Bytes data = regEntry(2, 14, 0x00100100);
    Bytes e = regEntry(0, 9, 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull);
    data.insert(data.end(), e.begin(), e.end());
    e = regEntry(0, 0, 99); // r0 stays zero
    data.insert(data.end(), e.begin(), e.end());
    // The value goes in as raw float bits, lowest word first: 0x40800000 is 4.0 for the first
    // field and 0x40000000 is 2.0 for the second.
    e = regEntry(7, 4, 0x4000000040800000ull); // VU0 VF4 = (4, 2, ...)
    data.insert(data.end(), e.begin(), e.end());
    reply(dbgpPacket(DBGP_PUTREG, 0, 4, data));
    EXPECT_EQ("[DBGP H->E/0060] CPU/PUTREG count=4 kind[0]=2 number[0]=14 value=0000000000000000_0000000000100100",
              log());
    EXPECT_EQ(0x00100100u, eeRegs.pc);
    EXPECT_EQ(0x0123456789ABCDEFull, eeRegs.gpr[9].UD[0]);
    EXPECT_EQ(0xFEDCBA9876543210ull, eeRegs.gpr[9].UD[1]);
    EXPECT_EQ(0u, eeRegs.gpr[0].UD[0]);
    EXPECT_EQ(4.0f, vu0State.regs.vf[4][0]);
    EXPECT_EQ(2.0f, vu0State.regs.vf[4][1]);
}

TEST_F(Deci2Packets, IopRegistersTakeEightByteEntries)
{
    iopRegs.lo = 0x10;
    iopRegs.hi = 0x20;
    iopRegs.gteControl[31] = 0x77;
    // IOP entries are 8 bytes with a 32-bit value, so the values lie at 20, 28 and 36. The
    // numbering differs from the EE's: kind 1, number 0 is LO here but HI there, and the pc is
    // reached through kind 3 instead of kind 2.
    Bytes data = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 7, 31, 0, 0, 0, 0, 0, 0};
    Bytes r = reply(dbgpPacket(DBGP_GETREG, 0, 3, data, 'I'));
    EXPECT_EQ(0x10u, get32(r, 20));
    EXPECT_EQ(0x20u, get32(r, 28));
    EXPECT_EQ(0x77u, get32(r, 36));
    Bytes put = {3, 14, 0, 0};
    put32(put, 4, 0x1234);
    put.insert(put.end(), {2, 4, 0, 0, 0x55, 0, 0, 0});
    reply(dbgpPacket(DBGP_PUTREG, 0, 2, put, 'I'));
    EXPECT_EQ(0x1234u, iopRegs.pc);
    EXPECT_EQ(0x55u, iopRegs.gpr[4]);
}

TEST_F(Deci2Packets, RegisterCountsPastThePacketAreRefused)
{
    eeRegs.gpr[3].UD[0] = 7;
    for (u8 type : {DBGP_GETREG, DBGP_PUTREG}) {
        // Two entries would need 16 + 2 * 20 = 56 bytes and the packet has 36. The request is
        // refused whole: the one entry that is present is neither filled in by GETREG nor stored
        // by PUTREG.
        Bytes r = reply(dbgpPacket(type, 0, 2, regEntry(0, 3, 5)));
        EXPECT_EQ(DBGP_ERROR, r[12]);
        EXPECT_NE(std::string::npos, log().find(" COUNT ERROR")) << log();
        EXPECT_EQ(5u, entryValue(r, 0));
    }
    EXPECT_EQ(7u, eeRegs.gpr[3].UD[0]);
    Bytes r = reply(dbgpPacket(DBGP_GETREG, 0, 255, {}));
    EXPECT_EQ(DBGP_ERROR, r[12]);
}

// --- DBGP: memory -----------------------------------------------------------

TEST_F(Deci2Packets, RdmemAnswersTheBytesOrTheReason)
{
    for (u32 i = 0; i < 64; i++) eeMemRam[0x100000 + i] = (u8)(i * 3 + 1);
    for (u32 i = 0; i < 16; i++) vu0State.mem[0xFF0 + i] = (u8)(0xA0 + i);
    iopMemRam[0x1000] = 0x42;
    // Data starts at 28 rounded up to the alignment: align 2 gives 28 + 64 = 92, align 4 gives 32
    // + 16 = 48. Alignment and size errors answer 28 bytes; an address error keeps room for the
    // data on the EE side but not on the IOP's. Size 0xFFF0 is refused because 28 more would not
    // fit the 16-bit length, and align 7 even for a size of 0.
    const MemCase cases[] = {
        {'E', 0, memData(0, 2, 0x80100000, 64), 0, 92, "[DBGP H->E/001C] CPU/RDMEM 80100000/40"},
        {'E', 0, memData(0, 4, 0x00100008, 16), 1, 28, "[DBGP H->E/001C] CPU/RDMEM 00100008/10 ALIGN ERROR"},
        {'E', 0, memData(0, 2, 0x00100000, 6), 1, 28, "[DBGP H->E/001C] CPU/RDMEM 00100000/6 ALIGN ERROR"},
        {'E', 0, memData(0, 7, 0x00100000, 0), 1, 28, "[DBGP H->E/001C] CPU/RDMEM 00100000/0 ALIGN ERROR"},
        {'E', 0, memData(0, 0, 0x0A000000, 4), 17, 32, "[DBGP H->E/001C] CPU/RDMEM 0A000000/4 ADDRESS ERROR"},
        {'E', 0, memData(0, 0, 0x01FFFFF0, 32), 17, 60, "[DBGP H->E/001C] CPU/RDMEM 01FFFFF0/20 ADDRESS ERROR"},
        {'E', 0, memData(0, 0, 0x00100000, 0xFFF0), 1, 28, "[DBGP H->E/001C] CPU/RDMEM 00100000/FFF0 SIZE ERROR"},
        {'E', 0, memData(0, 0, 0x00100000, 0xFFFFFFFF), 1, 28,
         "[DBGP H->E/001C] CPU/RDMEM 00100000/FFFFFFFF SIZE ERROR"},
        {'E', 1, memData(1, 4, 0x00001FF0, 16), 0, 48, "[DBGP H->E/001C] VU0/RDMEM 00001FF0/10"},
        {'E', 1, memData(1, 0, 0x00000FF8, 16), 17, 44, "[DBGP H->E/001C] VU0/RDMEM 00000FF8/10 ADDRESS ERROR"},
        {'E', 2, memData(2, 0, 0x00003FFC, 8), 17, 36, "[DBGP H->E/001C] VU1/RDMEM 00003FFC/8 ADDRESS ERROR"},
        {'E', 0, memData(5, 0, 0, 8), 0, 36, "[DBGP H->E/001C] CPU/RDMEM 00000000/8"},
        {'I', 0, memData(0, 0, 0x80001000, 1), 0, 29, "[DBGP H->I/001C] CPU/RDMEM 80001000/1"},
        {'I', 0, memData(0, 0, 0x1A000000, 4), 17, 28, "[DBGP H->I/001C] CPU/RDMEM 1A000000/4 ADDRESS ERROR"},
        {'I', 0, memData(0, 0, 0x001FFFFC, 8), 17, 28, "[DBGP H->I/001C] CPU/RDMEM 001FFFFC/8 ADDRESS ERROR"},
    };
    for (const MemCase &c : cases) expectMem(DBGP_RDMEM, c);
    Bytes r = reply(dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 2, 0x80100000, 64)));
    EXPECT_EQ(0, std::memcmp(r.data() + 28, eeMemRam + 0x100000, 64));
    // VU0 data memory is 4 KiB and repeats, so 0x1FF0 reads 0xFF0. A range that crosses the end of
    // a copy is an address error instead, as the 0xFF8 row above shows.
    r = reply(dbgpPacket(DBGP_RDMEM, 0, 0, memData(1, 4, 0x1FF0, 16), 'E', 1));
    EXPECT_EQ(0, std::memcmp(r.data() + 32, vu0State.mem + 0xFF0, 16));
    r = reply(dbgpPacket(DBGP_RDMEM, 0, 0, memData(0, 0, 0x80001000, 1), 'I'));
    EXPECT_EQ(0x42, r[28]);
}

TEST_F(Deci2Packets, WrmemWritesOnlyInsideGuestMemory)
{
    // 0x0000000D is the MIPS break instruction. Writing one is carried out like any other write
    // and noted in the log; the reply drops the data and keeps the 28 header bytes.
    Bytes r = reply(dbgpPacket(DBGP_WRMEM, 0, 0, memData(0, 2, 0x80100010, 4, words({0x0000000D}))));
    EXPECT_EQ("[DBGP H->E/0020] CPU/WRMEM 80100010/4 BREAKPOINT", log());
    EXPECT_EQ(28u, r.size());
    EXPECT_EQ(0, r[12]);
    EXPECT_EQ(0x0000000Du, eeGuestRead32(0x00100010));

    std::vector<u8> romBefore(eeMemBios, eeMemBios + 16);
    // The lengths differ by the kind of refusal. A misaligned request comes back at the size sent,
    // 32 + 8 = 40, and so do IOP address errors, while EE address errors shrink to 28.
    const MemCase cases[] = {
        {'E', 0, memData(0, 0, 0x00100020, 8, words({0x11111111})), 1, 28, "data past the packet"},
        {'E', 0, memData(0, 0, 0x01FFFFFC, 8, words({1, 2})), 17, 28, "past the end of RAM"},
        {'E', 0, memData(0, 0, 0x1FC00000, 8, words({1, 2})), 17, 28, "the ROM image"},
        {'E', 0, memData(0, 0, 0x0A000000, 4, words({1})), 17, 28, "no page"},
        {'E', 2, memData(1, 0, 0x00003FFC, 8, words({1, 2})), 17, 28, "past VU1 data"},
        {'E', 0, memData(0, 3, 0x00100004, 8, words({1, 2})), 1, 40, "misaligned: length as sent"},
        {'I', 0, memData(0, 0, 0x1A000000, 4, words({1})), 17, 32, "no IOP page"},
        {'I', 0, memData(0, 0, 0xBFC00000, 8, words({1, 2})), 17, 36, "the IOP's view of the ROM"},
    };
    for (const MemCase &c : cases) expectMem(DBGP_WRMEM, c);
    // The first row claimed 8 bytes but carried 4. Not even the word that was present may be
    // written.
    EXPECT_EQ(0u, eeGuestRead32(0x00100020));
    EXPECT_EQ(0, std::memcmp(romBefore.data(), eeMemBios, 16));

    // The last quadword of VU1 data memory: the range ends exactly at 0x4000, which is still
    // allowed, where 0x3FFC with 8 bytes above was not.
    reply(dbgpPacket(DBGP_WRMEM, 0, 0, memData(1, 4, 0x3FF0, 16, words({1, 2, 3, 4})), 'E', 2));
    EXPECT_EQ(4u, rdbgGet32(vu1State.mem + 0x3FFC));
    reply(dbgpPacket(DBGP_WRMEM, 0, 0, memData(0, 2, 0x00002000, 4, words({0xCAFE})), 'I'));
    EXPECT_EQ(0xCAFEu, rdbgGet32(iopMemRam + 0x2000));
}

// --- DBGP: breakpoints and run control ---------------------------------------

Bytes breakpointRecords(u32 n)
{
    // Records are an address and a count, 8 bytes together. The first count is 0xFFFFFFFF and the
    // others equal their index, so swapped or shifted records would show in a comparison.
    Bytes b;
    for (u32 i = 0; i < n; i++) {
        put32(b, b.size(), 0x00100000 + 4 * i);
        put32(b, b.size(), i == 0 ? 0xFFFFFFFF : i);
    }
    return b;
}

TEST_F(Deci2Packets, BreakpointListsHoldAtMostThirtyTwo)
{
    Bytes r = reply(dbgpPacket(DBGP_PUTBRKPT, 0, 2, breakpointRecords(2)));
    EXPECT_EQ(16u, r.size());
    EXPECT_EQ(0, r[12]);
    EXPECT_EQ(0, r[13]);
    EXPECT_EQ(2u, rdbgEeBreakpointCount);

    // Both refusals leave the stored list alone: 33 records exceed the limit, and a count of 5
    // exceeds the two records sent. The two breakpoints set before must still be there afterwards.
    r = reply(dbgpPacket(DBGP_PUTBRKPT, 0, 33, breakpointRecords(33)));
    EXPECT_EQ("[DBGP H->E/0118] CPU/PUTBRKPT count=33TOO MANY", log());
    EXPECT_EQ(1, r[12]);
    r = reply(dbgpPacket(DBGP_PUTBRKPT, 0, 5, breakpointRecords(2)));
    EXPECT_EQ(1, r[12]);
    EXPECT_NE(std::string::npos, log().find(" COUNT ERROR"));
    EXPECT_EQ(2u, rdbgEeBreakpointCount);

    r = reply(dbgpPacket(DBGP_GETBRKPT, 0, 0));
    EXPECT_EQ("[DBGP H->E/0010] CPU/GETBRKPT count=0", log());
    ASSERT_EQ(32u, r.size());
    EXPECT_EQ(2, r[13]);
    EXPECT_EQ(Bytes(r.begin() + 16, r.end()), breakpointRecords(2));

    // The IOP has a list of its own, so filling it to the limit does not change the EE's count.
    reply(dbgpPacket(DBGP_PUTBRKPT, 0, 32, breakpointRecords(32), 'I'));
    EXPECT_EQ(32u, rdbgIopBreakpointCount);
    EXPECT_EQ(2u, rdbgEeBreakpointCount);
    EXPECT_EQ(16u + 8 * 32, reply(dbgpPacket(DBGP_GETBRKPT, 0, 0, {}, 'I')).size());
}

TEST_F(Deci2Packets, BreakContinueAndRunSteerTheRunState)
{
    Bytes r = reply(dbgpPacket(DBGP_BREAK, 0, 0));
    EXPECT_EQ(DBGP_WAS_STOPPED, r[12]);
    EXPECT_EQ(0xFF, r[11]);
    rdbgRunFlag.store(1);
    r = reply(dbgpPacket(DBGP_BREAK, 0, 0));
    EXPECT_EQ(DBGP_STOPPED, r[12]);
    EXPECT_EQ(0u, rdbgRunFlag.load());

    // A CONTINUE sent to the IOP is logged and answered but does not release the machine. It goes
    // first, while the event is still clear; the same request to the EE then sets it and stores
    // the count and the mode.
    r = reply(dbgpPacket(DBGP_CONTINUE, 1, 3, {}, 'I'));
    EXPECT_EQ("[DBGP H->I/0010] CPU/CONTINUE code=STEP count=3", log());
    EXPECT_EQ(23, r[10]);
    EXPECT_FALSE(rdbgEventIsSet(&rdbgRunStateEvent));
    reply(dbgpPacket(DBGP_CONTINUE, 2, 3));
    EXPECT_EQ("[DBGP H->E/0010] CPU/CONTINUE code=NEXT count=3", log());
    EXPECT_TRUE(rdbgEventIsSet(&rdbgRunStateEvent));
    EXPECT_EQ(3u, rdbgStepCount);
    EXPECT_EQ(2u, rdbgStepMode);

    // RUN: entry, gp, two arguments copied to address 0.
    rdbgEventReset(&rdbgRunStateEvent);
    // Entry, gp, two unused words, argc, then one length per argument, then the strings with their
    // zeros: 16 + 7 * 4 + 7 = 51 bytes, 0033 in the log. Although addressed to the IOP, the
    // request sets the EE's registers.
    Bytes run = words({0x00100008, 0x00108000, 0, 0, 2, 3, 4});
    run.insert(run.end(), {'a', 'b', 0, 'c', 'd', 'e', 0});
    r = reply(dbgpPacket(DBGP_RUN, 0, 0, run, 'I'));
    EXPECT_EQ("[DBGP H->I/0033] CPU/RUN code=0 count=0 entry=0x00100008 gp=0x00108000 argc=2", log());
    EXPECT_EQ(16u, r.size());
    EXPECT_EQ(0x00100008u, eeRegs.pc);
    EXPECT_EQ(0x00100008u, eeRegs.cp0[EE_CP0_EPC]);
    EXPECT_EQ(0x00108000u, eeRegs.gpr[28].UL[0]);
    EXPECT_EQ(0, std::memcmp(eeMemRam, "ab\0cde\0", 7));
    EXPECT_EQ(2u, hleThread(0)->argc);
    EXPECT_EQ(0u, rdbgStepCount);
    EXPECT_EQ(255u, rdbgStepMode);
    EXPECT_TRUE(rdbgEventIsSet(&rdbgRunStateEvent));
}

TEST_F(Deci2Packets, RunArgumentsOutsideThePacketRefuseTheRun)
{
    // Two rows aim at 32-bit wrap-around: 0x40000000 lengths of 4 bytes each come to 0, and
    // 0x80000000 + 0x80000004 comes to 4, either of which would seem to fit the packet.
    const Bytes hostile[] = {
        words({0x00200000, 0, 0, 0, 0x40000000}),                 // argc past the packet
        words({0x00200000, 0, 0, 0, 1, 0xFFFFFFFF, 0x61616161}),  // a string past the packet
        words({0x00200000, 0, 0, 0, 2, 0x80000000, 0x80000004}),  // lengths that add up past 32 bits
        words({0x00200000, 0}),                                   // shorter than the RUN data
    };
    eeRegs.pc = 0x00100000;
    for (const Bytes &run : hostile) {
        rdbgEventReset(&rdbgRunStateEvent);
        Bytes r = reply(dbgpPacket(DBGP_RUN, 0, 0, run));
        EXPECT_EQ(DBGP_ERROR, r[12]) << log();
        EXPECT_EQ(16u, r.size());
        // The arguments have to be checked before anything is changed, so a refused run leaves the
        // pc where it was and does not wake the machine.
        EXPECT_EQ(0x00100000u, eeRegs.pc);
        EXPECT_FALSE(rdbgEventIsSet(&rdbgRunStateEvent));
    }
}

TEST_F(Deci2Packets, UnknownTypesAreEchoedWithTypePlusOne)
{
    Bytes request = dbgpPacket(0x30, 4, 5, {9, 9, 9, 9});
    Bytes r = reply(request);
    EXPECT_EQ("[DBGP H->E/0014] type=0x30 code=4 count=5 [unknown]", log());
    EXPECT_EQ(0x31, r[10]);
    EXPECT_EQ(0, r[12]);
    // The comparison starts at offset 11, just behind the type, so the type is the one byte of the
    // body that may differ from the request.
    EXPECT_EQ(Bytes(request.begin() + 11, request.end()), Bytes(r.begin() + 11, r.end()));
    reply(dbgpPacket(2, 0, 0));
    EXPECT_EQ("[DBGP H->E/0010] CPU/2", log());
    eeRegs.pc = 0x00100ABC;
    eeRegs.cycle = 1234;
    // The status texts are filled in while a DBGP request is handled, so the request is sent again
    // after the registers change; the pc becomes eight hexadecimal digits and the cycle a decimal
    // number.
    reply(dbgpPacket(2, 0, 0));
    EXPECT_STREQ("00100ABC", status.eePc);
    EXPECT_STREQ("1234", status.eeCycle);
    // Cycles past 2^31 stay positive.
    eeRegs.cycle = 0x80000000;
    iopRegs.cycle = 0xFFFFFFFF;
    reply(dbgpPacket(2, 0, 0));
    EXPECT_STREQ("2147483648", status.eeCycle);
    EXPECT_STREQ("4294967295", status.iopCycle);
}

} // namespace
