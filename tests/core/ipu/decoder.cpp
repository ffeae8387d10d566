// The intra decode on synthetic streams: DC prediction and precision, AC
// tables and scans, dequantisation with saturation and mismatch control,
// the MPEG-1 variant, address increments, and where the bit pointer stands
// when decoding stops.
#include "tests/core/ipu/fixture.h"

#include <cmath>
#include <map>

namespace {

// The 8x8 bytes that a block of natural-order coefficients transforms to.
std::vector<u8> transformed(const std::map<int, int> &coeffs)
{
    s16 block[64] = {};
    // Callers give natural positions, row times 8 plus column. The transform expects its own
    // storage order, so each index is mapped before the value is stored.
    for (auto [j, v] : coeffs) block[mpegStoragePosition(j)] = (s16)v;
    std::vector<u8> out(64);
    mpegIdctStore(block, out.data(), 8);
    for (s16 v : block) EXPECT_EQ(v, 0) << "the block is left zero";
    return out;
}

// Rows 0-7, columns 0-7 of the last macroblock's luma.
std::vector<u8> firstLumaBlock()
{
    std::vector<u8> out(64);
    // Luma rows are 16 bytes apart, so the block is the left half of the first eight. The bytes
    // come from the decoder's work buffer, not the output queue, so they show the macroblock
    // decoded last.
    for (int r = 0; r < 8; r++) memcpy(&out[r * 8], ipuMacroblock + r * 16, 8);
    return out;
}

// With zero differences a macroblock repeats its current predictors: mid-grey 128 after a reset,
// or the previous level if prediction carries on.
const int noDiffs[6] = {0, 0, 0, 0, 0, 0};

TEST_F(IpuTest, DcOnlyBlocksGiveFlatClampedPixels)
{
    ipuInit();
    // A lone DC gives dc / 8 at each pixel, halves rounded up, then clamped: 1020 / 8 = 127.5
    // becomes 128, 1012 / 8 = 126.5 becomes 127, and 2047 rounds to 256 and is cut to 255.
    struct Case {
        int dc;
        u8 pixel;
    } cases[] = {{1024, 128}, {1016, 127}, {1020, 128}, {1012, 127}, {0, 0}, {-2000, 0}, {4000, 255}, {2047, 255}};
    for (const Case &c : cases) EXPECT_EQ(transformed({{0, c.dc}}), std::vector<u8>(64, c.pixel)) << c.dc;
}

TEST_F(IpuTest, TransformStaysWithinOneOfTheExactInverseDct)
{
    // Blocks of a few shapes (only horizontal frequencies, only vertical,
    // sparse, dense) with random values, against the inverse DCT in double
    // precision, rounded and clamped.
    ipuInit();
    u32 seed = 12345;
    // The fixed seed makes a failure repeatable. Callers shift out the low 16 bits, since the low
    // bits of such a generator repeat after short periods.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    const double pi = 3.14159265358979323846;
    int worst = 0;
    for (int n = 0; n < 2000; n++) {
        std::map<int, int> coeffs;
        const int shape = n % 4;
        // Positions are drawn with repetition and a later value replaces an earlier one, so even
        // the dense shape may fill fewer than 64 places.
        const int count = shape == 3 ? 64 : 1 + (int)(next() >> 16) % 8;
        const int range = shape == 3 ? 64 : 600;
        for (int k = 0; k < count; k++) {
            int j = (int)(next() >> 16) % 64;
            // Keeping the low three bits leaves row 0, the horizontal frequencies; the mask 0x38
            // below leaves column 0, the vertical ones.
            if (shape == 0) j &= 7;
            if (shape == 1) j &= 0x38;
            coeffs[j] = (int)((next() >> 16) % (2 * range + 1)) - range;
        }
        // Set after the loop so that it replaces a random DC. 512 to 1535 puts the mean pixel
        // between 64 and 192, which keeps many pixels off the clamping limits, where errors would
        // be hidden.
        coeffs[0] = 512 + (int)((next() >> 16) % 1024);
        std::vector<u8> got = transformed(coeffs);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                double sum = 0;
                for (auto [j, v] : coeffs) {
                    int u = j & 7, w = j >> 3;
                    double cu = u ? 1 : std::sqrt(0.5), cw = w ? 1 : std::sqrt(0.5);
                    sum += cu * cw * v * std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * w * pi / 16);
                }
                // Floor of the value plus a half rounds halves upward, as the flat blocks above
                // require.
                double exact = std::floor(sum / 4 + 0.5);
                int want = exact < 0 ? 0 : exact > 255 ? 255 : (int)exact;
                worst = std::max(worst, std::abs(got[y * 8 + x] - want));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(IpuTest, DcPrecisionScalesThePredictorAndItsStart)
{
    // The predictor starts at 128 << precision and a DC step is worth 8 >> precision. At precision
    // 1 that is (256 + 8) * 4 = 1056, and 1056 / 8 = 132; the start alone gives 128 at each
    // precision, as the chroma check shows.
    struct Case {
        u32 precision;
        u8 pixel; // block 0 with a DC difference of +8
    } cases[] = {{0, 136}, {1, 132}, {2, 130}, {3, 129}};
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET | c.precision << 16);
        const int diffs[6] = {8, 0, 0, 0, 0, 0};
        BitWriter w;
        w.dcOnlyMacroblock(diffs).startCode(0xB3);
        feed(w);
        command(intraDecode(0));
        EXPECT_EQ(drain().size(), 1024u);
        EXPECT_EQ(firstLumaBlock(), std::vector<u8>(64, c.pixel)) << c.precision;
        EXPECT_EQ(ipuMacroblock[256], 128) << "chroma starts at the same predictor";
    }
}

