// Assembler-syntax EE disassembler: the frame (entry, form renderer, target
// texts, register names) and the base, COP0 and COP1 tables.
#include <cstdio>
#include <cstring>

#include "core/r5900/r5900.h"
#include "debug/disasm/ee_forms.h"
#include "debug/symbols.h"

// Turns one EE instruction word into a line of assembler text. disEeInstruction puts the word in
// eeRegs.code and its address in disEePc, and disEeTable picks a formatter by the top six bits.
// That formatter either renders a form string directly or goes through disEeSlot tables indexed by
// further fields, until disEeRender fills the operands in. The steps read the two globals instead
// of taking parameters, so both must be set before a formatter or target function is called.
// Results sit in static buffers that the next call of the same function overwrites.
u32 disEePc;

// Indexed by bank start plus a five-bit register number, so each bank must keep exactly 32
// entries: COP0 register 12 is entry 32 + 12 = 44, "Status". In the last bank the first 16 entries
// are integer registers and the other 16 are control registers.
const char *const disEeRegNames[192] = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra",
    "Index", "Random", "EntryLo0", "EntryLo1", "Context", "PageMask", "Wired", "C0r7",
    "BadVaddr", "Count", "EntryHi", "Compare", "Status", "Cause", "EPC", "PRId",
    "Config", "C0r17", "C0r18", "C0r19", "C0r20", "C0r21", "C0r22", "C0r23",
    "Debug", "Perf", "C0r26", "C0r27", "TagLo", "TagHi", "ErrorPC", "C0r31",
    "f00", "f01", "f02", "f03", "f04", "f05", "f06", "f07", "f08", "f09", "f10", "f11", "f12", "f13", "f14", "f15",
    "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24", "f25", "f26", "f27", "f28", "f29", "f30", "f31",
    "fcr00", "fcr01", "fcr02", "fcr03", "fcr04", "fcr05", "fcr06", "fcr07",
    "fcr08", "fcr09", "fcr10", "fcr11", "fcr12", "fcr13", "fcr14", "fcr15",
    "fcr16", "fcr17", "fcr18", "fcr19", "fcr20", "fcr21", "fcr22", "fcr23",
    "fcr24", "fcr25", "fcr26", "fcr27", "fcr28", "fcr29", "fcr30", "fcr31",
    "vf00", "vf01", "vf02", "vf03", "vf04", "vf05", "vf06", "vf07",
    "vf08", "vf09", "vf10", "vf11", "vf12", "vf13", "vf14", "vf15",
    "vf16", "vf17", "vf18", "vf19", "vf20", "vf21", "vf22", "vf23",
    "vf24", "vf25", "vf26", "vf27", "vf28", "vf29", "vf30", "vf31",
    "vi00", "vi01", "vi02", "vi03", "vi04", "vi05", "vi06", "vi07",
    "vi08", "vi09", "vi10", "vi11", "vi12", "vi13", "vi14", "vi15",
    "Status", "MACflag", "ClipFlag", "c2c19", "R", "I", "Q", "c2c23",
    "c2c24", "c2c25", "TPC", "CMSAR0", "FBRST", "VPU-STAT", "c2c30", "CMSAR1",
};

// First entry of each bank in disEeRegNames; the order must follow that table.
enum { BankGpr = 0, BankCop0 = 32, BankFpr = 64, BankFcr = 96, BankVf = 128, BankVi = 160 };

// Target text with the symbol standing there, if any (names are 32 bytes
// at most and need not be terminated).
static void targetText(char *out, size_t size, u32 target)
{
    // The precision in %.32s stops the read at 32 bytes, which is what makes an unterminated name
    // usable here.
    const char *name = symLookup(target);
    if (name)
        snprintf(out, size, "0x%08X %.32s", target, name);
    else
        snprintf(out, size, "0x%08X", target);
}

const char *disEeBranchTarget()
{
    static char text[256];
    // The 16-bit field is sign-extended, then shifted as unsigned so that negative offsets wrap
    // properly. At pc 0x00100000 a field of 3 gives 0x00100000 + 4 + 12 = 0x00100010, and 0xFFFF
    // gives -4, which leads back to the branch itself.
    u32 offset = (u32)(s32)(s16)(eeRegs.code & 0xFFFF) << 2;
    targetText(text, sizeof text, disEePc + 4 + offset);
    return text;
}

