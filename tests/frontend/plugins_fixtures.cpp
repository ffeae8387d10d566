// The test plugins behave as their header says: the other tests rely on the
// sectors, poll bytes, key events, DMA data and interrupt they produce.
#include <dlfcn.h>
#include <unistd.h>

#include "tests/frontend/plugin_fixture.h"
#include "tests/plugins/test_plugins.h"

namespace {

// Loads the default test plugins through the host and then calls their entry points directly,
// without the rest of the emulator. Environment variables steer what a plugin does, and the tests
// set them after loading, just before the calls they affect. Results are checked in two ways: by
// return values and buffers, and by the lines takeLog hands back. The tests need the base SetUp to
// have filled config before pluginLoadAll reads it.
class TestPlugins : public PluginFixture {
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        ASSERT_EQ(pluginLoadAll(), 0);
        // Drops the lines of the init calls, so that log[0] in a test is that test's own first
        // call.
        takeLog();
    }

    // An ISO image of one file, made by xorriso.
    std::string makeIso(const std::string &content)
    {
        std::string dir = makeTempDir("iso");
        std::string tree = dir + "/tree";
        std::string iso = dir + "/disc.iso";
        // The content sits between single quotes in a shell command, so it must not hold a single
        // quote itself. The steps are joined by &&, so a failure in one of them makes the exit
        // status nonzero.
        std::string cmd = "mkdir -p '" + tree + "' && printf '%s' '" + content + "' > '" + tree +
                          "/DATA.TXT' && xorriso -as mkisofs -quiet -J -o '" + iso + "' '" + tree + "' 2>/dev/null";
        EXPECT_EQ(system(cmd.c_str()), 0);
        return iso;
    }
};

TEST_F(TestPlugins, CdvdServesUserDataAndRawSectors)
{
    setenv("VORNA_TEST_CDVD_ISO", makeIso("hello").c_str(), 1);
    ASSERT_EQ(cdvdPlugin.CDVDopen(), 0);
    EXPECT_EQ(cdvdPlugin.CDVDgetType(), 0x14);
    EXPECT_EQ(cdvdPlugin.CDVDgetTrayStatus(), 0);
    u8 tracks[2] = {};
    EXPECT_EQ(cdvdPlugin.CDVDgetTN(tracks), 0);
    EXPECT_EQ(tracks[0], 1);
    EXPECT_EQ(tracks[1], 1);
    // The image has to reach past sector 16, where ISO 9660 puts its first volume descriptor; the
    // reads below use that sector.
    EXPECT_GT(cdvdPlugin.CDVDgetTD(0), 16);
    EXPECT_EQ(cdvdPlugin.CDVDgetTD(1), 0);

    ASSERT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2048), 0);
    u8 data[2048];
    memcpy(data, cdvdPlugin.CDVDgetBuffer(), sizeof data);
    // Byte 0 of a volume descriptor is its type; the identifier CD001 fills bytes 1 to 5.
    EXPECT_EQ(std::string((char *)data + 1, 5), "CD001");

    ASSERT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2352), 0);
    const u8 *raw = cdvdPlugin.CDVDgetBuffer();
    const u8 sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(memcmp(raw, sync, 12), 0);
    const u8 header[4] = {0x00, 0x02, 0x16, 0x02}; // sector 16 + 150 = 00:02:16, mode 2
    EXPECT_EQ(memcmp(raw + 12, header, 4), 0);
    // In a raw mode 2 sector the user data starts at 24: 12 sync bytes, 4 header bytes and 8
    // subheader bytes.
    EXPECT_EQ(memcmp(raw + 24, data, sizeof data), 0);

    // 2340 is 2352 less the 12 sync bytes, so this buffer begins with the header.
    ASSERT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2340), 0);
    EXPECT_EQ(memcmp(cdvdPlugin.CDVDgetBuffer(), header, 4), 0);
    // 2328 is 2352 less 24, so this buffer begins with the user data.
    ASSERT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2328), 0);
    EXPECT_EQ(memcmp(cdvdPlugin.CDVDgetBuffer(), data, sizeof data), 0);

    // Failures on request and past the end: -1 and no buffer.
    setenv("VORNA_TEST_CDVD_FAIL", "16", 1);
    EXPECT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2048), -1);
    EXPECT_EQ(cdvdPlugin.CDVDgetBuffer(), nullptr);
    // The knob named sector 16 alone, so its neighbour still reads.
    EXPECT_EQ(cdvdPlugin.CDVDreadTrack(17, CDVD_MODE_2048), 0);
    setenv("VORNA_TEST_CDVD_FAIL", "all", 1);
    EXPECT_EQ(cdvdPlugin.CDVDreadTrack(17, CDVD_MODE_2048), -1);
    unsetenv("VORNA_TEST_CDVD_FAIL");
    EXPECT_EQ(cdvdPlugin.CDVDreadTrack(1000000, CDVD_MODE_2048), -1);
    EXPECT_EQ(cdvdPlugin.CDVDgetBuffer(), nullptr);
    cdvdPlugin.CDVDclose();
}

