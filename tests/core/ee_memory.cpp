// The EE memory map seen from the host: the TLB fall-back, the hardware
// edges, recompiler invalidation, BIOS/ROM1 loading and the checked spans.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/r5900/tlb.h"
#include "frontend/config.h"
#include "iop/iop_cpu.h"
#include "platform/output.h"
#include "recompiler/ee/rec_ee.h"
#include "support/ee_guest.h"
#include "support/paths.h"

namespace {

// Drives the EE memory accessors with chosen guest addresses and compares the values read, the
// host buffers behind them and the messages printed. Each test starts from a reset guest, and
// TearDown puts back the processor setting, the BIOS name and the message box hook, which are
// global. Tests that replace recBlockLut, iopCpu or the console hook restore those themselves,
// since the replacements are locals or test collectors. The later tests leave the guest accessors
// for the host-side ones, which refuse a bad range instead of reading zeros.
class EeMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(eeGuestReset()); }
    void TearDown() override
    {
        config.Cpu = 1;
        std::strcpy(config.Bios, "HLE");
        platformSetMessageBoxHook(nullptr, nullptr);
    }
};

TEST_F(EeMemory, UnmappedPagesReadZeroAndDropWrites)
{
    struct Case {
        u32 address;
        int size;
        u64 expected;
    } cases[] = {
        {0x40000000, 32, 0}, {0x40000000, 8, 0}, {0x40000000, 64, 0},
        {0xBA000006, 16, 1}, {0xBA000004, 16, 0}, {0xBA000006, 32, 0},
        {0x1FC00000, 16, 0}, // BIOS page, but zeroed by the reset helper
    };
    for (const Case &c : cases) {
        eeMemWrite32(c.address, 0xFFFFFFFF);
        u64 got = c.size == 8 ? eeMemRead8(c.address) : c.size == 16 ? eeMemRead16(c.address)
                : c.size == 32 ? eeMemRead32(c.address) : eeMemRead64(c.address);
        EXPECT_EQ(got, c.expected) << std::hex << c.address << " size " << std::dec << c.size;
    }
    // A 128-bit miss leaves the load's register as it was.
    u64 out[2] = {0x1111, 0x2222};
    eeMemRead128(0x40000000, out);
    EXPECT_EQ(out[0], 0x1111u);
    EXPECT_EQ(out[1], 0x2222u) << "an unmapped page";
    eeMemRead128(0x70004000, out);
    EXPECT_EQ(out[0], 0x1111u);
    EXPECT_EQ(out[1], 0x2222u) << "past the scratchpad";
}

TEST_F(EeMemory, TlbHitGoesToTheTranslatedRegionOnce)
{
    // 0x40000000 (even 4 KiB page) -> physical 0x00100000, kseg0 RAM.
    eeTlbWrite(0, 0, 0x40000000, (0x100 << 6) | 2, 0);
    eeMemWrite32(0x40000010, 0xCAFEF00D);
    EXPECT_EQ(eeMemRead32(0x00100010), 0xCAFEF00Du);
    EXPECT_EQ(eeMemRead32(0x40000010), 0xCAFEF00Du);
    u64 q[2];
    eeMemRead128(0x40000010, q);
    EXPECT_EQ((u32)q[0], 0xCAFEF00Du);

    // A page mapped onto another page that no region claims is a miss, not
    // a second translation.
    eeTlbWrite(1, 0, 0x50000000, (0x50000 << 6) | 2, 0);
    eeMemWrite32(0x50000000, 1);
    EXPECT_EQ(eeMemRead32(0x50000000), 0u);
    EXPECT_EQ(eeMemRead16(0x50000000), 0u);
    q[0] = q[1] = 0x4444;
    eeMemRead128(0x50000000, q);
    EXPECT_EQ(q[0], 0x4444u) << "the miss leaves the output";
    EXPECT_EQ(q[1], 0x4444u);
}