const char *disEeJumpTarget()
{
    static char text[256];
    // The shift turns the 26-bit word index into a byte address and the mask removes what is left
    // of the opcode. Word 0x0C000400 at pc 0x80012340 gives 0x00001000 under the top digit 8, so
    // 0x80001000.
    targetText(text, sizeof text, (disEePc & 0xF0000000) | ((eeRegs.code << 2) & 0x0FFFFFFF));
    return text;
}

// Letters come out in x, y, z, w order: bits 24 and 21 give "xw". An empty mask gives an empty
// string.
const char *disEeVuDest()
{
    static char text[8];
    u32 c = eeRegs.code;
    char *p = text;
    if (c & (1u << 24)) *p++ = 'x';
    if (c & (1u << 23)) *p++ = 'y';
    if (c & (1u << 22)) *p++ = 'z';
    if (c & (1u << 21)) *p++ = 'w';
    *p = 0;
    return text;
}

// Copies form to out and replaces each '$' and letter with an operand of the current word. Small
// d, s and t are general registers; capitals and digits name FPR and VF registers, whose fields
// lie elsewhere, so $D and $1 come from the sa bits. With "addu\t$d, $s, $t" the word 0x00851021
// has rs 4, rt 5 and rd 2 and gives "addu\tv0, a0, a1". An unknown letter prints "?", and a '$' at
// the very end is copied as it is.
void disEeRender(char *out, const char *form)
{
    const u32 c = eeRegs.code;
    const u32 rs = (c >> 21) & 31, rt = (c >> 16) & 31, rd = (c >> 11) & 31, sa = (c >> 6) & 31;
    size_t n = 0;
    const size_t cap = DIS_EE_TEXT_SIZE;
    // Appends as much as fits. n stays at or below cap - 1, so the subtraction cannot wrap and the
    // terminator has its place.
    auto put = [&](const char *text) {
        size_t len = strlen(text);
        if (len > cap - 1 - n)
            len = cap - 1 - n;
        memcpy(out + n, text, len);
        n += len;
    };
    char number[24];
    for (const char *p = form; *p; p++) {
        if (*p != '$' || !p[1]) {
            if (n < cap - 1)
                out[n++] = *p;
            continue;
        }
        switch (*++p) {
        case 'd': put(disEeRegNames[BankGpr + rd]); break;
        case 's': put(disEeRegNames[BankGpr + rs]); break;
        case 't': put(disEeRegNames[BankGpr + rt]); break;
        case 'D': put(disEeRegNames[BankFpr + sa]); break;
        case 'S': put(disEeRegNames[BankFpr + rd]); break;
        case 'T': put(disEeRegNames[BankFpr + rt]); break;
        case '1': put(disEeRegNames[BankVf + sa]); break;
        case '2': put(disEeRegNames[BankVf + rd]); break;
        case '3': put(disEeRegNames[BankVf + rt]); break;
        case 'c': put(disEeRegNames[BankCop0 + rd]); break;
        case 'f': put(disEeRegNames[BankFcr + rd]); break;
        case 'v': put(disEeRegNames[BankVi + rd]); break;
        // The immediate is shown as raw bits, not as a signed number: addiu with -1 prints 0xFFFF.
        case 'i': snprintf(number, sizeof number, "0x%04X", c & 0xFFFF); put(number); break;
        case 'a': snprintf(number, sizeof number, "0x%02X", sa); put(number); break;
        // Offset and base of a load or store, such as 0x0010(sp); the offset is unsigned raw bits
        // too.
        case 'm':
            snprintf(number, sizeof number, "0x%04X(", c & 0xFFFF);
            put(number);
            put(disEeRegNames[BankGpr + rs]);
            put(")");
            break;
        case 'b': put(disEeBranchTarget()); break;
        case 'j': put(disEeJumpTarget()); break;
        case 'e': put(disEeVuDest()); break;
        default: put("?"); break;
        }
    }
    out[n] = 0;
}

// A sub-formatter takes precedence over the form. One of the two must be set, since disEeRender
// reads the form without a null test, and index must lie inside the table; the callers here mask
// their field to the table's size.
void disEeSlot(char *out, const DisEeSlot *table, u32 index)
{
    const DisEeSlot &slot = table[index];
    if (slot.sub)
        slot.sub(out);
    else
        disEeRender(out, slot.form);
}

