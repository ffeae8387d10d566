// CDVD drive controller. N commands read sectors from the CDVD plugin into
// IOP memory as a chain of IOP events; S commands answer from a result
// buffer: the real-time clock (from the host clock, then ticking with the
// frames) and the configuration area.
#include "iop/cdvd.h"

#include <cstring>

#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_dma.h"
#include "iop/iop_hw.h"

// Register bytes arrive through cdvdWrite8, which gathers parameters in one buffer shared by both
// command sets and starts a command when its code is written, so parameters must come first. An S
// command answers at once, and cdvdRead8 hands its result out a byte at a time. A sector read only
// fills in cdvdState and schedules an event; cdvdReadInterrupt then reschedules itself until the
// count runs out and raises the interrupt. Separately, cdvdVsync advances the BCD clock kept in
// the same state.
CdvdState cdvdState;

static time_t hostClock()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}
time_t (*cdvdHostClock)() = hostClock;

enum : u32 {
    IOP_INT_CDVD = 1u << 2,
    CDVD_READING = 0x80,
    CDVD_NO_RESULT = 0x40,
    CDVD_COMMAND_DELAY = 1024,
    CDVD_SECTOR_CYCLES = 0x3C000,  // at speed 1
    CDVD_CONFIG_REGION = 61,
    CDVD_DVD_BLOCK = 2064,
};

void cdvdReset()
{
    CdvdState &s = cdvdState;
    memset(&s, 0, sizeof s);
    // These two status values must follow the memset, which would otherwise leave bit 6 clear and
    // announce a result that does not exist.
    s.sStatus = CDVD_NO_RESULT;
    s.nStatus = 0x4E;
    static const struct {
        u8 index, value;
    } defaults[] = {{0, 0x80}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {60, 0x02}, {61, 0xFF}, {76, 0x1D}, {121, 0x02}, {182, 0x01}};
    for (const auto &d : defaults)
        s.configData[d.index] = d.value;
}

// An absent entry point and a result of -1 both read as 0; without the -1 test the cast would give
// 0xFF.
static u8 plugin8(s32 (*entry)())
{
    if (!entry)
        return 0;
    s32 v = entry();
    return v == -1 ? 0 : (u8)v;
}

u8 cdvdRead8(u32 address)
{
    CdvdState &s = cdvdState;
    switch (address) {
    case 0x1F402004: return s.nCommand;
    case 0x1F402005: return s.nStatus;
    case 0x1F402006: case 0x1F402039: return 0;
    case 0x1F402008: return s.status08;
    case 0x1F40200A: return s.status0A;
    case 0x1F40200B: return plugin8(cdvdPlugin.CDVDgetTrayStatus);
    case 0x1F40200F: return plugin8(cdvdPlugin.CDVDgetType);
    case 0x1F402013: return 4;
    case 0x1F402016: return s.sCommand;
    case 0x1F402017: return s.sStatus;
    case 0x1F402018:
        if ((s.sStatus & CDVD_NO_RESULT) || s.resultPos >= s.resultCount)
            return 0;
        // Reading consumes the byte, and the last one sets bit 6. With resultCount 1, the first
        // read returns result[0] and sets the bit; the next returns 0.
        if (++s.resultPos == s.resultCount)
            s.sStatus |= CDVD_NO_RESULT;
        return s.result[s.resultPos - 1];
    default:
        conPrintf("*Unkwnown 8bit read at address %lx\n", (unsigned long)address);
        return 0;
    }
}

void cdvdWrite8(u32 address, u8 value)
{
    switch (address) {
    case 0x1F402004: cdvdNCommand(value); return;
    case 0x1F402005: case 0x1F402017: cdvdWriteParam(value); return;
    case 0x1F402016: cdvdSCommand(value); return;
    case 0x1F402006: case 0x1F402008: case 0x1F40200A: case 0x1F40200F: case 0x1F402018: return;
    default:
        conPrintf("*Unknown 8bit write at address %lx value %x\n", (unsigned long)address, value & 0xFF);
        return;
    }
}

