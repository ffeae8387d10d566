// PS1 CD-ROM controller: four byte registers behind an index, a parameter
// and a response FIFO, command responses in two steps through IOP event 17,
// sector reads through event 18 from the CDVD plugin's raw sectors, and DMA
// channel 3. The data FIFO and the DMA never read outside the sector.
#include "iop/ps1/cdrom.h"

#include <cstring>

#include "frontend/plugins.h"
#include "iop/iop_cpu.h"
#include "iop/iop_dma.h"
#include "iop/iop_hw.h"

namespace {

enum : u32 {
    // A 2352-byte raw sector without its 12 sync bytes. cdromReadInterrupt copies from raw + 12,
    // so the plugin's buffer must hold the full raw sector.
    SECTOR_BYTES = 2340,
    COMMAND_DELAY = 0x800,
    PAUSE_DELAY = 0x40000,
    SINGLE_SPEED_TIME = 283569,
    // Stored in irq once a response has been taken, meaning that nothing further is queued.
    NO_IRQ = 0xFF,
    INT_CDROM = 1u << 2,
};

// Interrupt types in stat.
enum : u8 { STAT_NONE = 0, STAT_DATA_READY = 1, STAT_COMPLETE = 2, STAT_ACKNOWLEDGE = 3, STAT_ERROR = 5 };

// The controller's whole state. A nonzero stat holds back both events until the guest acknowledges
// it through cdromWrite3.
struct CdromState {
    // Set when a sector arrives and cleared by a command write; cdromRead0 shows it as bit 6.
    u8 ocup;
    // Written through port 2 with index bit 0 set. The value 0x18 stops respond from raising the
    // interrupt.
    u8 reg2;
    // Bits 0-1 select what the ports mean, bits 5 and 6 are rebuilt by cdromRead0, and bit 7 is
    // set from a command until its response.
    u8 ctrl;
    u8 stat;
    // Status byte that starts most answers. The error bit is added to the answer alone, so it does
    // not stick here.
    u8 statP;
    u8 transfer[SECTOR_BYTES];
    u32 transferPtr; // index into transfer
    // Position of the last sector requested, in BCD, for command 0x11.
    u8 prev[3];
    u8 param[8], result[8];
    u8 paramCount;
    u8 resultCount, resultPos, resultReady;
    u8 command;
    // Zero after a new sector until the guest asks for the data; port 2 and the DMA deliver
    // nothing while it is zero.
    u8 dataReady;
    u32 reading;
    u8 tn[2];
    u8 td[4];
    // Minute, second and frame of the next sector to request, in binary although the guest sends
    // BCD.
    u8 setSector[4];
    u8 seekSector[4];
    u32 play;
    s32 curTrack;
    u32 mode;
    u32 file, channel;
    s32 readResult;
    // Code that the next command event passes to respond. There is a single slot, so a later
    // scheduleIrq replaces it.
    u8 irq;
    // Delay kept for a response that has to wait for the acknowledgement.
    u32 eCycle;
};

CdromState cdromState;
u32 cdromReadTime = SINGLE_SPEED_TIME;

CdromState &cd = cdromState;

// Packs two decimal digits, 59 becoming 0x59; bin does the reverse.
inline u8 bcd(int v) { return (u8)((v / 10) * 16 + v % 10); }
inline int bin(u8 b) { return (b >> 4) * 10 + (b & 0xF); }
// There are 75 frames to a second, and sector 0 lies at 0:02:00. So 1:02:10 gives (60 + 2 - 2) *
// 75 + 10 = 4510.
inline s32 sectorOf(const u8 *msf) { return (msf[0] * 60 + msf[1] - 2) * 75 + msf[2]; }

// Sets only the counters. The bytes may be filled before or after, as long as the guest does not
// run in between, and count must not exceed the 8 bytes of result.
void answer(u8 count)
{
    cd.resultPos = 0;
    cd.resultCount = count;
    cd.resultReady = 1;
}

void answer1(u8 value)
{
    cd.result[0] = value;
    answer(1);
}

// One status byte and the interrupt type it comes with.
void answerStat(u8 value, u8 type)
{
    answer1(value);
    cd.stat = type;
}

// Takes an explicit count because an answer may contain zero bytes, as the one for 0x3A does.
void answerBytes(const char *bytes, u8 count)
{
    memcpy(cd.result, bytes, count);
    answer(count);
}

// A caller that has just set stat, as with the second step of a command, takes the waiting path;
// cdromWrite1 clears stat first and so schedules at once.
void scheduleIrq(u8 code, u32 delay)
{
    cd.irq = code;
    if (cd.stat)
        cd.eCycle = delay; // waits for the acknowledgement
    else
        iopEventSchedule(IOP_EVENT_CDROM_COMMAND, delay);
}

// Starts the read ahead of time. The result is kept in readResult, and cdromReadInterrupt fetches
// the data when its event fires.
void readSector()
{
    for (int i = 0; i < 3; i++)
        cd.prev[i] = bcd(cd.setSector[i]);
    cd.readResult = cdvdPlugin.CDVDreadTrack ? cdvdPlugin.CDVDreadTrack((u32)sectorOf(cd.setSector), 0) : -1;
}

void scheduleNextSector()
{
    // Bit 7 of mode selects double speed, which halves the delay.
    iopEventSchedule(IOP_EVENT_CDROM_READ, (cd.mode & 0x80) ? cdromReadTime / 2 : cdromReadTime);
}

void stopReading()
{
    if (cd.reading) {
        cd.reading = 0;
        // Without the cancel, a sector already under way could arrive after the command that
        // stopped the reading.
        iopEventCancel(IOP_EVENT_CDROM_READ);
    }
}

void stopPlaying()
{
    if (cd.play) {
        cd.statP &= ~0x80;
        cd.play = 0;
    }
    stopReading();
}

// Carries from frames to seconds to minutes: 4:59:74 becomes 5:00:00.
void advanceSector()
{
    if (++cd.setSector[2] < 75)
        return;
    cd.setSector[2] = 0;
    if (++cd.setSector[1] < 60)
        return;
    cd.setSector[1] = 0;
    cd.setSector[0]++;
}

// statP gains the motor bit; the answer is statP alone.
void motorAnswer(u8 type)
{
    cd.statP |= 2;
    answerStat(cd.statP, type);
}

void getTN()
{
    cd.statP |= 2;
    answer(3);
    cd.result[0] = cd.statP;
    if (!cdvdPlugin.CDVDgetTN || cdvdPlugin.CDVDgetTN(cd.tn) == -1) {
        cd.stat = STAT_ERROR;
        cd.result[0] |= 1;
        return;
    }
    cd.result[1] = bcd(cd.tn[0]);
    cd.result[2] = bcd(cd.tn[1]);
    cd.stat = STAT_ACKNOWLEDGE;
}

void getTD()
{
    // The guest passes the track number in BCD.
    int track = bin(cd.param[0]);
    cd.statP |= 2;
    answer(4);
    s32 sector = cdvdPlugin.CDVDgetTD ? cdvdPlugin.CDVDgetTD((u8)track) : -1;
    if (sector == -1) {
        cd.result[0] = cd.statP | 1;
        cd.stat = STAT_ERROR;
        return;
    }
    // Undoes the 150-frame offset of sectorOf. Sector 4510 becomes 4660: frame 10, second 160 / 75
    // = 2, minute 1.
    u32 s = (u32)sector + 150;
    cd.td[0] = (u8)(s % 75);
    cd.td[1] = (u8)((s % 4500) / 75);
    cd.td[2] = (u8)(s / 4500);
    cd.result[0] = cd.statP;
    cd.result[1] = bcd(cd.td[0]);
    cd.result[2] = bcd(cd.td[1]);
    cd.result[3] = bcd(cd.td[2]);
    cd.stat = STAT_ACKNOWLEDGE;
}

void test()
{
    cd.stat = STAT_ACKNOWLEDGE;
    switch (cd.param[0]) {
    case 0x20: answerBytes("\x98\x06\x10\xC3", 4); break;
    case 0x22: answerBytes("for Euro", 8); break;
    case 0x23: case 0x24: answerBytes("CXD2940Q", 8); break;
    // An unknown subcommand is still acknowledged, but no answer bytes are prepared.
    default: break;
    }
}

// Performs one response step. Codes below 0x20 are guest commands; a second step uses the command
// plus 0x20, so 0x09 continues as 0x29. 0xFA is the shared first step of both read commands.
void respond(u8 code)
{
    switch (code) {
    case 0x00: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x02:
        motorAnswer(STAT_ACKNOWLEDGE);
        break;
    case 0x01:
        answerStat(cd.statP, STAT_ACKNOWLEDGE);
        break;
    case 0x03:
        answerStat(cd.statP, STAT_ACKNOWLEDGE);
        // Set after the answer, so this reply still carries the status from before playback.
        cd.statP |= 0x82;
        break;
    case 0x04: case 0x05: case 0x07:
        motorAnswer(STAT_COMPLETE);
        break;
    case 0x08:
        // The motor bit goes first, so that the answer already reports the motor as stopped.
        cd.statP &= ~2;
        answerStat(cd.statP, STAT_COMPLETE);
        break;
    case 0x09:
        answerStat(cd.statP, STAT_ACKNOWLEDGE);
        // stat was set one line earlier, so the second step waits in irq and eCycle until the
        // guest acknowledges the first.
        scheduleIrq(0x29, COMMAND_DELAY);
        break;
    case 0x29:
        cd.statP = (u8)((cd.statP & ~0x20) | 2);
        answerStat(cd.statP, STAT_COMPLETE);
        break;
    case 0x0A:
        cd.statP = 2;
        answerStat(2, STAT_ACKNOWLEDGE);
        scheduleIrq(0x2A, COMMAND_DELAY);
        break;
    case 0x2A:
        answerStat(cd.statP, STAT_COMPLETE);
        break;
    case 0x0F:
        cd.statP |= 2;
        cd.result[0] = cd.statP;
        cd.result[1] = (u8)cd.mode;
        cd.result[2] = (u8)cd.file;
        cd.result[3] = (u8)cd.channel;
        cd.result[4] = cd.result[5] = 0;
        answer(6);
        cd.stat = STAT_ACKNOWLEDGE;
        break;
    case 0x10:
        // The first 8 bytes after the sync: the 4-byte header and the start of the subheader.
        memcpy(cd.result, cd.transfer, 8);
        answer(8);
        cd.stat = STAT_ACKNOWLEDGE;
        break;
    case 0x11: {
        const u8 r[8] = {1, 1, cd.prev[0], bcd(bin(cd.prev[1]) - 2), cd.prev[2], cd.prev[0], cd.prev[1], cd.prev[2]};
        memcpy(cd.result, r, 8);
        answer(8);
        cd.stat = STAT_ACKNOWLEDGE;
        break;
    }
    case 0x13: getTN(); break;
    case 0x14: getTD(); break;
    case 0x15: case 0x16: case 0x1E:
        motorAnswer(STAT_ACKNOWLEDGE);
        scheduleIrq((u8)(code + 0x20), COMMAND_DELAY);
        break;
    case 0x35: case 0x36: case 0x3E:
        motorAnswer(STAT_COMPLETE);
        break;
    case 0x19: test(); break;
    case 0x1A:
        motorAnswer(STAT_ACKNOWLEDGE);
        scheduleIrq(0x3A, COMMAND_DELAY);
        break;
    case 0x3A:
        answerBytes("\x00\x80\x00\x00KOVI", 8);
        cd.stat = STAT_COMPLETE;
        break;
    case 0x1C:
        cd.statP = 2;
        answerStat(2, STAT_ACKNOWLEDGE);
        break;
    case 0xFA:
        // Reading may have been stopped since the command was written. stat is still zero then, so
        // no interrupt follows.
        if (!cd.reading)
            break;
        motorAnswer(STAT_ACKNOWLEDGE);
        readSector();
        scheduleNextSector();
        break;
    case 0xFD: case 0xFF:
        return;
    default:
        cd.stat = STAT_COMPLETE;
        break;
    }
    // With reg2 at 0x18 the interrupt is not raised, but stat stays set and can be polled through
    // cdromRead3.
    if (cd.stat && cd.reg2 != 0x18)
        iopIntcRaise(INT_CDROM);
}

// Command write: returns the delay of its response, or 0 for a command
// that is ignored.
u32 prepare(u8 command)
{
    switch (command) {
    case 0x00: case 0x01: case 0x0F: case 0x10: case 0x11: case 0x13: case 0x14: case 0x19: case 0x1A:
    case 0x1E: case 0x0B: case 0x0C:
        break;
    case 0x02:
        // Cancels the pending sector before the position changes, so the old read cannot advance
        // the new target.
        stopReading();
        for (int i = 0; i < 3; i++)
            cd.setSector[i] = (u8)bin(cd.param[i]);
        cd.setSector[3] = 0;
        // A position of 0:00:00 means the one saved by the last seek command.
        if (!cd.setSector[0] && !cd.setSector[1] && !cd.setSector[2])
            memcpy(cd.setSector, cd.seekSector, 4);
        break;
    case 0x03: cd.play = 1; break;
    case 0x04:
        if (cd.curTrack < 170)
            cd.curTrack++;
        break;
    case 0x05:
        if (cd.curTrack > 1)
            cd.curTrack--;
        break;
    case 0x07: case 0x08: case 0x0A: case 0x1C: stopPlaying(); break;
    case 0x09:
        stopPlaying();
        cd.ctrl |= 0x80;
        // A pause gets a longer delay than the other commands.
        return PAUSE_DELAY;
    case 0x0D:
        cd.file = cd.param[0];
        cd.channel = cd.param[1];
        break;
    case 0x0E: cd.mode = cd.param[0]; break;
    case 0x15: case 0x16: memcpy(cd.seekSector, cd.setSector, 4); break;
    default: return 0;
    }
    cd.ctrl |= 0x80;
    return COMMAND_DELAY;
}

} // namespace