// Fillers for undefined encodings. The differing texts show which table the word ended in.
#define UNK {"?????", nullptr}
#define UNK0 {"COP0 ??", nullptr}
#define UNK1 {"COP1 ??", nullptr}

// SPECIAL slot 0: the all-zero word is nop.
static void disEeSll(char *out)
{
    // The whole word is compared, not just the function field: 0x00000040 still prints as
    // "sll\tzero, zero, 0x01".
    disEeRender(out, eeRegs.code == 0 ? "nop" : "sll\t$d, $t, $a");
}

// JALR with the link in ra shows only the jump register.
static void disEeJalr(char *out)
{
    disEeRender(out, ((eeRegs.code >> 11) & 31) == 31 ? "jalr\t$s" : "jalr\t$d, $s");
}

// Indexed by bits 5-0, so position is the encoding and an entry cannot be moved or left out. mult
// and multu show rd even when it is zero. The "32" shifts print the field as encoded: dsll32 with
// 0x04 shifts by 36.
static const DisEeSlot specialSlots[64] = {
    {nullptr, disEeSll}, UNK, {"srl\t$d, $t, $a"}, {"sra\t$d, $t, $a"},
    {"sllv\t$d, $t, $s"}, UNK, {"srlv\t$d, $t, $s"}, {"srav\t$d, $t, $s"},
    {"jr\t$s"}, {nullptr, disEeJalr}, {"movz\t$d, $s, $t"}, {"movn\t$d, $s, $t"},
    {"syscall ---"}, {"break   ---"}, UNK, {"SYNC"},
    {"mfhi\t$d"}, {"mthi\t$s"}, {"mflo\t$d"}, {"mtlo\t$s"},
    {"dsllv\t$d, $t, $s"}, UNK, {"dsrlv\t$d, $t, $s"}, {"dsrav\t$d, $t, $s"},
    {"mult\t$d, $s, $t"}, {"multu\t$d, $s, $t"}, {"div\t$s, $t"}, {"divu\t$s, $t"},
    UNK, UNK, UNK, UNK,
    {"add\t$d, $s, $t"}, {"addu\t$d, $s, $t"}, {"sub\t$d, $s, $t"}, {"subu\t$d, $s, $t"},
    {"and\t$d, $s, $t"}, {"or\t$d, $s, $t"}, {"xor\t$d, $s, $t"}, {"nor\t$d, $s, $t"},
    {"mfsa\t$d"}, {"mtsa\t$s"}, {"slt\t$d, $s, $t"}, {"sltu\t$d, $s, $t"},
    {"dadd\t$d, $s, $t"}, {"daddu\t$d, $s, $t"}, {"dsub\t$d, $s, $t"}, {"dsubu\t$d, $s, $t"},
    {"tge\t$s, $t"}, {"tgeu\t$s, $t"}, {"tlt\t$s, $t"}, {"tltu\t$s, $t"},
    {"teq\t$s, $t"}, UNK, {"tne\t$s, $t"}, UNK,
    {"dsll\t$d, $t, $a"}, UNK, {"dsrl\t$d, $t, $a"}, {"dsra\t$d, $t, $a"},
    {"dsll32\t$d, $t, $a"}, UNK, {"dsrl32\t$d, $t, $a"}, {"dsra32\t$d, $t, $a"},
};

// Indexed by bits 20-16. Those are the rt bits, which select the operation here, so no form uses
// $t.
static const DisEeSlot regimmSlots[32] = {
    {"bltz\t$s, $b"}, {"bgez\t$s, $b"}, {"bltzl\t$s, $b"}, {"bgezl\t$s, $b"}, UNK, UNK, UNK, UNK,
    {"tgei\t$s, $i"}, {"tgeiu\t$s,$i"}, {"tlti\t$s, $i"}, {"tltiu\t$s,$i"},
    {"teqi\t$s, $i"}, UNK, {"tnei\t$s, $i"}, UNK,
    {"bltzal\t$s, $b"}, {"bgezal\t$s, $b"}, {"bltzall\t$s, $b"}, {"bgezall\t$s, $b"}, UNK, UNK, UNK, UNK,
    {"mtsab\t$s, $i"}, {"mtsah\t$s, $i"}, UNK, UNK, UNK, UNK, UNK, UNK,
};

