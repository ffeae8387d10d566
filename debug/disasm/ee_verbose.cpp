// Verbose EE disassembler for traces: upper-case mnemonics, and beside
// each operand the live value of its register.
#include <cstdio>
#include <cstring>

#include "core/r5900/r5900.h"
#include "debug/disasm/trace.h"
#include "debug/symbols.h"
#include "vu/vu.h"

// Writes one trace line for an EE instruction, with the mnemonic followed by its operands and the
// values their registers hold at the moment of the call. disEeVerbose picks a handler by primary
// opcode; handlers narrow the word down through sparse tables with RENDER until a slot has a
// mnemonic and an operand string. annotate then walks that string and appends one piece of text
// per token. The word and pc come in as arguments, but register values are read from the global
// EE, FPU and VU0 state, so a call made before the instruction runs shows the old content of its
// destination. This name table serves all register banks, laid end to end.
const char *const disEeVerboseNames[196] = {
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
    "Index", "Random", "EntryLo0", "EntryLo1", "Context", "PageMask", "Wired", "*RES*",
    "BadVAddr", "Count", "EntryHi", "Compare", "Status", "Cause", "ExceptPC", "PRevID",
    "Config", "LLAddr", "WatchLo", "WatchHi", "*RES*", "*RES*", "*RES*", "Debug",
    "DEPC", "PerfCnt", "ErrCtl", "CacheErr", "TagLo", "TagHi", "ErrorEPC", "DESAVE",
    "FPR0", "FPR1", "FPR2", "FPR3", "FPR4", "FPR5", "FPR6", "FPR7", "FPR8", "FPR9", "FPR10", "FPR11",
    "FPR12", "FPR13", "FPR14", "FPR15", "FPR16", "FPR17", "FPR18", "FPR19", "FPR20", "FPR21", "FPR22", "FPR23",
    "FPR24", "FPR25", "FPR26", "FPR27", "FPR28", "FPR29", "FPR30", "FPR31",
    "FRevID", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*",
    "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*",
    "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*",
    "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "*RES*", "FStatus",
    "VF00", "VF01", "VF02", "VF03", "VF04", "VF05", "VF06", "VF07", "VF08", "VF09", "VF10", "VF11",
    "VF12", "VF13", "VF14", "VF15", "VF16", "VF17", "VF18", "VF19", "VF20", "VF21", "VF22", "VF23",
    "VF24", "VF25", "VF26", "VF27", "VF28", "VF29", "VF30", "VF31",
    "VI00", "VI01", "VI02", "VI03", "VI04", "VI05", "VI06", "VI07",
    "VI08", "VI09", "VI10", "VI11", "VI12", "VI13", "VI14", "VI15",
    "Status", "MAC", "Clip", "*RES*", "R", "I", "Q", "*RES*",
    "*RES*", "*RES*", "TPC", "CMSAR0", "FBRST", "VPU-STAT", "*RES*", "CMSAR1",
    "x", "y", "z", "w",
};

// Start of each bank in disEeVerboseNames, to which a register number is added: VF03 is 128 + 3 =
// 131. Each bank but the last takes 32 entries, reserved numbers included, so a five-bit field
// cannot reach into the next bank. A name added or removed in the table moves all banks behind it.
enum { BankGpr = 0, BankCop0 = 32, BankFpr = 64, BankFcr = 96, BankVf = 128, BankVi = 160, Components = 192 };

