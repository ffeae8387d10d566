// The VIFcode engine fed word arrays directly: the UNPACK formats, how much
// data each code takes, the register codes, data that runs on into the next
// call, and the interrupt bit.
#include "tests/core/vif/fixture.h"

#include "guest/lib/vu_micro.h"

namespace {

class VifCodes : public VifTest {
protected:
    // A code takes exactly n data words: after n - 1 of them an ITOP probe is
    // eaten as data; after n it runs. `setup` codes run first each time.
    static void expectTakes(int (*run)(const std::vector<u32> &), const std::vector<u32> &setup, u32 code, u32 n)
    {
        for (u32 given : {n, n - 1}) {
            if (given > n) continue; // n == 0: nothing to hold back
            vifReset();
            std::vector<u32> w = setup;
            w.push_back(code);
            for (u32 i = 0; i < given; i++) w.push_back(0); // NOPs if run as codes
            w.push_back(vifCode(ITOP, 0, 0x155));
            run(w);
            EXPECT_EQ(vif0Regs.itops | vif1Regs.itops, given == n ? 0x155u : 0u)
                << std::hex << "code " << code << " given " << given << " of " << n << " words";
        }
    }
};

struct UnpackCase {
    const char *name;
    u32 code;
    std::vector<u32> data;
    std::vector<std::vector<u32>> want; // quadwords from the destination on
};

// S-formats fill every lane, V2 repeats x and y in z and w, V3 takes w from
// what follows its three values (padding, or the next word of the stream).
TEST_F(VifCodes, UnpackFormatsFillEveryLane)
{
    const u32 K = 0xAAAAAAAA; // what the destination held
    const u32 MARK_CODE = vifCode(MARK, 0, 0x777);
    const UnpackCase cases[] = {
        {"S-32", vifCode(UNPACK | 0x0, 1, 2), {0x12345678}, {{0x12345678, 0x12345678, 0x12345678, 0x12345678}}},
        {"S-16 signed", vifCode(UNPACK | 0x1, 3, 2), {0x00028001, 0x00007FFF},
         {{0xFFFF8001, 0xFFFF8001, 0xFFFF8001, 0xFFFF8001}, {2, 2, 2, 2}, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}}},
        {"S-8 unsigned", vifCode(UNPACK | 0x2, 2, 2 | 0x4000), {0x000080FF}, {{0xFF, 0xFF, 0xFF, 0xFF}, {0x80, 0x80, 0x80, 0x80}}},
        {"V2-32", vifCode(UNPACK | 0x4, 2, 2), {1, 2, 3, 4}, {{1, 2, 1, 2}, {3, 4, 3, 4}}},
        {"V2-16", vifCode(UNPACK | 0x5, 1, 2), {0x8000FFFE}, {{0xFFFFFFFE, 0xFFFF8000, 0xFFFFFFFE, 0xFFFF8000}}},
        {"V2-8", vifCode(UNPACK | 0x6, 2, 2), {0x04FF0201}, {{1, 2, 1, 2}, {0xFFFFFFFF, 4, 0xFFFFFFFF, 4}}},
        {"V3-32: w is the next code", vifCode(UNPACK | 0x8, 1, 2), {5, 6, 7}, {{5, 6, 7, MARK_CODE}}},
        {"V3-16 signed: w from the padding", vifCode(UNPACK | 0x9, 1, 2), {0x0001FFFF, 0xABCD8000},
         {{0xFFFFFFFF, 1, 0xFFFF8000, 0xFFFFABCD}}},
        {"V3-16 unsigned", vifCode(UNPACK | 0x9, 1, 2 | 0x4000), {0x0001FFFF, 0xABCD8000},
         {{0xFFFF, 1, 0x8000, 0xABCD}}},
        {"V3-16 two: the second's w is the next code's low half", vifCode(UNPACK | 0x9, 2, 2),
         {0x00020001, 0x00040003, 0x00060005}, {{1, 2, 3, 4}, {4, 5, 6, MARK_CODE & 0xFFFF}}},
        {"V3-8 two elements", vifCode(UNPACK | 0xA, 2, 2), {0x04030201, 0x00000605},
         {{1, 2, 3, 4}, {4, 5, 6, 0}}},
        {"V4-32", vifCode(UNPACK | 0xC, 1, 2), {9, 8, 7, 6}, {{9, 8, 7, 6}}},
        {"V4-16", vifCode(UNPACK | 0xD, 1, 2), {0x00028001, 0x7FFFFFFF}, {{0xFFFF8001, 2, 0xFFFFFFFF, 0x7FFF}}},
        {"V4-8", vifCode(UNPACK | 0xE, 1, 2), {0x7F80FF01}, {{1, 0xFFFFFFFF, 0xFFFFFF80, 0x7F}}},
        // Red 31, green 8, blue 21, alpha set.
        {"V4-5", vifCode(UNPACK | 0xF, 2, 2), {(0u << 16) | (0x8000 | 21 << 10 | 8 << 5 | 31)},
         {{0xF8, 0x40, 0xA8, 0x80}, {0, 0, 0, 0}}},
    };
    for (const UnpackCase &c : cases) {
        SCOPED_TRACE(c.name);
        memset(vu1State.mem, 0xAA, VU1_MEM_SIZE);
        vifReset();
        std::vector<u32> w = {c.code};
        w.insert(w.end(), c.data.begin(), c.data.end());
        w.push_back(MARK_CODE);
        EXPECT_EQ(run1(w), 0);
        EXPECT_EQ(vif1Regs.mark, 0x777u) << "the code took more words than its data";
        EXPECT_EQ(lanes(vu1State, 1), std::vector<u32>({K, K, K, K}));
        for (size_t q = 0; q < c.want.size(); q++) EXPECT_EQ(lanes(vu1State, 2 + q), c.want[q]) << "quadword " << q;
        EXPECT_EQ(lanes(vu1State, 2 + c.want.size()), std::vector<u32>({K, K, K, K}));
    }
}

