// The IPU on a machine with EE memory and the hardware block, a bit writer
// for synthetic streams, and the macroblock codes those streams are built
// from.
#ifndef VORNA_TESTS_CORE_IPU_FIXTURE_H
#define VORNA_TESTS_CORE_IPU_FIXTURE_H

#include <string>
#include <vector>

#include "core/ipu/ipu.h"
#include "core/ipu/mpeg.h"
#include "tests/core/hw_fixture.h"

// Writes bits most significant first; bytes are padded with zeros.
struct BitWriter {
    std::vector<u8> bytes;
    int bitCount = 0;

    BitWriter &put(u32 value, int n)
    {
        for (int i = n - 1; i >= 0; i--) {
            if ((bitCount & 7) == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= (u8)(0x80 >> (bitCount & 7));
            bitCount++;
        }
        return *this;
    }
    // A code written as text, "0010 1" (spaces ignored).
    BitWriter &code(const char *bits)
    {
        for (const char *c = bits; *c; c++)
            if (*c == '0' || *c == '1') put(*c == '1', 1);
        return *this;
    }
    BitWriter &alignZero()
    {
        while (bitCount & 7) put(0, 1);
        return *this;
    }
    BitWriter &startCode(u8 value)
    {
        alignZero();
        return put(0x000001, 24).put(value, 8);
    }
    // Luma DC difference: size code and the difference bits.
    BitWriter &dcLuma(int diff) { return dc(diff, lumaSizes); }
    BitWriter &dcChroma(int diff) { return dc(diff, chromaSizes); }

    static constexpr const char *lumaSizes[12] = {"100", "00", "01", "101", "110", "1110", "11110",
                                                  "111110", "1111110", "11111110", "111111110", "111111111"};
    static constexpr const char *chromaSizes[12] = {"00", "01", "10", "110", "1110", "11110", "111110",
                                                    "1111110", "11111110", "111111110", "1111111110", "1111111111"};

    BitWriter &dc(int diff, const char *const *sizes)
    {
        int size = 0;
        for (int m = diff < 0 ? -diff : diff; m; m >>= 1) size++;
        code(sizes[size]);
        if (size) put(diff > 0 ? (u32)diff : (u32)(diff + (1 << size) - 1), size);
        return *this;
    }

    // A block whose only coefficient is its DC, ended by table zero's end.
    BitWriter &dcOnlyBlock(int component, int diff)
    {
        component ? dcChroma(diff) : dcLuma(diff);
        return code("10");
    }
    // An intra macroblock without quantiser (frame DCT when `dctBit` >= 0
    // names the bit of a stream that carries it) whose six blocks are DC only.
    BitWriter &dcOnlyMacroblock(const int (&diffs)[6], int dctBit = -1)
    {
        code("1");
        if (dctBit >= 0) put((u32)dctBit, 1);
        for (int b = 0; b < 6; b++) dcOnlyBlock(b < 4 ? 0 : 1, diffs[b]);
        return *this;
    }
    // Padded to whole quadwords, as DMA moves them.
    std::vector<u8> quadwords() const
    {
        std::vector<u8> out = bytes;
        out.resize((out.size() + 15) & ~size_t(15), 0);
        return out;
    }
};

inline std::string boxText;
inline int boxCount;

class IpuTest : public HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        boxText.clear();
        boxCount = 0;
        platformSetTitledMessageBoxHook(
            [](const char *title, const char *text, void *) {
                boxText += std::string(title) + ": " + text + "\n";
                boxCount++;
            },
            nullptr);
        writeCtrl(IPU_CTRL_RESET);
        memset(ipuIntraMatrix, 16, sizeof ipuIntraMatrix);
        ipuRegs.ctrl = 0;
    }
    void TearDown() override
    {
        platformSetTitledMessageBoxHook(nullptr, nullptr);
        eeHwFifoClear(&ipuInQueue);
        eeHwFifoClear(&ipuOutQueue);
        HwTest::TearDown();
    }

    static void writeCtrl(u32 v) { eeMemWrite32(0x10002010, v); }
    static u32 readCtrl() { return eeMemRead32(0x10002010); }
    static u32 readBp() { return eeMemRead32(0x10002020); }
    static void command(u32 v) { eeMemWrite32(0x10002000, v); }
    static u32 readCmd() { return eeMemRead32(0x10002000); }
    static void feed(const std::vector<u8> &bytes) { eeHwFifoPush(&ipuInQueue, bytes.data(), (u32)bytes.size()); }
    static void feed(const BitWriter &w) { feed(w.quadwords()); }
    static std::vector<u8> drain()
    {
        std::vector<u8> out(ipuOutQueue.count);
        eeHwFifoPop(&ipuOutQueue, out.data(), (u32)out.size());
        return out;
    }
    static u32 bitPointer() { return readBp() & 0x7F; }

    // The intra decode command: FB, quantiser code, DCT-type bit present.
    static u32 intraDecode(u32 fb, u32 quantCode = 1, bool dctTypeBit = false, bool dither = false)
    {
        return 1u << 28 | fb | quantCode << 16 | (dctTypeBit ? 1u << 24 : 0) | (dither ? 1u << 27 : 0);
    }
};

#endif