void cdvdWriteParam(u8 value)
{
    CdvdState &s = cdvdState;
    // Bytes past the 32nd are dropped. Each command rewinds paramCount, so the byte after it lands
    // in param[0] again.
    if (s.paramCount < sizeof s.param)
        s.param[s.paramCount++] = value;
}

// The top byte is widened to u32 first, because shifting a promoted int left by 24 could reach the
// sign bit.
static u32 le32(const u8 *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24); }

// A missing plugin entry gives -1, which the read chain handles like any other failed read.
static s32 readTrack(u32 lsn, u32 mode)
{
    return cdvdPlugin.CDVDreadTrack ? cdvdPlugin.CDVDreadTrack(lsn, (s32)mode) : -1;
}

// Takes a read's parameters: sector, count, retries, speed and mode.
static void startRead(bool dvd)
{
    CdvdState &s = cdvdState;
    s.lsn = le32(s.param);
    s.sectorsLeft = (s32)le32(s.param + 4);
    // A retry byte of 0 stands for 256 retries.
    s.retryCount = s.param[8] ? s.param[8] : 256;
    s.speedCode = s.param[9];
    u8 modeByte = s.param[10];
    if (dvd) {
        s.speed = 4;
        s.readMode = 3;
        s.blockSize = CDVD_DVD_BLOCK;
    } else {
        static const u32 speeds[5] = {24, 1, 2, 4, 12};
        // Codes 1 to 4 give speeds 1, 2, 4 and 12, and any other code gives 24. The result is
        // never 0, which nextSectorAfter needs for its division.
        s.speed = s.speedCode >= 1 && s.speedCode <= 4 ? speeds[s.speedCode] : 24;
        static const struct {
            u32 mode, size;
        } modes[3] = {{3, 2048}, {2, 2328}, {1, 2340}};
        if (modeByte < 3) {
            // Mode byte 0 selects plugin mode 3 with 2048-byte blocks. The size is both the amount
            // copied and the step MADR takes per sector.
            s.readMode = modes[modeByte].mode;
            s.blockSize = modes[modeByte].size;
        }
    }
    conPrintf("%s: %d, nSectors=%d, RetryCnt=%x, Speed=%x(%x), ReadMode=%x(%x) (1074=%x)\n",
              dvd ? "DvdRead" : "CdRead", (int)s.lsn, (int)s.sectorsLeft, s.retryCount, s.speed, s.speedCode,
              s.readMode, modeByte, IOP_I_MASK);
    // Clearing this makes the first event issue the plugin read instead of collecting a buffer.
    s.readStarted = 0;
    s.nStatus |= CDVD_READING;
    iopEventSchedule(IOP_EVENT_CDVD_READ, CDVD_COMMAND_DELAY);
    s.paramCount = 0;
}

void cdvdNCommand(u8 value)
{
    CdvdState &s = cdvdState;
    s.nCommand = value;
    switch (value) {
    case 0x05:
        conPrintf("CdSeek\n");
        break;
    case 0x06:
    case 0x08:
        startRead(value == 0x08);
        // Returns before the shared ending: the interrupt must wait for the last sector, and
        // startRead has already rewound paramCount.
        return;
    case 0x09: {
        static const u8 ones[2] = {1, 1};
        iopDmaWrite(iopDmaChannel(3)->madr, ones, sizeof ones);
        break;
    }
    default:
        conPrintf("NCMD Unknown %x\n", value);
        break;
    }
    iopIntcRaise(IOP_INT_CDVD);
    s.paramCount = 0;
}

static void nextSectorAfter(CdvdState &s)
{
    // At speed 4 the gap is 0x3C000 / 4 = 61440 cycles.
    iopEventSchedule(IOP_EVENT_CDVD_READ, CDVD_SECTOR_CYCLES / s.speed);
}

