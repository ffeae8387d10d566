// PS1 CD-ROM controller as register sequences against a fake CDVD plugin:
// command responses and their acknowledgement, Setloc and reads at both
// speeds, the data FIFO and DMA channel 3 inside the sector, read errors,
// the pause at the end of a file, track information and the chip's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "frontend/plugins.h"
#include "iop/ps1/cdrom.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "support/iop_guest.h"

namespace {

// The fake drive: raw sectors whose header is the BCD position, whose
// submode marks the end of a file where asked, and whose data bytes are
// (sector + i) & 0xFF.
struct FakeDrive {
    u8 raw[2352];
    bool lastOk = false;
    std::vector<u32> reads;
    std::set<u32> failOnce, endOfFile;
    bool tnFails = false;
} drive;

u8 bcd(u32 v) { return (u8)((v / 10) * 16 + v % 10); }

s32 readTrack(u32 sector, s32 mode)
{
    drive.reads.push_back(sector);
    drive.lastOk = false;
    if (mode != 0 || sector > 100000 || drive.failOnce.erase(sector))
        return -1;
    u32 at = sector + 150;
    memset(drive.raw, 0xFF, 12);
    drive.raw[0] = drive.raw[11] = 0;
    drive.raw[12] = bcd(at / 4500);
    drive.raw[13] = bcd(at / 75 % 60);
    drive.raw[14] = bcd(at % 75);
    drive.raw[15] = 2;
    u8 sub[4] = {0, 0, (u8)(drive.endOfFile.count(sector) ? 0x89 : 0x08), 0};
    memcpy(drive.raw + 16, sub, 4);
    memcpy(drive.raw + 20, sub, 4);
    for (u32 i = 0; i < 2328; i++)
        drive.raw[24 + i] = (u8)(sector + i);
    drive.lastOk = true;
    return 0;
}
u8 *getBuffer() { return drive.lastOk ? drive.raw : nullptr; }
s32 getTN(u8 *tn)
{
    if (drive.tnFails)
        return -1;
    tn[0] = 1;
    tn[1] = 12;
    return 0;
}
s32 getTD(u8 track)
{
    // Track 2 starts at 03:25:17: sector (3 * 60 + 25) * 75 + 17 - 150.
    return track == 1 ? 0 : track == 2 ? 15242 : -1;
}

enum Op { W, R, RUN, IRQ };
struct Step {
    Op op;
    u32 reg;
    u32 value;
};

// Steps that recur: index 1 and acknowledge; index 0.
#define ACK {W, 0, 1}, {W, 3, 7}
#define INDEX0 {W, 0, 0}
#define COMMAND(c) INDEX0, {W, 1, c}

class Cdrom : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        drive = FakeDrive();
        saved = cdvdPlugin;
        cdvdPlugin.CDVDreadTrack = readTrack;
        cdvdPlugin.CDVDgetBuffer = getBuffer;
        cdvdPlugin.CDVDgetTN = getTN;
        cdvdPlugin.CDVDgetTD = getTD;
        IOP_I_STAT = 0;
        iopRegs.cycle = 1000;
    }
    void TearDown() override { cdvdPlugin = saved; }

    void advance(u32 cycles)
    {
        // Events are served at branch tests; step in pieces no longer than
        // the shortest delay so that every event runs when it is due.
        while (cycles) {
            u32 step = cycles < 0x400 ? cycles : 0x400;
            iopRegs.cycle += step;
            cycles -= step;
            iopBranchTest();
        }
    }

    void run(const std::vector<Step> &steps)
    {
        for (size_t i = 0; i < steps.size(); i++) {
            const Step &s = steps[i];
            switch (s.op) {
            case W: iopMemWrite8(0x1F801800 + s.reg, (u8)s.value); break;
            case R: EXPECT_EQ(s.value, (u32)iopMemRead8(0x1F801800 + s.reg)) << "step " << i << ": register " << s.reg; break;
            case RUN: advance(s.value); break;
            case IRQ:
                EXPECT_EQ(s.value, (IOP_I_STAT >> 2) & 1) << "step " << i << ": I_STAT bit 2";
                IOP_I_STAT &= ~4u;
                break;
            }
        }
    }

    CdvdPluginEntryPoints saved;
};

