// The assembler-syntax EE disassembler against binutils' objdump for the
// R5900 (an oracle none of us wrote): every encoding of every table, with
// random operand fields, through one normalising comparison; where the two
// notations differ by design, the table below says how.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/r5900/r5900.h"
#include "debug/disasm/disasm.h"
#include "debug/symbols.h"
#include "support/paths.h"

namespace {

const u32 Base = 0x00100000;

std::string ours(u32 code, u32 pc)
{
    char text[DIS_EE_TEXT_SIZE];
    eeRegs.code = code;
    disEePc = pc;
    disEeTable[code >> 26](text);
    return text;
}

// Every encoding the tables decode, each with a few random operand fields.
struct Encoding {
    u32 word;
    u32 selector; // the bits that choose the table slot
};

std::vector<Encoding> everyEncoding()
{
    std::mt19937 random(25);
    std::vector<Encoding> words;
    auto add = [&](u32 fixedMask, u32 fixed) {
        for (int i = 0; i < 3; i++)
            words.push_back({(u32)(random() & ~fixedMask) | fixed, fixedMask});
    };
    for (u32 op = 0; op < 64; op++)
        add(0xFC000000, op << 26);
    for (u32 f = 0; f < 64; f++) {
        add(0xFC00003F, f);                          // SPECIAL
        add(0xFC00003F, 28u << 26 | f);              // MMI
        add(0xFFE0003F, 16u << 26 | 16u << 21 | f);  // C0
        add(0xFFE0003F, 17u << 26 | 16u << 21 | f);  // COP1.S
        add(0xFFE0003F, 17u << 26 | 20u << 21 | f);  // COP1.W
        add(0xFE00003F, 18u << 26 | 1u << 25 | f);   // COP2 special1
    }
    for (u32 i = 0; i < 32; i++) {
        add(0xFC1F0000, 1u << 26 | i << 16);         // REGIMM
        add(0xFFE00000, 16u << 26 | i << 21);        // COP0
        add(0xFFE00000, 17u << 26 | i << 21);        // COP1
        add(0xFFE00000, 18u << 26 | i << 21);        // COP2
        for (u32 f : {8u, 9u, 40u, 41u})
            add(0xFC0007FF, 28u << 26 | i << 6 | f); // MMI0-3
    }
    for (u32 i = 0; i < 4; i++)
        for (u32 cop = 16; cop < 19; cop++)
            add(0xFFFF0000, cop << 26 | 8u << 21 | i << 16); // BC0-BC2
    // The outer products exist only with the mask xyz.
    add(0xFFE0003F, 18u << 26 | 1u << 25 | 0xEu << 21 | 46);
    add(0xFFE007FF, 18u << 26 | 1u << 25 | 0xEu << 21 | 11u << 6 | 0x3E);
    for (u32 i = 0; i < 128; i++)                    // COP2 special2
        add(0xFE0007C3, 18u << 26 | 1u << 25 | (i >> 2) << 6 | 0x3C | (i & 3));
    return words;
}

// objdump's text for each word, by address.
std::map<u32, std::string> objdump(const std::vector<u32> &words)
{
    std::string dir = makeTempDir("disasm");
    std::string bin = dir + "/words.bin", out = dir + "/words.txt";
    {
        std::ofstream f(bin, std::ios::binary);
        f.write(reinterpret_cast<const char *>(words.data()), words.size() * 4);
    }
    char command[512];
    snprintf(command, sizeof command,
             "mipsel-linux-gnu-objdump -D -b binary -EL -z -m mips:5900 -M no-aliases --adjust-vma=0x%x '%s' > '%s'",
             Base, bin.c_str(), out.c_str());
    EXPECT_EQ(system(command), 0);
    std::map<u32, std::string> texts;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        unsigned address, word;
        int used = 0;
        if (sscanf(line.c_str(), " %x: %x %n", &address, &word, &used) == 2 && used > 0)
            texts[address] = line.substr(used);
    }
    return texts;
}

