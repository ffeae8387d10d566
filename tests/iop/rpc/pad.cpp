// The pad servers: both forms of open, the per-frame update from the pad
// plugin into the program's pad area, and the fixed answers.
#include "core/disc_boot.h"
#include "frontend/plugins.h"
#include "iop/rpc/pad.h"
#include "fixture.h"

namespace {

// Replaces the poll functions of pad 1 with scripted ones, so the tests choose the two button
// bytes and see where the servers put them. An open call hands a server the address of a pad area
// in EE memory; after that rpcPadUpdate polls the plugin and writes the area without another
// request. padData and padAt are shared by the plugin functions and the tests, and SetUp puts
// padData back to 0xFF, no button held.
u8 padData[2] = {0xFF, 0xFF};
u8 padStart(s32) { return 0xFF; }
// Replies given since the last 0x42, which starts a new poll.
u32 padAt;
u8 padPoll(u8 byte)
{
    if (byte == 0x42) {
        padAt = 0;
        return 0x41; // a digital pad: two data bytes after one dropped
    }
    // With padData at 0xFB, 0x7F a poll answers 0x41, 0x5A, 0xFB, 0x7F and then 0xFF for as long
    // as it goes on.
    u8 r = padAt == 0 ? 0x5A : padAt <= 2 ? padData[padAt - 1] : 0xFF;
    padAt++;
    return r;
}

class RpcPad : public rpctest::RpcTest {
protected:
    void SetUp() override
    {
        RpcTest::SetUp();
        keep = pad1Plugin;
        pad1Plugin.PADstartPoll = padStart;
        pad1Plugin.PADpoll = padPoll;
        padData[0] = padData[1] = 0xFF;
        memcpy(version, ioprpVersion, 4);
    }
    void TearDown() override
    {
        pad1Plugin = keep;
        memcpy(ioprpVersion, version, 4);
        RpcTest::TearDown();
    }
    PadPluginEntryPoints keep;
    char version[4];
};

TEST_F(RpcPad, FirstFormOpenThenEachFrameWritesThePadArea)
{
    const u32 A = 0x00200000;
    // Filled with 0xEE so that a zero or 0xFF found below was written by the open.
    memset(eeMemRam + A, 0xEE, 256);
    rpctest::Request open;
    open.word(0x80000100).word(0).word(0).word(0).word(A);
    EXPECT_EQ(1u, call(rpcPadCommandServer, 1, open)[3]);
    for (u32 at : {A, A + 64}) {
        EXPECT_EQ(6, eeMemRam[at + 4]);
        EXPECT_EQ(0, eeMemRam[at + 5]);
        EXPECT_EQ(32u, *(u32 *)(eeMemRam + at + 40));
    }
    EXPECT_EQ(0xFF, eeMemRam[A + 10]);
    EXPECT_EQ(0xFF, eeMemRam[A + 11]);

    // Cleared so that the 6 can only return through the update.
    eeMemRam[A + 4] = 0;
    padData[0] = 0xFB;
    padData[1] = 0x7F;
    rpcPadUpdate(1);
    EXPECT_EQ(6, eeMemRam[A + 4]);
    EXPECT_EQ(0xFB, eeMemRam[A + 10]);
    EXPECT_EQ(0x7F, eeMemRam[A + 11]);
    rpcPadUpdate(2); // never opened: nothing
    EXPECT_EQ(0xFB, eeMemRam[A + 10]);
}

TEST_F(RpcPad, AHeldButtonCountsAndStopsAtItsBounds)
{
    const u32 A = 0x00210000;
    rpctest::Request open;
    open.word(1).word(0).word(0).word(0).word(A);
    EXPECT_EQ(1u, call(rpcPadServer, 0, open)[3]) << "second-form open";
    EXPECT_EQ(6, eeMemRam[A + 112]);
    EXPECT_EQ(32u, *(u32 *)(eeMemRam + A + 64 + 96));
    struct {
        u8 held, start;
        int frames;
        u8 end;
    } cases[] = {{0xBF, 250, 10, 255}, {0xEF, 3, 10, 0}, {0xBF, 0, 3, 3}, {0xFB, 9, 4, 9}};
    // One step per frame: 0xBF (bit 6 clear) counts up, so 250 reaches 255 after five of the ten
    // frames and stays; 0xEF (bit 4 clear) counts down, 3 stopping at 0; 0xFB leaves 9 alone.
    for (const auto &c : cases) {
        eeMemRam[A + 5] = c.start;
        padData[0] = c.held;
        for (int i = 0; i < c.frames; i++)
            rpcPadUpdate(1);
        EXPECT_EQ(c.end, eeMemRam[A + 5]) << std::hex << (int)c.held << " from " << std::dec << (int)c.start;
        EXPECT_EQ(c.held, eeMemRam[A + 2]);
    }
}

TEST_F(RpcPad, FixedAnswers)
{
    struct {
        bool command;
        u32 what, word, answer;
        const char *version;
    } cases[] = {
        {false, 6, 5, 1, "2000"},           {false, 9, 3, 0, "2000"},
        {false, 10, 4, 1, "2000"},          {false, 12, 3, 2, "2000"},
        {false, 13, 3, 1, "2000"},          {false, 16, 3, 1, "2000"},
        {false, 18, 3, 768, "2000"},        {false, 18, 3, 768, "2100"},
        {false, 18, 3, 1024, "2110"},       {true, 0x80000108, 3, 0, "2000"},
        {true, 0x80000109, 4, 2, "2000"},   {true, 0x8000010B, 3, 2, "2000"},
        {true, 0x8000010C, 3, 1, "2000"},   {false, 77, 3, 0xCCCCCCCC, "2000"},
    };
    for (const auto &c : cases) {
        // The answer to 18 turns from 768 to 1024 between versions 2100 and 2110, so the version
        // is set before each call.
        memcpy(ioprpVersion, c.version, 4);
        rpctest::Request r;
        r.word(c.what).word(0);
        std::vector<u32> got = c.command ? call(rpcPadCommandServer, 0, r, 6) : call(rpcPadServer, 0, r, 6);
        EXPECT_EQ(c.answer, got[c.word]) << std::hex << c.what << " " << c.version;
    }
    rpctest::Request port0, port1;
    port0.word(0x80000105).word(0);
    port1.word(0x80000105).word(1);
    EXPECT_EQ(1u, call(rpcPadCommandServer, 0, port0, 6)[5]);
    EXPECT_EQ(0u, call(rpcPadCommandServer, 0, port1, 6)[5]);
}

TEST_F(RpcPad, AnOpenOutsideEeMemoryKeepsNothing)
{
    rpctest::Request open;
    open.word(0x80000100).word(1).word(0).word(0).word(0x01FFFFF0);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcPadCommandServer, 0, open)[3]);
    EXPECT_NE(std::string::npos, console.find("not in EE memory")) << console;
    rpctest::Request port;
    // The address is good here, so the port number alone causes the refusal.
    port.word(0x80000100).word(5).word(0).word(0).word(0x00220000);
    EXPECT_EQ(0xCCCCCCCCu, call(rpcPadCommandServer, 0, port)[3]);
    EXPECT_NE(std::string::npos, console.find("no port 5")) << console;
    rpcPadUpdate(2);

    // The second form writes bytes 112 and 113 of its second record: a
    // record whose last bytes pass the end of EE memory is refused whole.
    const u32 end = 0x02000000;
    // The second record starts 64 bytes in and its byte 113 is the last one written, so 64 + 114 =
    // 178 bytes are needed. With 164 the word at 96 still fits but byte 112 does not; with 177
    // just byte 113 is outside.
    for (u32 tail : {100u, 164u, 177u}) {
        console.clear();
        rpctest::Request second;
        second.word(1).word(1).word(0).word(0).word(end - tail);
        EXPECT_EQ(0xCCCCCCCCu, call(rpcPadServer, 0, second)[3]) << tail << " bytes before the end";
        EXPECT_NE(std::string::npos, console.find("not in EE memory")) << console;
    }
    rpctest::Request fits;
    fits.word(1).word(1).word(0).word(0).word(end - 178);
    EXPECT_EQ(1u, call(rpcPadServer, 0, fits)[3]);
    EXPECT_EQ(6, eeMemRam[end - 2]);
    EXPECT_EQ(0, eeMemRam[end - 1]);
}

} // namespace