std::string consoleText;
// Appends, so the order and number of messages from several calls can be compared as one string.
void capture(const char *text, size_t len, void *) { consoleText.append(text, len); }

TEST_F(EeMemory, IopHardwareHasNoWidePorts)
{
    consoleText.clear();
    platformSetConsoleHook(capture, nullptr);
    EXPECT_EQ(eeMemRead64(0xBF801070), 0u);
    u64 q[2] = {5, 5};
    eeMemRead128(0xBF801070, q);
    eeMemWrite64(0xBF801070, 1);
    eeMemWrite128(0xBF801070, q);
    platformSetConsoleHook(nullptr, nullptr);
    EXPECT_EQ(consoleText, "pshR64!!\npshR128!!\npshW64!!\npshW128!!\n");
    EXPECT_EQ(q[0], 5u) << "the 128-bit read left its output";
    EXPECT_EQ(q[1], 5u);
}

// Under the recompiler the blocks over written words are forgotten (the
// recompiler's block-cache tests); the interpreter touches no slot.
TEST_F(EeMemory, RamWritesLeaveRecompiledSlotsUnderTheInterpreter)
{
    std::vector<u8 *> lut(0x10000, nullptr);
    std::vector<u32> slots(0x4000, 0xAAAAAAAA);
    lut[0x8010] = (u8 *)slots.data();
    u8 **saved = recBlockLut;
    recBlockLut = lut.data();

    config.Cpu = 1;
    eeMemWrite8(0x80100003, 1);
    u64 q[2] = {0, 0};
    eeMemWrite128(0x80100010, q);
    eeMemWrite64(0x80100028, 0);
    for (u32 i = 0; i < 12; i++) EXPECT_EQ(slots[i], 0xAAAAAAAAu) << "word " << i;
    recBlockLut = saved;
}

std::vector<u32> iopCleared;
// Spreads a call over its word addresses, so address 0x200 with 2 words is recorded as 0x200 and
// 0x204. One call for two words and two calls for one word compare equal.
void recordIopClear(u32 address, u32 words)
{
    for (u32 i = 0; i < words; i++) iopCleared.push_back(address + 4 * i);
}

TEST_F(EeMemory, IopRamWritesClearIopCodeUnderTheRecompiler)
{
    IopCpuInterface standIn = *iopCpu;
    standIn.clear = recordIopClear;
    IopCpuInterface *saved = iopCpu;
    iopCpu = &standIn;
    iopCleared.clear();
    config.Cpu = 1;
    // Under the interpreter the write must not reach the clear function at all.
    eeMemWrite32(0xBC000100, 1);
    EXPECT_TRUE(iopCleared.empty());
    config.Cpu = 0;
    eeMemWrite8(0x1C000103, 1);  // one word, at its IOP RAM offset
    eeMemWrite64(0xBC200200, 1); // two words; the mirror folds into 2 MiB
    u64 q[2] = {0, 0};
    eeMemWrite128(0xBC000300, q);
    iopCpu = saved;
    EXPECT_EQ(iopCleared, (std::vector<u32>{0x100, 0x200, 0x204, 0x300, 0x304, 0x308, 0x30C}));
}

std::string boxText;
// Keeps the latest message alone, so boxText is emptied before an attempt whose message matters.
void captureBox(const char *text, size_t len, void *) { boxText.assign(text, len); }