// Both notations reduced to one: lower case, "$" gone, register numbers
// without leading zeros, numbers as values (negative decimals are 16-bit
// immediates), operands split at commas, blanks and parentheses.
std::string normalise(const std::string &text)
{
    std::string lower;
    for (char c : text)
        lower += (char)tolower((unsigned char)c);
    size_t gap = lower.find_first_of(" \t");
    std::string mnemonic = lower.substr(0, gap);
    if (!mnemonic.empty() && mnemonic.back() == ',') // vmove.xyz, ...
        mnemonic.pop_back();
    std::vector<std::string> operands;
    std::string token;
    auto flush = [&] {
        if (token.empty())
            return;
        std::string t = token[0] == '$' ? token.substr(1) : token;
        token.clear();
        char *end;
        if (isdigit((unsigned char)t[0]) || t[0] == '-') {
            long long v = strtoll(t.c_str(), &end, 0);
            if (v < 0)
                v &= 0xFFFF;
            char number[24];
            snprintf(number, sizeof number, "%llx", v);
            t = number + std::string(end);
        } else {
            size_t digits = t.find_first_of("0123456789");
            if (digits != std::string::npos && digits > 0) {
                size_t stop = t.find_first_not_of("0123456789", digits);
                std::string number = t.substr(digits, stop == std::string::npos ? std::string::npos : stop - digits);
                std::string rest = stop == std::string::npos ? "" : t.substr(stop);
                t = t.substr(0, digits) + std::to_string(strtoul(number.c_str(), nullptr, 10)) + rest;
            }
            if (t == "s8")
                t = "fp";
        }
        operands.push_back(t);
    };
    for (size_t i = gap == std::string::npos ? lower.size() : gap; i < lower.size(); i++) {
        char c = lower[i];
        if (c == ',' || c == ' ' || c == '\t' || c == '(' || c == ')')
            flush();
        else
            token += c;
    }
    flush();
    // objdump writes the destination mask on every vector operand, ours on
    // the mnemonic only: drop it from the operands on both sides.
    size_t dot = mnemonic.rfind('.');
    if (dot != std::string::npos && mnemonic[0] == 'v') {
        std::string dest = mnemonic.substr(dot + 1);
        for (std::string &o : operands) {
            bool vector = o.rfind("vf", 0) == 0 || o.rfind("acc", 0) == 0;
            if (vector && o.size() > dest.size() && o.compare(o.size() - dest.size(), dest.size(), dest) == 0)
                o.erase(o.size() - dest.size());
        }
    }
    std::string out = mnemonic;
    for (const std::string &o : operands)
        out += " " + o;
    return out;
}

// The notation differences, each decided by how our texts are written.
enum Rule {
    MnemonicOnly, // our text has no operands: compare the mnemonic up to its mask
    OursPrefix,   // objdump adds an operand we do not show
    Reordered,    // the same operands in another order
    ZeroOperand,  // one side writes a zero register the other leaves out
    OtherName,    // the same operands under objdump's name
    FirstOperand, // the source operand differs by design: compare the destination
    Variant,      // our mnemonic shows "?" for the variant objdump decodes
    ControlName,  // the coprocessor register has a name of ours: compare the rest
    Implicit,     // objdump shows an operand (theirs) that our text leaves implicit
    Filler,       // undefined in our tables; objdump decodes another instruction
};

struct Difference {
    const char *mnemonic; // ours, normalised
    Rule rule;
    const char *theirs;   // OtherName and Filler: objdump's mnemonic
    const char *why;
};