// MASK (with the code's mask flag), MODE, ROW and COL as UNPACK applies
// them: the mask byte of each cycle row picks per lane the data, ROW, COL
// or nothing; rows past the fourth take the fourth's; quadwords the data
// does not fill (WL above CL) take ROW or COL where the mask says so.
TEST_F(VifCodes, UnpackAppliesMaskModeRowAndCol)
{
    const u32 K = 0xAAAAAAAA;
    const u32 ONE = 0x3F800000;
    const u32 M = 0x10; // the UNPACK's mask flag
    const std::vector<u32> rowCol = {vifCode(STROW), 10, 20, 30, ONE, vifCode(STCOL), 0xC0, 0xC1, 0xC2, 0xC3};
    const struct {
        const char *name;
        std::vector<u32> setup; // after ROW and COL are set
        std::vector<u32> unpack;
        std::vector<std::vector<u32>> want; // quadwords from 0 on
        std::vector<u32> rowAfter;
    } cases[] = {
        {"V3-32, w from ROW", {vifCode(STMASK), 0x40404040},
         {vifCode(UNPACK | M | 0x8, 2, 0), 1, 2, 3, 4, 5, 6},
         {{1, 2, 3, ONE}, {4, 5, 6, ONE}, {K, K, K, K}}, {}},
        {"without the mask flag the mask is not applied", {vifCode(STMASK), 0xFFFFFFFF},
         {vifCode(UNPACK | 0xC, 1, 0), 1, 2, 3, 4}, {{1, 2, 3, 4}}, {}},
        {"offset mode adds ROW", {vifCode(STMOD, 0, 1)},
         {vifCode(UNPACK | 0xC, 2, 0), 1, 2, 3, 4, 5, 6, 7, 8},
         {{11, 22, 33, ONE + 4}, {15, 26, 37, ONE + 8}}, {10, 20, 30, ONE}},
        {"difference mode keeps the sum in ROW", {vifCode(STMOD, 0, 2)},
         {vifCode(UNPACK | 0xC, 2, 0), 1, 2, 3, 4, 1, 1, 1, 1},
         {{11, 22, 33, ONE + 4}, {12, 23, 34, ONE + 5}}, {12, 23, 34, ONE + 5}},
        {"modes add to data fields only", {vifCode(STMOD, 0, 1), vifCode(STMASK), 0x000000E4},
         {vifCode(UNPACK | M | 0xC, 1, 0), 1, 2, 3, 4}, {{11, 20, 0xC0, K}}, {}},
        // Rows 0-3: COL into x; ROW into y; y protected; z and w protected.
        // Rows 4 and 5 of the six-row cycle take row 3's byte.
        {"rows of the cycle, the fourth's repeated", {vifCode(STCYCL, 0, 0x0606), vifCode(STMASK), 0xF00C0402},
         {vifCode(UNPACK | M | 0x0, 7, 0), 1, 2, 3, 4, 5, 6, 7},
         {{0xC0, 1, 1, 1}, {2, 20, 2, 2}, {3, K, 3, 3}, {4, 4, K, K}, {5, 5, K, K}, {6, 6, K, K}, {0xC0, 7, 7, 7}},
         {}},
        {"skipping write: rows count written quadwords", {vifCode(STCYCL, 0, 0x0102), vifCode(STMASK), 0x00000003},
         {vifCode(UNPACK | M | 0x0, 2, 0), 1, 2}, {{K, 1, 1, 1}, {K, K, K, K}, {K, 2, 2, 2}}, {}},
        // CL 1, WL 3: row 0 from the data, row 1 all ROW, row 2 all COL.
        {"filling write takes ROW and COL", {vifCode(STCYCL, 0, 0x0301), vifCode(STMASK), 0x00AA5500},
         {vifCode(UNPACK | M | 0xC, 6, 0), 1, 2, 3, 4, 5, 6, 7, 8},
         {{1, 2, 3, 4}, {10, 20, 30, ONE}, {0xC2, 0xC2, 0xC2, 0xC2}, {5, 6, 7, 8}, {10, 20, 30, ONE},
          {0xC2, 0xC2, 0xC2, 0xC2}, {K, K, K, K}},
         {}},
        {"filled rows a data or protect field leaves alone", {vifCode(STCYCL, 0, 0x0201), vifCode(STMASK), 0x0000C900},
         {vifCode(UNPACK | M | 0x0, 2, 0), 9}, {{9, 9, 9, 9}, {10, 0xC1, K, K}, {K, K, K, K}}, {}},
        // CL 2, WL 3: NUM 5 ends on a data row, NUM 6 fills the last.
        {"NUM 5 of a 2-in-3 filling cycle", {vifCode(STCYCL, 0, 0x0302), vifCode(STMASK), 0x00550000},
         {vifCode(UNPACK | M | 0x0, 5, 0), 1, 2, 3, 4},
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {10, 20, 30, ONE}, {3, 3, 3, 3}, {4, 4, 4, 4}, {K, K, K, K}}, {}},
        {"NUM 6 of a 2-in-3 filling cycle", {vifCode(STCYCL, 0, 0x0302), vifCode(STMASK), 0x00550000},
         {vifCode(UNPACK | M | 0x0, 6, 0), 1, 2, 3, 4},
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {10, 20, 30, ONE}, {3, 3, 3, 3}, {4, 4, 4, 4}, {10, 20, 30, ONE}, {K, K, K, K}},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        memset(vu1State.mem, 0xAA, VU1_MEM_SIZE);
        vifReset();
        std::vector<u32> w = rowCol;
        w.insert(w.end(), c.setup.begin(), c.setup.end());
        w.insert(w.end(), c.unpack.begin(), c.unpack.end());
        w.push_back(vifCode(MARK, 0, 1));
        EXPECT_EQ(run1(w), 0);
        EXPECT_EQ(vif1Regs.mark, 1u) << "the code took more words than its data";
        for (size_t q = 0; q < c.want.size(); q++) EXPECT_EQ(lanes(vu1State, q), c.want[q]) << "quadword " << q;
        if (!c.rowAfter.empty()) {
            EXPECT_EQ(std::vector<u32>(vif1Regs.row, vif1Regs.row + 4), c.rowAfter);
        }
    }

    // VIF0 is the same design: the ROW fill reaches VU0.
    vifReset();
    run0({vifCode(STROW), 0, 0, 0, ONE, vifCode(STMASK), 0x40, vifCode(UNPACK | M | 0x8, 1, 1), 7, 8, 9});
    EXPECT_EQ(lanes(vu0State, 1), std::vector<u32>({7, 8, 9, ONE}));
}

