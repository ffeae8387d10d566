// The PS1 motion decoder: quantisation tables through channel 0, and
// macroblocks decoded from run-length data in IOP memory straight into IOP
// memory through channel 1. The run-length data is read where it lies and
// never past the memory block it starts in; pixels go no further than the
// memory behind the destination.
#include "iop/ps1/mdec.h"

#include <cmath>
#include <cstring>

#include "frontend/config.h"
#include "iop/iop_dma.h"
#include "iop/iop_memory.h"

namespace {

enum : u32 {
    CHCR_TO_MDEC = 0x01000201,
    CHCR_FROM_MDEC = 0x01000200,
    COMMAND_QUANT = 0x40000001,
    COMMAND_15BIT = 1u << 27,
    END_OF_BLOCK = 0xFE00,
    RUN_LENGTH_RESET = 0x100000,
};

u32 mdecCommand;
u32 mdecStatus;
u32 mdecRunLength = RUN_LENGTH_RESET; // IOP address of the next halfword
int mdecQuantLuma[64];
int mdecQuantChroma[64];

const u8 zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// AAN scale factors, 1.0 = 16384: a(0) = 1, a(k) = sqrt(2) cos(k pi / 16).
struct ScaleTable {
    int v[64];
    ScaleTable()
    {
        double a[8];
        for (int k = 0; k < 8; k++)
            a[k] = k ? std::sqrt(2.0) * std::cos(k * M_PI / 16.0) : 1.0;
        for (int i = 0; i < 64; i++)
            v[i] = (int)std::lround(16384.0 * a[i / 8] * a[i % 8]);
    }
};
const ScaleTable scale;

// Run-length halfwords from IOP memory; past the end of the memory behind
// the start every read is an end of block, so a decode always finishes.
struct RunLengthReader {
    const u8 *data;
    u32 size, pos;
    u16 next()
    {
        if (pos + 2 > size) {
            pos = size;
            return END_OF_BLOCK;
        }
        u16 h;
        memcpy(&h, data + pos, 2);
        pos += 2;
        return h;
    }
};

inline s32 sext10(u32 h) { return (s32)(h << 22) >> 22; }

// 32-bit arithmetic as the hardware does it: products wrap, shifts are
// arithmetic, nothing is undefined.
inline s32 mul(s32 a, s32 b) { return (s32)((u32)a * (u32)b); }
inline s32 add(s32 a, s32 b) { return (s32)((u32)a + (u32)b); }
inline s32 sub(s32 a, s32 b) { return (s32)((u32)a - (u32)b); }
inline s32 scaled(s32 v, s32 k) { return mul(v, k) >> 8; }

// One pass of the inverse DCT over eight values at stride; the row pass
// shifts its outputs by 5.
void idctPass(s32 *x, int stride, int shift)
{
    s32 x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
    s32 x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
    if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
        for (int i = 0; i < 8; i++)
            x[i * stride] = x0 >> shift;
        return;
    }
    s32 h = add(add(x1, x3), add(x5, x7));
    s32 l = add(add(x0, x2), add(x4, x6));
    s32 m = scaled(sub(sub(add(x1, x5), x3), x7), 473);
    s32 o = sub(sub(scaled(sub(x2, x6), 362), x2), x6);
    s32 d = sub(x0, x4);
    s32 t = sub(add(scaled(sub(x3, x5), 669), m), h);
    s32 c = sub(scaled(sub(sub(add(x1, x7), x3), x5), 362), t);
    s32 c2 = sub(add(c, scaled(sub(x1, x7), 277)), m);
    s32 g = sub(sub(add(x0, x4), x2), x6);
    s32 out[8] = {
        add(l, h), add(add(t, o), d), sub(add(c, d), o), sub(g, c2),
        add(c2, g), sub(sub(d, o), c), sub(add(o, d), t), sub(l, h),
    };
    for (int i = 0; i < 8; i++)
        x[i * stride] = out[i] >> shift;
}

void idct(s32 *block)
{
    for (int col = 0; col < 8; col++)
        idctPass(block + col, 8, 0);
    for (int row = 0; row < 8; row++)
        idctPass(block + 8 * row, 1, 5);
}

void decodeBlock(RunLengthReader &in, const int *quant, s32 *block)
{
    u32 h = in.next();
    s32 s = (s32)(h >> 10);
    block[0] = mul(sext10(h), quant[0]);
    for (u32 k = 0;;) {
        h = in.next();
        if (h == END_OF_BLOCK)
            break;
        k += (h >> 10) + 1;
        if (k > 63)
            break;
        block[zigzag[k]] = (s32)((s64)quant[k] * sext10(h) * s / 8);
    }
    idct(block);
}

