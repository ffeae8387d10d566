// The image processing unit: four registers at 0x10002000-0x10002030, a
// command processor that runs each command to its end inside the write of
// the command register, a bit reader over the input FIFO, colour conversion
// of 16x16 macroblocks, and the two DMA channels that feed and drain it.
#ifndef VORNA_CORE_IPU_IPU_H
#define VORNA_CORE_IPU_IPU_H

#include "platform/types.h"
#include "core/dmac.h"

struct IpuRegisters {
    u64 cmd;  // low: last command, replaced by the result word when read
    u64 top;  // low: the next 32 stream bits, filled by a 64-bit read
    u32 ctrl; // control and status
    u32 bp;   // bit pointer word, rebuilt when read
};

extern IpuRegisters ipuRegs;

// ctrl bits.
enum : u32 {
    IPU_CTRL_NO_START_CODE = 1u << 14,
    IPU_CTRL_START_CODE = 1u << 15,
    IPU_CTRL_DC_PRECISION = 3u << 16,
    IPU_CTRL_ALTERNATE_SCAN = 1u << 20,
    IPU_CTRL_INTRA_VLC = 1u << 21,
    IPU_CTRL_NON_LINEAR_QUANT = 1u << 22,
    IPU_CTRL_MPEG1 = 1u << 23,
    IPU_CTRL_PICTURE_TYPE = 7u << 24,
    IPU_CTRL_RESET = 1u << 30,
};

// The bit reader: the look-back word (the previous window's last 4 bytes)
// and the 16-byte window after it, so that bit position p (-32..127) is
// byte (p + 32) / 8 of the array.
extern u8 ipuLookBackWindow[20];
static u8 *const ipuBitWindow = ipuLookBackWindow + 4;
extern int ipuBitPointer;   // 0-127 in use; 128 = window used up
extern int ipuWindowLoaded; // 1 while the window holds unread data

extern u8 ipuResultWord[4]; // the fixed-read result in stream order
extern u8 ipuIntraMatrix[64];
extern u8 ipuNonIntraMatrix[64];
extern u8 ipuVqTable[32];
extern u8 ipuThresholds[2];
// Y as 16 rows of 16 at 0, the blue-difference 8x8 block at 256 and the
// red-difference block at 320.
extern u8 ipuMacroblock[384];
extern u8 ipuRgbBuffer[1024]; // 16 rows of 16 pixels, 4 bytes each
extern const u8 ipuZeroBuffer[512];

u32 ipuRead32(u32 address);
u64 ipuRead64(u32 address);
void ipuWrite32(u32 address, u32 value);
void ipuWrite64(u32 address, u64 value);
void ipuCommand(u32 command);

// Channel 3 (from the IPU) and channel 4 (to the IPU).
void ipu0Dma(DmaChannelRegs *ch);
void ipu1Dma(DmaChannelRegs *ch);

// The one-time set-up of the IDCT, the scans and the colour converter; 0,
// or -1 when the converter could not be set up (it then reports so once).
int ipuInit();

// Copies `count` stream bits into `dest` (most significant bit first),
// after moving the pointer by `skip`; with advance 0 the pointer goes back
// by `count` (the skip stays taken).
void ipuGetBits(u8 *dest, int count, int skip, int advance);
// Loads the next 16 bytes of the input queue into the window.
void ipuRefill();
// Moves the pointer by `bits`, refilling as the intra decode and the matrix
// load need it.
void ipuSkip(int bits);

// Converts one 8-bit macroblock (layout of ipuMacroblock) into 16x16
// RGB32 pixels: red in bits 16-23, green 8-15, blue 0-7, bits 24-31 zero.
void ipuConvertRgb(const u8 *macroblock, u8 *destination);

// Shows the message box of an output form that is not built (one text, or
// two in one box), at most once per command.
void ipuNotImplemented(const char *text, const char *more = nullptr);

#endif
