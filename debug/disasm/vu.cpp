// VU micro disassembler for traces: the address, the word and the name of
// the instruction, upper or lower. Both units decode alike, so their two
// sets of tables share one set of sub-tables.
#include <cstdio>

#include "debug/disasm/trace.h"

// Names by slot; null holds the bad-opcode filler.
static const char *const upperNames[48] = {
    "ADDx", "ADDy", "ADDz", "ADDw", "SUBx", "SUBy", "SUBz", "SUBw",
    "MADDx", "MADDy", "MADDz", "MADDw", "MSUBx", "MSUBy", "MSUBz", "MSUBw",
    "MAXx", "MAXy", "MAXz", "MAXw", "MINIx", "MINIy", "MINIz", "MINIw",
    "MULx", "MULy", "MULz", "MULw", "MULq", "MAXi", "MULi", "MINIi",
    "ADDq", "MADDq", "ADDi", "MADDi", "SUBq", "MSUBq", "SUBi", "MSUBi",
    "ADD", "MADD", "MUL", "MAX", "SUB", "MSUB", "OPMSUB", "MINI",
};

// FD_00 .. FD_11 by bits 10-6, chosen by bits 1-0.
static const char *const upperFd[4][12] = {
    {"ADDAx", "SUBx", "MADDAx", "MSUBAx", "ITOF0", "FTOI0", "MULAx", "MULAq", "ADDAq", "SUBAq", "ADDA", "SUBA"},
    {"ADDAy", "SUBy", "MADDAy", "MSUBAy", "ITOF4", "FTOI4", "MULAy", "ABS", "MADDAq", "MSUBAq", "MADDA", "MSUBA"},
    {"ADDAz", "SUBz", "MADDAz", "MSUBAz", "ITOF12", "FTOI12", "MULAz", "MULAi", "MADDAi", "SUBAi", "MULA", "OPMULA"},
    {"ADDAw", "SUBw", "MADDAw", "MSUBAw", "ITOF15", "FTOI15", "MULAw", "CLIP", "MADDAi", "MSUBAi", nullptr, "NOP"},
};

// One entry of a sparse name list, found by a linear search on index.
struct VuName {
    u32 index;
    const char *name;
};

static const VuName lowerNames[] = {
    {0, "LQ"}, {1, "SQ"}, {4, "ILW"}, {5, "ISW"}, {8, "IADDIU"}, {9, "ISUBIU"},
    {16, "FCEQ"}, {17, "FCSET"}, {18, "FCAND"}, {19, "FCOR"}, {20, "FSEQ"}, {21, "FSSET"}, {22, "FSAND"},
    {23, "FSOR"}, {24, "FMEQ"}, {26, "FMAND"}, {27, "FMOR"}, {28, "FCGET"}, {32, "B"}, {33, "BAL"},
    {36, "JR"}, {37, "JALR"}, {40, "IBEQ"}, {41, "IBNE"}, {44, "IBLTZ"}, {45, "IBGTZ"}, {46, "IBLEZ"},
    {47, "IBEZ"},
};

// Keyed by the low six bits of the word, for values below 60; from 60 up, lowerT3 decides instead.
static const VuName lowerOpNames[] = {{48, "IADD"}, {49, "ISUB"}, {50, "IADDI"}, {52, "IAND"}, {53, "IOR"}};

// T3_00 .. T3_11 by bits 10-6, chosen by bits 1-0.
static const VuName lowerT3[4][12] = {
    {{12, "MOVE"}, {13, "LQI"}, {14, "DIV"}, {15, "MTIR"}, {16, "RNEXT"}, {25, "MFP"}, {26, "XTOP"},
     {27, "XGKICK"}, {28, "ESADD"}, {29, "EATANxy"}, {30, "ESQRT"}, {31, "ESIN"}},
    {{12, "MR32"}, {13, "SQI"}, {14, "SQRT"}, {15, "MFIR"}, {16, "RGET"}, {26, "XITOP"}, {28, "ERSADD"},
     {29, "EATANxz"}, {30, "ERSQRT"}, {31, "EATAN"}},
    {{13, "LQD"}, {14, "RSQRT"}, {15, "ILWR"}, {16, "RINIT"}, {28, "ELENG"}, {29, "ESUM"}, {30, "ERCPR"},
     {31, "EEXP"}},
    {{13, "SQD"}, {14, "WAITQ"}, {15, "ISWR"}, {16, "RXOR"}, {28, "ERLENG"}, {30, "WAITP"}},
};

// Returns null when no entry has the index. Rows of lowerT3 with fewer than 12 names are padded
// with index 0 and a null name, and the name test skips that padding.
static const char *find(const VuName *names, u32 count, u32 index)
{
    for (u32 i = 0; i < count; i++)
        if (names[i].name && names[i].index == index)
            return names[i].name;
    return nullptr;
}

// Callers pass a lookup result straight in, so a null name is the normal way to get the bad-opcode
// line. The prefix and the longest name in the tables, seven letters, fit the 16 bytes.
static const char *line(u32 code, u32 pc, const char *name)
{
    if (!name)
        return disBadOp(code, pc);
    char text[16];
    snprintf(text, sizeof text, "VU_%s", name);
    disTraceStart(code, pc, text);
    return disTraceBuffer;
}

// Low six bits below 48 name the instruction directly, and 48 to 59 are bad opcodes. From 60 up,
// bits 1-0 choose the row and bits 10-6 the column: low bits 0x2FF give op 63 and sub 11, so row
// 3, column 11, "NOP".
static const char *vuUpper(u32 code, u32 pc)
{
    u32 op = code & 0x3F;
    if (op < 48)
        return line(code, pc, upperNames[op]);
    u32 sub = (code >> 6) & 31;
    if (op >= 60 && sub < 12)
        return line(code, pc, upperFd[op & 3][sub]);
    return disBadOp(code, pc);
}

// Decodes words whose top seven bits are 64. For 0x8000033C the low six bits are 60 and bits 10-6
// are 12, so row 0 of lowerT3 yields "MOVE".
static const char *vuLowerOp(u32 code, u32 pc)
{
    u32 op = code & 0x3F;
    if (op >= 60)
        return line(code, pc, find(lowerT3[op & 3], 12, (code >> 6) & 31));
    return line(code, pc, find(lowerOpNames, sizeof lowerOpNames / sizeof lowerOpNames[0], op));
}

// The shift leaves the top seven bits, 0 to 127; a value that lowerNames does not list becomes a
// bad opcode.
static const char *vuLower(u32 code, u32 pc)
{
    return line(code, pc, find(lowerNames, sizeof lowerNames / sizeof lowerNames[0], code >> 25));
}

// The upper tables repeat one function because vuUpper decodes the word by itself, whatever slot
// led to it. LOWER must keep its order: four groups of 16 fill slots 0 to 63, vuLowerOp lands on
// slot 64, and L15 with three more groups fills 65 to 127.
#define U vuUpper
#define L vuLower
#define U16 U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U
#define L15 L, L, L, L, L, L, L, L, L, L, L, L, L, L, L
#define L16 L15, L
#define LOWER L16, L16, L16, L16, vuLowerOp, L15, L16, L16, L16
const DisTraceOp disVu0UpperTable[64] = {U16, U16, U16, U16};
const DisTraceOp disVu1UpperTable[64] = {U16, U16, U16, U16};
const DisTraceOp disVu0LowerTable[128] = {LOWER};
const DisTraceOp disVu1LowerTable[128] = {LOWER};
