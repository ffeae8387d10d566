// The integer inverse DCT with its clamp to bytes, and the two scans
// rewritten into the coefficient storage order the transform reads.
#include "core/ipu/mpeg.h"

#include <cstring>

u8 mpegZigzagScan[64];
u8 mpegAlternateScan[64];

// The scans in natural (row-major) coefficient indices.
static const u8 zigzagNatural[64] = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

static const u8 alternateNatural[64] = {
    0, 8, 16, 24, 1, 9, 2, 10, 17, 25, 32, 40, 48, 56, 57, 49,
    41, 33, 26, 18, 3, 11, 4, 12, 19, 27, 34, 42, 50, 58, 35, 43,
    51, 59, 20, 28, 5, 13, 6, 14, 21, 29, 36, 44, 52, 60, 37, 45,
    53, 61, 22, 30, 7, 15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63,
};

// -384..639 to bytes; values past either end are clamped before the lookup.
static u8 clampTable[1024];

static inline u8 clampByte(int v)
{
    u32 i = (u32)(v + 384);
    if (i < 1024) return clampTable[i];
    return v < 0 ? 0 : 255;
}

void mpegIdctInit()
{
    for (int i = 0; i < 1024; i++) {
        int v = i - 384;
        clampTable[i] = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    // Built from the natural tables each time, so a second set-up changes
    // nothing.
    for (int i = 0; i < 64; i++) {
        mpegZigzagScan[i] = (u8)mpegStoragePosition(zigzagNatural[i]);
        mpegAlternateScan[i] = (u8)mpegStoragePosition(alternateNatural[i]);
    }
    mpegVlcInit();
}

// One line of eight values in storage order (frequencies 0, 2, 4, 6, 1,
// 3, 5, 7), `Step` apart: a row (results >> 8) or a column (>> 17, with
// the odd part's differences scaled down before their product). In a row
// that product can pass 32 bits with extreme coefficients, so it is taken
// at 64.
template <int Step, bool Column> static inline void idctLine(s16 *x)
{
    const int x0 = x[0], x1 = x[Step], x2 = x[2 * Step], x3 = x[3 * Step];
    const int x4 = x[4 * Step], x5 = x[5 * Step], x6 = x[6 * Step], x7 = x[7 * Step];
    const int round = Column ? 65536 : 128;
    const int shift = Column ? 17 : 8;
    int t0 = (x0 * 2048 + round) + x2 * 2048;
    int t1 = (x0 * 2048 + round) - x2 * 2048;
    int k = 1108 * (x1 + x3);
    int t2 = k + 1568 * x1;
    int t3 = k - 3784 * x3;
    int a0 = t0 + t2, a1 = t1 + t3, a2 = t1 - t3, a3 = t0 - t2;
    k = 565 * (x7 + x4);
    int u0 = k + 2276 * x4;
    int u1 = k - 3406 * x7;
    k = 2408 * (x5 + x6);
    int u2 = k - 799 * x6;
    int u3 = k - 4017 * x5;
    int b0 = u0 + u2, b3 = u1 + u3;
    int e0 = u0 - u2, e1 = u1 - u3;
    int b1, b2;
    if (Column) {
        b1 = ((e0 >> 8) + (e1 >> 8)) * 181;
        b2 = ((e0 >> 8) - (e1 >> 8)) * 181;
    } else {
        b1 = (int)(((s64)e0 + e1) * 181 >> 8);
        b2 = (int)(((s64)e0 - e1) * 181 >> 8);
    }
    x[0] = (s16)((a0 + b0) >> shift);
    x[Step] = (s16)((a1 + b1) >> shift);
    x[2 * Step] = (s16)((a2 + b2) >> shift);
    x[3 * Step] = (s16)((a3 + b3) >> shift);
    x[4 * Step] = (s16)((a3 - b3) >> shift);
    x[5 * Step] = (s16)((a2 - b2) >> shift);
    x[6 * Step] = (s16)((a1 - b1) >> shift);
    x[7 * Step] = (s16)((a0 - b0) >> shift);
}

static void idctRow(s16 *x)
{
    // A row with only its DC is flat.
    if (!(x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7])) {
        s16 v = (s16)(x[0] * 8);
        for (int i = 0; i < 8; i++) x[i] = v;
        return;
    }
    idctLine<1, false>(x);
}

static inline bool rowIsZero(const s16 *row)
{
    u64 a, b;
    memcpy(&a, row, 8);
    memcpy(&b, row + 4, 8);
    return (a | b) == 0;
}

void mpegIdctStore(s16 *block, u8 *dest, int stride)
{
    // Rows without coefficients stay zero through the row pass; when only
    // the first row has any, every column holds just its top value and
    // the column pass gives that value's flat column.
    bool onlyFirstRow = true;
    idctRow(block);
    for (int r = 1; r < 8; r++) {
        if (rowIsZero(block + r * 8)) continue;
        onlyFirstRow = false;
        idctRow(block + r * 8);
    }
    if (onlyFirstRow) {
        u8 top[8];
        for (int c = 0; c < 8; c++) {
            top[c] = clampByte((s16)((block[c] * 2048 + 65536) >> 17));
            block[c] = 0;
        }
        for (int r = 0; r < 8; r++, dest += stride) memcpy(dest, top, 8);
        return;
    }
    for (int c = 0; c < 8; c++) idctLine<8, true>(block + c);
    for (int r = 0; r < 8; r++, dest += stride) {
        s16 *row = block + r * 8;
        for (int c = 0; c < 8; c++) {
            dest[c] = clampByte(row[c]);
            row[c] = 0;
        }
    }
}