u8 cdromRead0()
{
    // Bits 3 and 4 are forced on whatever paramCount holds.
    cd.ctrl = (u8)((cd.ctrl & ~0x60) | (cd.resultReady ? 0x20 : 0) | (cd.ocup ? 0x40 : 0) | 0x18);
    return cd.ctrl;
}

void cdromWrite0(u8 value)
{
    cd.ctrl = (u8)((cd.ctrl & 0xFC) | value);
    // Selecting index 0 also discards collected parameters and any unread answer.
    if (value == 0) {
        cd.paramCount = 0;
        cd.resultReady = 0;
    }
}

u8 cdromRead1()
{
    if (!cd.resultReady || !(cd.ctrl & 1) || cd.resultPos >= sizeof cd.result)
        return 0;
    u8 v = cd.result[cd.resultPos++];
    // Ready drops with the last byte: after a three-byte answer the fourth read returns 0.
    if (cd.resultPos >= cd.resultCount)
        cd.resultReady = 0;
    return v;
}

void cdromWrite1(u8 value)
{
    cd.command = value;
    cd.ocup = 0;
    if (cd.ctrl & 1)
        return;
    // Both read commands bypass prepare. The real code is replaced by 0xFA, and reading only
    // records which one it was.
    if (value == 0x06 || value == 0x1B) {
        cd.irq = 0;
        iopEventCancel(IOP_EVENT_CDROM_READ);
        cd.reading = value == 0x06 ? 1 : 2;
        cd.ctrl |= 0x80;
        // Nonzero, so that a data request in cdromWrite3 does not rewind the pointer until the
        // first sector has arrived and cleared it.
        cd.dataReady = 0xFF;
        cd.stat = STAT_NONE;
        scheduleIrq(0xFA, COMMAND_DELAY);
        return;
    }
    u32 delay = prepare(value);
    if (!delay)
        return;
    // Clearing stat drops an unacknowledged interrupt and makes scheduleIrq set up the event right
    // away.
    cd.stat = STAT_NONE;
    scheduleIrq(value, delay);
}

