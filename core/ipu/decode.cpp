// Intra macroblocks of I pictures: macroblock type, quantiser, DC and AC
// coefficients, dequantisation with mismatch control, and the address
// increments between macroblocks.
#include "core/ipu/mpeg.h"

#include "core/ipu/ipu.h"
#include "platform/intl.h"

MpegDecoder ipuDecoder;

const u8 mpegNonLinearScale[32] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22,
    24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 104, 112,
};

// An increment may name no more copies than the widest picture has
// macroblocks in a row; an escape run in a crafted stream stops there.
static const int MPEG_SKIP_LIMIT = 1024;

// Fills the look-ahead to 32 bits from the window, refilling the window
// when its position passes the end.
static void fill(MpegDecoder *d)
{
    int pos = *d->bitPos;
    while (d->bitCount < 32) {
        if (pos >= 128) {
            pos -= 128;
            ipuRefill();
        }
        int inByte = pos & 7;
        int take = 8 - inByte;
        if (take > 32 - d->bitCount) take = 32 - d->bitCount;
        u32 byte = d->window[(pos + 32) >> 3];
        u32 v = (byte >> (8 - inByte - take)) & ((1u << take) - 1);
        d->bits |= v << (32 - d->bitCount - take);
        d->bitCount += take;
        pos += take;
    }
    *d->bitPos = pos;
}

static inline void topUp(MpegDecoder *d)
{
    if (d->bitCount < 16) fill(d);
}

// n is 1..16.
static inline void drop(MpegDecoder *d, int n)
{
    d->bits <<= n;
    d->bitCount -= n;
}

static inline u32 peek(const MpegDecoder *d, int n) { return d->bits >> (32 - n); }

static inline s32 peekSigned(const MpegDecoder *d, int n) { return (s32)d->bits >> (32 - n); }

static inline int saturate(int v) { return v < -2048 ? -2048 : v > 2047 ? 2047 : v; }

static void resetDc(MpegDecoder *d)
{
    s16 start = (s16)(128 << d->dcPrecision);
    d->dcPred[0] = d->dcPred[1] = d->dcPred[2] = start;
}

// The code at the head of the look-ahead in table zero, or in table one
// where it differs, with the bits still to drop for it: codes of 16 bits
// are dropped here, with the look-ahead filled behind them.
static inline const MpegCoeffCode *lookUp(MpegDecoder *d, bool tableOne, int *length)
{
    u32 b = d->bits;
    const MpegCoeffCode *e;
    if (b >= 0x28000000 && !tableOne) e = &mpegB14Short[b >> 27];
    else if (b >= 0x04000000) e = tableOne ? &mpegB15Mid[b >> 24] : &mpegB14Mid[b >> 24];
    else if (b >= 0x02000000) e = tableOne ? &mpegB15Ten[b >> 22] : &mpegB14Ten[b >> 22];
    else if (b >= 0x00800000) e = &mpegB14Thirteen[b >> 19];
    else if (b >= 0x00200000) e = &mpegB14Fifteen[b >> 17];
    else {
        e = &mpegB14Sixteen[b >> 16];
        drop(d, 16);
        fill(d);
        *length = 0;
        return e;
    }
    *length = e->length;
    return e;
}

// AC coefficients of an intra block, after its DC coefficient. MPEG-2:
// table zero or one, 12-bit escape levels, mismatch control on the sum.
// MPEG-1: table zero, 8- or 16-bit escape levels, odd reconstruction.
template <bool Mpeg1> static void readIntraCoeffs(MpegDecoder *d, bool tableOne)
{
    const u8 *scan = d->scan;
    const u8 *w = d->intraMatrix;
    const int q = d->quantScale;
    s16 *block = d->block;
    int i = 0;
    int parity = ~block[0];
    topUp(d);
    for (;;) {
        int length;
        const MpegCoeffCode *e = lookUp(d, tableOne, &length);
        int v;
        if (e->run == MPEG_RUN_ESCAPE) {
            i += (int)((d->bits >> 20) & 63) + 1;
            if (i > 63) break;
            drop(d, 12);
            topUp(d);
            int level;
            if (Mpeg1) {
                level = peekSigned(d, 8);
                if ((level & 0x7F) == 0) {
                    level = (int)((d->bits >> 16) & 0xFF) + 2 * level;
                    drop(d, 16);
                } else {
                    drop(d, 8);
                }
            } else {
                level = peekSigned(d, 12);
                drop(d, 12);
            }
            topUp(d);
            v = level * w[scan[i]] * q / 16;
            if (Mpeg1) v = v >= 0 ? (v - 1) | 1 : v | 1;
        } else {
            i += e->run + 1;
            if (i > 63) break;
            if (length) drop(d, length);
            v = (e->level * q * w[scan[i]]) >> 4;
            if (Mpeg1) v = (v - 1) | 1;
            if (d->bits & 0x80000000) v = -v;
            drop(d, 1);
            topUp(d);
        }
        v = saturate(v);
        block[scan[i]] = (s16)v;
        parity ^= v;
    }
    if (Mpeg1) {
        drop(d, 2);
    } else {
        block[63] = (s16)(block[63] ^ (parity & 1));
        drop(d, tableOne ? 4 : 2);
    }
}