TEST_F(Cdrom, TestCommandAndTheResponseRegisters)
{
    run({
        INDEX0, {W, 2, 0x20}, {W, 1, 0x19},
        {R, 0, 0x98},                    // busy, FIFOs empty
        {RUN, 0, 0x7FF}, {R, 3, 0}, {IRQ, 0, 0},
        {RUN, 0, 1}, {IRQ, 0, 1},
        {R, 3, 0xFF},                    // pending, index 0
        {W, 0, 1}, {R, 3, 0xE3}, {R, 0, 0x39},
        {R, 1, 0x98}, {R, 1, 0x06}, {R, 1, 0x10}, {R, 1, 0xC3}, {R, 1, 0},
        {R, 0, 0x19},
        {W, 3, 7}, {R, 3, 0},
        // The other texts of Test, and one that answers nothing.
        INDEX0, {W, 2, 0x22}, {W, 1, 0x19}, {RUN, 0, 0x800}, {W, 0, 1},
        {R, 1, 'f'}, {R, 1, 'o'}, {R, 1, 'r'}, {R, 1, ' '}, {R, 1, 'E'}, {R, 1, 'u'}, {R, 1, 'r'}, {R, 1, 'o'}, ACK,
        INDEX0, {W, 2, 0x24}, {W, 1, 0x19}, {RUN, 0, 0x800}, {W, 0, 1},
        {R, 1, 'C'}, {R, 1, 'X'}, {R, 1, 'D'}, {R, 1, '2'}, {R, 1, '9'}, {R, 1, '4'}, {R, 1, '0'}, {R, 1, 'Q'}, ACK,
        INDEX0, {W, 2, 0x30}, {W, 1, 0x19}, {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE3}, {R, 0, 0x19}, ACK,
    });
}

TEST_F(Cdrom, SecondResponsesWaitForTheAcknowledge)
{
    run({
        COMMAND(0x1A), {RUN, 0, 0x800}, {IRQ, 0, 1},
        {W, 0, 1}, {R, 3, 0xE3}, {R, 1, 0x02},
        // The second response is held while the first is not acknowledged.
        {RUN, 0, 0x10000}, {R, 3, 0xE3}, {IRQ, 0, 0},
        {W, 3, 7}, {RUN, 0, 0x7FF}, {R, 3, 0},
        {RUN, 0, 1}, {IRQ, 0, 1}, {R, 3, 0xE2},
        {R, 1, 0x00}, {R, 1, 0x80}, {R, 1, 0x00}, {R, 1, 0x00}, {R, 1, 'K'}, {R, 1, 'O'}, {R, 1, 'V'}, {R, 1, 'I'},
        ACK,
        // Init: statP becomes 2 at once, its second response completes.
        COMMAND(0x0A), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE3}, {R, 1, 0x02}, {W, 3, 7},
        {RUN, 0, 0x800}, {R, 3, 0xE2}, {R, 1, 0x02}, ACK,
        // Pause answers after its long delay, then completes.
        COMMAND(0x09), {RUN, 0, 0x3FFFF}, {R, 3, 0}, {RUN, 0, 1}, {W, 0, 1}, {R, 3, 0xE3}, {W, 3, 7},
        {RUN, 0, 0x800}, {R, 3, 0xE2}, ACK, {IRQ, 0, 1},
        // Register 2 = 0x18 with index 1 keeps command interrupts out of I_STAT.
        {W, 0, 1}, {W, 2, 0x18}, COMMAND(0x01), {RUN, 0, 0x800}, {IRQ, 0, 0}, {W, 0, 1}, {R, 3, 0xE3}, ACK,
        // Ignored commands schedule nothing and leave the drive idle.
        {W, 0, 1}, {W, 2, 0}, COMMAND(0x12), {R, 0, 0x18}, {RUN, 0, 0x1000}, {R, 3, 0}, {IRQ, 0, 0},
    });
}

