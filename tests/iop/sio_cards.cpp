// Memory cards through SIO: frame reads with their checksum, writes that
// land only when the reply's last byte is read (and then in the card file),
// frames past the card, bytes past the reply, resets in mid-exchange; SIO2
// and its DMA channels feeding the same machine; and an IOP program that
// reads the pad and writes a card frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "iop/files/memcard.h"
#include "iop/sio.h"
#include "platform/output.h"
#include "support/files.h"
#include "support/iop_guest.h"
#include "support/paths.h"

namespace {

enum : u32 { SioData = 0x1F801040, SioStat = 0x1F801044, SioCtrl = 0x1F80104A };

std::string console;

class SioCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        card = makeTempDir("sio-cards") + "/card.ps2";
        snprintf(config.Mcd1, sizeof config.Mcd1, "%s", card.c_str());
        McdImage *image = mcdImage(1);
        for (u32 i = 0; i < MCD_SIZE; i++)
            image->data[i] = (u8)(i ^ (i >> 7));
        ASSERT_EQ(0, mcdCreateFile(config.Mcd1, image));
        ASSERT_EQ(0, mcdLoad(1));
        iopMemWrite16(SioCtrl, 0x0040);  // SIO keeps its state across machine resets
        iopMemWrite16(SioCtrl, 0x0002);
        console.clear();
        config.PsxOut = 1;
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
    }
    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        config.Mcd1[0] = 0;
    }
    static u8 xfer(u8 b)
    {
        iopMemWrite8(SioData, b);
        return iopMemRead8(SioData);
    }
    static std::vector<u8> xfers(const std::vector<u8> &bytes)
    {
        std::vector<u8> out;
        for (u8 b : bytes)
            out.push_back(xfer(b));
        return out;
    }
    // Select, command and address; the replies of those six bytes.
    static std::vector<u8> open(u8 command, u32 frame) { return xfers({0x81, command, 0, 0, (u8)(frame >> 8), (u8)frame}); }
    std::string card;
};

TEST_F(SioCards, FrameReadsWithTheirChecksum)
{
    for (u32 frame : {0u, 5u, 1023u}) {
        EXPECT_EQ((std::vector<u8>{0x00, 0x00, 0x5A, 0x5D, 0x00, (u8)(frame >> 8)}), open(0x52, frame));
        std::vector<u8> reply = xfers(std::vector<u8>(134, 0));
        const u8 *data = mcdImage(1)->data + frame * 128;
        u8 sum = (u8)(frame >> 8) ^ (u8)frame;
        for (u32 i = 0; i < 128; i++)
            sum ^= data[i];
        EXPECT_EQ(0x5C, reply[0]);
        EXPECT_EQ(0x5D, reply[1]);
        EXPECT_EQ((u8)(frame >> 8), reply[2]);
        EXPECT_EQ((u8)frame, reply[3]);
        EXPECT_EQ(0, memcmp(data, &reply[4], 128)) << frame;
        EXPECT_EQ(sum, reply[132]);
        EXPECT_EQ(0x47, reply[133]);
        EXPECT_EQ(0x4u, iopMemRead16(SioStat) & 0x6u) << "the exchange is over";
    }
    // Frame 1,024 (high byte 4) is past the card: logged, back to idle.
    open(0x52, 1024);
    xfer(0);
    EXPECT_NE(std::string::npos, console.find("* KOVI * mcd addr > MCD_SIZE (0, 4)\n")) << console;
    EXPECT_EQ((std::vector<u8>{0x00, 0x00, 0x5A, 0x5D, 0x00, 0x00}), open(0x52, 0));
}

TEST_F(SioCards, WriteLandsWhenTheLastReplyByteIsRead)
{
    std::string fileBefore = readFile(card);
    u8 data[128];
    for (u32 i = 0; i < 128; i++)
        data[i] = (u8)(0xF0 - i);
    open(0x57, 700);
    std::vector<u8> replies;
    for (u8 b : data)
        replies.push_back(xfer(b));
    EXPECT_EQ(700 & 0xFF, replies[0]);
    EXPECT_EQ(data[0], replies[1]) << "each reply echoes the byte before";
    EXPECT_EQ((std::vector<u8>{data[127], 0x5C, 0x5D}), xfers({0x00, 0x00, 0x00}));
    iopMemWrite8(SioData, 0);  // the reply's last byte is not read yet
    EXPECT_NE(0, memcmp(data, mcdImage(1)->data + 700 * 128, 128));
    EXPECT_EQ(fileBefore, readFile(card));
    EXPECT_EQ(0x47, iopMemRead8(SioData));
    EXPECT_EQ(0, memcmp(data, mcdImage(1)->data + 700 * 128, 128));
    std::string file = readFile(card);
    EXPECT_EQ(std::string((const char *)data, 128), file.substr(700 * 128, 128));
    fileBefore.replace(700 * 128, 128, std::string((const char *)data, 128));
    EXPECT_EQ(fileBefore, file) << "only the frame changed";
}

