// IOP trace disassembler: R3000A and GTE instructions with the live values
// of the IOP's registers beside their names.
#include <cstring>

#include "debug/disasm/trace.h"
#include "iop/iop_cpu.h"

// Writes one trace line for an IOP instruction, with the values its registers hold at the time of
// the call. disIopTable is the way in, indexed by primary opcode; its handlers use RENDER to find
// the slot for a further field, and annotate turns the slot's operand string into text. Register
// values come from the global iopRegs, while the word and pc are arguments. Since the IOP has
// 32-bit registers and no vector operands, its tokens need no width, and annotate does not need
// the mnemonic. The position of a name in these arrays is its register number.
static const char *const gprNames[32] = {
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
};

static const char *const cop0Names[32] = {
    "Index", "Random", "EntryLo0", "EntryLo1", "Context", "PageMask", "Wired", "*Check me*",
    "BadVAddr", "Count", "EntryHi", "Compare", "Status", "Cause", "ExceptPC", "PRevID",
    "Config", "LLAddr", "WatchLo", "WatchHi", "XContext", "*RES*", "*RES*", "*RES*",
    "*RES*", "*RES* ", "PErr", "CacheErr", "TagLo", "TagHi", "ErrorEPC", "*RES*",
};

// Tokens: R:s R:t R:d a register, C0:d a COP0 register, HI, LO, RA, IMM,
// SH (shift amount), BT, JT (targets), MEM.
static void annotate(u32 code, u32 pc, const char *ops)
{
    const u32 rs = (code >> 21) & 31, rt = (code >> 16) & 31, rd = (code >> 11) & 31;
    for (const char *p = ops; *p;) {
        while (*p == ' ')
            p++;
        // Measures the token in place instead of copying it, so p stays at its start until the end
        // of the loop body. A length of zero means that only blanks were left.
        size_t len = strcspn(p, " ");
        if (!len)
            break;
        // The token is not terminated, so both checks are needed: strncmp alone would accept a
        // longer token that merely starts with the same letters.
        auto is = [&](const char *token) { return strlen(token) == len && !strncmp(p, token, len); };
        if (is("R:s") || is("R:t") || is("R:d")) {
            // The letter after the colon picks the field. The test above admits only s, t and d,
            // so the last case is d.
            u32 r = p[2] == 's' ? rs : p[2] == 't' ? rt : rd;
            disTraceAppend(" %8.8x (%s),", iopRegs.gpr[r], gprNames[r]);
        } else if (is("C0:d"))
            disTraceAppend(" %8.8x (%s),", iopRegs.cp0[rd], cop0Names[rd]);
        else if (is("HI"))
            disTraceAppend(" %8.8x (hi),", iopRegs.hi);
        else if (is("LO"))
            disTraceAppend(" %8.8x (lo),", iopRegs.lo);
        else if (is("RA"))
            disTraceAppend(" %8.8x (ra),", iopRegs.gpr[31]);
        else if (is("IMM"))
            disTraceAppend(" %4.4x (%u),", code & 0xFFFF, code & 0xFFFF);
        else if (is("SH"))
            disTraceAppend(" %2.2x (%u),", (code >> 6) & 31, (code >> 6) & 31);
        else if (is("BT"))
            disTraceAppend(" %8.8x,", pc + 4 + ((u32)(s32)(s16)(code & 0xFFFF) << 2));
        else if (is("JT"))
            disTraceAppend(" %8.8x,", (pc & 0xF0000000) | ((code << 2) & 0x0FFFFFFF));
        else if (is("MEM"))
            disTraceAppend(" %4.4x (%8.8x (%s)),", code & 0xFFFF, iopRegs.gpr[rs], gprNames[rs]);
        p += len;
    }
}

static void annotateSlot(u32 code, u32 pc, const DisTraceSlot *slot)
{
    annotate(code, pc, slot->ops);
}

#define RENDER(table, index) disTraceSlot(table, sizeof table / sizeof table[0], index, code, pc, annotateSlot)
#define DST "R:d R:s R:t"
#define SHIFT "R:d R:t SH"
#define VAR "R:d R:t R:s"
#define IMMOP "R:t R:s IMM"
#define MEMOP "R:t MEM"

static const char *iopSll(u32 code, u32 pc)
{
    // Only the all-zero word is shown as NOP, and it gets no operands; a shift into r0 with any
    // other bit set is still an SLL.
    disTraceStart(code, pc, code == 0 ? "NOP" : "SLL");
    if (code != 0)
        annotate(code, pc, SHIFT);
    return disTraceBuffer;
}

// Variable shifts use VAR, which puts the amount in rs last, after the value in rt; immediate
// shifts end with the amount from the word.
static const DisTraceSlot specialSlots[] = {
    {0, nullptr, nullptr, iopSll}, {2, "SRL", SHIFT}, {3, "SRA", SHIFT},
    {4, "SLLV", VAR}, {6, "SRLV", VAR}, {7, "SRAV", VAR}, {8, "JR", "R:s"}, {9, "JALR", "R:s R:d"},
    {12, "SYSCALL", ""}, {13, "BREAK", ""}, {16, "MFHI", "R:d HI"}, {17, "MTHI", "HI R:s"},
    {18, "MFLO", "R:d LO"}, {19, "MTLO", "LO R:s"}, {24, "MULT", "R:s R:t"}, {25, "MULTU", "R:s R:t"},
    {26, "DIV", "R:s R:t"}, {27, "DIVU", "R:s R:t"}, {32, "ADD", DST}, {33, "ADDU", DST}, {34, "SUB", DST},
    {35, "SUBU", DST}, {36, "AND", DST}, {37, "OR", DST}, {38, "XOR", DST}, {39, "NOR", DST},
    {42, "SLT", DST}, {43, "SLTU", DST},
};