TEST_F(Cdrom, SetlocThenReadN)
{
    // 00:02:00 is sector 0: the first response starts the read, a sector
    // arrives one read time later; the data FIFO starts at its user data.
    run({
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x06), {RUN, 0, 0x800}, {IRQ, 0, 1}, {W, 0, 1}, {R, 3, 0xE3}, {R, 1, 0x02}, {W, 3, 7},
        {RUN, 0, 283568}, {R, 3, 0}, {RUN, 0, 1}, {IRQ, 0, 1},
        {W, 0, 1}, {R, 3, 0xE1}, {R, 1, 0x22}, {R, 0, 0x59},
        {W, 0, 0}, {W, 3, 0x80},
        {R, 2, 0x00}, {R, 2, 0x01}, {R, 2, 0x02}, {R, 2, 0x03},
        // GetlocL: the header and subheader of that sector.
        ACK, COMMAND(0x10), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE3},
        {R, 1, 0x00}, {R, 1, 0x02}, {R, 1, 0x00}, {R, 1, 0x02}, {R, 1, 0x00}, {R, 1, 0x00}, {R, 1, 0x08}, {R, 1, 0x00},
        ACK,
    });
    ASSERT_GE(drive.reads.size(), 2u);
    EXPECT_EQ(0u, drive.reads[0]);
    EXPECT_EQ(1u, drive.reads[1]);  // the next sector follows
}

TEST_F(Cdrom, SeekTargetAndHeaderMode)
{
    // SeekL keeps 00:02:10; a Setloc of 00:00:00 takes it again. Mode 0x20
    // hands the whole sector from its header on.
    run({
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x10}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x15), {RUN, 0, 0x800}, ACK, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0x00}, {W, 2, 0x05}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0}, {W, 2, 0}, {W, 2, 0}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0x20}, {W, 1, 0x0E}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x1B), {RUN, 0, 0x800}, ACK, {RUN, 0, 283569}, {W, 0, 1}, {R, 3, 0xE1},
        {W, 0, 0}, {W, 3, 0x80},
        {R, 2, 0x00}, {R, 2, 0x02}, {R, 2, 0x10}, {R, 2, 0x02}, {R, 2, 0x00}, {R, 2, 0x00}, {R, 2, 0x08},
    });
    ASSERT_FALSE(drive.reads.empty());
    EXPECT_EQ(10u, drive.reads[0]);
}

TEST_F(Cdrom, DoubleSpeedAndGetparam)
{
    run({
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0x80}, {W, 1, 0x0E}, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0x05}, {W, 2, 0x07}, {W, 1, 0x0D}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x0F), {RUN, 0, 0x800}, {W, 0, 1},
        {R, 1, 0x02}, {R, 1, 0x80}, {R, 1, 0x05}, {R, 1, 0x07}, {R, 1, 0}, {R, 1, 0}, ACK,
        COMMAND(0x06), {RUN, 0, 0x800}, ACK,
        {RUN, 0, 141783}, {R, 3, 0}, {RUN, 0, 1}, {W, 0, 1}, {R, 3, 0xE1}, ACK,
        {RUN, 0, 141784}, {W, 0, 1}, {R, 3, 0xE1}, ACK,
        // Stop ends the read: no more sectors.
        COMMAND(0x08), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE2}, {R, 1, 0x20}, ACK,
        {RUN, 0, 300000}, {R, 3, 0},
    });
    EXPECT_EQ(3u, drive.reads.size());
}

TEST_F(Cdrom, ReadErrorRetriesTheSameSector)
{
    drive.failOnce = {0};
    run({
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x06), {RUN, 0, 0x800}, {IRQ, 0, 1}, ACK,
        {RUN, 0, 283569}, {IRQ, 0, 0}, {W, 0, 1}, {R, 3, 0xE5}, {R, 1, 0x23}, ACK,
        {RUN, 0, 283569}, {IRQ, 0, 1}, {W, 0, 1}, {R, 3, 0xE1}, {R, 1, 0x22},
    });
    std::vector<u32> want = {0, 0, 1};
    EXPECT_EQ(want, drive.reads);
}

TEST_F(Cdrom, PauseAtTheEndOfAFile)
{
    drive.endOfFile = {1};
    run({
        INDEX0, {W, 2, 0x02}, {W, 1, 0x0E}, {RUN, 0, 0x800}, ACK,
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x06), {RUN, 0, 0x800}, ACK,
        {RUN, 0, 283569}, {W, 0, 1}, {R, 3, 0xE1}, ACK,
        {RUN, 0, 283569}, {W, 0, 1}, {R, 3, 0xE1}, {W, 3, 7},
        // The last sector of the file: a Pause follows the acknowledgement.
        {RUN, 0, 0x800}, {R, 3, 0xE3}, {W, 3, 7}, {RUN, 0, 0x800}, {R, 3, 0xE2}, {R, 1, 0x02}, ACK,
        {RUN, 0, 300000}, {R, 3, 0},
    });
    EXPECT_EQ(2u, drive.reads.size());
}