TEST_F(IpuTest, DecodingStopsWithThePointerAtTheStartCode)
{
    // Bits before the macroblock (skipped by an earlier read and by FB),
    // and how many coefficients its first block has: together they put the
    // start code at every offset in a byte and across window seams.
    struct Case {
        // The macroblock below takes 40 bits plus 3 for each extra coefficient. With {0, 3, 1} it
        // ends at bit 3 + 43 = 46, and two zero bits pad it to the start code at bit 48.
        u32 before, fb, coefficients;
    } cases[] = {
        {0, 0, 0}, {0, 3, 1}, {0, 17, 2}, {0, 40, 5}, {60, 63, 0}, {60, 50, 3},
        {0, 7, 9}, {60, 63, 14}, {0, 1, 21}, {0, 63, 30},
    };
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET);
        // Cleared for each case, so that the interrupt seen afterwards comes from this case's
        // decode.
        eeHwReg32(EE_HW_INTC_STAT) = 0;
        BitWriter w;
        // The filler is ones, which are valid code bits, so a skip that falls short would misread
        // them instead of passing over them as padding.
        for (u32 i = 0; i < c.before + c.fb; i++) w.put(1, 1);
        w.code("1").dcLuma(3);
        for (u32 i = 0; i < c.coefficients; i++) w.code("110"); // (0,1), positive
        w.code("10");
        for (int b = 1; b < 6; b++) w.dcOnlyBlock(b < 4 ? 0 : 1, b);
        w.startCode(0xAF).put(0x12345678, 32);
        feed(w);
        // One command skips at most 63 bits, so longer distances are split between this read and
        // the decode's own FB field.
        if (c.before) command(4u << 28 | c.before);
        command(intraDecode(c.fb));
        std::string at = std::to_string(c.before) + "+" + std::to_string(c.fb) + "/" + std::to_string(c.coefficients);
        EXPECT_EQ(drain().size(), 1024u) << at;
        u32 ctrl = readCtrl();
        EXPECT_TRUE(ctrl & IPU_CTRL_START_CODE) << at;
        EXPECT_FALSE(ctrl & IPU_CTRL_NO_START_CODE) << at;
        // The reset wrote zeros to these bits, so the 1 must have been set by the decode.
        EXPECT_EQ(ctrl >> 24 & 7, 1u) << "picture coding type " << at;
        EXPECT_EQ(intcStat(), INTC_IPU) << at;
        // A read without a skip shows the 32 bits at the pointer: it must stand before the start
        // code, with the padding consumed. The next read skips those 32 bits and must find the
        // marker word intact.
        command(4u << 28);
        EXPECT_EQ(readCmd(), 0x000001AFu) << at;
        command(4u << 28 | 32);
        EXPECT_EQ(readCmd(), 0x12345678u) << at;
    }
}

