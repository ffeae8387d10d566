// The variable-length code tables of the macroblock decoder, written as the
// standard lists them (code bits, then run/level or value) and spread at
// set-up into lookup tables indexed by the top bits of the look-ahead.
#include "core/ipu/mpeg.h"

// Turns lists of prefix codes, written as strings of 0s and 1s, into direct lookup tables, so that
// one index yields both the decoded value and the number of bits it used. mpegVlcInit drives it
// and has to run before a table is read: it clears the coefficient tables, then passes each source
// list to a fill function once per index width. The fill functions share slotsOf, which gives the
// range of slots a code owns, or none if the code does not belong in that table. The same list can
// therefore feed several tables, each keeping just the codes that fit it.
MpegCoeffCode mpegB14Short[32];
MpegCoeffCode mpegB14Mid[256];
MpegCoeffCode mpegB15Mid[256];
// The tables from here to mpegB14Sixteen hold only the low end of their index range, so an index
// is valid only when the leading bits are zero. Here 10 bits index 16 slots, so the top six bits
// must be 0; the 13- and 15-bit tables need seven and nine zeros, the 16-bit one eleven.
MpegCoeffCode mpegB14Ten[16];
MpegCoeffCode mpegB15Ten[16];
MpegCoeffCode mpegB14Thirteen[64];
MpegCoeffCode mpegB14Fifteen[64];
MpegCoeffCode mpegB14Sixteen[32];
// Both DC tables have a slot for every 10-bit index, and their code lists leave no gap, so each
// slot gets written and no clearing is needed.
MpegSizeCode mpegDcLuma[1024];
MpegSizeCode mpegDcChroma[1024];
// Slots 0 and 1 here, and 0 to 23 of the long table, match no listed increment and are never
// written by the set-up.
MpegIncrementCode mpegIncrementShort[32];
MpegIncrementCode mpegIncrementLong[128];

