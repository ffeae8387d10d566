// PS1 GPU port: the GIF packets that image uploads become at the recording
// GS, through the data port, DMA channel 2 and its linked lists (also from a
// guest program); the status toggle, the reset and the information queries;
// lists that loop or hold a command longer than their node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/ps1/gpu.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "support/iop_guest.h"
#include "support/paths.h"

namespace {

std::string console;
std::string logPath;

std::vector<std::string> gsLines()
{
    std::ifstream in(logPath);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

void clearLog() { std::ofstream(logPath, std::ios::trunc); }

const char *IMAGE_TAG = "GS GSgifTransfer3 1 1 8000000 0 0";

void upload(u32 x, u32 y, u32 width, u32 height)
{
    iopGpuWriteData(0xA0000000);
    iopGpuWriteData((y << 16) | x);
    iopGpuWriteData((height << 16) | width);
}

class IopGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        logPath = makeTempDir("iop_gpu") + "/gs.log";
        setenv("VORNA_TEST_PLUGIN_LOG", logPath.c_str(), 1);
        ASSERT_EQ(0, pluginLoadGS(testPlugin("test_gs.so").c_str()));
    }
    static void TearDownTestSuite()
    {
        pluginFreeLibrary(gsPlugin.handle);
        gsPlugin = GsPluginEntryPoints();
        unsetenv("VORNA_TEST_PLUGIN_LOG");
    }
    void SetUp() override
    {
        iopGuestReset();
        config.PsxOut = 1;
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
        // The port outlives resets: single pixels until a batch goes out
        // leave it empty.
        for (int i = 0; i < 4; i++) {
            clearLog();
            upload(0, 0, 1, 1);
            iopGpuWriteData(0);
            if (gsLines().size() > 1)
                break;
        }
        clearLog();
        console.clear();
    }
    void TearDown() override { platformSetConsoleHook(nullptr, nullptr); }
};

TEST_F(IopGpu, UploadThroughTheDataPort)
{
    // x 1030 and y 600 are masked to (6, 88); three pixels take two words,
    // the second's high half unused, and wait for a fourth.
    upload(1030, 600, 3, 1);
    iopGpuWriteData(0x03E0001F);
    iopGpuWriteData(0xFFFF7C00);
    std::vector<std::string> want = {"GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 580006 51 0 3 1 52 0"};
    EXPECT_EQ(want, gsLines());
    // The upload is over: this word is a command again, and its pixel
    // completes the batch.
    upload(5, 6, 1, 1);
    iopGpuWriteData(0x7FFF);
    want.push_back("GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 60005 51 0 1 1 52 0");
    want.push_back(IMAGE_TAG);
    want.push_back("GS GSgifTransfer3 1 f8 f800 f80000 f8f8f8");
    EXPECT_EQ(want, gsLines());
}

TEST_F(IopGpu, PixelsOutsideTheFrameAndCommandWords)
{
    // A 2 x 2 upload at (1023, 511): only the first pixel is inside.
    upload(1023, 511, 2, 2);
    iopGpuWriteData(0x00020001);
    iopGpuWriteData(0x00040003);
    // A polygon's parameter words are no commands, even one that looks
    // like an upload; a word of an ignored command is dropped.
    iopGpuWriteData(0x28000000);
    for (int i = 0; i < 4; i++)
        iopGpuWriteData(0xA0000000);
    iopGpuWriteData(0x03000000);
    upload(0, 0, 3, 1);
    iopGpuWriteData(0x00060005);
    iopGpuWriteData(0x00000007);
    std::vector<std::string> lines = gsLines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 1ff03ff 51 0 2 2 52 0", lines[0]);
    EXPECT_EQ("GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 0 51 0 3 1 52 0", lines[1]);
    EXPECT_EQ(IMAGE_TAG, lines[2]);
    EXPECT_EQ("GS GSgifTransfer3 1 8 28 30 38", lines[3]);
}

TEST_F(IopGpu, StatusPort)
{
    u32 a = iopMemRead32(0x1F801814), b = iopMemRead32(0x1F801814);
    EXPECT_EQ(0x80000000u, a ^ b);
    EXPECT_EQ(0x14802000u, a & 0x7FFFFFFF);

    struct Case {
        u32 status, expected;
    } cases[] = {
        {0x10000007, 2}, {0x10000003, 0}, {0x10000004, 0}, {0x10000005, 0},
        {0x10000002, 0xE1000042}, {0x10000006, 0xE1000042}, {0x11000007, 0xE1000042},
    };
    for (const Case &c : cases) {
        iopMemWrite32(0x1F801810, 0xE1000042);
        iopMemWrite32(0x1F801814, c.status);
        EXPECT_EQ(c.expected, iopMemRead32(0x1F801810)) << std::hex << c.status;
    }
    EXPECT_TRUE(gsLines().empty());
    iopMemWrite32(0x1F801814, 0x00000001);
    EXPECT_EQ(std::vector<std::string>{"GS GSwrite64 12000070 2000"}, gsLines());
}