const Difference Differences[] = {
    {"break", MnemonicOnly, nullptr, "break   --- shows no code"},
    {"syscall", MnemonicOnly, nullptr, "syscall --- shows no code"},
    {"cache", MnemonicOnly, nullptr, "cache   --- shows no operands"},
    {"pref", MnemonicOnly, nullptr, "pref --- shows no operands"},
    {"teq", OursPrefix, nullptr, "objdump adds the trap code"},
    {"tge", OursPrefix, nullptr, "objdump adds the trap code"},
    {"tgeu", OursPrefix, nullptr, "objdump adds the trap code"},
    {"tlt", OursPrefix, nullptr, "objdump adds the trap code"},
    {"tltu", OursPrefix, nullptr, "objdump adds the trap code"},
    {"tne", OursPrefix, nullptr, "objdump adds the trap code"},
    {"div", ZeroOperand, "div", "objdump writes a zero destination first"},
    {"divu", ZeroOperand, "divu", "objdump writes a zero destination first"},
    {"div1", ZeroOperand, "div1", "objdump writes a zero destination first"},
    {"divu1", ZeroOperand, "divu1", "objdump writes a zero destination first"},
    {"mult", ZeroOperand, "mult", "ours always shows rd, objdump not when it is zero"},
    {"multu", ZeroOperand, "multu", "ours always shows rd, objdump not when it is zero"},
    {"mult1", ZeroOperand, "mult1", "ours always shows rd, objdump not when it is zero"},
    {"multu1", ZeroOperand, "multu1", "ours always shows rd, objdump not when it is zero"},
    {"sub", ZeroOperand, "neg", "objdump writes sub from zero as neg"},
    {"pmadduw", Reordered, nullptr, "ours shows rd, rt, rs"},
    {"psllvw", Reordered, nullptr, "ours shows rd, rs, rt"},
    {"psrlvw", Reordered, nullptr, "ours shows rd, rs, rt"},
    {"vadda", Reordered, nullptr, "objdump puts ft before fs"},
    {"vsuba", Reordered, nullptr, "objdump puts ft before fs"},
    {"vmsuba", Reordered, nullptr, "objdump puts ft before fs"},
    {"cvt.w.s", OtherName, "trunc.w.s", "the R5900 conversion truncates"},
    {"sqrt.s", FirstOperand, nullptr, "ours reads the source from ft"},
    {"mfc0", ControlName, nullptr, "COP0 registers by our names (objdump: c0_sr ...)"},
    {"mtc0", ControlName, nullptr, "COP0 registers by our names"},
    {"cfc1", ControlName, nullptr, "fcrNN (objdump: $NN)"},
    {"ctc1", ControlName, nullptr, "fcrNN (objdump: $NN)"},
    {"cfc2", ControlName, nullptr, "viNN and the control names (objdump: $viNN)"},
    {"ctc2", ControlName, nullptr, "viNN and the control names (objdump: $viNN)"},
    {"vopmula", Implicit, "acc", "the accumulator is not shown"},
    {"pmfhl.?", Variant, nullptr, "the variant is not decoded"},
    {"pmthl.?", Variant, nullptr, "the variant is not decoded"},
    {"?????", Filler, "jalx", "no such R5900 instruction"},
    {"cop0 ??", Filler, "wait cfc0 ctc0", "no such R5900 instructions"},
    {"cop1 ??", Filler, "round.l.s trunc.l.s ceil.l.s floor.l.s round.w.s ceil.w.s floor.w.s cvt.l.s cvt.d.s", "64-bit conversions the R5900 lacks"},
    {"mmi ??", Filler, nullptr, "undefined MMI slot"},
};

// VU0 macro forms that the tables show as the mnemonic alone.
const char *const MnemonicAlone[] = {
    "vcallms", "vcallmsr", "vclip", "vdiv", "viadd", "viaddi", "viand", "vilwr", "vior", "visub", "viswr",
    "vlqd", "vlqi", "vmfir", "vmtir", "vnop", "vrget", "vrinit", "vrnext", "vrsqrt", "vrxor", "vsqd", "vsqi",
    "vsqrt", "vwaitq",
};