TEST_F(TestPlugins, CdvdWithoutAnImage)
{
    ASSERT_EQ(cdvdPlugin.CDVDopen(), 0); // no disc
    EXPECT_EQ(cdvdPlugin.CDVDgetType(), 0);
    EXPECT_EQ(cdvdPlugin.CDVDreadTrack(16, CDVD_MODE_2048), -1);
    cdvdPlugin.CDVDclose();
    // An image that cannot be read fails the open, which the host reports.
    setenv("VORNA_TEST_CDVD_ISO", "/nonexistent/disc.iso", 1);
    // CDVD is the first plugin to be opened, so its failure gives the one message and no other
    // plugin adds its own.
    EXPECT_EQ(pluginOpenAll(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Error Opening CDVD Plugin"});
}

TEST_F(TestPlugins, PadsAnswerFromTheirScriptsAndHandOutKeys)
{
    // The script is a list of hex bytes for pad 2; pad 1 has none and answers as a plain digital
    // pad.
    setenv("VORNA_TEST_PAD2_BYTES", "73 5A 12 34 80", 1);
    // Entries are a hex key code and an event: FF1B is Escape, 1 a press and 2 a release.
    setenv("VORNA_TEST_PAD_KEYS", "FF1B:1,FF1B:2", 1);
    EXPECT_EQ(pad1Plugin.PADstartPoll(1), 0xFF);
    // 0x41 identifies a digital pad and 0x5A follows it; button bits are low when pressed, so 0xFF
    // means nothing is held.
    const u8 digital[] = {0x41, 0x5A, 0xFF, 0xFF, 0xFF};
    for (u8 expected : digital)
        EXPECT_EQ(pad1Plugin.PADpoll(0x42), expected);
    // One library answers for both pads: the argument of PADstartPoll picks whose bytes the
    // following polls return.
    EXPECT_EQ(pad1Plugin.PADstartPoll(2), 0xFF);
    // Five bytes are scripted, so the sixth poll runs past the script and gets 0xFF.
    for (u8 expected : {0x73, 0x5A, 0x12, 0x34, 0x80, 0xFF})
        EXPECT_EQ(pad1Plugin.PADpoll(0), expected);
    unsetenv("VORNA_TEST_PAD2_BYTES");

    PluginKeyEvent *event = pad1Plugin.PADkeyEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->key, PLUGIN_KEY_ESCAPE);
    EXPECT_EQ(event->event, PLUGIN_KEY_PRESS);
    event = pad1Plugin.PADkeyEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->event, PLUGIN_KEY_RELEASE);
    // Both scripted events are used up, and an empty queue gives null.
    EXPECT_EQ(pad1Plugin.PADkeyEvent(), nullptr);
    EXPECT_EQ(pad2Plugin.PADkeyEvent(), nullptr); // the other library has its own script
    unsetenv("VORNA_TEST_PAD_KEYS");
}