static void decodeIntraBlock(MpegDecoder *d, int component, u8 *dest, int stride)
{
    topUp(d);
    const MpegSizeCode &sc = component == 0 ? mpegDcLuma[peek(d, 10)] : mpegDcChroma[peek(d, 10)];
    drop(d, sc.length);
    if (sc.length >= 6) topUp(d);
    int diff = 0;
    if (sc.size) {
        int bits = (int)peek(d, sc.size);
        diff = (bits >> (sc.size - 1)) ? bits : bits - ((1 << sc.size) - 1);
        drop(d, sc.size);
    }
    d->dcPred[component] = (s16)(d->dcPred[component] + diff);
    d->block[0] = (s16)(d->dcPred[component] * (1 << (3 - d->dcPrecision)));
    if (d->mpeg1) readIntraCoeffs<true>(d, false);
    else readIntraCoeffs<false>(d, d->intraVlcFormat != 0);
    mpegIdctStore(d->block, dest, stride);
}

// Converts the macroblock and pushes it; -1 when the output queue is full.
static int outputMacroblock(MpegDecoder *d, FifoQueue *out)
{
    ipuConvertRgb(d->macroblock, d->rgb);
    if (d->outputFormat) {
        ipuNotImplemented(N_("Dither not implemented"));
        return eeHwFifoPush(out, d->zero, 512);
    }
    return eeHwFifoPush(out, d->rgb, 1024);
}

int mpegDecodeMacroblocks(MpegDecoder *d, u8 *window, int *bitPos, FifoQueue *in, FifoQueue *out)
{
    d->window = window;
    d->bitPos = bitPos;
    d->in = in;
    d->bits = 0;
    d->bitCount = 0;
    fill(d);
    resetDc(d);
    if (d->bits < 0x40000000) return 0;
    u8 *mb = d->macroblock;
    for (;;) {
        topUp(d);
        bool withQuant = !(d->bits & 0x80000000);
        drop(d, withQuant ? 2 : 1);
        bool fieldDct = false;
        if (!d->frameOnlyDct) {
            fieldDct = (d->bits & 0x80000000) != 0;
            drop(d, 1);
        }
        if (withQuant) {
            int code = (int)peek(d, 5);
            drop(d, 5);
            d->quantScale = mpegQuantScale(code, d->nonLinearQuant);
        }
        const int ls = d->stride;
        if (fieldDct) {
            decodeIntraBlock(d, 0, mb, ls * 2);
            decodeIntraBlock(d, 0, mb + 8, ls * 2);
            decodeIntraBlock(d, 0, mb + ls, ls * 2);
            decodeIntraBlock(d, 0, mb + ls + 8, ls * 2);
        } else {
            decodeIntraBlock(d, 0, mb, ls);
            decodeIntraBlock(d, 0, mb + 8, ls);
            decodeIntraBlock(d, 0, mb + ls * 8, ls);
            decodeIntraBlock(d, 0, mb + ls * 8 + 8, ls);
        }
        decodeIntraBlock(d, 1, mb + 256, 8);
        decodeIntraBlock(d, 2, mb + 320, 8);
        if (outputMacroblock(d, out) < 0) return 1;
        topUp(d);

        int skipped = 0;
        for (;;) {
            if (d->bits >= 0x10000000) {
                const MpegIncrementCode &c = mpegIncrementShort[peek(d, 5)];
                drop(d, c.length);
                skipped += c.increment - 1;
                break;
            }
            u32 code = peek(d, 11);
            if (d->bits >= 0x03000000) {
                const MpegIncrementCode &c = mpegIncrementLong[code];
                drop(d, c.length);
                skipped += c.increment - 1;
                break;
            }
            if (code == 0x008) {
                skipped += 33;
                if (skipped > MPEG_SKIP_LIMIT) skipped = MPEG_SKIP_LIMIT;
            } else if (code != 0x00F) {
                return 1;
            }
            drop(d, 11);
            topUp(d);
        }
        if (skipped > MPEG_SKIP_LIMIT) skipped = MPEG_SKIP_LIMIT;
        if (skipped > 0) {
            resetDc(d);
            for (int k = 0; k < skipped; k++)
                if (outputMacroblock(d, out) < 0) return 1;
        }
    }
}