// Bit 0 of the index chooses false or true, bit 1 the likely variant.
static const DisEeSlot bc0Slots[4] = {{"bc0f\t$b"}, {"bc0t\t$b"}, {"bc0fl\t$b"}, {"bc0tl\t$b"}};

// Indexed by the function field: eret is 24, ei 56 and di 57.
static const DisEeSlot c0Slots[64] = {
    UNK0, {"tlbr"}, {"tlbwi"}, UNK0, UNK0, UNK0, {"tlbwr"}, UNK0,
    {"tlbp"}, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    {"eret"}, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    {"ei"}, {"di"}, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
};

// Only the two low bits of the rt field select the branch; the mask keeps the index inside four
// entries.
static void disEeBC0(char *out) { disEeSlot(out, bc0Slots, (eeRegs.code >> 16) & 3); }
static void disEeC0(char *out) { disEeSlot(out, c0Slots, eeRegs.code & 0x3F); }

// Indexed by the rs field, bits 25-21. Entries 8 and 16 lead on to a second table.
static const DisEeSlot cop0Slots[32] = {
    {"mfc0\t$t, $c"}, UNK0, UNK0, UNK0, {"mtc0\t$t, $c"}, UNK0, UNK0, UNK0,
    {nullptr, disEeBC0}, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    {nullptr, disEeC0}, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
    UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0, UNK0,
};

static const DisEeSlot bc1Slots[4] = {{"bc1f\t$b"}, {"bc1t\t$b"}, {"bc1fl\t$b"}, {"bc1tl\t$b"}};

// Indexed by the function field. The forms ending in "a.s" write the accumulator and the c.*
// compares set a flag, so neither has a $D. sqrt.s takes its operand from the T field, while
// abs.s, mov.s and neg.s use S.
static const DisEeSlot cop1SSlots[64] = {
    {"add.s\t$D, $S, $T"}, {"sub.s\t$D, $S, $T"}, {"mul.s\t$D, $S, $T"}, {"div.s\t$D, $S, $T"},
    {"sqrt.s\t$D, $T"}, {"abs.s\t$D, $S"}, {"mov.s\t$D, $S"}, {"neg.s\t$D, $S"},
    UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1,
    UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, {"rsqrt.s\t$D, $S, $T"}, UNK1,
    {"adda.s\t$S, $T"}, {"suba.s\t$S, $T"}, {"mula.s\t$S, $T"}, UNK1,
    {"madd.s\t$D, $S, $T"}, {"msub.s\t$D, $S, $T"}, {"madda.s\t$S, $T"}, {"msuba.s\t$S, $T"},
    UNK1, UNK1, UNK1, UNK1, {"cvt.w.s\t$D, $S"}, UNK1, UNK1, UNK1,
    {"max.s\t$D, $S, $T"}, {"min.s\t$D, $S, $T"}, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1,
    {"c.f.s\t$S, $T"}, UNK1, {"c.eq.s\t$S, $T"}, UNK1, {"c.lt.s\t$S, $T"}, UNK1, {"c.le.s\t$S, $T"}, UNK1,
    UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1,
};

static void disEeBC1(char *out) { disEeSlot(out, bc1Slots, (eeRegs.code >> 16) & 3); }
static void disEeCOP1_S(char *out) { disEeSlot(out, cop1SSlots, eeRegs.code & 0x3F); }
static void disEeCOP1_W(char *out)
{
    // Function 32 is the one operation decoded in this format, so a test takes the place of a
    // 64-entry table.
    disEeRender(out, (eeRegs.code & 0x3F) == 32 ? "cvt.s.w\t$D, $S" : "COP1 ??");
}

// Indexed by bits 25-21: moves at 0, 2, 4 and 6, branches at 8, single format at 16, word format
// at 20. cfc1 and ctc1 name a control register through $f.
static const DisEeSlot cop1Slots[32] = {
    {"mfc1\t$t, $S"}, UNK1, {"cfc1\t$t, $f"}, UNK1, {"mtc1\t$t, $S"}, UNK1, {"ctc1\t$t, $f"}, UNK1,
    {nullptr, disEeBC1}, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1,
    {nullptr, disEeCOP1_S}, UNK1, UNK1, UNK1, {nullptr, disEeCOP1_W}, UNK1, UNK1, UNK1,
    UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1, UNK1,
};