TEST_F(IpuTest, AStreamThatIsNoMacroblockOutputsNothing)
{
    BitWriter w;
    // Three bits for FB to skip, then 00, which begins neither intra macroblock type (1 or 01).
    w.put(0x5, 3).put(0, 2).put(0xFFFF, 16);
    feed(w);
    command(intraDecode(3));
    EXPECT_EQ(ipuOutQueue.count, 0u);
    u32 ctrl = readCtrl();
    EXPECT_TRUE(ctrl & IPU_CTRL_NO_START_CODE);
    EXPECT_FALSE(ctrl & IPU_CTRL_START_CODE);
    EXPECT_EQ(bitPointer(), 3u) << "where decoding began";
    // A failed decode still raises the interrupt, so a guest waiting for it wakes up.
    EXPECT_EQ(intcStat(), INTC_IPU);
}

TEST_F(IpuTest, AddressIncrementsRepeatTheMacroblockAndResetPrediction)
{
    // An increment of n gives n - 1 copies. The code 010 means 3, so 2 copies; each 0000 0001 000
    // adds 33, so two of them and a final 1 make 67, or 66 copies.
    struct Case {
        const char *increment;
        size_t copies;
        bool mpeg1;
    } cases[] = {
        {"1", 0, false},
        {"010", 2, false},
        {"0000 0101 11", 15, false},
        {"0000 0001 000 0000 0001 000 1", 66, false},
        {"0000 0001 111 011", 1, true}, // stuffing, then 2
    };
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET | (c.mpeg1 ? (u32)IPU_CTRL_MPEG1 : 0u));
        const int first[6] = {20, 0, 0, 0, -30, 0};
        BitWriter w;
        w.dcOnlyMacroblock(first).code(c.increment).dcOnlyMacroblock(noDiffs).startCode(0xB7);
        feed(w);
        command(intraDecode(0));
        std::vector<u8> out = drain();
        // This must stop the test on a mismatch, because the comparisons below index the output by
        // the expected number of copies.
        ASSERT_EQ(out.size(), (c.copies + 2) * 1024) << c.increment;
        for (size_t k = 1; k <= c.copies; k++)
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1024, out.begin() + k * 1024)) << c.increment;
        // After copies the second macroblock starts from the reset
        // predictors; right after the first it goes on from its predictors
        // and, with no differences of its own, equals it.
        EXPECT_EQ(std::equal(out.begin(), out.begin() + 1024, out.end() - 1024), c.copies == 0) << c.increment;
        // 128 + 20 = 148 if prediction carries on, 128 if the copies reset it.
        EXPECT_EQ(firstLumaBlock(), std::vector<u8>(64, c.copies ? 128 : 148)) << c.increment;
    }
}

TEST_F(IpuTest, EscapeRunsOfIncrementsAreBounded)
{
    BitWriter w;
    w.dcOnlyMacroblock(noDiffs);
    // Taken literally, 200 escapes and a 1 mean an increment of 6601. The copies stop at 1024, and
    // the macroblock after them is still decoded.
    for (int i = 0; i < 200; i++) w.code("0000 0001 000");
    w.code("1").dcOnlyMacroblock(noDiffs).startCode(0xB7);
    feed(w);
    command(intraDecode(0));
    EXPECT_EQ(ipuOutQueue.count, (1 + 1024 + 1) * 1024u);
}

