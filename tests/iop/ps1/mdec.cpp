// MDEC through its registers and DMA channels 0 and 1: quantisation loads,
// DC-only blocks in each quarter, runs past the block's end, the 15-bit
// macroblock count, one macroblock checked against a plain float inverse
// DCT, and data or output running into the end of IOP memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frontend/config.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "iop/ps1/mdec.h"
#include "support/iop_guest.h"

namespace {

enum : u32 {
    MdecCommand = 0x1F801820, Quant = 0x8000, RunLength = 0x10000, Out = 0x20000,
    ToMdec = 0x01000201, FromMdec = 0x01000200, Decode24 = 0x30000000, Decode15 = 0x38000000,
};

const int zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

double aan(int k) { return k ? std::sqrt(2.0) * std::cos(k * M_PI / 16.0) : 1.0; }

void start(u32 n, u32 madr, u32 bcr, u32 chcr)
{
    iopMemWrite32(0x1F8010F0, iopMemRead32(0x1F8010F0) | (1u << (4 * n + 3)));
    iopMemWrite32(0x1F801080 + 16 * n, madr);
    iopMemWrite32(0x1F801084 + 16 * n, bcr);
    iopMemWrite32(0x1F801088 + 16 * n, chcr);
}

// One coded block: a DC level with its scale, then (zig-zag index, level).
struct Coded {
    int scale, dc;
    std::vector<std::pair<int, int>> ac;
};

void encode(const Coded &b, std::vector<u16> &out)
{
    out.push_back((u16)((b.scale << 10) | (b.dc & 0x3FF)));
    int k = 0;
    for (auto &c : b.ac) {
        out.push_back((u16)(((c.first - k - 1) << 10) | (c.second & 0x3FF)));
        k = c.first;
    }
    out.push_back(0xFE00);
}

class Mdec : public ::testing::Test {
protected:
    u8 luma[64], chroma[64];

    void SetUp() override
    {
        iopGuestReset();
        config.MdecOptions = 0;
        for (int k = 0; k < 64; k++) {
            luma[k] = (u8)(1 + k % 5);
            chroma[k] = (u8)(2 + k % 3);
        }
        luma[0] = chroma[0] = 2; // DC factor 8
        loadTables();
    }

    void loadTables()
    {
        iopMemCopyTo(Quant, luma, 64);
        iopMemCopyTo(Quant + 64, chroma, 64);
        iopMemWrite32(MdecCommand, 0x40000001);
        start(0, Quant, 0x00010020, ToMdec);
    }

    // The factor the decoder uses for index k: byte times the scale.
    int factor(const u8 *bytes, int k)
    {
        return (bytes[k] * (int)std::lround(16384.0 * aan(zigzag[k] / 8) * aan(zigzag[k] % 8))) >> 12;
    }

    void decode(const std::vector<u16> &data, u32 command, u32 words, u32 out = Out)
    {
        iopMemCopyTo(RunLength, data.data(), (u32)data.size() * 2);
        iopMemWrite32(MdecCommand, command);
        start(0, RunLength, 0x00010000 | (u32)data.size() / 2, ToMdec);
        start(1, out, 0x00010000 | words, FromMdec);
    }