static float bitsAsFloat(u32 bits)
{
    // Copying the bytes reinterprets the bit pattern without converting the number, and avoids the
    // undefined behaviour of reading a u32 through a float pointer. 0x3F800000 becomes 1.0.
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

static void appendSymbol(u32 address)
{
    // An address without a symbol adds nothing, not even the blank. The precision cuts long names
    // to 32 characters.
    if (const char *name = symLookup(address))
        disTraceAppend(" %.32s", name);
}

// The register number that a field letter names: d rd, s rs, t rt, a the
// sa field (fd of FPU and VU forms), r ra.
static u32 field(u32 code, char letter)
{
    // The default serves two cases: the letter r, meaning the link register 31 that JAL writes
    // without naming it in the word, and the letter 0 that annotate passes for tokens without a
    // colon. The result stays within 0 to 31 in each case, so it can index a register bank
    // directly.
    switch (letter) {
    case 'd': return (code >> 11) & 31;
    case 's': return (code >> 21) & 31;
    case 't': return (code >> 16) & 31;
    case 'a': return (code >> 6) & 31;
    default: return 31;
    }
}

// FPU and VU forms name fd, fs and ft: fd is the sa field, fs the rd field.
static u32 vecField(u32 code, char letter)
{
    // Translates the letter before using field: d becomes a (bits 6 to 10), s becomes d (bits 11
    // to 15), and t stays at bits 16 to 20. For the operand F:s the register number thus comes
    // from the bits that hold rd in an integer instruction.
    return field(code, letter == 'd' ? 'a' : letter == 's' ? 'd' : letter);
}

static void appendVector(const float *v, const char *name)
{
    // Lanes are stored x first but printed w first, so the text reads from the highest lane to the
    // lowest, as the 128-bit GPR output does with its words.
    disTraceAppend(" w=%f z=%f y=%f x=%f (%s),", v[3], v[2], v[1], v[0], name);
}

// Each blank-separated token of ops, in order (the formats are the trace
// format's own, each starting with a blank).
static void annotate(u32 code, u32 pc, const char *name, const char *ops)
{
    // COP2 instructions of the EE work on the registers of VU0, so vector operands are read from
    // there.
    const VuRegisters &vu = vu0State.regs;
    // The offset counts instructions from the one after the branch. Widening through s16 and s32
    // keeps its sign, and the shift is done on u32, where wrapping is well defined. An immediate
    // of 0xFFFF becomes -1, then -4, and the target is pc + 4 - 4 = pc, a branch to itself.
    const u32 branchTarget = pc + 4 + ((u32)(s32)(s16)(code & 0xFFFF) << 2);
    const u32 jumpTarget = (pc & 0xF0000000) + ((code & 0x03FFFFFF) << 2);
    for (const char *p = ops; *p;) {
        while (*p == ' ')
            p++;
        // After this scan the token spans p up to end; p moves on before the token is interpreted,
        // so a branch below need not advance it.
        const char *end = p;
        while (*end && *end != ' ')
            end++;
        // Zero-filled, and at most 15 characters are copied, so the token stays terminated even if
        // it is too long.
        char token[16] = {};
        memcpy(token, p, (size_t)(end - p) < sizeof token - 1 ? (size_t)(end - p) : sizeof token - 1);
        p = end;
        // Trailing blanks in ops leave an empty token, which ends the walk.
        if (!token[0])
            break;
        // Splits a token such as G64:t into the kind G64 and the field letter t. Writing the
        // terminator over the colon lets the comparisons below match the kind alone. A kind that
        // matches none of them adds no text, so a new kind in a table needs its own branch here.
        char *colon = strchr(token, ':');
        char letter = colon ? colon[1] : 0;
        if (colon)
            *colon = 0;
        // The same letter is decoded in both ways up front. GPR, COP0 and control register kinds
        // use r; the F, V and Vc kinds use v. For tokens without a letter both are 31 and go
        // unused, and the reference g is still to a valid register.
        const u32 r = field(code, letter), v = vecField(code, letter);
        const u128 &g = eeRegs.gpr[r];
        if (!strcmp(token, "G64"))
            disTraceAppend(" %8.8x_%8.8x (%s),", g.UL[1], g.UL[0], disEeVerboseNames[BankGpr + r]);
        else if (!strcmp(token, "G32"))
            disTraceAppend(" %8.8x (%s),", g.UL[0], disEeVerboseNames[BankGpr + r]);
        else if (!strcmp(token, "G128"))
            disTraceAppend(" %8.8x_%8.8x_%8.8x_%8.8x (%s),", g.UL[3], g.UL[2], g.UL[1], g.UL[0],
                           disEeVerboseNames[BankGpr + r]);
        else if (!strcmp(token, "HI"))
            disTraceAppend(" %8.8x_%8.8x (hi),", eeRegs.hi.UL[1], eeRegs.hi.UL[0]);
        else if (!strcmp(token, "LO"))
            disTraceAppend(" %8.8x_%8.8x (lo),", eeRegs.lo.UL[1], eeRegs.lo.UL[0]);
        else if (!strcmp(token, "C0"))
            disTraceAppend(" %8.8x (%s),", eeRegs.cp0[r], disEeVerboseNames[BankCop0 + r]);
        else if (!strcmp(token, "FCR"))
            disTraceAppend(" %8.8x (%s),", eeFpuRegs.fcr[r], disEeVerboseNames[BankFcr + r]);
        else if (!strcmp(token, "VIC"))
            disTraceAppend(" %8.8x (%s),", vu.vi[r], disEeVerboseNames[BankVi + r]);
        else if (!strcmp(token, "F"))
            disTraceAppend(" %f (%s),", eeFpuRegs.fpr[v].f, disEeVerboseNames[BankFpr + v]);
        else if (!strcmp(token, "FACC"))
            disTraceAppend(" %f (ACC),", eeFpuRegs.acc.f);
        else if (!strcmp(token, "V"))
            appendVector(vu.vf[v], disEeVerboseNames[BankVf + v]);
        else if (!strcmp(token, "VACC"))
            appendVector(vu.acc, "ACC");
        else if (!strcmp(token, "Vc")) {
            // The component is the mnemonic's last letter.
            char c = name[strlen(name) - 1] | 0x20;
            // Any letter other than x, y or z counts as w, so Vc belongs only on mnemonics that
            // end in their broadcast letter. VMADDAy gives lane 1, and only the y lane of ft is
            // printed. This is the one token that needs the mnemonic.
            int lane = c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3;
            disTraceAppend(" %c=%f (%s),", "xyzw"[lane], vu.vf[v][lane], disEeVerboseNames[BankVf + v]);
        } else if (!strcmp(token, "VQ"))
            disTraceAppend(" %f (%s),", bitsAsFloat(vu.vi[VU_Q]), disEeVerboseNames[BankVi + VU_Q]);
        else if (!strcmp(token, "VI"))
            disTraceAppend(" %f (%s),", bitsAsFloat(vu.vi[VU_I]), disEeVerboseNames[BankVi + VU_I]);
        else if (!strcmp(token, "VSQRT")) {
            // The square root takes a single lane of ft, chosen by the two bits above the ft fs
            // mask area, bits 23 and 24. A value of 1 reads lane 1 and takes its label from entry
            // 192 + 1, y.
            u32 lane = (code >> 23) & 3, ft = (code >> 16) & 31;
            disTraceAppend(" Q %s=%f (%s),", disEeVerboseNames[Components + lane], vu.vf[ft][lane],
                           disEeVerboseNames[BankVf + ft]);
        } else if (!strcmp(token, "IMM"))
            disTraceAppend(" %4.4x (%u),", code & 0xFFFF, code & 0xFFFF);
        else if (!strcmp(token, "SA"))
            disTraceAppend(" %2.2x (%u),", (code >> 6) & 31, (code >> 6) & 31);
        else if (!strcmp(token, "SA32"))
            disTraceAppend(" %2.2x (%u),", ((code >> 6) & 31) + 32, ((code >> 6) & 31) + 32);
        else if (!strcmp(token, "BT"))
            disTraceAppend(" %8.8x,", branchTarget);
        else if (!strcmp(token, "JT"))
            disTraceAppend(" %8.8x,", jumpTarget);
        else if (!strcmp(token, "SYSC"))
            disTraceAppend(" %8.8x,", code >> 6);
        else if (!strcmp(token, "SAREG"))
            disTraceAppend(" %8.8x,", eeRegs.sa);
        else if (!strcmp(token, "MEM"))
            disTraceAppend(" %4.4x (%8.8x (%s)),", code & 0xFFFF, eeRegs.gpr[field(code, 's')].UL[0],
                           disEeVerboseNames[BankGpr + field(code, 's')]);
        else if (!strcmp(token, "RTHEX"))
            disTraceAppend(" %x,", (code >> 16) & 31);
        else if (!strcmp(token, "SYMJT"))
            appendSymbol(jumpTarget);
        else if (!strcmp(token, "SYMRS"))
            appendSymbol(eeRegs.gpr[field(code, 's')].UL[0]);
    }
}

static void annotateSlot(u32 code, u32 pc, const DisTraceSlot *slot)
{
    // Adapts annotate to the callback that disTraceSlot takes; the mnemonic goes along for the
    // sake of Vc.
    annotate(code, pc, slot->name, slot->ops);
}

// Expects variables called code and pc where it is used. The slot count comes from sizeof, so
// table must be the array itself; a pointer would compile and give a wrong count. Each slot
// carries its own encoding number, so gaps need no fillers, unlike in the dense assembler-syntax
// tables.
#define RENDER(table, index) disTraceSlot(table, sizeof table / sizeof table[0], index, code, pc, annotateSlot)
// The operand shorthands fix both order and width. A 32-bit operation shows the low word of its
// sources but all 64 bits of its destination, since the result is sign-extended into the full
// doubleword.
#define S2 "G64:d G32:t SA"
#define DDD "G64:d G64:s G64:t"
#define D32 "G64:d G32:s G32:t"

static const char *verboseSll(u32 code, u32 pc)
{
    // The all-zero word encodes a shift of r0 by 0 into r0, the usual no-operation. Only that
    // exact word is renamed; other shifts into r0 still appear as SLL. A plain slot cannot make
    // this distinction, so encoding 0 has a handler of its own.
    if (code == 0) {
        disTraceStart(code, pc, "NOP");
        return disTraceBuffer;
    }
    disTraceStart(code, pc, "SLL");
    annotate(code, pc, "SLL", S2);
    return disTraceBuffer;
}

// Selected by the low six bits. Variable shifts list the value (rt) before the amount (rs), the
// reverse of the field order in the word. The DSLL32 group uses SA32, which prints the effective
// amount: a field of 4 appears as 36. MULT and MULTU also list rd, because the EE can write the
// low result to a GPR as well as to LO.
static const DisTraceSlot specialSlots[] = {
    {0, nullptr, nullptr, verboseSll}, {2, "SRL", S2}, {3, "SRA", S2},
    {4, "SLLV", "G64:d G32:t G32:s"}, {6, "SRLV", "G64:d G32:t G32:s"}, {7, "SRAV", "G64:d G32:t G32:s"},
    {8, "JR", "G32:s SYMRS"}, {9, "JALR", "G32:s G32:d SYMRS"}, {10, "MOVZ", DDD}, {11, "MOVN", DDD},
    {12, "SYSCALL", "SYSC"}, {13, "BREAK", ""}, {15, "SYNC", ""},
    {16, "MFHI", "G64:d HI"}, {17, "MTHI", "HI G64:s"}, {18, "MFLO", "G64:d LO"}, {19, "MTLO", "LO G64:s"},
    {20, "DSLLV", "G64:d G64:t G32:s"}, {22, "DSRLV", "G64:d G64:t G32:s"}, {23, "DSRAV", "G64:d G64:t G32:s"},
    {24, "MULT", "G32:s G32:t G32:d"}, {25, "MULTU", "G32:s G32:t G32:d"},
    {26, "DIV", "G32:s G32:t"}, {27, "DIVU", "G32:s G32:t"},
    {32, "ADD", D32}, {33, "ADDU", D32}, {34, "SUB", D32}, {35, "SUBU", D32},
    {36, "AND", DDD}, {37, "OR", DDD}, {38, "XOR", DDD}, {39, "NOR", DDD},
    {40, "MFSA", "G64:d SAREG"}, {41, "MTSA", "G64:s SAREG"}, {42, "SLT", DDD}, {43, "SLTU", DDD},
    {44, "DADD", DDD}, {45, "DADDU", DDD}, {46, "DSUB", DDD}, {47, "DSUBU", DDD},
    {48, "TGE", "G64:s G64:t"}, {49, "TGEU", "G64:s G64:t"}, {50, "TLT", "G64:s G64:t"},
    {51, "TLTU", "G64:s G64:t"}, {52, "TEQ", "G64:s G64:t"}, {54, "TNE", "G64:s G64:t"},
    {56, "DSLL", "G64:d G64:t SA"}, {58, "DSRL", "G64:d G64:t SA"}, {59, "DSRA", "G64:d G64:t SA"},
    {60, "DSLL32", "G64:d G64:t SA32"}, {62, "DSRL32", "G64:d G64:t SA32"}, {63, "DSRA32", "G64:d G64:t SA32"},
};

// Here the rt field is the opcode extension and not a register, so operands name only rs and the
// immediate or branch target.
static const DisTraceSlot regimmSlots[] = {
    {0, "BLTZ", "G64:s BT"}, {1, "BGEZ", "G64:s BT"}, {2, "BLTZL", "G64:s BT"}, {3, "BGEZL", "G64:s BT"},
    {8, "TGEI", "G64:s IMM"}, {9, "TGEIU", "G64:s IMM"}, {10, "TLTI", "G64:s IMM"}, {11, "TLTIU", "G64:s IMM"},
    {12, "TEQI", "G64:s IMM"}, {14, "TNEI", "G64:s IMM"},
    {16, "BLTZAL", "G64:s BT"}, {17, "BGEZAL", "G64:s BT"}, {18, "BLTZALL", "G64:s BT"}, {19, "BGEZALL", "G64:s BT"},
    {24, "MTSAB", "G64:s IMM"}, {25, "MTSAH", "G64:s IMM"},
};

static const DisTraceSlot bc0Slots[] = {{0, "BC0F", "BT"}, {1, "BC0T", "BT"}, {2, "BC0FL", "BT"}, {3, "BC0TL", "BT"}};
static const DisTraceSlot c0Slots[] = {{1, "TLBR", ""}, {2, "TLBWI", ""}, {6, "TLBWR", ""}, {8, "TLBP", ""},
                                       {24, "ERET", ""}, {56, "EI", ""}, {57, "DI", ""}};
static const char *verboseBC0(u32 code, u32 pc) { return RENDER(bc0Slots, (code >> 16) & 31); }
static const char *verboseC0(u32 code, u32 pc) { return RENDER(c0Slots, code & 0x3F); }
// A slot has either a mnemonic with operands or, as in the last two here, a handler that decodes
// another field: 8 goes on by the rt field, 16 by the low six bits.
static const DisTraceSlot cop0Slots[] = {{0, "MFC0", "G32:t C0:d"}, {4, "MTC0", "C0:d G32:t"},
                                         {8, nullptr, nullptr, verboseBC0}, {16, nullptr, nullptr, verboseC0}};

#define FFF "F:d F:s F:t"
static const DisTraceSlot bc1Slots[] = {{0, "BC1F", ""}, {1, "BC1T", ""}, {2, "BC1FL", ""}, {3, "BC1TL", ""}};
// Operands follow the data flow, destination first. Forms ending in A write the accumulator, so
// FACC leads; MADDs and MSUBs read it, so it follows fd. The comparisons list only their two
// sources, as their result is a condition flag and not a register.
static const DisTraceSlot cop1SSlots[] = {
    {0, "ADDs", FFF}, {1, "SUBs", FFF}, {2, "MULs", FFF}, {3, "DIVs", FFF}, {4, "SQRTs", "F:d F:t"},
    {5, "ABSs", "F:d F:s"}, {6, "MOVs", "F:d F:s"}, {7, "NEGs", "F:d F:s"}, {22, "RSQRTs", FFF},
    {24, "ADDAs", "FACC F:s F:t"}, {25, "SUBAs", "FACC F:s F:t"}, {26, "MULAs", "FACC F:s F:t"},
    {28, "MADDs", "F:d FACC F:s F:t"}, {29, "MSUBs", "F:d FACC F:s F:t"},
    {30, "MADDAs", "FACC F:s F:t"}, {31, "MSUBAs", "FACC F:s F:t"}, {36, "CVTWs", "F:d F:s"},
    {40, "MAXs", FFF}, {41, "MINs", FFF},
    {48, "CFs", "F:s F:t"}, {50, "CEQs", "F:s F:t"}, {52, "CLTs", "F:s F:t"}, {54, "CLEs", "F:s F:t"},
};
static const DisTraceSlot cop1WSlots[] = {{32, "CVTSw", "F:d F:s"}};
static const char *verboseBC1(u32 code, u32 pc) { return RENDER(bc1Slots, (code >> 16) & 31); }
static const char *verboseCOP1S(u32 code, u32 pc) { return RENDER(cop1SSlots, code & 0x3F); }
static const char *verboseCOP1W(u32 code, u32 pc) { return RENDER(cop1WSlots, code & 0x3F); }
// The floating register of a move sits in bits 11 to 15. F:s and FCR:d both reach it, because F
// goes through vecField, which maps s to those bits, while FCR uses the plain field, where they
// are called d. Changing one letter to match the other would read the wrong register.
static const DisTraceSlot cop1Slots[] = {
    {0, "MFC1", "G64:t F:s"}, {2, "CFC1", "G64:t FCR:d"}, {4, "MTC1", "F:s G64:t"}, {6, "CTC1", "FCR:d G64:t"},
    {8, nullptr, nullptr, verboseBC1}, {16, nullptr, nullptr, verboseCOP1S}, {20, nullptr, nullptr, verboseCOP1W},
};

#define VVV "V:d V:s V:t"
// An empty operand string yields the mnemonic alone. Values appear only where tokens are listed,
// and the Vc ones depend on the case-insensitive last letter of the name beside them.
static const DisTraceSlot special2Slots[] = {
    {0, "VADDAx", ""}, {1, "VADDAy", ""}, {2, "VADDAz", ""}, {3, "VADDAw", ""},
    {4, "VSUBAx", ""}, {5, "VSUBAy", ""}, {6, "VSUBAz", ""}, {7, "VSUBAw", ""},
    {8, "VMADDAx", "VACC V:s Vc:t"}, {9, "VMADDAy", "VACC V:s Vc:t"},
    {10, "VMADDAz", "VACC V:s Vc:t"}, {11, "VMADDAw", "VACC V:s Vc:t"},
    {12, "VMSUBAx", ""}, {13, "VMSUBAy", ""}, {14, "VMSUBAz", ""}, {15, "VMSUBAw", ""},
    {16, "VITOF0", ""}, {17, "VITOF4", ""}, {18, "VITOF12", ""}, {19, "VITOF15", ""},
    {20, "VFTOI0", ""}, {21, "VFTOI4", ""}, {22, "VFTOI12", ""}, {23, "VFTOI15", ""},
    {24, "VMULAx", "VACC V:s Vc:t"}, {25, "VMULAy", ""}, {26, "VMULAz", ""}, {27, "VMULAw", ""},
    {32, "VADDAq", ""}, {33, "VMADDAq", ""}, {34, "VADDAi", ""}, {35, "VMADDAi", ""},
    {40, "VADDA", ""}, {41, "VMADDA", ""}, {42, "VMULA", ""}, {48, "VMOVE", "V:t V:s"}, {49, "VMR32", ""},
    {56, "VDIV", ""}, {57, "VSQRT", "VSQRT"}, {58, "VRSQRT", ""}, {59, "VWAITQ", ""},
    {64, "VRNEXT", ""}, {65, "VRGET", ""}, {66, "VRINIT", ""}, {67, "VRXOR", ""},
};
static const char *verboseSpecial2(u32 code, u32 pc)
{
    // Bits 6 to 10 and bits 0 to 1 form the index. Low bits 0x3BD give 0x3B & 0x7C = 56, or 1, so
    // 57, VSQRT.
    return RENDER(special2Slots, ((code >> 4) & 0x7C) | (code & 3));
}
// Function codes 60 to 63 share one handler because their two lowest bits are part of the next
// index. VADDx and its like print all lanes of ft through VVV, whereas the VMADD broadcasts print
// just the lane used.
static const DisTraceSlot special1Slots[] = {
    {0, "VADDx", VVV}, {1, "VADDy", VVV}, {2, "VADDz", VVV}, {3, "VADDw", VVV},
    {4, "VSUBx", VVV}, {5, "VSUBy", VVV}, {6, "VSUBz", VVV}, {7, "VSUBw", VVV},
    {8, "VMADDx", "V:d VACC V:s Vc:t"}, {9, "VMADDy", "V:d VACC V:s Vc:t"},
    {10, "VMADDz", "V:d VACC V:s Vc:t"}, {11, "VMADDw", "V:d VACC V:s Vc:t"},
    {12, "VMSUBx", ""}, {13, "VMSUBy", ""}, {14, "VMSUBz", ""}, {15, "VMSUBw", ""},
    {16, "VMAXx", ""}, {17, "VMAXy", ""}, {18, "VMAXz", ""}, {19, "VMAXw", ""},
    {20, "VMINIx", ""}, {21, "VMINIy", ""}, {22, "VMINIz", ""}, {23, "VMINIw", ""},
    {24, "VMULx", ""}, {25, "VMULy", ""}, {26, "VMULz", ""}, {27, "VMULw", ""},
    {28, "VMULq", ""}, {29, "VMAXi", ""}, {30, "VMULi", ""}, {31, "VMINIi", ""},
    {32, "VADDq", "V:d V:s VQ"}, {33, "VMADDq", ""}, {34, "VADDi", "V:d V:s VI"}, {35, "VMADDi", ""},
    {36, "VSUBq", ""}, {37, "VMSUBq", ""}, {38, "VSUBi", ""}, {39, "VMSUBi", ""},
    {40, "VADD", ""}, {41, "VMADD", ""}, {42, "VMUL", ""}, {43, "VMAX", ""},
    {44, "VSUB", ""}, {45, "VMSUB", ""}, {46, "VOPMSUB", ""}, {47, "VMINI", ""},
    {48, "VIADD", ""}, {49, "VISUB", ""}, {50, "VIADDI", ""}, {52, "VIAND", ""}, {53, "VIOR", ""},
    {56, "VCALLMS", ""}, {57, "VCALLMSR", ""},
    {60, nullptr, nullptr, verboseSpecial2}, {61, nullptr, nullptr, verboseSpecial2},
    {62, nullptr, nullptr, verboseSpecial2}, {63, nullptr, nullptr, verboseSpecial2},
};
static const char *verboseSpecial1(u32 code, u32 pc) { return RENDER(special1Slots, code & 0x3F); }
static const DisTraceSlot bc2Slots[] = {{0, "BC2F", ""}, {1, "BC2T", ""}, {2, "BC2FL", ""}, {3, "BC2TL", ""}};
static const char *verboseBC2(u32 code, u32 pc) { return RENDER(bc2Slots, (code >> 16) & 31); }
static const char *verboseCOP2(u32 code, u32 pc)
{
    static const DisTraceSlot cop2Slots[] = {
        {1, "QMFC2", ""}, {2, "CFC2", "G32:t VIC:d"}, {5, "QMTC2", ""}, {6, "CTC2", "VIC:d G32:t"},
        {8, nullptr, nullptr, verboseBC2},
    };
    u32 rs = (code >> 21) & 31;
    // Bit 25 marks a macro operation, and the lower four bits of rs are then its destination mask.
    // This test has to come before the table, where such values would be looked up as if they were
    // opcodes: 31 is merely the mask xyzw.
    if (rs >= 16)
        return verboseSpecial1(code, pc);
    return RENDER(cop2Slots, rs);
}

static const DisTraceSlot mmi0Slots[] = {
    {0, "PADDW", ""}, {1, "PSUBW", ""}, {2, "PCGTW", ""}, {3, "PMAXW", ""}, {4, "PADDH", ""}, {5, "PSUBH", ""},
    {6, "PCGTH", ""}, {7, "PMAXH", ""}, {8, "PADDB", ""}, {9, "PSUBB", ""}, {10, "PCGTB", ""},
    {16, "PADDSW", ""}, {17, "PSUBSW", ""}, {18, "PEXTLW", ""}, {19, "PPACW", ""}, {20, "PADDSH", ""},
    {21, "PSUBSH", ""}, {22, "PEXTLH", ""}, {23, "PPACH", ""}, {24, "PADDSB", ""}, {25, "PSUBSB", ""},
    {26, "PEXTLB", ""}, {27, "PPACB", ""}, {30, "PEXT5", ""}, {31, "PPAC5", ""},
};
static const DisTraceSlot mmi1Slots[] = {{16, "PADDUW", ""}, {17, "PSUBUW", ""}, {20, "PADDUH", ""},
                                         {21, "PSUBUH", ""}, {24, "PADDUB", ""}, {25, "PSUBUB", ""}};
// These logical operations work on the full quadword, so the G128 kind prints all four words of
// each register.
static const DisTraceSlot mmi2Slots[] = {{19, "PXOR", "G128:d G128:s G128:t"}};
static const DisTraceSlot mmi3Slots[] = {{18, "POR", "G128:d G128:s G128:t"}};
static const char *verboseMMI0(u32 code, u32 pc) { return RENDER(mmi0Slots, (code >> 6) & 31); }
static const char *verboseMMI1(u32 code, u32 pc) { return RENDER(mmi1Slots, (code >> 6) & 31); }
static const char *verboseMMI2(u32 code, u32 pc) { return RENDER(mmi2Slots, (code >> 6) & 31); }
static const char *verboseMMI3(u32 code, u32 pc) { return RENDER(mmi3Slots, (code >> 6) & 31); }
// The function codes interleave the groups: 8 is MMI0 and 9 is MMI2, while 40 is MMI1 and 41 is
// MMI3. Each group handler then reads its sub-opcode from bits 6 to 10.
static const DisTraceSlot mmiSlots[] = {
    {8, nullptr, nullptr, verboseMMI0}, {9, nullptr, nullptr, verboseMMI2}, {24, "MULT1", ""},
    {25, "MULTU1", ""}, {40, nullptr, nullptr, verboseMMI1}, {41, nullptr, nullptr, verboseMMI3},
};

static const char *verboseSPECIAL(u32 code, u32 pc) { return RENDER(specialSlots, code & 0x3F); }
static const char *verboseREGIMM(u32 code, u32 pc) { return RENDER(regimmSlots, (code >> 16) & 31); }
static const char *verboseCOP0(u32 code, u32 pc) { return RENDER(cop0Slots, (code >> 21) & 31); }
static const char *verboseCOP1(u32 code, u32 pc) { return RENDER(cop1Slots, (code >> 21) & 31); }
static const char *verboseMMI(u32 code, u32 pc) { return RENDER(mmiSlots, code & 0x3F); }

// For loads and stores, MEM prints the raw 16-bit offset and the base register's value without
// adding them. An offset of -4 appears as fffc.
#define GM "G64:t MEM"
// JAL lists G32:r, which resolves to ra although the word has no field for it, and puts the symbol
// of the target last. IMM prints the immediate unsigned even where the instruction sign-extends
// it, so ADDIU with -1 shows ffff (65535). For CACHE the rt field is an operation number, hence
// RTHEX and not a GPR kind.
static const DisTraceSlot primarySlots[] = {
    {0, nullptr, nullptr, verboseSPECIAL}, {1, nullptr, nullptr, verboseREGIMM},
    {2, "J", "JT SYMJT"}, {3, "JAL", "JT G32:r SYMJT"},
    {4, "BEQ", "G64:s G64:t BT"}, {5, "BNE", "G64:s G64:t BT"}, {6, "BLEZ", "G64:s BT"}, {7, "BGTZ", "G64:s BT"},
    {8, "ADDI", "G64:t G32:s IMM"}, {9, "ADDIU", "G64:t G32:s IMM"}, {10, "SLTI", "G64:t G64:s IMM"},
    {11, "SLTIU", "G64:t G64:s IMM"}, {12, "ANDI", "G64:t G64:s IMM"}, {13, "ORI", "G64:t G64:s IMM"},
    {14, "XORI", "G64:t G64:s IMM"}, {15, "LUI", "G64:t IMM"},
    {16, nullptr, nullptr, verboseCOP0}, {17, nullptr, nullptr, verboseCOP1}, {18, nullptr, nullptr, verboseCOP2},
    {20, "BEQL", "G64:s G64:t BT"}, {21, "BNEL", "G64:s G64:t BT"}, {22, "BLEZL", "G64:s BT"},
    {23, "BGTZL", "G64:s BT"}, {24, "DADDI", "G64:t G64:s IMM"}, {25, "DADDIU", "G64:t G64:s IMM"},
    {26, "LDL", GM}, {27, "LDR", GM}, {28, nullptr, nullptr, verboseMMI}, {30, "LQ", "G128:t MEM"},
    {31, "SQ", "G128:t MEM"}, {32, "LB", GM}, {33, "LH", GM}, {34, "LWL", GM}, {35, "LW", GM}, {36, "LBU", GM},
    {37, "LHU", GM}, {38, "LWR", GM}, {39, "LWU", GM}, {40, "SB", GM}, {41, "SH", GM}, {42, "SWL", GM},
    {43, "SW", GM}, {44, "SDL", GM}, {45, "SDR", GM}, {46, "SWR", GM}, {47, "CACHE", "RTHEX MEM"},
    {49, "LWC1", "F:t MEM"}, {51, "PREF", ""}, {54, "LQC2", "V:t MEM"}, {55, "LD", GM}, {57, "SWC1", "F:t MEM"},
    {59, "HLE", "IMM"}, {62, "SQC2", "V:t MEM"}, {63, "SD", GM},
};

// code is unsigned, so the shift leaves just the six opcode bits, 0 to 63, and needs no mask.
static const char *verbosePrimary(u32 code, u32 pc) { return RENDER(primarySlots, code >> 26); }

#define V verbosePrimary
// All 64 entries are the same function, which looks at the opcode again in primarySlots. The table
// gives callers the same indexed form as disIopTable, where entries differ. It must keep 64
// entries, as disEeVerbose indexes it with six bits and no check.
const DisTraceOp disEeVerboseTable[64] = {
    V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V,
    V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V,
};
#undef V

const char *disEeVerbose(u32 code, u32 pc)
{
    return disEeVerboseTable[code >> 26](code, pc);
}
