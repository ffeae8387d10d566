// The macroblock decoder behind the IPU's intra decode: intra macroblocks
// of I pictures read straight from the bit window (no sequence, picture or
// slice headers), dequantised, inverse-transformed, colour-converted and
// pushed to the output queue until something that is not an address
// increment (normally a start code).
#ifndef VORNA_CORE_IPU_MPEG_H
#define VORNA_CORE_IPU_MPEG_H

#include "platform/types.h"
#include "core/hw.h"

struct MpegDecoder {
    // Coefficients in the IDCT's storage order; all zero between blocks.
    alignas(16) s16 block[64];
    // Look-ahead: the next stream bits from bit 31 down, `bitCount` valid.
    u32 bits;
    int bitCount;
    int *bitPos;   // the window position the look-ahead is filled from
    FifoQueue *in; // what refills the window
    u8 *window;    // the 20-byte look-back-plus-window array
    u8 *macroblock;
    u8 *rgb;
    const u8 *zero;
    int stride; // luma stride of the 8-bit macroblock
    s16 dcPred[3];
    int quantScale;
    u8 intraMatrix[64];
    int dcPrecision; // 0-3
    int frameOnlyDct;
    int nonLinearQuant;
    int intraVlcFormat;
    int outputFormat; // set: the form that is not built (zero bytes)
    const u8 *scan;   // one of the two scans, in storage positions
    int mpeg1;
};

extern MpegDecoder ipuDecoder;

// The two scans in storage positions, and the non-linear quantiser scale.
extern u8 mpegZigzagScan[64];
extern u8 mpegAlternateScan[64];
extern const u8 mpegNonLinearScale[32];

// The quantiser scale of a 5-bit quantiser code.
static inline int mpegQuantScale(int code, bool nonLinear)
{
    return nonLinear ? mpegNonLinearScale[code & 31] : 2 * (code & 31);
}

// Storage position of the coefficient with natural (row-major) index j.
static inline int mpegStoragePosition(int j) { return ((j & 0x36) >> 1) | ((j & 0x09) << 2); }

// Builds the clamp and VLC tables and the scans in storage order.
void mpegIdctInit();

// Decodes macroblocks from `*bitPos` in `window`: 0 when the data there is
// not a macroblock (nothing output), 1 when decoding stopped at a pattern
// that is not an address increment. On return *bitPos stands after the
// look-ahead; d->bitCount bits of it are unused.
int mpegDecodeMacroblocks(MpegDecoder *d, u8 *window, int *bitPos, FifoQueue *in, FifoQueue *out);

// Inverse transform of a block in storage order into 8x8 clamped bytes at
// `dest` (rows `stride` apart); the block is left zero.
void mpegIdctStore(s16 *block, u8 *dest, int stride);

// VLC tables (vlc.cpp): entries indexed by look-ahead bits.
struct MpegCoeffCode {
    u8 run;   // MPEG_RUN_END: end of block or an illegal code
    u8 level; // MPEG_RUN_ESCAPE in run: escape
    u8 length;
};
enum : u8 { MPEG_RUN_END = 64, MPEG_RUN_ESCAPE = 65 };

struct MpegSizeCode {
    u8 size;
    u8 length;
};

struct MpegIncrementCode {
    u8 increment;
    u8 length;
};

extern MpegCoeffCode mpegB14Short[32];  // look-ahead >= 0x28000000, by 5 bits
extern MpegCoeffCode mpegB14Mid[256];   // >= 0x04000000, by 8 bits
extern MpegCoeffCode mpegB15Mid[256];   // B-15 >= 0x04000000, by 8 bits
extern MpegCoeffCode mpegB14Ten[16];    // >= 0x02000000, by 10 bits
extern MpegCoeffCode mpegB15Ten[16];
extern MpegCoeffCode mpegB14Thirteen[64]; // >= 0x00800000, by 13 bits
extern MpegCoeffCode mpegB14Fifteen[64];  // >= 0x00200000, by 15 bits
extern MpegCoeffCode mpegB14Sixteen[32];  // below, by 16 bits
extern MpegSizeCode mpegDcLuma[1024];     // by 10 bits
extern MpegSizeCode mpegDcChroma[1024];
extern MpegIncrementCode mpegIncrementShort[32];  // >= 0x10000000, by 5 bits
extern MpegIncrementCode mpegIncrementLong[128];  // >= 0x03000000, by 11 bits

void mpegVlcInit();

#endif