std::vector<std::string> tokens(const std::string &normalised)
{
    std::vector<std::string> out;
    std::istringstream in(normalised);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

std::string stem(const std::string &mnemonic)
{
    return mnemonic.substr(0, mnemonic.find('.'));
}

// Empty when the texts agree; else why not.
std::string compare(const std::string &oursText, const std::string &theirsText)
{
    std::string a = normalise(oursText), b = normalise(theirsText);
    if (a == b)
        return "";
    std::vector<std::string> x = tokens(a), y = tokens(b);
    if (x.empty() || y.empty())
        return "empty";
    for (const char *alone : MnemonicAlone)
        if (stem(x[0]) == alone)
            return x.size() == 1 && stem(y[0]) == alone ? "" : "differs";
    for (const Difference &d : Differences) {
        bool named = x[0] == d.mnemonic || (d.mnemonic[0] == 'v' && stem(x[0]) == d.mnemonic);
        if (!named && !(d.rule == Filler && a == d.mnemonic))
            continue;
        switch (d.rule) {
        case MnemonicOnly:
            return y[0] == x[0] ? "" : "differs";
        case OursPrefix:
            return y.size() > x.size() && std::equal(x.begin(), x.end(), y.begin()) ? "" : "differs";
        case Reordered: {
            std::vector<std::string> sx(x.begin() + 1, x.end()), sy(y.begin() + 1, y.end());
            std::sort(sx.begin(), sx.end());
            std::sort(sy.begin(), sy.end());
            return x[0] == y[0] && sx == sy ? "" : "differs";
        }
        case ZeroOperand: {
            // Without one zero register of the longer text, the two agree.
            std::vector<std::string> lx = x, ly = y;
            lx[0] = ly[0] = "";
            if (y[0] != d.theirs)
                return "differs";
            std::vector<std::string> &longer = lx.size() > ly.size() ? lx : ly, &shorter = lx.size() > ly.size() ? ly : lx;
            if (longer.size() != shorter.size() + 1)
                return "differs";
            for (size_t i = 1; i < longer.size(); i++) {
                std::vector<std::string> cut = longer;
                cut.erase(cut.begin() + (long)i);
                if (longer[i] == "zero" && cut == shorter)
                    return "";
            }
            return "differs";
        }
        case OtherName:
            x[0] = d.theirs;
            return x == y ? "" : "differs";
        case FirstOperand:
            return x.size() > 1 && y.size() > 1 && x[0] == y[0] && x[1] == y[1] ? "" : "differs";
        case Variant:
            return stem(x[0]) == stem(y[0]) && std::equal(x.begin() + 1, x.end(), y.begin() + 1, y.end()) ? ""
                                                                                                          : "differs";
        case Implicit:
            y.erase(std::remove(y.begin() + 1, y.end(), std::string(d.theirs)), y.end());
            return x == y ? "" : "differs";
        case ControlName:
            return x.size() == 3 && y.size() == 3 && x[0] == y[0] && x[1] == y[1] ? "" : "differs";
        case Filler:
            return !d.theirs || (" " + std::string(d.theirs) + " ").find(" " + y[0] + " ") != std::string::npos
                       ? ""
                       : "objdump decodes " + y[0];
        }
    }
    return "differs";
}

// objdump refuses encodings whose unused fields are not zero; each word
// comes in 32 variants with some of its fields cleared, and the first
// variant that objdump decodes is compared.
const u32 OperandFields[5] = {0x03E00000, 0x001F0000, 0x0000F800, 0x000007C0, 0x0000003F};
const u32 Variants = 32;

bool objdumpDecoded(const std::string &text)
{
    return text.rfind(".word", 0) != 0 && text.rfind("c0\t", 0) != 0 && text.rfind("c1\t", 0) != 0 &&
           text.rfind("c2\t", 0) != 0;
}

TEST(EeDisassembler, AgreesWithObjdumpWhereTheNotationsAgree)
{
    std::vector<Encoding> encodings = everyEncoding();
    std::vector<u32> words;
    for (const Encoding &e : encodings)
        for (u32 v = 0; v < Variants; v++) {
            u32 w = e.word;
            for (int f = 0; f < 5; f++)
                if (v & (1u << f))
                    w &= ~(OperandFields[f] & ~e.selector);
            words.push_back(w);
        }
    std::map<u32, std::string> theirs = objdump(words);
    ASSERT_EQ(theirs.size(), words.size());
    std::map<std::string, int> seen;
    for (size_t i = 0; i < words.size(); i += Variants) {
        for (size_t v = i; v < i + Variants; v++) {
            u32 pc = Base + (u32)v * 4;
            if (!objdumpDecoded(theirs[pc]))
                continue;
            std::string text = ours(words[v], pc);
            std::string mnemonic = tokens(normalise(text))[0];
            seen[mnemonic]++;
            seen[stem(mnemonic)]++;
            EXPECT_EQ(compare(text, theirs[pc]), "") << std::hex << words[v] << ": " << text << " | " << theirs[pc];
            break;
        }
    }
    // Every mnemonic of the tables met objdump at least once.
    for (const char *m : {"addiu", "lq", "sq", "mfc0", "bc0f", "tlbwi", "ei", "add.s", "c.le.s", "cvt.s.w", "bc1tl",
                          "qmfc2", "ctc2", "bc2t", "vaddx", "vmulq", "vopmsub", "vmaddaz", "vitof12", "vopmula",
                          "vmr32", "madd1", "plzcw", "psraw", "pmaxh", "qfsrv", "pcpyld", "pnor", "pexcw"})
        EXPECT_GT(seen[m], 0) << m;
}

} // namespace

