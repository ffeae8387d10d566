// The CDVD drive through the test CDVD plugin over an xorriso image: CD and
// DVD sector reads into IOP memory as IOP events, their speeds, retries of
// failing reads, where copies stop; the S commands: clock, configuration
// area and the result register; the clock's frame tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/plugins.h"
#include "iop/cdvd.h"
#include "iop/iop_counters.h"
#include "iop/iop_cpu.h"
#include "iop/iop_hw.h"
#include "iop/iop_memory.h"
#include "platform/output.h"
#include "support/iop_guest.h"
#include "support/paths.h"
#include "tests/iop/files/cdfs_disc.h"

namespace {

// NStatus has two roles: reads give the drive's state, with bit 0x80 set while a read runs, and
// writes add a parameter byte. SStatus shows bit 0x40 once no result byte is left in SResult.
// Madr3 is where sectors land, and it moves on as they are copied.
enum : u32 {
    NCommand = 0x1F402004, NStatus = 0x1F402005, SCommand = 0x1F402016, SStatus = 0x1F402017,
    SResult = 0x1F402018, Madr3 = 0x1F8010B0,
};

// Filled by the hook that SetUp installs and emptied there, so a search finds only what the
// present test or case printed.
std::string console;
// The whole image, read once for the suite; the expected sector data are cut from it.
std::vector<u8> iso;

class CdvdDrive : public ::testing::Test {
protected:
    // The image path must be in the environment before CDVDopen, which takes it from there. The
    // plugin then stays open for all the tests, so a test that changes the entry points or the
    // path has to put them back.
    static void SetUpTestSuite()
    {
        std::string big(3 * 2048, 'B');
        std::string path = testdisc::buildImageFile({{"FILE.BIN", big}}, false);
        iso = testdisc::readFile(path);
        setenv("VORNA_TEST_CDVD_ISO", path.c_str(), 1);
        ASSERT_EQ(0, pluginLoadCDVD(testPlugin("test_cdvd.so").c_str()));
        ASSERT_EQ(0, cdvdPlugin.CDVDopen());
    }
    // The entry points lead into the library, so the close comes before the unload, and the table
    // is emptied afterwards to leave no pointer into unloaded code.
    static void TearDownTestSuite()
    {
        cdvdPlugin.CDVDclose();
        pluginFreeLibrary(cdvdPlugin.handle);
        cdvdPlugin = CdvdPluginEntryPoints();
        unsetenv("VORNA_TEST_CDVD_ISO");
    }
    // Some tests also call this by hand between cases, so it has to work any number of times
    // within one test. It does not touch savedClock.
    void SetUp() override
    {
        unsetenv("VORNA_TEST_CDVD_FAIL");
        iopGuestReset();
        IOP_I_STAT = 0;
        iopRegs.cycle = 100;
        console.clear();
        config.PsxOut = 1;
        platformSetConsoleHook([](const char *t, size_t n, void *) { console.append(t, n); }, nullptr);
    }
    void TearDown() override
    {
        platformSetConsoleHook(nullptr, nullptr);
        unsetenv("VORNA_TEST_CDVD_FAIL");
        cdvdHostClock = savedClock;
    }