TEST_F(TestPlugins, SpuKeepsRegistersAndSoundMemory)
{
    spu2Plugin.SPU2write(0x1F90019A, 0xC032);
    EXPECT_EQ(spu2Plugin.SPU2read(0x1F90019A), 0xC032);
    u16 out[64], back[64] = {};
    for (int i = 0; i < 64; i++)
        out[i] = (u16)(i * 0x0101);
    spu2Plugin.SPU2writeDMA7Mem(out, 64);
    spu2Plugin.SPU2readDMA4Mem(back, 64); // the other core's memory
    // Word 0 of the pattern is 0 and proves nothing; word 1 was written as 0x0101, so a 0 here
    // shows that the two cores' memories are separate.
    EXPECT_EQ(back[1], 0);
    spu2Plugin.SPU2readDMA7Mem(back, 64);
    EXPECT_EQ(memcmp(out, back, sizeof out), 0);
    spu2Plugin.SPU2interruptDMA7();
    char fnv[64];
    // The log prints the length in hex, 64 words as 40, and a hash in place of the data.
    snprintf(fnv, sizeof fnv, "SPU2 SPU2writeDMA7Mem 40 %x", testPluginFnv(out, sizeof out));
    std::vector<std::string> log = takeLog();
    // One line for each call above: write, read, DMA 7 write, DMA 4 read, DMA 7 read and
    // interrupt, which puts the interrupt at index 5.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "SPU2 SPU2write 1f90019a c032");
    EXPECT_EQ(log[1], "SPU2 SPU2read 1f90019a c032");
    EXPECT_EQ(log[2], fnv);
    EXPECT_EQ(log[5], "SPU2 SPU2interruptDMA7");
}

// The callback takes no arguments, so the count has to be a global.
int irqCount;
void countIrq()
{
    irqCount++;
}

TEST_F(TestPlugins, GsRecordsTrafficAndRaisesItsInterruptOnFinish)
{
    gsPlugin.GSirqCallback(countIrq);
    gsPlugin.GSwrite64(0x12001000, 0x0000000100000008ull);
    EXPECT_EQ(gsPlugin.GSread64(0x12001000), 0x0000000100000008ull);
    // The upper half of the 64-bit value sits four bytes on: 0x0000000100000008 reads as 8 at
    // 0x12001000 and as 1 at 0x12001004.
    EXPECT_EQ(gsPlugin.GSread32(0x12001004), 1u);
    gsPlugin.GSwrite32(0x12000070, 0x2000);
    EXPECT_EQ(gsPlugin.GSread32(0x12000070), 0x2000u);
    gsPlugin.GSvsync();

    // A PACKED A+D packet writing FINISH (register 0x61).
    alignas(16) u32 packet[8] = {0x00008001, 0x10000000, 0x0000000E, 0, 0, 0, 0x61, 0};
    // The size counts 16-byte units: the tag and one data unit make 2. Word 6 of the packet holds
    // the register number.
    gsPlugin.GSgifTransfer3(packet, 2);
    EXPECT_EQ(irqCount, 0); // only on request
    setenv("VORNA_TEST_GS_IRQ_ON_FINISH", "1", 1);
    gsPlugin.GSgifTransfer2(packet, 2);
    gsPlugin.GSgifTransfer1(packet); // its length comes from the tag
    // Two transfers with the knob set, one FINISH write in each.
    EXPECT_EQ(irqCount, 2);
    packet[6] = 0x60; // SIGNAL: no interrupt
    gsPlugin.GSgifTransfer3(packet, 2);
    EXPECT_EQ(irqCount, 2);
    unsetenv("VORNA_TEST_GS_IRQ_ON_FINISH");
    // testGsRaiseIrq is an extra export that the host's record has no field for, so it is looked
    // up in the loaded library by name.
    reinterpret_cast<void (*)()>(dlsym(gsPlugin.handle, "testGsRaiseIrq"))();
    EXPECT_EQ(irqCount, 3);

    // The GS register reads leave no line, unlike those of the SPU2. An irq line follows the
    // transfer that raised it; the last one comes from testGsRaiseIrq.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{
                             "GS GSirqCallback 1",
                             "GS GSwrite64 12001000 100000008",
                             "GS GSwrite32 12000070 2000",
                             "GS GSvsync",
                             "GS GSgifTransfer3 2 8001 10000000 e 0 0 0 61 0",
                             "GS GSgifTransfer2 2 8001 10000000 e 0 0 0 61 0",
                             "GS irq",
                             "GS GSgifTransfer1 8001 10000000 e 0 0 0 61 0",
                             "GS irq",
                             "GS GSgifTransfer3 2 8001 10000000 e 0 0 0 60 0",
                             "GS irq",
                         }));
}

} // namespace