TEST_F(SioCards, BytesPastTheReplyAreIgnored)
{
    open(0x57, 3);
    for (u32 i = 0; i < 128; i++)
        iopMemWrite8(SioData, 0x11);
    for (u32 i = 0; i < 300; i++)  // far past the reply, without reading
        iopMemWrite8(SioData, 0x99);
    EXPECT_EQ(0x47, iopMemRead8(SioData));
    std::vector<u8> frame(mcdImage(1)->data + 3 * 128, mcdImage(1)->data + 4 * 128);
    EXPECT_EQ(std::vector<u8>(128, 0x11), frame);
    // Likewise bytes after the select answer's end.
    iopMemWrite8(SioData, 0x81);
    for (u32 i = 0; i < 300; i++)
        iopMemWrite8(SioData, 0x52);
    EXPECT_EQ(0x5D, iopMemRead8(SioData));
}

TEST_F(SioCards, ControlResetInMidExchange)
{
    std::vector<u8> before(mcdImage(1)->data + 9 * 128, mcdImage(1)->data + 10 * 128);
    open(0x57, 9);
    xfers(std::vector<u8>(60, 0x22));
    iopMemWrite16(SioCtrl, 0x0040);
    EXPECT_EQ(5u, iopMemRead16(SioStat));
    EXPECT_EQ(0u, iopRegs.interrupt & (1u << IOP_EVENT_SIO));
    iopMemWrite16(SioCtrl, 0x0002);
    EXPECT_EQ((std::vector<u8>{0x00, 0x00, 0x5A, 0x5D, 0x00, 0x00}), open(0x52, 9));
    std::vector<u8> reply = xfers(std::vector<u8>(134, 0));
    EXPECT_EQ(before, std::vector<u8>(reply.begin() + 4, reply.begin() + 132)) << "the cut write stored nothing";
}

TEST_F(SioCards, Sio2FifoRunsBytesThroughPortOne)
{
    iopMemWrite16(SioCtrl, 0x2002);  // SIO2 always talks to port 1
    for (u8 b : {0x81, 0x52, 0x00, 0x00, 0x00, 0x07, 0x00})
        iopMemWrite8(0x1F808260, b);
    std::vector<u8> got;
    for (u32 i = 0; i < 7; i++)
        got.push_back(iopMemRead8(0x1F808264));
    EXPECT_EQ((std::vector<u8>{0x00, 0x00, 0x5A, 0x5D, 0x00, 0x00, 0x5C}), got);
    EXPECT_EQ(0, iopMemRead8(0x1F808264)) << "empty";

    // Control bit 0: the SIO2 interrupt and an emptied FIFO, the bit itself clear.
    IOP_I_STAT = 0;
    iopMemWrite8(0x1F808260, 0x00);
    iopMemWrite32(0x1F808268, 0x0C);  // without bit 0: SIO reset
    EXPECT_EQ(5u, iopMemRead16(SioStat));
    iopMemWrite32(0x1F808268, 0x0D);
    EXPECT_EQ(0x0Cu, iopMemRead32(0x1F808268));
    EXPECT_EQ(0x20000u, IOP_I_STAT & 0x20000);
    EXPECT_EQ(0, iopMemRead8(0x1F808264));

    // Registers keep what was written.
    struct Reg {
        u32 address, value;
    };
    static const Reg regs[] = {{0x1F808200, 1}, {0x1F80823C, 2}, {0x1F808240, 3}, {0x1F808244, 4},
                               {0x1F808258, 5}, {0x1F80825C, 6}, {0x1F808278, 7}, {0x1F808280, 8}};
    for (const Reg &r : regs)
        iopMemWrite32(r.address, r.value);
    for (const Reg &r : regs)
        EXPECT_EQ(r.value, iopMemRead32(r.address)) << std::hex << r.address;
    EXPECT_EQ(1u, sio2Send3[0]);
    EXPECT_EQ(2u, sio2Send3[15]);
    EXPECT_EQ(5u, sio2Send1[3]);
    EXPECT_EQ(6u, sio2Send2[3]);
    EXPECT_EQ(0x1000u, iopMemRead32(0x1F80826C));
}