namespace {

// Exact texts where the notation is ours alone.
TEST(EeDisassembler, ExactTexts)
{
    struct Case {
        u32 code, pc;
        const char *text;
    } cases[] = {
        {0x00000000, 0x00100000, "00100000:\tnop"},
        {0x00000040, 0x00100000, "00100000:\tsll\tzero, zero, 0x01"},
        {0x27BDFFF0, 0x00100008, "00100008:\taddiu\tsp, sp, 0xFFF0"},
        {0x1040FFFF, 0x00100010, "00100010:\tbeq\tv0, zero, 0x00100010"},
        {0x0C040000, 0x00100000, "00100000:\tjal\t0x00100000"},
        {0x0C040000, 0x20000000, "20000000:\tjal\t0x20100000"}, // the top bits come from the address
        {0x0040F809, 0x0, "00000000:\tjalr\tv0"},
        {0x00801809, 0x0, "00000000:\tjalr\tv1, a0"},
        {0x7FBF0000, 0x0, "00000000:\tsq\tra, 0x0000(sp)"},
        {0x46001000, 0x0, "00000000:\tadd.s\tf00, f02, f00"},
        {0xEC000000, 0x0, "00000000:\t?????"},                  // op 59, the HLE trap words
        {0x44200000, 0x0, "00000000:\tCOP1 ??"},
        {0x42000000, 0x0, "00000000:\tCOP0 ??"},
        {0x41040000, 0x0, "00000000:\tbc0f\t0x00000004"},      // rt 4 reads as 0
        {0x0000000F, 0x0, "00000000:\tSYNC"},
        {0x0000000C, 0x0, "00000000:\tsyscall ---"},
        {0xBC000000, 0x0, "00000000:\tcache   ---"},
        {0x04091234, 0x0, "00000000:\ttgeiu\tzero,0x1234"},
        {0x4004C800, 0x0, "00000000:\tmfc0\ta0, Perf"},
        {0x4BE31040, 0x0, "00000000:\tvaddx.xyzw  vf01, vf02, vf03x"},
        {0x4A031040, 0x0, "00000000:\tvaddx.  vf01, vf02, vf03x"},
        {0x4BE311FC, 0x0, "00000000:\tvmulaq.xyzw ACC vf02, Q"},
        {0x4BE311FE, 0x0, "00000000:\tvmulai.xyzw ACC vf02, I"},
        {0x4BE3123F, 0x0, "00000000:\tvmaddai.xyzw ACC vf02, I"},
        {0x4BE313BD, 0x0, "00000000:\tvsqrt"},
        {0x4BE31058, 0x0, "00000000:\tvmulx.xyzw  vf01,vf02,vf03x"},
        {0x4BE3105D, 0x0, "00000000:\tvmaxi.xyzw  vf01,vf02,I"},
        {0x4A000039, 0x0, "00000000:\tvcallmsr"},
        {0x4A000033, 0x0, "00000000:\tCOP2 ??"},
        {0x4A831040, 0x0, "00000000:\tvaddx.y  vf01, vf02, vf03x"},  // rs 20 is special1 too
        {0x4BE3103E, 0x0, "00000000:\tvaddaz.xyzw ACC,vf02,vf03z"}, // funct 62 is special2 too
        {0x70851801, 0x0, "00000000:\tmaddu\tv1, a0, a1"},
        {0x70851800, 0x0, "00000000:\tmadd\tv1, a0, a1"},
        {0x70051868, 0x0, "00000000:\tpabsw\tv1, a1"},
        {0x70851909, 0x0, "00000000:\tpmsubw\tv1, a0, a1"},
        {0x70001930, 0x0, "00000000:\tpmfhl.? \tv1"},
        {0x70051934, 0x0, "00000000:\tpsllh   \tv1, a1, 0x04"},
        {0x70000004 | 0x1F << 6, 0x0, "00000000:\tplzcw\tzero, zero"},
        {0x4A0007FF, 0x0, "00000000:\tCOP2 ??"},               // special2 index 127
        {0x4A0002FF, 0x0, "00000000:\tvnop"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(disEeInstruction(c.code, c.pc), c.text) << std::hex << c.code;
}

TEST(EeDisassembler, NamesTheTargetAndGivesBackTheInstructionWord)
{
    symClear();
    symAdd(0x00100010, "loop_start_with_a_name_of_exactly32");
    symAdd(0x00100000, "main");
    eeRegs.code = 0x12345678;
    EXPECT_STREQ(disEeInstruction(0x1040FFFF, 0x00100010),
                 "00100010:\tbeq\tv0, zero, 0x00100010 loop_start_with_a_name_of_exactl");
    EXPECT_STREQ(disEeInstruction(0x0C040000, 0x00100008), "00100008:\tjal\t0x00100000 main");
    EXPECT_EQ(eeRegs.code, 0x12345678u);
    symClear();
}

} // namespace