TEST_F(IpuTest, MismatchControlFlipsTheLastCoefficientInMpeg2Only)
{
    // At DC precision 3 the DC coefficient is the predictor itself, so an
    // even DC alone has an even sum.
    struct Case {
        bool mpeg1;
        int diff;
        bool flipped;
    } cases[] = {{false, 4, true}, {false, 5, false}, {true, 4, false}};
    // 1028 / 8 = 128.5 lies exactly on a rounding edge, so the tiny contribution of coefficient 63
    // changes pixels. At 1024 it could vanish in the rounding.
    ASSERT_NE(transformed({{0, 1028}, {63, 1}}), transformed({{0, 1028}})) << "the flip must show";
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET | 3u << 16 | (c.mpeg1 ? (u32)IPU_CTRL_MPEG1 : 0u));
        const int diffs[6] = {c.diff, 0, 0, 0, 0, 0};
        BitWriter w;
        w.dcOnlyMacroblock(diffs).startCode(0xB7);
        feed(w);
        command(intraDecode(0));
        std::map<int, int> want = {{0, 1024 + c.diff}};
        if (c.flipped) want[63] = 1;
        EXPECT_EQ(firstLumaBlock(), transformed(want)) << c.mpeg1 << " " << c.diff;
    }
}

// An AC value is level * matrix * scale / 16, cut toward zero and limited to -2048..2047; the
// linear scale is twice the code. For "escape truncates", -3 * 3 * 10 / 16 = -5.6 becomes -5.
// MPEG-1 also moves even results one toward zero: 2 * 16 * 4 / 16 = 8 becomes 7.
TEST_F(IpuTest, CoefficientsDequantiseAndSaturate)
{
    // Block 0: DC difference 0 (coefficient 1024), then the codes below,
    // then the table's end of block; matrix bytes and quantiser code as given.
    struct Case {
        const char *what;
        u32 ctrl;
        const char *codes;
        u8 matrix;
        u32 quantCode;
        std::map<int, int> want; // AC coefficients in natural order
    } cases[] = {
        {"(1,1) then (0,2)", 0, "011 0 0100 1", 16, 1, {{8, 2}, {16, -4}}},
        {"escape 2047", 0, "000001 000000 0111 1111 1111", 255, 31, {{1, 2047}}},
        {"escape -2048, run 2", 0, "000001 000010 1000 0000 0000", 255, 31, {{16, -2048}}},
        {"escape truncates", 0, "000001 000000 1111 1111 1101", 3, 5, {{1, -5}}},
        {"16-bit code (1,15)", 0, "0000 0000 0001 0011 0", 16, 1, {{8, 30}}},
        {"table one (0,5)", IPU_CTRL_INTRA_VLC, "11101 1", 16, 1, {{1, -10}}},
        {"alternate scan", IPU_CTRL_ALTERNATE_SCAN, "0101 0", 16, 1, {{24, 2}}},
        {"non-linear scale", IPU_CTRL_NON_LINEAR_QUANT, "11 0", 16, 9, {{1, 10}}},
        {"MPEG-1 odd level", IPU_CTRL_MPEG1, "0100 0", 16, 2, {{1, 7}}},
        {"MPEG-1 escape", IPU_CTRL_MPEG1, "000001 000000 0000 0101", 16, 1, {{1, 9}}},
        {"MPEG-1 long escape", IPU_CTRL_MPEG1, "000001 000000 1000 0000 0000 0001", 255, 31, {{1, -2048}}},
        {"MPEG-1 long positive", IPU_CTRL_MPEG1, "000001 000000 0000 0000 1000 0000", 16, 1, {{1, 255}}},
    };
    for (const Case &c : cases) {
        writeCtrl(IPU_CTRL_RESET | c.ctrl);
        memset(ipuIntraMatrix, c.matrix, 64);
        BitWriter w;
        // The end of block code depends on the table that the ctrl bit selects: 0110 for table
        // one, 10 for table zero.
        w.code("1").dcLuma(0).code(c.codes).code((c.ctrl & IPU_CTRL_INTRA_VLC) ? "0110" : "10");
        for (int b = 1; b < 6; b++) w.dcOnlyBlock(b < 4 ? 0 : 1, 0);
        w.startCode(0xB7);
        feed(w);
        command(intraDecode(0, c.quantCode));
        EXPECT_EQ(drain().size(), 1024u) << c.what;
        std::map<int, int> want = c.want;
        want[0] = 1024;
        // The parity is taken over the saturated values, DC included. In the first case 1024 + 2 -
        // 4 = 1022 is even, so coefficient 63 goes from 0 to 1; with 2047 the sum is odd and it
        // stays 0.
        if (!(c.ctrl & IPU_CTRL_MPEG1)) {
            int sum = 0;
            for (auto [j, v] : want) sum += v;
            if (!(sum & 1)) want[63] ^= 1;
        }
        EXPECT_EQ(firstLumaBlock(), transformed(want)) << c.what;
    }
}