    u32 pixel24(int x, int y, int c) { return iopMemRead8(Out + (u32)(y * 48 + x * 3 + c)); }
};

TEST_F(Mdec, RegistersAndCompletion)
{
    iopMemWrite32(MdecCommand, 0x12345678);
    EXPECT_EQ(0x12345678u, iopMemRead32(MdecCommand));
    EXPECT_EQ(0u, iopMemRead32(0x1F801824));
    iopMemWrite32(0x1F8010F4, (1u << 16) | (1u << 17));
    iopMemWrite32(0x1F801070, 0);
    std::vector<u16> none;
    for (int b = 0; b < 6; b++)
        encode({0, 0, {}}, none);
    decode(none, Decode24, 192);
    EXPECT_EQ(0u, iopMemRead32(0x1F801088) & 0x01000000);
    EXPECT_EQ(0u, iopMemRead32(0x1F801098) & 0x01000000);
    EXPECT_EQ(3u << 24, iopMemRead32(0x1F8010F4) & (3u << 24));
    EXPECT_EQ(8u, iopMemRead32(0x1F801070) & 8);
    // Another channel mode changes nothing and leaves the channel busy.
    start(1, Out, 0x00010000 | 192, 0x01000201);
    EXPECT_EQ(0x01000000u, iopMemRead32(0x1F801098) & 0x01000000);
}

TEST_F(Mdec, DcOnlyBlocksFillTheirQuarters)
{
    // Chroma DC 128 * 8 >> 5 = 32 (c1) and -64 * 8 >> 5 = -16 (c0); luma
    // quarters 25, 50, -25, -50.
    std::vector<u16> data;
    encode({0, -64, {}}, data);
    encode({0, 128, {}}, data);
    for (int dc : {100, 200, -100, -200})
        encode({0, dc, {}}, data);
    decode(data, Decode24, 192);
    struct Case {
        int x, y, luma;
    } cases[] = {{0, 0, 25}, {15, 0, 50}, {7, 7, 25}, {8, 7, 50}, {0, 8, -25}, {7, 15, -25}, {8, 8, -50}, {15, 15, -50}};
    for (const Case &c : cases) {
        // a = y + (32 * 1435 >> 10), g = y + (32 * -731 >> 10) + (-16 * -351 >> 10), b = y + (-16 * 1814 >> 10)
        EXPECT_EQ((u32)(c.luma + 128 - 29), pixel24(c.x, c.y, 0)) << c.x << "," << c.y;
        EXPECT_EQ((u32)(c.luma + 128 - 18), pixel24(c.x, c.y, 1)) << c.x << "," << c.y;
        EXPECT_EQ((u32)(c.luma + 128 + 44), pixel24(c.x, c.y, 2)) << c.x << "," << c.y;
    }

    // The grey option takes luma alone.
    config.MdecOptions = 1;
    decode(data, Decode24, 192);
    EXPECT_EQ(153u, pixel24(0, 0, 0));
    EXPECT_EQ(153u, pixel24(0, 0, 2));
    EXPECT_EQ(78u, pixel24(15, 15, 1));
    config.MdecOptions = 0;
}

TEST_F(Mdec, FifteenBitOutputCountsMacroblocksBy128Words)
{
    std::vector<u16> data;
    for (int b = 0; b < 6; b++)
        encode({0, b < 2 ? 0 : 400, {}}, data); // luma 100: every channel 228
    for (u32 i = 0; i < 2048; i += 4)
        iopMemWrite32(Out + i, 0xA5A5A5A5);
    decode(data, Decode15, 128);
    u16 expected = (u16)((228 >> 3) * 0x421);
    for (u32 i = 0; i < 512; i += 2)
        ASSERT_EQ(expected, iopMemRead16(Out + i)) << i;
    EXPECT_EQ(0xA5A5A5A5u, iopMemRead32(Out + 512));

    // 129 words are two macroblocks; the second reads past the data: every
    // block of it ends at once.
    decode(data, Decode15, 129);
    EXPECT_NE(0xA5A5A5A5u, iopMemRead32(Out + 512));
    EXPECT_EQ(0xA5A5A5A5u, iopMemRead32(Out + 1024));
}

TEST_F(Mdec, QuantisationFactorsAndRuns)
{
    // Byte 1 = 2 at zig-zag position 1: factor (2 * 0x58C5) >> 12 = 11, so
    // level 100 at scale 8 is the coefficient 11 * 100 * 8 / 8 = 1100 at
    // natural index 1: one horizontal frequency, the same in every row.
    std::vector<u16> data;
    encode({0, 0, {}}, data);
    encode({0, 0, {}}, data);
    encode({8, 0, {{1, 100}}}, data);  // (11 * 100 * 8) / 8 = 1100 at natural index 1
    // Block 3: a run of 63 from the DC passes index 63, ending the block unstored;
    // its next halfword is already block 4's DC.
    data.push_back((u16)(8 << 10 | 40));
    data.push_back((u16)(63u << 10 | 300));
    encode({0, 80, {}}, data);
    encode({0, 120, {}}, data);
    decode(data, Decode24, 192);
    // Block 2: 1100 through the row transform: 1100, 932, 623, 219, -219,
    // -623, -932, -1100, each >> 5, plus 128.
    const u32 row[8] = {162, 157, 147, 134, 121, 108, 98, 93};
    for (int y = 0; y < 8; y += 7)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(row[x], pixel24(x, y, 1)) << x << "," << y;
    // Block 3 holds its DC only (40 * 8 >> 5 = 10), blocks 4 and 5 follow in order.
    EXPECT_EQ(138u, pixel24(8, 0, 0));
    EXPECT_EQ(138u, pixel24(15, 7, 0));
    EXPECT_EQ(148u, pixel24(0, 8, 0));
    EXPECT_EQ(158u, pixel24(8, 8, 0));
}

TEST_F(Mdec, GoldenMacroblockAgainstAFloatInverseDct)
{
    Coded blocks[6] = {
        {6, -20, {{1, 9}, {2, -7}, {4, 5}, {12, -3}}},
        {6, 30, {{1, -11}, {3, 4}, {9, 6}}},
        {10, 60, {{1, 25}, {2, -30}, {3, 12}, {5, -9}, {20, 7}, {40, -4}}},
        {10, -40, {{2, 18}, {4, -14}, {7, 11}, {13, 6}}},
        {10, 10, {{1, -22}, {3, 19}, {6, -8}, {27, 5}, {63, 3}}},
        {10, -70, {{1, 8}, {2, 8}, {10, -12}, {33, 9}}},
    };
    std::vector<u16> data;
    for (const Coded &b : blocks)
        encode(b, data);
    decode(data, Decode24, 192);

    // Reference: dequantise, undo the scale factors, then the textbook 2-D
    // inverse DCT in doubles.
    double samples[6][64];
    for (int b = 0; b < 6; b++) {
        const u8 *q = b < 2 ? chroma : luma;
        double coef[64] = {};
        coef[0] = blocks[b].dc * factor(q, 0);
        for (auto &c : blocks[b].ac)
            coef[zigzag[c.first]] = (factor(q, c.first) * c.second * blocks[b].scale) / 8;
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                double sum = 0;
                for (int v = 0; v < 8; v++) {
                    for (int u = 0; u < 8; u++) {
                        double f = coef[v * 8 + u] / (4.0 * aan(u) * aan(v));
                        double cu = u ? 1.0 : M_SQRT1_2, cv = v ? 1.0 : M_SQRT1_2;
                        sum += cu * cv * f * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                    }
                }
                samples[b][y * 8 + x] = sum / 4.0;
            }
        }
    }
    auto clamp = [](double v) { return v + 128 < 0 ? 0.0 : v + 128 > 255 ? 255.0 : v + 128; };
    double worst = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            double l = samples[2 + (y / 8) * 2 + x / 8][(y % 8) * 8 + x % 8];
            double c0 = samples[0][(y / 2) * 8 + x / 2], c1 = samples[1][(y / 2) * 8 + x / 2];
            double want[3] = {clamp(l + c0 * 1.772), clamp(l - c1 * 0.714 - c0 * 0.343), clamp(l + c1 * 1.402)};
            for (int c = 0; c < 3; c++) {
                double d = std::fabs(want[c] - pixel24(x, y, c));
                worst = d > worst ? d : worst;
                // Each integer step rounds down: luma, chroma and the colour
                // products lose up to about four together.
                EXPECT_LE(d, 4.5) << "pixel " << x << "," << y << " channel " << c;
            }
        }
    }
    EXPECT_GT(worst, 0.0); // the integer transform is no copy of the reference
}