// Writes a node at address: header with count and next, then the words.
void node(u32 address, u32 next, const std::vector<u32> &words)
{
    iopMemWrite32(address, ((u32)words.size() << 24) | next);
    for (size_t i = 0; i < words.size(); i++)
        iopMemWrite32(address + 4 + 4 * (u32)i, words[i]);
}

void startChannel2(u32 madr, u32 bcr, u32 chcr)
{
    iopMemWrite32(0x1F8010F0, iopMemRead32(0x1F8010F0) | (8u << 8));
    iopMemWrite32(0x1F8010A0, madr);
    iopMemWrite32(0x1F8010A4, bcr);
    iopMemWrite32(0x1F8010A8, chcr);
}

TEST_F(IopGpu, Channel2WordsAndLinkedLists)
{
    // Block mode: the words go to the data port.
    const u32 words[] = {0xA0000000, 0x00020001, 0x00010004, 0x00020001, 0x00040003};
    iopMemCopyTo(0x3000, words, sizeof words);
    startChannel2(0x3000, 0x00010005, 0x01000201);
    EXPECT_NE(std::string::npos, console.find("GPUwriteDataMem: 5\n"));
    std::vector<std::string> want = {"GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 20001 51 0 4 1 52 0",
                                     IMAGE_TAG, "GS GSgifTransfer3 1 8 10 18 20"};
    EXPECT_EQ(want, gsLines());

    // A list of three nodes (given as a kseg1 address): mode words and
    // unknown words are skipped, the upload's pixels run into the next node.
    clearLog();
    node(0x4000, 0x4100, {0xE1000000, 0x03000000, 0xA0000000, 0x00000008, 0x00020002});
    node(0x4100, 0x4200, {0x001F001F});
    node(0x4200, 0xFFFFFF, {0x001F001F, 0xE3000000});
    startChannel2(0xA0004000, 0, 0x01000401);
    want = {"GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 8 51 0 2 2 52 0", IMAGE_TAG,
            "GS GSgifTransfer3 1 f8 f8 f8 f8"};
    EXPECT_EQ(want, gsLines());
    EXPECT_EQ(0u, iopMemRead32(0x1F8010A8) & 0x01000000);
}

TEST_F(IopGpu, ListsThatLoopOrOverrunTheirNode)
{
    // A node pointing at itself: the walk ends with one line.
    node(0x5000, 0x5000, {0xE1000000});
    startChannel2(0x5000, 0, 0x01000401);
    EXPECT_EQ(1u, (size_t)std::count(console.begin(), console.end(), '\n')) << console;
    EXPECT_NE(std::string::npos, console.find("does not end"));

    // An upload command cut by its node's end is dropped with its node; the
    // words of the next node are read as commands again.
    console.clear();
    node(0x6000, 0x6100, {0xA0000000, 0x00000000});
    node(0x6100, 0x6200, {0x00020002});
    node(0x6200, 0, {0xA0000000, 0, 0x00010001});
    startChannel2(0x6000, 0, 0x01000401);
    EXPECT_NE(std::string::npos, console.find("needs 3 words")) << console;
    std::vector<std::string> want = {"GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 0 51 0 1 1 52 0"};
    EXPECT_EQ(want, gsLines());

    // A list address beyond RAM is taken inside it, with RAM's mirror.
    clearLog();
    iopGpuWriteData(0x7FFF); // the 1 x 1 upload's pixel
    node(0x7000, 0xFFFFFF, {0xA0000000, 0, 0x00010001});
    startChannel2(0x00E07000, 0, 0x01000401);
    EXPECT_EQ(1u, gsLines().size());
}

TEST_F(IopGpu, GuestProgramUploadsThroughPortsAndList)
{
    IopGuestProgram p;
    ASSERT_TRUE(iopGuestLoad("gpu_upload", &p)) << p.error;
    clearLog();
    ASSERT_TRUE(iopGuestRun(p));
    std::vector<std::string> want = {
        "GS GSwrite64 12000070 2000",
        "GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 14000a 51 0 4 1 52 0",
        IMAGE_TAG,
        "GS GSgifTransfer3 1 f8 f800 f80000 f8f8f8",
        "GS GSgifTransfer3 4 3 10000000 e 0 0 100000 50 0 0 0 51 0 2 2 52 0",
        IMAGE_TAG,
        "GS GSgifTransfer3 1 10 8 20 18",
    };
    EXPECT_EQ(want, gsLines());
    EXPECT_EQ(0x80000000u, iopGuestArray(p, "status", 0) ^ iopGuestArray(p, "status", 1));
    EXPECT_EQ(2u, iopGuestWord(iopGuestSymbol(p, "info")));
}

} // namespace