// A failed ASSERT here leaves this helper but not the test that called it.
void writeFile(const std::string &path, const std::vector<u8> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(EeMemory, BiosAndRom1Loading)
{
    std::strcpy(config.Bios, "HLE");
    // Set to 0 first, so the 1 checked below has to come from the reset.
    config.HleBios = 0;
    eeMemReset();
    EXPECT_EQ(config.HleBios, 1);

    std::string dir = makeTempDir("ee_bios");
    boxText.clear();
    platformSetMessageBoxHook(captureBox, nullptr);
    // The directory needs its trailing slash, because the file name is joined straight onto it.
    std::snprintf(config.BiosDir, sizeof config.BiosDir, "%s/", dir.c_str());
    std::strcpy(config.Bios, "missing.bin");
    eeMemReset();
    EXPECT_EQ(config.HleBios, 1);
    EXPECT_NE(boxText.find("Unable to load bios: '" + dir + "/missing.bin', switching to HLE bios"), std::string::npos)
        << boxText;

    // A folder (or an empty name, which names the folder itself) is no image.
    for (const char *name : {"", "sub"}) {
        mkdir((dir + "/sub").c_str(), 0755);
        boxText.clear();
        config.HleBios = 0;
        std::strcpy(config.Bios, name);
        eeMemReset();
        EXPECT_EQ(config.HleBios, 1) << "'" << name << "'";
        EXPECT_NE(boxText.find("switching to HLE bios"), std::string::npos) << "'" << name << "'";
    }

    // A file longer than the image: only what fits is read.
    std::vector<u8> bios(EE_BIOS_SIZE + 64, 0x42);
    // A first byte unlike the rest shows that the image is loaded from its start, while the check
    // of the last byte shows that it fills the whole area.
    bios[0] = 0x11;
    writeFile(dir + "/image.bin", bios);
    std::strcpy(config.Bios, "image.bin");

    // ROM1 candidates in the order they are looked for; each row adds one
    // file with a distinct first byte and expects the best one present.
    struct Row {
        const char *file;
        u8 mark;
        u8 expected;
    } rows[] = {{"rom1.bin", 3, 3}, {"image.rom1", 2, 2}, {"image.bin.rom1", 1, 1}};
    // The files stay in place from row to row, so the rows run from the least to the most
    // preferred name. With all three present, image.bin.rom1 wins.
    for (const Row &r : rows) {
        writeFile(dir + "/" + r.file, std::vector<u8>(16, r.mark));
        // Cleared so that the mark has to come from this reload, not from the previous row.
        eeMemRom1[0] = 0;
        eeMemReset();
        // The failed loads above left this at 1, so a successful load must also switch it back.
        EXPECT_EQ(config.HleBios, 0);
        EXPECT_EQ(eeMemBios[0], 0x11);
        EXPECT_EQ(eeMemBios[EE_BIOS_SIZE - 1], 0x42);
        EXPECT_EQ(eeMemRom1[0], r.expected) << "after adding " << r.file;
        EXPECT_EQ(eeMemRead8(0xBE000000), r.expected);
    }
}

TEST_F(EeMemory, CheckedSpansStayInsideOneBlock)
{
    // The ROM images can be read by host code but not written, as guest
    // stores to them are dropped.
    struct Case {
        u32 address, size;
        bool read, write;
    } cases[] = {
        {0x00100000, 16, true, true},          {0x01FFFFF0, 16, true, true},
        {0x01FFFFF0, 17, false, false},        {0x0001FFF0, 0x20, true, true}, // crosses RAM pages
        {0x70003FF0, 16, true, true},          {0x70003FF0, 17, false, false},
        {0x70004000, 1, false, false},         {0x40000000, 4, false, false},
        {0x00100000, 0, false, false},         {0xBFC00000, EE_BIOS_SIZE, true, false},
        {0x1FC00000, 4, true, false},          {0x9FFFFFFC, 4, true, false},
        {0xBFC00001, EE_BIOS_SIZE, false, false}, {0x1E000000, EE_ROM1_SIZE, true, false},
        {0xBE03FFFF, 1, true, false},          {0xBC1FFFFC, 8, false, false},
        {0xBC000000, 0x200000, true, true},    {0x00000000, 0xFFFFFFFF, false, false},
    };
    // A span has to fit in its block to the last byte: 16 bytes at 0x01FFFFF0 end exactly at the
    // 32 MiB limit and pass, 17 do not. Eight bytes at 0xBC1FFFFC are refused even though a mirror
    // of the IOP RAM follows.
    for (const Case &c : cases) {
        EXPECT_EQ(eeMemHostReadSpan(c.address, c.size) != nullptr, c.read) << std::hex << c.address << " + " << c.size;
        EXPECT_EQ(eeMemHostSpan(c.address, c.size) != nullptr, c.write) << std::hex << c.address << " + " << c.size;
    }

    u8 buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Four of the eight bytes would lie past the end of RAM, and the copy is refused as a whole
    // rather than shortened.
    EXPECT_FALSE(eeMemCopyFrom(buf, 0x01FFFFFC, 8));
    EXPECT_EQ(buf[0], 9) << "a refused copy copies nothing";
    EXPECT_FALSE(eeMemCopyTo(0x01FFFFFC, buf, 8));
    // Eight bytes from here end exactly at the end of RAM.
    EXPECT_TRUE(eeMemCopyTo(0x01FFFFF8, buf, 8));

    u32 w;
    EXPECT_TRUE(eeMemPoke32(0x00100000, 0x12345678));
    // Reads back through another mirror of the same RAM.
    EXPECT_TRUE(eeMemPeek32(0xA0100000, &w));
    EXPECT_EQ(w, 0x12345678u);
    // A word access must be aligned to 4, even inside RAM.
    EXPECT_FALSE(eeMemPeek32(0x00100002, &w));
    EXPECT_FALSE(eeMemPeek32(0x40000000, &w));

    // ROM reads through the copies; writes leave the images alone.
    std::memcpy(eeMemBios + 0x100, "BIOS", 4);
    std::memcpy(eeMemRom1 + 0x100, "ROM1", 4);
    for (u32 address : {0xBFC00100u, 0x1E000100u}) {
        u8 was[4], got[4];
        // Goes to the host memory directly through the page table, so the copy functions are not
        // checked against themselves.
        std::memcpy(was, eeMemLut[address >> 16] + (address & 0xFFFF), 4);
        EXPECT_TRUE(eeMemCopyFrom(got, address, 4)) << std::hex << address;
        EXPECT_EQ(0, std::memcmp(was, got, 4)) << std::hex << address;
        EXPECT_TRUE(eeMemPeek32(address, &w)) << std::hex << address;
        // buf still holds nines, unlike the text planted above, so a write that got through would
        // change the comparison below.
        EXPECT_FALSE(eeMemCopyTo(address, buf, 4)) << std::hex << address;
        EXPECT_FALSE(eeMemPoke32(address, 0)) << std::hex << address;
        std::memcpy(got, eeMemLut[address >> 16] + (address & 0xFFFF), 4);
        EXPECT_EQ(0, std::memcmp(was, got, 4)) << std::hex << address;
    }
}

TEST_F(EeMemory, BoundedStringReads)
{
    // Six bytes take in the terminator, which is not counted in the returned length of 5.
    std::memcpy(eeMemRam + 0x1000, "hello", 6);
    std::memset(eeMemRam + EE_RAM_SIZE - 4, 'x', 4); // no terminator before the end
    char out[16];
    EXPECT_EQ(eeMemReadString(0x80001000, out, sizeof out), 5);
    EXPECT_STREQ(out, "hello");
    // A buffer of 4 holds three characters and a terminator; the result is -1, but the cut text is
    // still usable.
    EXPECT_EQ(eeMemReadString(0x80001000, out, 4), -1) << "too long for the buffer";
    EXPECT_STREQ(out, "hel");
    EXPECT_EQ(eeMemReadString(0x01FFFFFC, out, sizeof out), -1) << "runs out of RAM";
    EXPECT_STREQ(out, "xxxx");
    // Even with nothing to read, the buffer is left as an empty string.
    EXPECT_EQ(eeMemReadString(0x40000000, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
}

} // namespace