TEST_F(Mdec, DataAndPixelsStopAtTheEndOfMemory)
{
    // Run-length data in the last bytes of RAM: the rest of the blocks end
    // at once; pixels written before the end of RAM stop there.
    std::vector<u16> data;
    encode({0, 200, {{1, 5}}}, data);
    iopMemCopyTo(0x1FFFFA, data.data(), 6);
    iopMemWrite32(MdecCommand, Decode24);
    start(0, 0x1FFFFA, 0x00010001, ToMdec);
    start(1, 0x1FFF00, 0x00010000 | 192 * 4, FromMdec);
    EXPECT_EQ(0u, iopMemRead32(0x1F801098) & 0x01000000);
    // Unmapped run-length data and an unmapped destination are refused quietly.
    iopMemWrite32(MdecCommand, Decode24);
    start(0, 0x1E000000, 0x00010001, ToMdec);
    start(1, 0x1E000000, 0x00010000 | 192, FromMdec);
    start(1, Out, 0x00010000 | 192, FromMdec);
    EXPECT_EQ(0u, iopMemRead32(0x1F801098) & 0x01000000);
    // A zero word count decodes nothing.
    iopMemWrite32(Out, 0x5A5A5A5A);
    start(1, Out, 0, FromMdec);
    EXPECT_EQ(0x5A5A5A5Au, iopMemRead32(Out));
}

} // namespace