    // One write per byte, in order. The S commands in these tests get their parameters through
    // this same port.
    static void params(const std::vector<u8> &bytes)
    {
        for (u8 b : bytes)
            iopMemWrite8(NStatus, b);
    }
    // N command 0x06/0x08 with sector, count, retries, speed code and mode.
    static void read(u8 command, u32 lsn, u32 sectors, u8 retries, u8 speedCode, u8 mode, u32 madr)
    {
        // The address and all eleven parameter bytes must be in place before the command byte,
        // which starts the read. Sector and count go lowest byte first: sector 16 is sent as 10 00
        // 00 00.
        iopMemWrite32(Madr3, madr);
        params({(u8)lsn, (u8)(lsn >> 8), (u8)(lsn >> 16), (u8)(lsn >> 24), (u8)sectors, (u8)(sectors >> 8),
                (u8)(sectors >> 16), (u8)(sectors >> 24), retries, speedCode, mode});
        iopMemWrite8(NCommand, command);
    }
    // Jumps the clock in one step and then runs a single branch test, so an event is seen only if
    // it is due by the new cycle. The timing tests rely on this to stop one cycle short.
    static void advance(u32 cycles)
    {
        iopRegs.cycle += cycles;
        iopBranchTest();
    }
    // Runs events until the read is over (bounded).
    static void finish()
    {
        // Each step is 245,760 cycles, the time of one sector at single speed. Reaching the bound
        // is not reported here, so callers check the interrupt or the copied data themselves.
        for (int i = 0; i < 10000 && (iopMemRead8(NStatus) & 0x80); i++)
            advance(0x3C000);
    }
    // 2048 user bytes per sector: sector 16 starts at byte 32,768. The sector asked for must lie
    // inside the image.
    static std::vector<u8> sector(u32 lsn) { return std::vector<u8>(&iso[lsn * 2048], &iso[lsn * 2048 + 2048]); }
    static std::vector<u8> iopBytes(u32 address, u32 size)
    {
        // A failed copy marks the test as failed but still returns a vector of the asked size,
        // zero where nothing was copied.
        std::vector<u8> out(size);
        EXPECT_TRUE(iopMemCopyFrom(out.data(), address, size));
        return out;
    }
    // Each read of SResult takes a byte away, so the results of one command can be fetched only
    // once.
    static std::vector<u8> results(u32 count)
    {
        std::vector<u8> out;
        for (u32 i = 0; i < count; i++)
            out.push_back(iopMemRead8(SResult));
        return out;
    }
    // Taken when the fixture object is built, before a test body can replace the clock, and put
    // back by TearDown.
    time_t (*savedClock)() = cdvdHostClock;
};

TEST_F(CdvdDrive, CdReadOfZeroSectorsStillCopiesOne)
{
    // Speed code 3 is four times speed. The read goes through two waits: 1024 cycles until the
    // drive starts, then 245,760 / 4 = 61,440 for the sector. The steps below stop one cycle
    // before each of them.
    read(0x06, 16, 0, 1, 3, 0, 0x10000);
    EXPECT_EQ(0x80u, iopMemRead8(NStatus) & 0x80u);
    EXPECT_EQ(0u, IOP_I_STAT & 4) << "no interrupt at the command";
    EXPECT_NE(std::string::npos, console.find("CdRead: 16, nSectors=0, RetryCnt=1, Speed=4(3), ReadMode=3(0)"))
        << console;
    advance(1023);
    // One cycle short of 1024 the start event is still pending.
    EXPECT_EQ(1u << IOP_EVENT_CDVD_READ, iopRegs.interrupt & (1u << IOP_EVENT_CDVD_READ));
    advance(1);      // the drive starts reading
    advance(61439);  // 245,760 / 4 cycles for the sector
    EXPECT_EQ(0x10000u, iopMemRead32(Madr3));
    advance(1);
    EXPECT_EQ(sector(16), iopBytes(0x10000, 2048));
    // 0x10000 + 0x800: one sector was copied although the count was 0.
    EXPECT_EQ(0x10800u, iopMemRead32(Madr3));
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    EXPECT_EQ(0u, iopMemRead8(NStatus) & 0x80u);
    EXPECT_EQ(0u, iopRegs.interrupt & (1u << IOP_EVENT_CDVD_READ));
}

TEST_F(CdvdDrive, DvdReadPutsTheSectorIdAheadOfTheData)
{
    // A value other than zero, so that bytes the drive leaves alone can be told from bytes it
    // clears.
    std::vector<u8> fill(2 * 2064 + 16, 0xCC);
    ASSERT_TRUE(iopMemCopyTo(0x20000, fill.data(), (u32)fill.size()));
    read(0x08, 0x10, 2, 1, 1, 7, 0x20000);
    EXPECT_NE(std::string::npos, console.find("DvdRead: 16, nSectors=2, RetryCnt=1, Speed=4(1), ReadMode=3(7)"))
        << console;
    finish();
    for (u32 k = 0; k < 2; k++) {
        // A block is 2064 bytes: 12 ahead of the data, 2048 of data and 4 after them, which are
        // not checked. The second block starts at 0x20810.
        u32 at = 0x20000 + k * 2064;
        // The number in the header is the sector plus 0x30000, highest byte first: sector 16 gives
        // 00 03 00 10.
        EXPECT_EQ((std::vector<u8>{0x00, 0x03, 0x00, (u8)(0x10 + k)}), iopBytes(at, 4));
        EXPECT_EQ(std::vector<u8>(8, 0xCC), iopBytes(at + 4, 8)) << "bytes 4-11 are left as they were";
        EXPECT_EQ(sector(0x10 + k), iopBytes(at + 12, 2048));
    }
    EXPECT_EQ(0x20000u + 2 * 2064, iopMemRead32(Madr3));
}

TEST_F(CdvdDrive, SpeedCodesAndModesSetTheTimeAndBlock)
{
    struct Case {
        u8 speedCode, mode;
        u32 cycles, block;
        u32 offset;  // where the user data start in the block
    };
    // The cycles are 245,760 divided by the speed: codes 1, 2, 3 and 4 give 1, 2, 4 and 12 times,
    // while 7 and 0 both give 24 times, or 10,240 cycles. The mode alone sets the block size, and
    // only mode 2 puts 12 bytes before the user data.
    static const Case cases[] = {
        {1, 0, 245760, 2048, 0}, {2, 0, 122880, 2048, 0}, {3, 1, 61440, 2328, 0},
        {4, 2, 20480, 2340, 12}, {7, 0, 10240, 2048, 0},  {0, 0, 10240, 2048, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "speed code " << (int)c.speedCode << " mode " << (int)c.mode);
        // Starts each case with a fresh machine, so that no event or interrupt of the case before
        // counts.
        SetUp();
        read(0x06, 17, 1, 1, c.speedCode, c.mode, 0x30000);
        advance(1024);
        advance(c.cycles - 1);
        EXPECT_EQ(0x30000u, iopMemRead32(Madr3)) << "not yet";
        advance(1);
        EXPECT_EQ(0x30000u + c.block, iopMemRead32(Madr3));
        EXPECT_EQ(sector(17), iopBytes(0x30000 + c.offset, 2048));
    }
}

TEST_F(CdvdDrive, FailingReadsAreRetriedThenSkipped)
{
    // Makes the plugin fail sector 17 only; the sectors on either side still read.
    setenv("VORNA_TEST_CDVD_FAIL", "17", 1);
    read(0x06, 16, 3, 2, 4, 0, 0x40000);
    finish();
    EXPECT_EQ(4u, IOP_I_STAT & 4) << "the read still completes";
    // Three tries of sector 17 (the read and two retries), then it is skipped.
    size_t errors = 0;
    for (size_t p = console.find("READ ERROR 17\n"); p != std::string::npos; p = console.find("READ ERROR 17\n", p + 1))
        errors++;
    EXPECT_EQ(3u, errors) << console;
    EXPECT_EQ(sector(16), iopBytes(0x40000, 2048));
    EXPECT_EQ(sector(18), iopBytes(0x40800, 2048)) << "sector 18 follows 16";
    // Three sectors were asked for but only two copied, so the address moved by 2 * 0x800. A
    // skipped sector leaves no gap.
    EXPECT_EQ(0x41000u, iopMemRead32(Madr3));

    // Every read failing: nothing copied, MADR stays, the read still ends.
    SetUp();
    setenv("VORNA_TEST_CDVD_FAIL", "all", 1);
    read(0x06, 16, 2, 1, 4, 0, 0x50000);
    finish();
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    EXPECT_EQ(0x50000u, iopMemRead32(Madr3));
    // An error for sector 17 shows that the read went on after giving up on 16.
    EXPECT_NE(std::string::npos, console.find("READ ERROR 17\n"));

    // Without a plugin every read fails the same way.
    SetUp();
    // The table is shared by the whole suite, so it is copied here and restored at the end. The
    // checks between are EXPECTs, which do not leave the test before that.
    CdvdPluginEntryPoints saved = cdvdPlugin;
    cdvdPlugin = CdvdPluginEntryPoints();
    read(0x06, 16, 1, 1, 4, 0, 0x50000);
    finish();
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    // With the plugin in place this register reads 0x14, as the test of the other N commands
    // shows.
    EXPECT_EQ(0u, iopMemRead8(0x1F40200F));
    cdvdPlugin = saved;
}

u32 cleared[2];
// Keeps only the latest call, so a check must follow the read it is about.
void recordClear(u32 address, u32 words)
{
    cleared[0] = address;
    cleared[1] = words;
}

TEST_F(CdvdDrive, SectorCopiesStayInWritableMemory)
{
    // A copy of the current interface with only clear replaced. It lives on the stack, so iopCpu
    // must point back to the saved one before the test returns.
    IopCpuInterface recording = *iopCpu, *saved = iopCpu;
    recording.clear = recordClear;
    iopCpu = &recording;
    // Near the end of RAM: cut there, RAM's start untouched.
    iopMemWrite32(0, 0x12345678);
    // From 0x1FFC00 to the end of the 2 MiB of RAM there are 0x400 bytes, so 1024 of the sector's
    // 2048 fit, which is 256 words. The word written at address 0 would change if the copy wrapped
    // round.
    read(0x06, 16, 1, 1, 4, 0, 0x801FFC00);
    finish();
    std::vector<u8> data = sector(16);
    EXPECT_EQ(std::vector<u8>(data.begin(), data.begin() + 1024), iopBytes(0x1FFC00, 1024));
    EXPECT_EQ(0x12345678u, iopMemRead32(0));
    EXPECT_EQ(0x801FFC00u, cleared[0]);
    EXPECT_EQ(256u, cleared[1]) << "translations of the written words dropped";
    // The SIF area is read-only here, unmapped memory has nothing behind it.
    std::vector<u8> sif(iopMemSif, iopMemSif + 4096);
    for (u32 madr : {0x1D000000u, 0x30000000u}) {
        SetUp();
        read(0x06, 16, 1, 1, 4, 0, madr);
        finish();
        // The read ends with its interrupt even when there is nowhere to store the data.
        EXPECT_EQ(4u, IOP_I_STAT & 4);
    }
    EXPECT_EQ(sif, std::vector<u8>(iopMemSif, iopMemSif + 4096));
    iopCpu = saved;
}

TEST_F(CdvdDrive, OtherNCommandsInterruptAtOnce)
{
    iopMemWrite32(Madr3, 0x60000);
    iopMemWrite8(NCommand, 0x09);
    // The three answer bytes go to memory at the channel's address, not to a result register, and
    // are there as soon as the command is written.
    EXPECT_EQ((std::vector<u8>{1, 1, 0}), iopBytes(0x60000, 3));
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    // Cleared between commands so that each check sees a new interrupt.
    IOP_I_STAT = 0;
    iopMemWrite8(NCommand, 0x05);
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    EXPECT_NE(std::string::npos, console.find("CdSeek\n"));
    IOP_I_STAT = 0;
    iopMemWrite8(NCommand, 0x77);
    EXPECT_EQ(4u, IOP_I_STAT & 4);
    EXPECT_NE(std::string::npos, console.find("NCMD Unknown 77\n"));
    EXPECT_EQ(0x77u, iopMemRead8(NCommand));
    // Registers with fixed or plugin answers; others are logged.
    EXPECT_EQ(0x14u, iopMemRead8(0x1F40200F));
    EXPECT_EQ(0u, iopMemRead8(0x1F40200B));
    EXPECT_EQ(4u, iopMemRead8(0x1F402013));
    EXPECT_EQ(0u, iopMemRead8(0x1F402020));
    EXPECT_NE(std::string::npos, console.find("*Unkwnown 8bit read at address 1f402020\n"));
    iopMemWrite8(0x1F402021, 0xAB);
    EXPECT_NE(std::string::npos, console.find("*Unknown 8bit write at address 1f402021 value ab\n"));
    // More than 32 parameter bytes: the rest are dropped.
    params(std::vector<u8>(40, 7));
    EXPECT_EQ(32u, cdvdState.paramCount);
}

TEST_F(CdvdDrive, ConfigurationAreaBlocksWithTheirSums)
{
    struct Case {
        u8 mode, area, blocks;
        std::vector<std::vector<u8>> reads;  // 15 bytes each, the sum follows
    };
    // Byte 76 is 61 + 15: the second block goes on where the first one's data ended.
    std::vector<u8> b0(15, 0), b1(15, 0);
    b0[0] = 0xFF;  // configuration byte 61
    b1[0] = 0x1D;  // byte 76
    std::vector<u8> first(15, 0);
    first[0] = 0x80, first[1] = first[2] = first[3] = 0xFF;
    const Case cases[] = {
        {0, 1, 2, {b0, b1}},
        {0, 0, 1, {first}},
        {0, 0, 0, {std::vector<u8>(16, 0)}},  // no blocks: 16 zeros
        {200, 1, 1, {std::vector<u8>(15, 0)}},  // far past the area: zeros
    };
    for (const Case &c : cases) {
        SetUp();
        params({c.mode, c.area, c.blocks});
        iopMemWrite8(SCommand, 0x40);
        // Opening the area answers with a single zero byte, which must be read off before the
        // blocks.
        EXPECT_EQ((std::vector<u8>{0}), results(1));
        for (const auto &block : c.reads) {
            iopMemWrite8(SCommand, 0x41);
            EXPECT_EQ(0u, iopMemRead8(SStatus) & 0x40);
            std::vector<u8> want = block;
            // A list of 15 gets its sum modulo 256: 0x80 + 3 * 0xFF = 0x37D, so 0x7D. The list of
            // 16 is already the full answer.
            if (want.size() == 15) {
                u8 sum = 0;
                for (u8 b : block)
                    sum += b;
                want.push_back(sum);
            }
            EXPECT_EQ(want, results(16)) << (int)c.mode << " " << (int)c.area << " " << (int)c.blocks;
            EXPECT_EQ(0x40u, iopMemRead8(SStatus) & 0x40);
            EXPECT_EQ(0u, iopMemRead8(SResult)) << "past the last result byte";
            EXPECT_EQ(0x40u, iopMemRead8(SStatus) & 0x40);
        }
    }
}

TEST_F(CdvdDrive, ClockFromTheHostThenTickingWithFrames)
{
    // The lambda captures nothing, so it converts to the plain function pointer. timegm takes the
    // fields as UTC, and the clock shows them with no zone offset.
    cdvdHostClock = [] {
        struct tm t = {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 31;
        t.tm_hour = 23;
        t.tm_min = 59;
        t.tm_sec = 59;
        return timegm(&t);
    };
    iopMemWrite8(SCommand, 0x08);
    // Binary-coded decimal: second, minute and hour in bytes 1 to 3, day, month and year in bytes
    // 5 to 7.
    EXPECT_EQ((std::vector<u8>{0x00, 0x59, 0x59, 0x23, 0x00, 0x31, 0x12, 0x26}), results(8));
    // 60 frames of the IOP's vertical-blank timer make one second.
    for (u32 frame = 0; frame < 60; frame++) {
        // Checked before each of the 60 frames, so a second that passed early would show.
        EXPECT_EQ(0x59u, cdvdState.rtc[1]) << frame;
        // A frame is two phases of the timer. Each step moves the clock by the length of the phase
        // then running, read anew from the counter.
        for (u32 phase = 0; phase < 2; phase++) {
            IopCounter &v = iopCounters[IOP_COUNTER_VSYNC];
            iopRegs.cycle += v.cycleT;
            iopCounterUpdate();
        }
    }
    EXPECT_EQ((std::vector<u8>{0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x27}),
              std::vector<u8>(cdvdState.rtc, cdvdState.rtc + 8));

    // Carries through a month's end, a leap day, and plain seconds.
    struct Case {
        u8 before[8], after[8];
    };
    // Year 0x28 is a leap year, so 28 February goes to the 29th; in 0x27 it goes to 1 March. The
    // last case goes from 0x09 to 0x10, not 0x0A.
    static const Case cases[] = {
        {{0, 0x59, 0x59, 0x23, 0, 0x30, 0x04, 0x26}, {0, 0x00, 0x00, 0x00, 0, 0x01, 0x05, 0x26}},
        {{0, 0x59, 0x59, 0x23, 0, 0x28, 0x02, 0x28}, {0, 0x00, 0x00, 0x00, 0, 0x29, 0x02, 0x28}},
        {{0, 0x59, 0x59, 0x23, 0, 0x28, 0x02, 0x27}, {0, 0x00, 0x00, 0x00, 0, 0x01, 0x03, 0x27}},
        {{0, 0x09, 0x10, 0x11, 0, 0x12, 0x06, 0x26}, {0, 0x10, 0x10, 0x11, 0, 0x12, 0x06, 0x26}},
    };
    for (const Case &c : cases) {
        memcpy(cdvdState.rtc, c.before, 8);
        // A count left over would make the second pass before the 60th call.
        cdvdState.vsyncCount = 0;
        for (u32 i = 0; i < 60; i++)
            cdvdVsync();
        EXPECT_EQ(std::vector<u8>(c.after, c.after + 8), std::vector<u8>(cdvdState.rtc, cdvdState.rtc + 8));
    }

    // Writing the clock sets all but the year.
    params({0x80, 0x01, 0x02, 0x03, 0x44, 0x05, 0x06, 0x77});
    iopMemWrite8(SCommand, 0x09);
    EXPECT_EQ((std::vector<u8>{0}), results(1));
    // The year sent was 0x77, but 0x26 stays from the last case above. The other bytes are kept
    // just as sent.
    EXPECT_EQ((std::vector<u8>{0x80, 0x01, 0x02, 0x03, 0x44, 0x05, 0x06, 0x26}),
              std::vector<u8>(cdvdState.rtc, cdvdState.rtc + 8));
}

TEST_F(CdvdDrive, FixedSCommandAnswers)
{
    struct Case {
        u8 command;
        std::vector<u8> result;
    };
    const Case cases[] = {
        {0x0A, {0, 0, 0}}, {0x15, {5}}, {0x05, {0}}, {0x0B, {0}}, {0x42, {0}}, {0x43, {0}},
    };
    for (const Case &c : cases) {
        iopMemWrite8(SCommand, c.command);
        EXPECT_EQ(c.command, iopMemRead8(SCommand));
        EXPECT_EQ(c.result, results((u32)c.result.size())) << std::hex << (int)c.command;
        EXPECT_EQ(0x40u, iopMemRead8(SStatus) & 0x40);
    }
    // The 5 is left unread on purpose, so that the unknown command has a result it could disturb.
    iopMemWrite8(SCommand, 0x15);
    iopMemWrite8(SCommand, 0x99);
    EXPECT_NE(std::string::npos, console.find("SCMD Unknown 99\n"));
    EXPECT_EQ((std::vector<u8>{5}), results(1)) << "an unknown command leaves the last result";
}

TEST_F(CdvdDrive, IopProgramReadsSectorsAndAConfigurationBlock)
{
    IopGuestProgram program;
    ASSERT_TRUE(iopGuestLoad("cdvd_read", &program)) << program.error;
    ASSERT_TRUE(iopGuestRun(program, 2000000));
    // The program returns 1 if the drive is still busy after its interrupt, so 0 also covers that
    // check.
    EXPECT_EQ(0u, iopGuestWord(iopGuestSymbol(program, "vorna_exit_code")));
    u32 buffer = iopGuestSymbol(program, "buffer");
    EXPECT_EQ(sector(16), iopBytes(buffer, 2048));
    EXPECT_EQ(sector(17), iopBytes(buffer + 2048, 2048));
    EXPECT_EQ(buffer + 2 * 2048, iopMemRead32(Madr3));
    EXPECT_GT(iopGuestWord(iopGuestSymbol(program, "polls")), 0u) << "the program waited for the drive";
    EXPECT_EQ(1u, iopGuestWord(iopGuestSymbol(program, "configSumOk")));
    EXPECT_EQ(0xFFu, iopBytes(iopGuestSymbol(program, "config"), 1)[0]) << "region 1 starts with byte 61";
}

// An image that is not there fails the open, and the plugin says which one
// (the host's box only names the plugin); the next open with it back works.
TEST_F(CdvdDrive, AMissingImageIsNamedWhenTheOpenFails)
{
    // Copied into a string, because the pointer from getenv may not outlast the setenv below.
    const std::string image = getenv("VORNA_TEST_CDVD_ISO");
    const std::string missing = image + ".gone";
    setenv("VORNA_TEST_CDVD_ISO", missing.c_str(), 1);
    testing::internal::CaptureStderr();
    const s32 failed = cdvdPlugin.CDVDopen();
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("VORNA_TEST_CDVD_ISO", image.c_str(), 1);
    // The right path is set and the image opened again before the results are checked, so a failed
    // check does not leave later tests without a disc.
    ASSERT_EQ(0, cdvdPlugin.CDVDopen());
    EXPECT_NE(failed, 0);
    EXPECT_NE(said.find(missing), std::string::npos) << said;
    EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
}

} // namespace