// clamp(v + 128, 0, 255), for every v.
inline u32 clampColour(s32 v)
{
    s64 c = (s64)v + 128;
    return c < 0 ? 0 : c > 255 ? 255 : (u32)c;
}

// One macroblock from the run-length data into out: 16 x 16 pixels as
// 15-bit halfwords or 24-bit byte triples.
void decodeMacroblock(RunLengthReader &in, bool wide15, u8 *out)
{
    s32 blocks[6][64];
    memset(blocks, 0, sizeof blocks);
    for (int b = 0; b < 6; b++)
        decodeBlock(in, b < 2 ? mdecQuantChroma : mdecQuantLuma, blocks[b]);
    bool grey = config.MdecOptions & 1;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            s32 luma = blocks[2 + (y >> 3) * 2 + (x >> 3)][(y & 7) * 8 + (x & 7)];
            s32 c0 = blocks[0][(y >> 1) * 8 + (x >> 1)], c1 = blocks[1][(y >> 1) * 8 + (x >> 1)];
            u32 a, g, b;
            if (grey) {
                a = g = b = clampColour(luma);
            } else {
                a = clampColour(add(luma, mul(c1, 1435) >> 10));
                g = clampColour(add(add(luma, mul(c1, -731) >> 10), mul(c0, -351) >> 10));
                b = clampColour(add(luma, mul(c0, 1814) >> 10));
            }
            int i = y * 16 + x;
            if (wide15) {
                u16 p = (u16)((b >> 3) | ((g >> 3) << 5) | ((a >> 3) << 10));
                memcpy(out + 2 * i, &p, 2);
            } else {
                out[3 * i] = (u8)b;
                out[3 * i + 1] = (u8)g;
                out[3 * i + 2] = (u8)a;
            }
        }
    }
}

void loadQuantTables(u32 madr)
{
    u8 bytes[128] = {};
    iopDmaRead(madr, bytes, sizeof bytes);
    for (int k = 0; k < 64; k++) {
        mdecQuantLuma[k] = (bytes[k] * scale.v[zigzag[k]]) >> 12;
        mdecQuantChroma[k] = (bytes[64 + k] * scale.v[zigzag[k]]) >> 12;
    }
}

} // namespace

void mdecWrite0(u32 value) { mdecCommand = value; }

// Bit 31 resets the clamp, which is arithmetic here: nothing to rebuild.
void mdecWrite1(u32) {}

u32 mdecRead0() { return mdecCommand; }
u32 mdecRead1() { return mdecStatus; }

void mdecReset()
{
    mdecRunLength = RUN_LENGTH_RESET;
    mdecCommand = 0;
    mdecStatus = 0;
}

void mdecDma0(u32 madr, u32, u32 chcr)
{
    if (chcr != CHCR_TO_MDEC)
        return;
    if (mdecCommand == COMMAND_QUANT)
        loadQuantTables(madr);
    else if ((mdecCommand & 0xF5FF0000) == 0x30000000) // decode: the data stays where it is
        mdecRunLength = madr;
    iopDmaComplete(0);
}

void mdecDma1(u32 madr, u32 bcr, u32 chcr)
{
    if (chcr != CHCR_FROM_MDEC)
        return;
    u64 words = (u64)(bcr & 0xFFFF) * (bcr >> 16);
    bool wide15 = mdecCommand & COMMAND_15BIT;
    u32 size = wide15 ? 512 : 768;
    u64 count = words == 0 ? 0 : wide15 ? ((words - 1) >> 7) + 1 : (words - 1) / 192 + 1;
    // The run-length data: what lies behind its address, up to 1 MiB.
    RunLengthReader in{};
    u32 got;
    in.data = iopDmaSpan(mdecRunLength & ~1u, IOP_RAM_SIZE / 2, false, &got);
    in.size = in.data ? got : 0;
    u8 pixels[768];
    u32 at = madr;
    for (u64 n = 0; n < count; n++, at += size) {
        decodeMacroblock(in, wide15, pixels);
        if (iopDmaWrite(at, pixels, size) < size)
            break; // the destination's memory ended
    }
    mdecRunLength = (mdecRunLength & ~1u) + in.pos;
    iopDmaComplete(1);
}
