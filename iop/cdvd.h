// CDVD drive controller: the byte registers at 0x1F402004-0x1F402039, the
// N commands (sector reads into IOP memory at DMA channel 3's MADR, one
// sector per IOP event) and the S commands (clock, configuration area).
#ifndef VORNA_IOP_CDVD_H
#define VORNA_IOP_CDVD_H

#include <ctime>

#include "platform/types.h"

struct CdvdState {
    u8 nCommand;
    u8 nStatus;        // bit 7 while a read runs
    u8 status08, status0A;
    u8 sCommand;
    u8 sStatus;        // bit 6: no result bytes left
    u8 param[32];
    u8 result[32];
    u8 paramCount;
    u8 resultCount, resultPos;
    u8 configBlockIndex, configMode, configArea, configBlocks;
    u8 configData[244]; // four regions of 61 bytes
    u32 vsyncCount;
    u8 rtc[8];          // status, second, minute, hour, spare, day, month, year (BCD)
    u32 lsn;
    s32 sectorsLeft;
    u32 readStarted;
    u32 readMode;       // plugin read mode
    u32 blockSize;      // 2048, 2328, 2340, or 2064 for DVD
    u32 speed;
    u32 retryCount;
    u32 errorCount;
    u32 readResult;     // last CDVDreadTrack result, non-zero = failure
    u32 speedCode;
};

extern CdvdState cdvdState;

u8 cdvdRead8(u32 address);
void cdvdWrite8(u32 address, u8 value);
void cdvdNCommand(u8 value);
void cdvdWriteParam(u8 value);
void cdvdSCommand(u8 value);
void cdvdReadInterrupt();
void cdvdVsync();
void cdvdReset();

// The host's clock in seconds since 1970 (UTC); tests put their own here.
extern time_t (*cdvdHostClock)();

#endif