TEST_F(IpuTest, MacroblockQuantiserReplacesTheCommandsScale)
{
    // Two macroblocks: the first with its own quantiser code 4, the second
    // without, which keeps it.
    for (bool nonLinear : {false, true}) {
        writeCtrl(IPU_CTRL_RESET | (nonLinear ? (u32)IPU_CTRL_NON_LINEAR_QUANT : 0u));
        BitWriter w;
        w.code("01").put(4, 5).dcLuma(0).code("11 0 10");
        for (int b = 1; b < 6; b++) w.dcOnlyBlock(b < 4 ? 0 : 1, 0);
        // The first 1 is the address increment, the second the macroblock type without a
        // quantiser.
        w.code("1").code("1").dcLuma(0).code("11 0 10");
        for (int b = 1; b < 6; b++) w.dcOnlyBlock(b < 4 ? 0 : 1, 0);
        w.startCode(0xB7);
        feed(w);
        command(intraDecode(0, 20));
        EXPECT_EQ(drain().size(), 2048u);
        // Level 1 with matrix 16 dequantises to the scale itself. Code 4 means 8 on the linear
        // scale and 4 on the non-linear one; the command's code 20 would give 40 on the linear
        // scale.
        int q = nonLinear ? 4 : 8;
        std::map<int, int> want = {{0, 1024}, {1, q}};
        if (!(q & 1)) want[63] = 1;
        EXPECT_EQ(firstLumaBlock(), transformed(want)) << nonLinear;
    }
}

TEST_F(IpuTest, FieldDctInterleavesTheLumaRows)
{
    for (int field : {0, 1}) {
        writeCtrl(IPU_CTRL_RESET);
        // Luma differences add up from block to block, so the four blocks get the distinct levels
        // 144, 160, 176 and 192.
        const int diffs[6] = {16, 16, 16, 16, 0, 0};
        BitWriter w;
        w.dcOnlyMacroblock(diffs, field).startCode(0xB7);
        feed(w);
        // The third argument tells the decoder that the stream carries the DCT type bit; without
        // it that bit would be read as part of the first block.
        command(intraDecode(0, 1, true));
        EXPECT_EQ(drain().size(), 1024u);
        for (int r = 0; r < 16; r++) {
            // In field form blocks 0 and 1 fill the even rows and blocks 2 and 3 the odd ones; in
            // frame form they fill the upper and lower halves.
            int top = field ? (r & 1) == 0 : r < 8;
            EXPECT_EQ(ipuMacroblock[r * 16], top ? 144 : 176) << field << " row " << r;
            EXPECT_EQ(ipuMacroblock[r * 16 + 15], top ? 160 : 192) << field << " row " << r;
        }
    }
}

TEST_F(IpuTest, DitherFormOfTheIntraDecodeGivesZerosAndOneBox)
{
    BitWriter w;
    w.dcOnlyMacroblock(noDiffs).code("010").dcOnlyMacroblock(noDiffs).startCode(0xB7);
    feed(w);
    command(intraDecode(0, 1, false, true));
    // Increment 3 gives two copies between the two macroblocks, so four outputs of 256 two-byte
    // pixels. The box still appears once for the whole command.
    EXPECT_EQ(drain(), std::vector<u8>(4 * 512, 0));
    EXPECT_EQ(boxCount, 1);
    EXPECT_EQ(boxText, "IPU: Dither not implemented\n");
}

TEST_F(IpuTest, AnInputQueueThatRunsDryEndsTheDecode)
{
    BitWriter w;
    // 29 bits of macroblock, then only the zeros that fill the quadword. The decode must finish
    // and set the start code bit although no start code follows.
    w.dcOnlyMacroblock(noDiffs);
    feed(w);
    command(intraDecode(0));
    EXPECT_EQ(drain().size(), 1024u);
    EXPECT_TRUE(readCtrl() & IPU_CTRL_START_CODE);
}

} // namespace