TEST_F(Cdrom, TrackInformation)
{
    run({
        COMMAND(0x13), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE3}, {R, 1, 0x02}, {R, 1, 0x01}, {R, 1, 0x12}, ACK,
        INDEX0, {W, 2, 0x02}, {W, 1, 0x14}, {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE3},
        {R, 1, 0x02}, {R, 1, 0x17}, {R, 1, 0x25}, {R, 1, 0x03}, ACK,
        INDEX0, {W, 2, 0x09}, {W, 1, 0x14}, {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE5}, {R, 1, 0x03}, ACK,
    });
    drive.tnFails = true;
    run({COMMAND(0x13), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE5}, {R, 1, 0x03}, ACK});
}

TEST_F(Cdrom, DmaChannel3StaysInsideTheSector)
{
    run({
        INDEX0, {W, 2, 0x00}, {W, 2, 0x02}, {W, 2, 0x00}, {W, 1, 0x02}, {RUN, 0, 0x800}, ACK,
        COMMAND(0x06), {RUN, 0, 0x800}, ACK, {RUN, 0, 283569}, ACK,
    });
    auto dma = [](u32 madr, u32 bcr, u32 chcr) {
        iopMemWrite32(0x1F8010F0, iopMemRead32(0x1F8010F0) | (8u << 12));
        iopMemWrite32(0x1F8010B0, madr);
        iopMemWrite32(0x1F8010B4, bcr);
        iopMemWrite32(0x1F8010B8, chcr);
    };
    // No data request yet: the channel stays busy and nothing is copied.
    iopMemWrite32(0x8000, 0xA5A5A5A5);
    dma(0x8000, 0x00010004, 0x11000000);
    EXPECT_EQ(0x11000000u, iopMemRead32(0x1F8010B8));
    EXPECT_EQ(0xA5A5A5A5u, iopMemRead32(0x8000));

    run({INDEX0, {W, 3, 0x80}});
    dma(0x8000, 0x00010004, 0x11000000);
    EXPECT_EQ(0x10000000u, iopMemRead32(0x1F8010B8));
    EXPECT_EQ(0x03020100u, iopMemRead32(0x8000));
    EXPECT_EQ(0x0F0E0D0Cu, iopMemRead32(0x800C));
    dma(0x8010, 0x00010001, 0x11400100);
    EXPECT_EQ(0x13121110u, iopMemRead32(0x8010));
    // Far more words than the sector holds: the copy ends with the sector.
    for (u32 a = 0x9000; a < 0xA000; a += 4)
        iopMemWrite32(a, 0x5A5A5A5A);
    dma(0x9000, 0x00010400, 0x11000000);
    u32 left = 2340 - 12 - 20;
    EXPECT_EQ((u32)(u8)(20 + left - 1), iopMemRead8(0x9000 + left - 1));
    EXPECT_EQ(0x5Au, iopMemRead8(0x9000 + left));
    run({{R, 2, 0}});
    // Another mode only completes.
    dma(0x9000, 0x00010001, 0x01000200);
    EXPECT_EQ(0x00000200u, iopMemRead32(0x1F8010B8));
}

TEST_F(Cdrom, ParameterFifoAndPlay)
{
    // Nine parameters: the ninth is dropped; Setfilter takes the first two.
    std::vector<Step> steps = {INDEX0};
    for (u32 i = 1; i <= 9; i++)
        steps.push_back({W, 2, i});
    steps.insert(steps.end(), {{W, 1, 0x0D}, {RUN, 0, 0x800}, ACK, COMMAND(0x0F), {RUN, 0, 0x800}, {W, 0, 1},
                               {R, 1, 0x02}, {R, 1, 0x00}, {R, 1, 0x01}, {R, 1, 0x02}, ACK,
                               // Play answers the status before it plays.
                               COMMAND(0x03), {RUN, 0, 0x800}, {W, 0, 1}, {R, 1, 0x02}, ACK,
                               COMMAND(0x01), {RUN, 0, 0x800}, {W, 0, 1}, {R, 1, 0x82}, ACK,
                               COMMAND(0x07), {RUN, 0, 0x800}, {W, 0, 1}, {R, 3, 0xE2}, {R, 1, 0x02}, ACK});
    run(steps);
}

} // namespace