u8 cdromRead2()
{
    if (!cd.dataReady || cd.transferPtr >= SECTOR_BYTES)
        return 0;
    return cd.transfer[cd.transferPtr++];
}

void cdromWrite2(u8 value)
{
    if (cd.ctrl & 1) {
        if (value == 7) {
            cd.paramCount = 0;
            cd.resultReady = 0;
            cd.ctrl = 0;
        } else {
            cd.reg2 = value;
        }
        return;
    }
    // Parameters beyond the eighth are dropped.
    if (cd.paramCount <= 7)
        cd.param[cd.paramCount++] = value;
}

u8 cdromRead3()
{
    if (!cd.stat)
        return 0;
    // With index bit 0 set, an acknowledge interrupt (3) reads as 0xE3.
    return (cd.ctrl & 1) ? (u8)(cd.stat | 0xE0) : 0xFF;
}

void cdromWrite3(u8 value)
{
    if (value == 7 && (cd.ctrl & 1)) {
        cd.stat = STAT_NONE;
        // After a final response irq is NO_IRQ and nothing follows. If respond queued a second
        // step, such as 0x29, its delayed event starts now.
        if (cd.irq == NO_IRQ)
            cd.irq = 0;
        else if (cd.irq)
            iopEventSchedule(IOP_EVENT_CDROM_COMMAND, cd.eCycle);
        return;
    }
    // Rewinds once per sector: dataReady is then 1, so repeating the request does not restart the
    // transfer.
    if (value == 0x80 && !(cd.ctrl & 1) && !cd.dataReady) {
        cd.dataReady = 1;
        cd.transferPtr = (cd.mode & 0x20) ? 0 : 12; // whole sector from the header, or the user data
    }
}