static const DisTraceSlot regimmSlots[] = {
    {0, "BLTZ", "R:s BT"}, {1, "BGEZ", "R:s BT"}, {16, "BLTZAL", "R:s BT"}, {17, "BGEZAL", "R:s BT"},
};

static const DisTraceSlot cop0Slots[] = {
    {0, "MFC0", "R:t C0:d"}, {2, "CFC0", "R:t C0:d"}, {4, "MTC0", "C0:d R:t"}, {6, "CTC0", "C0:d R:t"},
    {16, "RFE", ""},
};

// In a transfer the rt field names a general register of the IOP, so R:t reads iopRegs and not a
// GTE register.
static const DisTraceSlot cop2TransferSlots[] = {
    {0, "MFC2", "R:t"}, {2, "CFC2", "R:t"}, {4, "MTC2", ""}, {6, "CTC2", ""},
};

static const char *iopCop2Transfer(u32 code, u32 pc) { return RENDER(cop2TransferSlots, (code >> 21) & 31); }

// Selected by the low six bits. Transfers between the IOP and the GTE leave these bits zero, so
// slot 0 sends them on to be told apart by the rs field: MFC2 is 0 there and CTC2 is 6.
static const DisTraceSlot gteSlots[] = {
    {0, nullptr, nullptr, iopCop2Transfer}, {1, "RTPS", ""}, {6, "NCLIP", ""}, {12, "OP", ""},
    {16, "DPCS", ""}, {17, "INTPL", ""}, {18, "MVMVA", ""}, {19, "NCDS", ""}, {20, "CDP", ""},
    {22, "NCDT", ""}, {27, "NCCS", ""}, {28, "CC", ""}, {30, "NCS", ""}, {32, "NCT", ""},
    {40, "SQR", ""}, {41, "DCPL", ""}, {42, "DPCT", ""}, {45, "AVSZ3", ""}, {46, "AVSZ4", ""},
    {48, "RTPT", ""}, {61, "GPF", ""}, {62, "GPL", ""}, {63, "NCCT", ""},
};

static const char *iopSpecial(u32 code, u32 pc) { return RENDER(specialSlots, code & 0x3F); }
static const char *iopRegimm(u32 code, u32 pc) { return RENDER(regimmSlots, (code >> 16) & 31); }
static const char *iopCop0(u32 code, u32 pc) { return RENDER(cop0Slots, (code >> 21) & 31); }
static const char *iopGte(u32 code, u32 pc) { return RENDER(gteSlots, code & 0x3F); }

// Opcodes 0, 1, 16 and 18 have no slot here because disIopTable sends them straight to their own
// handlers. JAL adds RA, as the link register is implied and has no field in the word.
static const DisTraceSlot primarySlots[] = {
    {2, "J", "JT"}, {3, "JAL", "JT RA"}, {4, "BEQ", "R:s R:t BT"}, {5, "BNE", "R:s R:t BT"},
    {6, "BLEZ", "R:s BT"}, {7, "BGTZ", "R:s BT"}, {8, "ADDI", IMMOP}, {9, "ADDIU", IMMOP},
    {10, "SLTI", IMMOP}, {11, "SLTIU", IMMOP}, {12, "ANDI", IMMOP}, {13, "ORI", IMMOP}, {14, "XORI", IMMOP},
    {15, "LUI", "R:t IMM"}, {32, "LB", MEMOP}, {33, "LH", MEMOP}, {34, "LWL", MEMOP}, {35, "LW", MEMOP},
    {36, "LBU", MEMOP}, {37, "LHU", MEMOP}, {38, "LWR", MEMOP}, {40, "SB", MEMOP}, {41, "SH", MEMOP},
    {42, "SWL", MEMOP}, {43, "SW", MEMOP}, {46, "SWR", MEMOP}, {50, "LWC2", MEMOP}, {58, "SWC2", MEMOP},
    {59, "HLE", ""},
};

// The unsigned shift leaves only the opcode, so the lookup repeats the choice that the dispatch
// table has already made, this time to find the mnemonic.
static const char *iopPrimary(u32 code, u32 pc) { return RENDER(primarySlots, code >> 26); }

#define P iopPrimary
// Position is the primary opcode: the second row starts at 16, so iopCop0 and iopGte stand at 16
// and 18. A handler placed one entry off would decode another opcode's words. The one-letter macro
// lives only for this table and is removed after it, so it cannot replace a later identifier.
const DisTraceOp disIopTable[64] = {
    iopSpecial, iopRegimm, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    iopCop0, P, iopGte, P, P, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
};
#undef P