TEST_F(VifCodes, EachCodeTakesItsDataWords)
{
    const std::vector<u32> none;
    const std::vector<u32> cl1wl4 = {vifCode(STCYCL, 0, 0x0401)};
    const std::vector<u32> cl4wl1 = {vifCode(STCYCL, 0, 0x0104)};
    const std::vector<u32> cl2wl3 = {vifCode(STCYCL, 0, 0x0302)};
    auto run1p = [](const std::vector<u32> &w) { return run1(w); };
    auto run0p = [](const std::vector<u32> &w) { return run0(w); };
    struct Case {
        const char *name;
        const std::vector<u32> &setup;
        u32 code;
        u32 words;
    } cases[] = {
        {"V4-32 NUM 8, CL 1 WL 4: two elements", cl1wl4, vifCode(UNPACK | 0xC, 8), 8},
        {"V4-32 NUM 8, CL 4 WL 1: all eight", cl4wl1, vifCode(UNPACK | 0xC, 8), 32},
        {"V4-32 NUM 7, CL 2 WL 3: 2 + 2 + min(1, 2)", cl2wl3, vifCode(UNPACK | 0xC, 7), 20},
        {"S-16 NUM 3: 48 bits round up", none, vifCode(UNPACK | 0x1, 3), 2},
        {"V3-8 NUM 3: 72 bits", none, vifCode(UNPACK | 0xA, 3), 3},
        {"V4-5 NUM 3", none, vifCode(UNPACK | 0xF, 3), 2},
        {"UNPACK NUM 0 takes nothing", none, vifCode(UNPACK | 0xC, 0), 0},
        {"unconverted format 0x7 still takes its data", none, vifCode(UNPACK | 0x7, 5), 2},
        {"STMASK", none, vifCode(STMASK), 1},
        {"STROW", none, vifCode(STROW), 4},
        {"STCOL", none, vifCode(STCOL), 4},
        {"MPG NUM 3", none, vifCode(MPG, 3), 6},
        {"MPG NUM 0: 256 pairs", none, vifCode(MPG, 0), 512},
        {"DIRECT 2", none, vifCode(DIRECT, 0, 2), 8},
        {"DIRECTHL 1", none, vifCode(DIRECTHL, 0, 1), 4},
        {"NOP", none, vifCode(NOP), 0},
        {"FLUSHA", none, vifCode(FLUSHA), 0},
        {"a code without a meaning", none, vifCode(0x7F), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectTakes(run1p, c.setup, c.code, c.words);
    }
    // VIF0 has no DIRECT.
    pathTwo.clear();
    expectTakes(run0p, none, vifCode(DIRECT, 0, 2), 0);
    expectTakes(run0p, none, vifCode(MPG, 1), 2);
    expectTakes(run0p, cl1wl4, vifCode(UNPACK | 0xC, 8), 8);
    EXPECT_TRUE(pathTwo.empty());
}

TEST_F(VifCodes, RegisterCodesSetTheirFields)
{
    run1({vifCode(STCYCL, 0, 0x1234), vifCode(STMOD, 0, 0xFFFF), vifCode(ITOP, 0, 0xFFFF), vifCode(BASE, 0, 0xFC21),
          vifCode(MARK, 0, 0xBEEF), vifCode(MSKPATH3, 0, 0x8000), vifCode(STMASK), 0xCAFEF00D, vifCode(STROW), 1, 2,
          3, 4, vifCode(STCOL), 5, 6, 7, 8});
    EXPECT_EQ(vif1Regs.cl, 0x34u);
    EXPECT_EQ(vif1Regs.wl, 0x12u);
    EXPECT_EQ(vif1Regs.mode, 3u);
    EXPECT_EQ(vif1Regs.itops, 0x3FFu);
    EXPECT_EQ(vif1Regs.base, 0x21u);
    EXPECT_EQ(vif1Regs.tops, 0u) << "only OFFSET takes BASE into TOPS";
    EXPECT_EQ(vif1Regs.mark, 0xBEEFu);
    EXPECT_EQ(vif1Regs.mskpath3, 1u);
    EXPECT_EQ(vif1Regs.mask, 0xCAFEF00Du);
    EXPECT_EQ(std::vector<u32>(vif1Regs.row, vif1Regs.row + 4), std::vector<u32>({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<u32>(vif1Regs.col, vif1Regs.col + 4), std::vector<u32>({5, 6, 7, 8}));

    vif1Regs.stat = 0xFF;
    run1({vifCode(OFFSET, 0, 0xFFFF), vifCode(MSKPATH3, 0, 0x7FFF)});
    EXPECT_EQ(vif1Regs.offset, 0x3FFu);
    EXPECT_EQ(vif1Regs.tops, 0x21u);
    EXPECT_EQ(vif1Regs.stat, 0x7Fu);
    EXPECT_EQ(vif1Regs.mskpath3, 0u);

    // MSCAL hands the unit the tops it will read.
    run1({vifCode(MSCAL, 0, 4)});
    EXPECT_EQ(vif1Regs.itop, 0x3FFu);
    EXPECT_EQ(vif1Regs.top, 0x21u);

    // VIF0 takes the shared codes and ignores VIF1's.
    run0({vifCode(STCYCL, 0, 0x0102), vifCode(ITOP, 0, 0x12), vifCode(BASE, 0, 5), vifCode(OFFSET, 0, 1),
          vifCode(MARK, 0, 9), vifCode(MSCNT)});
    EXPECT_EQ(vif0Regs.cl, 2u);
    EXPECT_EQ(vif0Regs.wl, 1u);
    EXPECT_EQ(vif0Regs.itop, 0x12u);
    EXPECT_EQ(vif1Regs.mark, 0xBEEFu);
    EXPECT_EQ(vif1Regs.base, 0x21u);
}

TEST_F(VifCodes, UnpackDestinationsFollowTopsAndWrapInsideTheUnit)
{
    // BASE then OFFSET: an UNPACK with bit 15 lands BASE quadwords further.
    run1({vifCode(BASE, 0, 0x20), vifCode(OFFSET), vifCode(UNPACK | 0x0, 1, 0x8003), 0x11,
          vifCode(UNPACK | 0x0, 1, 0x0004), 0x22});
    EXPECT_EQ(lanes(vu1State, 0x23)[0], 0x11u);
    EXPECT_EQ(lanes(vu1State, 0x04)[0], 0x22u) << "without bit 15 no offset";

    // Past the end of VU1's 16 KiB: quadword 0x3FF + 0x3FF wraps to 0x3FE.
    run1({vifCode(BASE, 0, 0x3FF), vifCode(OFFSET), vifCode(UNPACK | 0xC, 3, 0x83FF), 1, 1, 1, 1, 2, 2, 2, 2, 3, 3,
          3, 3});
    EXPECT_EQ(lanes(vu1State, 0x3FE)[0], 1u);
    EXPECT_EQ(lanes(vu1State, 0x3FF)[0], 2u);
    EXPECT_EQ(lanes(vu1State, 0x000)[0], 3u);

    // VU0 has 4 KiB and no TOPS: bit 15 means nothing there.
    run0({vifCode(UNPACK | 0x0, 1, 0x8101), 0x33});
    EXPECT_EQ(lanes(vu0State, 1)[0], 0x33u);
    EXPECT_EQ(lanes(vu0State, 0x101)[0], 0u);
    for (u32 i = VU0_MEM_SIZE; i < VU1_MEM_SIZE; i++) ASSERT_EQ(vu0State.mem[i], 0) << "byte " << i;
}

// With WL below CL each cycle writes WL quadwords and steps over the rest
// of its CL; with WL above CL the CL data quadwords of each cycle are
// followed by WL - CL that the data does not fill. Equal lengths write on.
TEST_F(VifCodes, CycleLengthsPlaceTheElements)
{
    const u32 K = 0xAAAAAAAA;
    const struct {
        const char *what;
        u32 clwl, num;
        std::vector<u32> data, want; // x lanes of quadwords 0 on
    } cases[] = {
        {"CL 3, WL 1: every third", 0x0103, 3, {1, 2, 3}, {1, K, K, 2, K, K, 3, K}},
        {"CL 4, WL 2: two of every four", 0x0204, 5, {1, 2, 3, 4, 5}, {1, 2, K, K, 3, 4, K, K, 5, K}},
        {"CL 1, WL 3: one then two left", 0x0301, 7, {1, 2, 3}, {1, K, K, 2, K, K, 3, K}},
        {"CL 2, WL 2: one after another", 0x0202, 3, {1, 2, 3}, {1, 2, 3, K}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(vu1State.mem, 0xAA, VU1_MEM_SIZE);
        vifReset();
        std::vector<u32> w = {vifCode(STCYCL, 0, c.clwl), vifCode(UNPACK | 0x0, c.num, 0)};
        w.insert(w.end(), c.data.begin(), c.data.end());
        w.push_back(vifCode(MARK, 0, 1));
        run1(w);
        EXPECT_EQ(vif1Regs.mark, 1u);
        for (u32 q = 0; q < c.want.size(); q++) EXPECT_EQ(lanes(vu1State, q)[0], c.want[q]) << "quadword " << q;
    }
}

TEST_F(VifCodes, MpgCopiesInstructionPairsAndWraps)
{
    std::vector<u32> w = {vifCode(MPG, 0, 0x10)};
    for (u32 i = 0; i < 512; i++) w.push_back(0x1000 + i);
    run1(w);
    u32 first, last, after;
    memcpy(&first, vu1State.micro + 0x80, 4);
    memcpy(&last, vu1State.micro + 0x80 + 511 * 4, 4);
    memcpy(&after, vu1State.micro + 0x80 + 512 * 4, 4);
    EXPECT_EQ(first, 0x1000u);
    EXPECT_EQ(last, 0x1000u + 511);
    EXPECT_EQ(after, 0u);

    // VU0's micro memory is 4 KiB: a pair at 0x1000 lands at 0.
    run0({vifCode(MPG, 2, 0x1FF), 0xA, 0xB, 0xC, 0xD});
    u32 got[4];
    memcpy(got, vu0State.micro + 0xFF8, 8);
    memcpy(got + 2, vu0State.micro, 8);
    EXPECT_EQ(std::vector<u32>(got, got + 4), std::vector<u32>({0xA, 0xB, 0xC, 0xD}));
}

TEST_F(VifCodes, DirectHandsItsQuadwordsToTheGsInOneCall)
{
    std::vector<u32> w = {vifCode(NOP), vifCode(NOP), vifCode(NOP), vifCode(DIRECT, 0, 0)};
    for (u32 i = 0; i < 0x4000 * 4; i++) w.push_back(i);
    w.push_back(vifCode(DIRECTHL, 0, 1));
    w.insert(w.end(), {7, 7, 7, 7});
    run1(w);
    ASSERT_EQ(pathTwo.size(), 2u);
    EXPECT_EQ(pathTwo[0].size(), 0x4000u * 4);
    EXPECT_EQ(pathTwo[0].back(), 0x4000u * 4 - 1);
    EXPECT_EQ(pathTwo[1], std::vector<u32>({7, 7, 7, 7}));
}

TEST_F(VifCodes, DataRunsOnIntoTheNextCall)
{
    // STROW's code ends one call, its words come in the next.
    run1({vifCode(NOP), vifCode(STROW)});
    run1({1, 2, 3, 4, vifCode(MARK, 0, 5)});
    EXPECT_EQ(std::vector<u32>(vif1Regs.row, vif1Regs.row + 4), std::vector<u32>({1, 2, 3, 4}));
    EXPECT_EQ(vif1Regs.mark, 5u);

    // Data split inside an element (V3-16, six bytes each) converts as whole.
    run1({vifCode(UNPACK | 0x9, 2, 0), 0x00020001});
    EXPECT_EQ(lanes(vu1State, 0), std::vector<u32>({0, 0, 0, 0})) << "nothing before the data is whole";
    run1({0x00040003, 0x00060005});
    EXPECT_EQ(lanes(vu1State, 0), std::vector<u32>({1, 2, 3, 4}));
    EXPECT_EQ(lanes(vu1State, 1), std::vector<u32>({4, 5, 6, 0})) << "w: nothing follows in the call";

    // A DIRECT packet over three calls still reaches the GS whole, once.
    run1({vifCode(DIRECT, 0, 2), 1, 2});
    run1({3, 4, 5});
    EXPECT_TRUE(pathTwo.empty());
    run1({6, 7, 8, vifCode(MARK, 0, 6)});
    ASSERT_EQ(pathTwo.size(), 1u);
    EXPECT_EQ(pathTwo[0], std::vector<u32>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(vif1Regs.mark, 6u);

    // The largest DIRECT, split in two, is gathered whole.
    pathTwo.clear();
    std::vector<u32> big(1 + 0xFFFF * 4, 0x5A);
    big[0] = vifCode(DIRECT, 0, 0xFFFF);
    run1(std::vector<u32>(big.begin(), big.begin() + 1000));
    run1(std::vector<u32>(big.begin() + 1000, big.end()));
    ASSERT_EQ(pathTwo.size(), 1u);
    EXPECT_EQ(pathTwo[0].size(), 0xFFFFu * 4);
}

TEST_F(VifCodes, InterruptBitStallsBeforeTheCodeAndRunsItOnResume)
{
    std::vector<u32> w = {vifCode(MARK, 0, 1), vifCode(MARK, 0, 2) | IRQ, vifCode(MARK, 0, 3)};
    EXPECT_EQ(run1(w), -1);
    EXPECT_EQ(vif1Regs.mark, 1u) << "the interrupt code has not run";
    EXPECT_EQ(intcStat(), INTC_VIF1);

    // The stream goes on at the held code, which does not raise again.
    eeMemWrite32(0x1000F000, INTC_VIF1);
    EXPECT_EQ(run1({w[1], w[2]}), 0);
    EXPECT_EQ(vif1Regs.mark, 3u);
    EXPECT_EQ(intcStat(), 0u);

    // A data code with the bit takes its data once it runs; VIF0 has its own line.
    EXPECT_EQ(run0({vifCode(STMASK) | IRQ, 0x99}), -1);
    EXPECT_EQ(intcStat(), INTC_VIF0);
    EXPECT_EQ(run0({vifCode(STMASK) | IRQ, 0x99, vifCode(ITOP, 0, 4)}), 0);
    EXPECT_EQ(vif0Regs.mask, 0x99u);
    EXPECT_EQ(vif0Regs.itops, 4u);
}

TEST_F(VifCodes, MscalRunsTheCurrentProgramToItsStopThenStartsTheNext)
{
    // At 0: vi01 = 5; a pair with the E bit; the pair after it sets vi02 = 7.
    const u32 upperNop = 0x000002FF, upperEnd = 0x400002FF;
    const u32 iaddiu1 = 0x10010005, iaddiu2 = 0x10020007;
    run1({vifCode(MPG, 4, 0), iaddiu1, upperNop, 0, upperEnd, iaddiu2, upperNop, 0, upperNop});
    vu1StartMicro(0); // running, but no slice has come yet

    run1({vifCode(MSCAL, 0, 0x20)});
    EXPECT_EQ(vu1State.regs.vi[1], 5u);
    EXPECT_EQ(vu1State.regs.vi[2], 7u) << "the pair after the stopping pair ran too";
    EXPECT_EQ(vu1State.regs.vi[VU_TPC], 0x100u);
    EXPECT_EQ(vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED, 0u);

    // MSCNT goes on from where the stopped program left TPC.
    vu1State.regs.vi[VU_TPC] = 0x18;
    vu1State.regs.vi[VU_VPU_STAT] = VU_STOPPED;
    run1({vifCode(MSCNT)});
    EXPECT_EQ(vu1State.regs.vi[VU_TPC], 0x18u);
    EXPECT_EQ(vu1State.regs.vi[VU_VPU_STAT] & VU_STOPPED, 0u);

    // VIF0 starts VU0 and leaves VU1 alone.
    vu1State.regs.vi[VU_VPU_STAT] = VU_STOPPED;
    run0({vifCode(MSCALF, 0, 3)});
    EXPECT_EQ(vu0State.regs.vi[VU_TPC], 0x18u);
    EXPECT_EQ(vu0State.regs.vi[VU_VPU_STAT] & VU_STOPPED, 0u);
    EXPECT_EQ(vu1State.regs.vi[VU_VPU_STAT], VU_STOPPED);
}

// VU1 program at 0 that adds the x word of the quadword at TOP (or at 0x10
// without `atTop`) to vi03, which keeps its value from run to run.
static std::vector<u32> sumProgram(bool atTop)
{
    return {vifCode(MPG, 4, 0),
            atTop ? (u32)VU_XTOP(1) : (u32)VU_IADDIU(1, 0, 0x10), VU_NOP,
            VU_ILW(VU_X, 2, 1, 0), VU_NOP,
            VU_IADD(3, 3, 2), VU_NOP | VU_EBIT,
            0, VU_NOP};
}

// Each start hands the unit the buffer filled last and points UNPACK's
// bit 15 at the other one, so the next batch cannot overwrite data the
// started program has yet to read.
TEST_F(VifCodes, ProgramStartsSwapTheDoubleBuffer)
{
    run1({vifCode(BASE, 0, 0x10), vifCode(OFFSET, 0, 0x40)});
    const struct {
        u32 code, top, tops, dbf;
    } steps[] = {
        {vifCode(MSCAL, 0, 0x100), 0x10, 0x50, 0x80},
        {vifCode(MSCNT), 0x50, 0x10, 0},
        {vifCode(MSCALF, 0, 0x100), 0x10, 0x50, 0x80},
        {vifCode(OFFSET, 0, 0x40), 0x10, 0x10, 0},
    };
    for (const auto &st : steps) {
        run1({st.code});
        EXPECT_EQ(vif1Regs.top, st.top) << std::hex << st.code;
        EXPECT_EQ(vif1Regs.tops, st.tops) << std::hex << st.code;
        EXPECT_EQ(vif1Regs.stat & 0x80, st.dbf) << std::hex << st.code;
    }
    EXPECT_EQ(vif0Regs.itop, 0u);

    // Two batches, each unpacked at TOPS and started: both are summed.
    vu1Reset();
    vu1RunToStop(); // past the empty memory a reset leaves running
    run1(sumProgram(true));
    run1({vifCode(OFFSET, 0, 0x40), vifCode(UNPACK | 0x0, 1, 0x8000), 5, vifCode(MSCAL, 0, 0),
          vifCode(UNPACK | 0x0, 1, 0x8000), 7, vifCode(MSCAL, 0, 0)});
    vu1RunToStop();
    EXPECT_EQ(vu1State.regs.vi[3], 12u);
}

// FLUSHE, FLUSH and FLUSHA wait for the unit's program, and so does MPG:
// data and code that follow cannot reach a program before it has run.
TEST_F(VifCodes, FlushesAndMpgWaitForTheRunningProgram)
{
    for (u32 flush : {FLUSHE, FLUSH, FLUSHA}) {
        SCOPED_TRACE(flush);
        vu1Reset();
        vu1RunToStop();
        run1(sumProgram(false));
        run1({vifCode(UNPACK | 0x0, 1, 0x10), 5, vifCode(MSCAL, 0, 0), vifCode(flush),
              vifCode(UNPACK | 0x0, 1, 0x10), 7, vifCode(MSCAL, 0, 0)});
        vu1RunToStop();
        EXPECT_EQ(vu1State.regs.vi[3], 12u);
    }

    // A new program over a started one: the started one runs first.
    vu0Reset();
    vu0RunToStop();
    const auto addProgram = [](u32 n) {
        return std::vector<u32>{vifCode(MPG, 2, 0), VU_IADDIU(3, 3, n), VU_NOP | VU_EBIT, 0, VU_NOP};
    };
    run0(addProgram(1));
    run0({vifCode(MSCAL, 0, 0)});
    run0(addProgram(2));
    run0({vifCode(MSCAL, 0, 0)});
    vu0RunToStop();
    EXPECT_EQ(vu0State.regs.vi[3], 3u);
}

TEST_F(VifCodes, UnconvertedFormatSaysSoAndSkipsItsData)
{
    run1({vifCode(UNPACK | 0xB, 8, 5), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, vifCode(MARK, 0, 1)});
    EXPECT_EQ(consoleText, "UNPACK 50, 30, UNHANDLED b\n");
    EXPECT_EQ(vif1Regs.mark, 1u);
    EXPECT_EQ(lanes(vu1State, 5), std::vector<u32>({0, 0, 0, 0}));
}

} // namespace