namespace {

// One listed code. The length stored in the tables is counted from this string, so it leaves out
// the sign bit too.
struct CoeffSource {
    const char *code; // without the sign bit
    u8 run, level;
};

// Markers kept in the run field beside real runs, which go from 0 to 31 in the lists; they must
// stay outside that range to be told apart.
const u8 END = MPEG_RUN_END, ESC = MPEG_RUN_ESCAPE;

// DCT coefficients, table zero (intra VLC format 0).
const CoeffSource b14[] = {
    {"10", END, 0}, {"11", 0, 1}, {"011", 1, 1}, {"0100", 0, 2}, {"0101", 2, 1},
    {"00101", 0, 3}, {"00111", 3, 1}, {"00110", 4, 1}, {"000110", 1, 2}, {"000111", 5, 1},
    {"000101", 6, 1}, {"000100", 7, 1}, {"0000110", 0, 4}, {"0000100", 2, 2}, {"0000111", 8, 1},
    {"0000101", 9, 1}, {"000001", ESC, 0}, {"00100110", 0, 5}, {"00100001", 0, 6}, {"00100101", 1, 3},
    {"00100100", 3, 2}, {"00100111", 10, 1}, {"00100011", 11, 1}, {"00100010", 12, 1}, {"00100000", 13, 1},
    {"0000001010", 0, 7}, {"0000001100", 1, 4}, {"0000001011", 2, 3}, {"0000001111", 4, 2},
    {"0000001001", 5, 2}, {"0000001110", 14, 1}, {"0000001101", 15, 1}, {"0000001000", 16, 1},
    {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11},
    {"000000011011", 1, 5}, {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3},
    {"000000011110", 6, 2}, {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1},
    {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1},
    {"0000000011010", 0, 12}, {"0000000011001", 0, 13}, {"0000000011000", 0, 14}, {"0000000010111", 0, 15},
    {"0000000010110", 1, 6}, {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4},
    {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2}, {"0000000011111", 22, 1},
    {"0000000011110", 23, 1}, {"0000000011101", 24, 1}, {"0000000011100", 25, 1}, {"0000000011011", 26, 1},
    {"00000000011111", 0, 16}, {"00000000011110", 0, 17}, {"00000000011101", 0, 18}, {"00000000011100", 0, 19},
    {"00000000011011", 0, 20}, {"00000000011010", 0, 21}, {"00000000011001", 0, 22}, {"00000000011000", 0, 23},
    {"00000000010111", 0, 24}, {"00000000010110", 0, 25}, {"00000000010101", 0, 26}, {"00000000010100", 0, 27},
    {"00000000010011", 0, 28}, {"00000000010010", 0, 29}, {"00000000010001", 0, 30}, {"00000000010000", 0, 31},
    {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34},
    {"000000000010101", 0, 35}, {"000000000010100", 0, 36}, {"000000000010011", 0, 37},
    {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},
    {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10},
    {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13},
    {"000000000011001", 1, 14}, {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16},
    {"0000000000010001", 1, 17}, {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3},
    {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2},
    {"0000000000010111", 14, 2}, {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2},
    {"0000000000011111", 27, 1}, {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1},
    {"0000000000011100", 30, 1}, {"0000000000011011", 31, 1},
};

// DCT coefficients, table one (intra VLC format 1): the codes of up to ten
// bits; longer codes are those of table zero.
const CoeffSource b15[] = {
    {"0110", END, 0}, {"10", 0, 1}, {"010", 1, 1}, {"110", 0, 2}, {"00101", 2, 1},
    {"0111", 0, 3}, {"00111", 3, 1}, {"000110", 4, 1}, {"00110", 1, 2}, {"000111", 5, 1},
    {"0000110", 6, 1}, {"0000100", 7, 1}, {"11100", 0, 4}, {"0000111", 2, 2}, {"0000101", 8, 1},
    {"1111000", 9, 1}, {"000001", ESC, 0}, {"11101", 0, 5}, {"000101", 0, 6}, {"1111001", 1, 3},
    {"00100110", 3, 2}, {"1111010", 10, 1}, {"00100001", 11, 1}, {"00100101", 12, 1}, {"00100100", 13, 1},
    {"000100", 0, 7}, {"00100111", 1, 4}, {"11111100", 2, 3}, {"11111101", 4, 2}, {"000000100", 5, 2},
    {"000000101", 14, 1}, {"000000111", 15, 1}, {"0000001101", 16, 1}, {"1111011", 0, 8},
    {"1111100", 0, 9}, {"00100011", 0, 10}, {"00100010", 0, 11}, {"00100000", 1, 5},
    {"0000001100", 2, 4}, {"11111010", 0, 12}, {"11111011", 0, 13}, {"11111110", 0, 14},
    {"11111111", 0, 15},
};

// Serves both the DC sizes (0 to 11) and the address increments (1 to 33).
struct ValueSource {
    const char *code;
    u8 value;
};

const ValueSource dcLuma[] = {
    {"100", 0}, {"00", 1}, {"01", 2}, {"101", 3}, {"110", 4}, {"1110", 5}, {"11110", 6},
    {"111110", 7}, {"1111110", 8}, {"11111110", 9}, {"111111110", 10}, {"111111111", 11},
};

const ValueSource dcChroma[] = {
    {"00", 0}, {"01", 1}, {"10", 2}, {"110", 3}, {"1110", 4}, {"11110", 5}, {"111110", 6},
    {"1111110", 7}, {"11111110", 8}, {"111111110", 9}, {"1111111110", 10}, {"1111111111", 11},
};

// Macroblock address increment (escape and stuffing are read apart).
const ValueSource increments[] = {
    {"1", 1}, {"011", 2}, {"010", 3}, {"0011", 4}, {"0010", 5}, {"00011", 6}, {"00010", 7},
    {"0000111", 8}, {"0000110", 9}, {"00001011", 10}, {"00001010", 11}, {"00001001", 12},
    {"00001000", 13}, {"00000111", 14}, {"00000110", 15}, {"0000010111", 16}, {"0000010110", 17},
    {"0000010101", 18}, {"0000010100", 19}, {"0000010011", 20}, {"0000010010", 21},
    {"00000100011", 22}, {"00000100010", 23}, {"00000100001", 24}, {"00000100000", 25},
    {"00000011111", 26}, {"00000011110", 27}, {"00000011101", 28}, {"00000011100", 29},
    {"00000011011", 30}, {"00000011010", 31}, {"00000011001", 32}, {"00000011000", 33},
};

// The table slots that a code fills in a table indexed by `bits` bits:
// [first, first + count); count 0 when the code is longer than the index
// or lies past the table.
struct Slots {
    u32 first, count, length;
};

// Reads the string as a binary number and shifts it to the top of the index; the free low bits
// give the count. With 8 bits, "00101" is 5, so first is 5 << 3 = 40 and count is 8: slots 40 to
// 47.
Slots slotsOf(const char *code, int bits, u32 size)
{
    u32 value = 0, length = 0;
    for (const char *c = code; *c; c++, length++) value = value << 1 | (u32)(*c == '1');
    // Must come before the shifts below, as bits - length would wrap round for a longer code.
    if ((int)length > bits) return {0, 0, length};
    u32 first = value << (bits - length);
    // Drops short codes from the tables for long ones: in the 10-bit table of 16 slots, "00101"
    // would start at 5 << 5 = 160.
    if (first >= size) return {0, 0, length};
    return {first, 1u << (bits - length), length};
}

// No code in a list is the start of another, so slot ranges never overlap and the order of the
// list does not matter.
template <size_t N> void fillCoeffs(MpegCoeffCode *table, int bits, u32 size, const CoeffSource (&codes)[N])
{
    for (const CoeffSource &c : codes) {
        Slots s = slotsOf(c.code, bits, size);
        for (u32 i = 0; i < s.count && s.first + i < size; i++)
            table[s.first + i] = {c.run, c.level, (u8)s.length};
    }
}

// Needs a table of 1024 entries. No bound check is needed in the loop, since a code of up to 10
// bits always ends within 1 << 10 slots.
template <size_t N> void fillSizes(MpegSizeCode *table, const ValueSource (&codes)[N])
{
    for (const ValueSource &c : codes) {
        Slots s = slotsOf(c.code, 10, 1024);
        for (u32 i = 0; i < s.count; i++) table[s.first + i] = {c.value, (u8)s.length};
    }
}

// "00010" fills slot 2 of the 5-bit table, but would start at 2 << 6 = 128 in the 11-bit one and
// is left out there; "0000111" is too long for the first and fills 112 to 127 of the second.
void fillIncrements(MpegIncrementCode *table, int bits, u32 size)
{
    for (const ValueSource &c : increments) {
        Slots s = slotsOf(c.code, bits, size);
        for (u32 i = 0; i < s.count && s.first + i < size; i++) table[s.first + i] = {c.value, (u8)s.length};
    }
}

template <size_t N> void clearTable(MpegCoeffCode (&table)[N])
{
    // Length 0 marks a slot without a code. A real end code has the same run and level but a
    // length of 2 or 4, so only the length tells them apart.
    for (MpegCoeffCode &e : table) e = {END, 0, 0};
}

} // namespace