TEST_F(SioCards, Sio2DmaChannels)
{
    static const u8 request[7] = {0x81, 0x52, 0x00, 0x00, 0x00, 0x07, 0x00};
    ASSERT_TRUE(iopMemCopyTo(0x5000, request, sizeof request));
    iopMemWrite32(0x1F801570, (1u << 19) | (1u << 23));  // DPCR2: channels 11, 12
    iopMemWrite32(0x1F801574, (1u << 20) | (1u << 21));  // DICR2: their interrupts
    // Channel 11: 7 blocks of one byte into the FIFO.
    iopMemWrite32(0x1F801540, 0x5000);
    iopMemWrite32(0x1F801544, 0x00070001);
    iopMemWrite32(0x1F801548, 0x01000201);
    EXPECT_EQ(0u, iopMemRead32(0x1F801548) & 0x01000000);
    EXPECT_EQ(1u << 28, IOP_DICR2 & (1u << 28));
    // Channel 12: the 7 replies into IOP memory.
    iopMemWrite32(0x1F801550, 0x6000);
    iopMemWrite32(0x1F801554, 0x00010007);
    iopMemWrite32(0x1F801558, 0x41000200);
    EXPECT_EQ(0u, iopMemRead32(0x1F801558) & 0x01000000);
    EXPECT_EQ(1u << 29, IOP_DICR2 & (1u << 29));
    EXPECT_EQ(8u, IOP_I_STAT & 8);
    u8 got[8];
    ASSERT_TRUE(iopMemCopyFrom(got, 0x6000, 8));
    EXPECT_EQ(0, memcmp((const u8[]){0x00, 0x00, 0x5A, 0x5D, 0x00, 0x00, 0x5C, 0x00}, got, 8));

    // Another mode does nothing; a length past memory stops where it ends.
    iopMemWrite32(0x1F801548, 0x01000200);
    EXPECT_EQ(0x01000000u, iopMemRead32(0x1F801548) & 0x01000000);
    iopMemWrite32(0x1F801550, 0xBFC00000);  // ROM: nothing is written
    iopMemWrite32(0x1F801554, 0xFFFFFFFF);
    iopMemWrite32(0x1F801558, 0x41000200);
    EXPECT_EQ(0u, iopMemRead32(0x1F801558) & 0x01000000);
}

TEST_F(SioCards, IopProgramReadsThePadAndWritesACardFrame)
{
    ASSERT_EQ(0, pluginLoadPAD1(testPlugin("test_pad.so").c_str()));
    setenv("VORNA_TEST_PAD_BYTES", "41 5A 7E 81", 1);
    IopGuestProgram program;
    ASSERT_TRUE(iopGuestLoad("sio_pad_card", &program)) << program.error;
    ASSERT_TRUE(iopGuestRun(program));
    unsetenv("VORNA_TEST_PAD_BYTES");
    pluginFreeLibrary(pad1Plugin.handle);
    pad1Plugin = PadPluginEntryPoints();
    EXPECT_EQ(0u, iopGuestWord(iopGuestSymbol(program, "vorna_exit_code")));
    u8 pad[5];
    ASSERT_TRUE(iopMemCopyFrom(pad, iopGuestSymbol(program, "pad"), 5));
    EXPECT_EQ(0, memcmp((const u8[]){0xFF, 0x41, 0x5A, 0x7E, 0x81}, pad, 5));
    EXPECT_GT(iopGuestWord(iopGuestSymbol(program, "waits")), 0u) << "the program waited for interrupts";

    std::string frame;
    for (u32 i = 0; i < 128; i++)
        frame.push_back((char)(i * 3 + 1));
    u8 back[134];
    ASSERT_TRUE(iopMemCopyFrom(back, iopGuestSymbol(program, "readBack"), sizeof back));
    EXPECT_EQ(frame, std::string((const char *)back + 4, 128)) << "read back through SIO";
    // The machine shuts down; the frame is in the file, byte for byte.
    iopCpuShutdown();
    EXPECT_EQ(frame, readFile(card).substr(5 * 128, 128));
}

} // namespace