// The sector just read into IOP memory at channel 3's MADR, which then
// moves on by a block. Only writable memory is written, up to its end.
static void copySector(CdvdState &s, const u8 *buffer)
{
    IopDmaChannel *ch = iopDmaChannel(3);
    if (s.blockSize == CDVD_DVD_BLOCK) {
        // The header holds the sector number plus 0x30000, high byte first: lsn 16 becomes 00 03
        // 00 10.
        u32 id = s.lsn + 0x30000;
        const u8 header[4] = {(u8)(id >> 24), (u8)(id >> 16), (u8)(id >> 8), (u8)id};
        iopDmaWrite(ch->madr, header, sizeof header);
        // Data starts at offset 12 and ends at 2060, so bytes 4-11 and the last four of the
        // 2064-byte block keep what memory held.
        iopDmaWrite(ch->madr + 12, buffer, 2048);
    } else {
        iopDmaWrite(ch->madr, buffer, s.blockSize);
    }
    ch->madr += s.blockSize;
}

// Each event after the first collects the sector requested by the event before it, then requests
// the next one. The plugin thus gets a full sector delay between request and collection.
void cdvdReadInterrupt()
{
    CdvdState &s = cdvdState;
    if (!s.readStarted) {
        s.errorCount = 0;
        s.readResult = (u32)readTrack(s.lsn, s.readMode);
        nextSectorAfter(s);
        s.readStarted = 1;
        return;
    }
    // A non-zero read result, a missing CDVDgetBuffer and a null buffer all take the same error
    // path.
    const u8 *buffer = s.readResult == 0 && cdvdPlugin.CDVDgetBuffer ? cdvdPlugin.CDVDgetBuffer() : nullptr;
    if (buffer) {
        copySector(s, buffer);
    } else {
        s.errorCount++;
        conPrintf("READ ERROR %d\n", (int)s.lsn);
        // The first attempt is not a retry, so a sector is given up after retryCount + 1 failures:
        // with retryCount 1, the second failure ends it.
        if (s.errorCount <= s.retryCount) {
            s.readResult = (u32)readTrack(s.lsn, s.readMode);
            nextSectorAfter(s);
            return;
        }
        // Given up: the sector is skipped.
    }
    // The count drops before the test, so 3 gives three sectors, while 0 or a negative count still
    // gives one. No event is scheduled on this path, which ends the chain.
    if (--s.sectorsLeft <= 0) {
        iopIntcRaise(IOP_INT_CDVD);
        s.nStatus &= ~CDVD_READING;
        return;
    }
    s.lsn++;
    // The retry allowance is per sector, so it starts afresh here.
    s.errorCount = 0;
    s.readResult = (u32)readTrack(s.lsn, s.readMode);
    nextSectorAfter(s);
}

// Keeps the two lowest decimal digits, so 59 becomes 0x59 and 125 becomes 0x25.
static u8 bcd(u32 v) { return (u8)(((v / 10) % 10) << 4 | (v % 10)); }
static u32 unbcd(u8 v) { return (v >> 4) * 10 + (v & 0xF); }

static void readClock(CdvdState &s)
{
    time_t now = cdvdHostClock();
    struct tm t;
    // The fields are in UTC, whatever the host's time zone. Entries 0 and 4 of rtc are left alone.
    gmtime_r(&now, &t);
    s.rtc[1] = bcd((u32)t.tm_sec);
    s.rtc[2] = bcd((u32)t.tm_min);
    s.rtc[3] = bcd((u32)t.tm_hour);
    s.rtc[5] = bcd((u32)t.tm_mday);
    s.rtc[6] = bcd((u32)t.tm_mon + 1);
    // tm_year counts from 1900, so 124 becomes 24 and is stored as 0x24.
    s.rtc[7] = bcd((u32)(t.tm_year + 1900 - 2000) & 0xFF);
}

// The configuration area's byte at index; 0 outside it.
static u8 configByte(const CdvdState &s, u32 index)
{
    return index < sizeof s.configData ? s.configData[index] : 0;
}