// The empty entries are opcodes 0, 1, 16, 17, 18 and 28, which disEeTable sends to other
// formatters. lwc1 and swc1 read the rt field as an FPR, lqc2 and sqc2 as a VF register.
static const DisEeSlot primarySlots[64] = {
    {}, {}, {"j\t$j"}, {"jal\t$j"}, {"beq\t$s, $t, $b"}, {"bne\t$s, $t, $b"}, {"blez\t$s, $b"}, {"bgtz\t$s, $b"},
    {"addi\t$t, $s, $i"}, {"addiu\t$t, $s, $i"}, {"slti\t$t, $s, $i"}, {"sltiu\t$t, $s, $i"},
    {"andi\t$t, $s, $i"}, {"ori\t$t, $s, $i"}, {"xori\t$t, $s, $i"}, {"lui\t$t, $i"},
    {}, {}, {}, UNK, {"beql\t$s, $t, $b"}, {"bnel\t$s, $t, $b"}, {"blezl\t$s, $b"}, {"bgtzl\t$s, $b"},
    {"daddi\t$t, $s, $i"}, {"daddiu\t$t, $s, $i"}, {"ldl\t$t, $m"}, {"ldr\t$t, $m"},
    {}, UNK, {"lq\t$t, $m"}, {"sq\t$t, $m"},
    {"lb\t$t, $m"}, {"lh\t$t, $m"}, {"lwl\t$t, $m"}, {"lw\t$t, $m"},
    {"lbu\t$t, $m"}, {"lhu\t$t, $m"}, {"lwr\t$t, $m"}, {"lwu\t$t, $m"},
    {"sb\t$t, $m"}, {"sh\t$t, $m"}, {"swl\t$t, $m"}, {"sw\t$t, $m"},
    {"sdl\t$t, $m"}, {"sdr\t$t, $m"}, {"swr\t$t, $m"}, {"cache   ---"},
    UNK, {"lwc1\t$T, $m"}, UNK, {"pref ---"}, UNK, UNK, {"lqc2\t$3, $m"}, {"ld\t$t, $m"},
    UNK, {"swc1\t$T, $m"}, UNK, UNK, UNK, UNK, {"sqc2\t$3, $m"}, {"sd\t$t, $m"},
};

// Uses the form without looking at sub, so disEeTable may name this function only for opcodes
// whose primary entry has a form.
static void disEePrimary(char *out) { disEeRender(out, primarySlots[eeRegs.code >> 26].form); }
static void disEeSPECIAL(char *out) { disEeSlot(out, specialSlots, eeRegs.code & 0x3F); }
static void disEeREGIMM(char *out) { disEeSlot(out, regimmSlots, (eeRegs.code >> 16) & 31); }
static void disEeCOP0(char *out) { disEeSlot(out, cop0Slots, (eeRegs.code >> 21) & 31); }
static void disEeCOP1(char *out) { disEeSlot(out, cop1Slots, (eeRegs.code >> 21) & 31); }

#define P disEePrimary
// An opcode switched to P here needs a form in primarySlots, or disEeRender would be given a null
// pointer.
const DisEeFormatter disEeTable[64] = {
    disEeSPECIAL, disEeREGIMM, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    disEeCOP0, disEeCOP1, disEeCOP2, P, P, P, P, P, P, P, P, P, disEeMMI, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
};
#undef P

const char *disEeInstruction(u32 code, u32 pc)
{
    static char text[1024];
    // The address, a colon, a tab and a whole text.
    static char line[DIS_EE_TEXT_SIZE + 16];
    // eeRegs.code belongs to the emulated machine's state and is borrowed for the formatters, so
    // it is put back before returning. disEePc keeps the new address.
    u32 saved = eeRegs.code;
    eeRegs.code = code;
    disEePc = pc;
    disEeTable[code >> 26](text);
    // The prefix takes 10 characters and the precision allows 255 more, so with the terminator 266
    // bytes fit the 272 of line.
    snprintf(line, sizeof line, "%08X:\t%.*s", pc, DIS_EE_TEXT_SIZE - 1, text);
    eeRegs.code = saved;
    return line;
}