void mpegVlcInit()
{
    // Clearing has to precede the fills, which write only the slots their codes own; slots 0 to 3
    // of the 8-bit tables, for example, keep the cleared entry.
    clearTable(mpegB14Short);
    clearTable(mpegB14Mid);
    clearTable(mpegB15Mid);
    clearTable(mpegB14Ten);
    clearTable(mpegB15Ten);
    clearTable(mpegB14Thirteen);
    clearTable(mpegB14Fifteen);
    clearTable(mpegB14Sixteen);
    fillCoeffs(mpegB14Short, 5, 32, b14);
    fillCoeffs(mpegB14Mid, 8, 256, b14);
    fillCoeffs(mpegB15Mid, 8, 256, b15);
    fillCoeffs(mpegB14Ten, 10, 16, b14);
    fillCoeffs(mpegB15Ten, 10, 16, b15);
    // The last three tables are filled from b14 alone and serve both formats, as b15 has no code
    // longer than 10 bits.
    fillCoeffs(mpegB14Thirteen, 13, 64, b14);
    fillCoeffs(mpegB14Fifteen, 15, 64, b14);
    fillCoeffs(mpegB14Sixteen, 16, 32, b14);
    fillSizes(mpegDcLuma, dcLuma);
    fillSizes(mpegDcChroma, dcChroma);
    fillIncrements(mpegIncrementShort, 5, 32);
    fillIncrements(mpegIncrementLong, 11, 128);
}