// Null bytes give a result of count zeros. The count must not exceed the 32-byte buffer; callers
// rewind resultPos and clear bit 6 themselves.
static void setResult(CdvdState &s, u32 count, const u8 *bytes)
{
    memset(s.result, 0, sizeof s.result);
    if (bytes)
        memcpy(s.result, bytes, count);
    s.resultCount = (u8)count;
}

void cdvdSCommand(u8 value)
{
    CdvdState &s = cdvdState;
    s.sCommand = value;
    switch (value) {
    case 0x08:
        readClock(s);
        setResult(s, 8, s.rtc);
        break;
    case 0x09:
        memcpy(s.rtc, s.param, 7);
        setResult(s, 1, nullptr);
        break;
    case 0x0A:
        setResult(s, 3, nullptr);
        break;
    case 0x15: {
        static const u8 five = 5;
        setResult(s, 1, &five);
        break;
    }
    case 0x40:
        s.configMode = s.param[0];
        s.configArea = s.param[1];
        s.configBlocks = s.param[2];
        // Opening the area rewinds the block index, so the next 0x41 command starts at the first
        // block.
        s.configBlockIndex = 0;
        setResult(s, 1, nullptr);
        break;
    case 0x41: {
        setResult(s, 16, nullptr);
        if (s.configBlocks) {
            // Mode and area pick a region and the index steps through it by 15 bytes: mode 1, area
            // 0, block 1 starts at 2 * 61 + 15 = 137.
            u32 start = (s.configMode * 2u + s.configArea) * CDVD_CONFIG_REGION + s.configBlockIndex * 15u;
            u8 sum = 0;
            // Stores each byte and adds it to a sum that wraps at 256, which becomes the sixteenth
            // result byte.
            for (u32 i = 0; i < 15; i++)
                sum += s.result[i] = configByte(s, start + i);
            s.result[15] = sum;
            s.configBlockIndex++;
        }
        break;
    }
    case 0x05: case 0x0B: case 0x42: case 0x43:
        setResult(s, 1, nullptr);
        break;
    default:
        conPrintf("SCMD Unknown %x\n", value);
        s.paramCount = 0;
        // An unknown command leaves the previous result and its read position untouched.
        return;
    }
    s.resultPos = 0;
    s.sStatus &= ~CDVD_NO_RESULT;
    s.paramCount = 0;
}

static bool leapYear(u32 year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// One second more on the clock, carried through to the year; days run from
// 1 to the month's length, months from 1 to 12.
static void tickSecond(u8 *rtc)
{
    static const u32 monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    u32 second = unbcd(rtc[1]) + 1, minute = unbcd(rtc[2]), hour = unbcd(rtc[3]);
    u32 day = unbcd(rtc[5]), month = unbcd(rtc[6]), year = unbcd(rtc[7]);
    if (second >= 60) {
        second = 0;
        if (++minute >= 60) {
            minute = 0;
            if (++hour >= 24) {
                hour = 0;
                // A month outside 1-12, such as the 0 left by a reset, is given January's length
                // and keeps the table index in range.
                u32 m = month >= 1 && month <= 12 ? month - 1 : 0;
                // The comparison adds 1 in a leap February: year 24, month 2 gives 28 + 1 = 29
                // days.
                u32 length = monthDays[m] + (m == 1 && leapYear(2000 + year));
                if (++day > length) {
                    day = 1;
                    if (++month > 12) {
                        month = 1;
                        year = (year + 1) % 100;
                    }
                }
            }
        }
    }
    rtc[1] = bcd(second);
    rtc[2] = bcd(minute);
    rtc[3] = bcd(hour);
    rtc[5] = bcd(day);
    rtc[6] = bcd(month);
    rtc[7] = bcd(year);
}

void cdvdVsync()
{
    CdvdState &s = cdvdState;
    // A non-zero VideoMode counts 50 frames to the second, otherwise 60; the 60th call then ticks
    // the clock and restarts the count.
    if (++s.vsyncCount < (config.VideoMode ? 50u : 60u))
        return;
    s.vsyncCount = 0;
    tickSecond(s.rtc);
}