void cdromCommandInterrupt()
{
    // The previous interrupt is still unacknowledged, so try again later and do not overwrite its
    // answer.
    if (cd.stat) {
        iopEventSchedule(IOP_EVENT_CDROM_COMMAND, COMMAND_DELAY);
        return;
    }
    u8 code = cd.irq;
    // Must come before respond, which may put the code of a second step into irq; clearing it
    // afterwards would lose that step.
    cd.irq = NO_IRQ;
    cd.ctrl &= ~0x80;
    respond(code);
}

void cdromReadInterrupt()
{
    if (!cd.reading)
        return;
    // The sector is held back too, since delivering it would replace an answer the guest has not
    // acknowledged.
    if (cd.stat) {
        iopEventSchedule(IOP_EVENT_CDROM_READ, COMMAND_DELAY);
        return;
    }
    cd.ocup = 1;
    cd.statP |= 0x22;
    answer1(cd.statP);
    const u8 *raw = cdvdPlugin.CDVDgetBuffer ? cdvdPlugin.CDVDgetBuffer() : nullptr;
    if (!raw)
        cd.readResult = -1;
    if (cd.readResult == -1) {
        memset(cd.transfer, 0, sizeof cd.transfer);
        cd.result[0] |= 1;
        cd.stat = STAT_ERROR;
        readSector(); // the same sector again
        scheduleNextSector();
        return;
    }
    memcpy(cd.transfer, raw + 12, SECTOR_BYTES);
    cd.stat = STAT_DATA_READY;
    // Moves on before readSector below, so that the next sector is requested while the guest takes
    // this one.
    advanceSector();
    cd.dataReady = 0;
    // Byte 6 is the XA submode byte, third in the subheader after the 4-byte header; bit 7 marks
    // the end of a file.
    if ((cd.transfer[6] & 0x80) && (cd.mode & 2)) {
        scheduleIrq(9, COMMAND_DELAY); // pause at the end of the file, once acknowledged
    } else {
        readSector();
        scheduleNextSector();
    }
    iopIntcRaise(INT_CDROM);
}

void cdromDma3(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr == 0x11000000 || chcr == 0x11400100) {
        if (!cd.dataReady)
            return;
        // Uses only the block size in the low half of bcr, in words. For 512 words with
        // transferPtr at 12, want is 2048 and left is 2328, so 2048 bytes are copied. transferPtr
        // does not pass SECTOR_BYTES, so left cannot wrap.
        u32 want = (bcr & 0xFFFF) * 4, left = SECTOR_BYTES - cd.transferPtr;
        u32 n = want < left ? want : left;
        if (n)
            iopDmaWrite(madr, cd.transfer + cd.transferPtr, n);
        cd.transferPtr += n;
    }
    iopDmaComplete(3);
}

void cdromReset()
{
    memset(&cd, 0, sizeof cd);
    // Tracks count from 1, the lower limit that command 0x05 keeps as well.
    cd.curTrack = 1;
    cd.file = 1;
    cd.channel = 1;
    cdromReadTime = SINGLE_SPEED_TIME;
}
