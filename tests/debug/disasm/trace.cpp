// The trace disassemblers (verbose EE, IOP, VU micro): their exact lines,
// the bound of the shared buffer, and the IOP one against objdump on the
// words of our IOP guest programs.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/r5900/r5900.h"
#include "debug/disasm/disasm.h"
#include "debug/symbols.h"
#include "iop/iop_cpu.h"
#include "support/paths.h"
#include "vu/vu.h"

namespace {

class TraceDisassembler : public ::testing::Test {
protected:
    void SetUp() override
    {
        eeRegs = EeRegisters();
        iopRegs = IopRegisters();
        vu0State.regs = VuRegisters();
        symClear();
    }
    void TearDown() override { symClear(); }
};

TEST_F(TraceDisassembler, VerboseEeLines)
{
    eeRegs.gpr[29].UL[0] = 0x70003F00;
    eeRegs.gpr[29].UL[1] = 0x00000001;
    eeRegs.gpr[4].UL[0] = 0x12345678;
    eeRegs.gpr[4].UL[1] = 0x9ABCDEF0;
    eeRegs.gpr[31].UL[0] = 0x00100040;
    struct Case {
        u32 code, pc;
        const char *line;
    } cases[] = {
        {0x00000000, 0x00100000, "00100000 00000000: NOP    ,"},
        {0x27BDFFF0, 0x00100008, "00100008 27bdfff0: ADDIU  , 00000001_70003f00 (sp), 70003f00 (sp), fff0 (65520),"},
        {0x0004113F, 0x0, "00000000 0004113f: DSRA32 , 00000000_00000000 (v0), 9abcdef0_12345678 (a0), 24 (36),"},
        {0x0C040000, 0x00100000, "00100000 0c040000: JAL    , 00100000, 00100040 (ra), main"},
        {0xC0000000, 0x0, "00000000 c0000000: *** Bad OP ***,"},
        {0x0000000C | 0x1234 << 6, 0x0, "00000000 00048d0c: SYSCALL, 00001234,"},
        {0xBC9F0010, 0x0, "00000000 bc9f0010: CACHE  , 1f, 0010 (12345678 (a0)),"},
        {0x1480FFFF, 0x00200000, "00200000 1480ffff: BNE    , 9abcdef0_12345678 (a0), 00000000_00000000 (r0), 00200000,"},
        {0x44840800, 0x0, "00000000 44840800: MTC1   , 0.000000 (FPR1), 9abcdef0_12345678 (a0),"},
        {0x48000000, 0x0, "00000000 48000000: *** Bad OP ***,"}, // COP2 rs 0
        {0x4BE313BD, 0x0, "00000000 4be313bd: VSQRT  , Q w=0.000000 (VF03),"},
        {0x70000930, 0x0, "00000000 70000930: *** Bad OP ***,"}, // PMFHL is not decoded here
    };
    symAdd(0x00100000, "main");
    for (const Case &c : cases)
        EXPECT_STREQ(disEeVerbose(c.code, c.pc), c.line) << std::hex << c.code;
}

TEST_F(TraceDisassembler, AVectorLineIsCutAtTheBuffer)
{
    for (int r = 0; r < 32; r++)
        for (int lane = 0; lane < 4; lane++)
            vu0State.regs.vf[r][lane] = -FLT_MAX;
    for (float &a : vu0State.regs.acc)
        a = -FLT_MAX;
    memset(disTraceBuffer + DIS_TRACE_SIZE - 1, 0x55, 1);
    const char *line = disEeVerbose(0x4BE31048, 0x00100000); // VMADDx: two vectors, ACC and a lane
    EXPECT_EQ(line, disTraceBuffer);
    EXPECT_EQ(strlen(line), (size_t)DIS_TRACE_SIZE - 1);
    EXPECT_EQ(std::string(line).rfind("00100000 4be31048: VMADDx , w=-3402823", 0), 0u) << line;
    // The next line starts afresh.
    EXPECT_STREQ(disEeVerbose(0, 0x10), "00000010 00000000: NOP    ,");
}

TEST_F(TraceDisassembler, IopLines)
{
    iopRegs.gpr[2] = 0x80001234;
    iopRegs.hi = 0xAABBCCDD;
    struct Case {
        u32 code, pc;
        const char *line;
    } cases[] = {
        {0x00000000, 0xBFC00000, "bfc00000 00000000: NOP    ,"},
        {0x2442FFFF, 0x0, "00000000 2442ffff: ADDIU  , 80001234 (v0), 80001234 (v0), ffff (65535),"},
        {0x1440FFFF, 0x00012340, "00012340 1440ffff: BNE    , 80001234 (v0), 00000000 (r0), 00012340,"},
        {0x00401011, 0x0, "00000000 00401011: MTHI   , aabbccdd (hi), 80001234 (v0),"},
        {0x40026000, 0x0, "00000000 40026000: MFC0   , 80001234 (v0), 00000000 (Status),"},
        {0x4002C800, 0x0, "00000000 4002c800: MFC0   , 80001234 (v0), 00000000 (*RES* ),"},
        {0x4A180001, 0x0, "00000000 4a180001: RTPS   ,"},
        {0xFC000000, 0x0, "00000000 fc000000: *** Bad OP ***,"},
        {0x0000000D, 0x0, "00000000 0000000d: BREAK  ,"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(disIopTable[c.code >> 26](c.code, c.pc), c.line) << std::hex << c.code;
}

TEST_F(TraceDisassembler, VuMicroNames)
{
    struct Case {
        bool upper;
        u32 code;
        const char *line;
    } cases[] = {
        {true, 0x000002FF, "00000008 000002ff: VU_NOP ,"},
        {true, 0x01EF1828, "00000008 01ef1828: VU_ADD ,"},
        {true, 0x0000007C, "00000008 0000007c: VU_SUBx,"},   // FD_00 slot 1
        {true, 0x0000023E, "00000008 0000023e: VU_MADDAi,"},  // FD_10 slot 8
        {true, 0x00000030, "00000008 00000030: *** Bad OP ***,"},
        {false, 0x800006FC, "00000008 800006fc: VU_XGKICK,"},
        {false, 0x80000030, "00000008 80000030: VU_IADD,"},
        {false, 0x04000000, "00000008 04000000: *** Bad OP ***,"},
        {false, 0x40000000, "00000008 40000000: VU_B   ,"},
    };
    for (const Case &c : cases) {
        const DisTraceOp *tables[2] = {c.upper ? disVu0UpperTable : disVu0LowerTable,
                                       c.upper ? disVu1UpperTable : disVu1LowerTable};
        for (const DisTraceOp *table : tables) {
            const char *line = table[c.upper ? c.code & 0x3F : c.code >> 25](c.code, 8);
            EXPECT_STREQ(line, c.line) << std::hex << c.code;
        }
    }
}

// Every word of our IOP guest programs: the mnemonic objdump reads, and
// each register objdump names among ours.
TEST_F(TraceDisassembler, IopAgreesWithObjdumpOnTheGuestPrograms)
{
    const std::set<std::string> gprs = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                        "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                        "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra", "s8"};
    std::string dir = std::string(VORNA_GUEST_DIR) + "/iop";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    int words = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".elf"))
            continue;
        std::string out = makeTempDir("iopdis") + "/text.txt";
        std::string command = "mipsel-linux-gnu-objdump -d -M no-aliases '" + dir + "/" + name + "' > '" + out + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            unsigned address, word;
            int used = 0;
            if (sscanf(line.c_str(), " %x: %8x %n", &address, &word, &used) != 2 || !used)
                continue;
            std::istringstream rest(line.substr(used));
            std::string mnemonic, operands;
            rest >> mnemonic;
            std::getline(rest, operands);
            if (mnemonic == ".word") // data between the routines
                continue;
            // objdump keeps these two aliases even when asked not to.
            if (mnemonic == "negu" || mnemonic == "neg")
                mnemonic = mnemonic == "negu" ? "subu" : "sub";
            // Opcode 59 is ours: the HLE trap words.
            if (mnemonic == "swc3")
                mnemonic = "hle";
            // Texts that show no register (the GTE moves into the GTE among them).
            // Jump targets are numbers that may read like register names.
            static const std::set<std::string> bare = {"hle", "mtc2", "ctc2", "syscall", "break", "rfe", "j", "jal"};
            if (bare.count(mnemonic))
                operands.clear();
            std::string ours = disIopTable[word >> 26](word, address);
            SCOPED_TRACE(name + ": " + line + " | " + ours);
            std::string oursMnemonic = ours.substr(19, ours.find(',', 19) - 19);
            while (!oursMnemonic.empty() && oursMnemonic.back() == ' ')
                oursMnemonic.pop_back();
            std::string lower;
            for (char c : oursMnemonic)
                lower += (char)tolower((unsigned char)c);
            // objdump knows no GTE command by name ("c2 <bits>").
            static const std::set<std::string> gte = {"rtps", "nclip", "op", "dpcs", "intpl", "mvmva", "ncds", "cdp",
                                                      "ncdt", "nccs", "cc", "ncs", "nct", "sqr", "dcpl", "dpct",
                                                      "avsz3", "avsz4", "rtpt", "gpf", "gpl", "ncct"};
            if (mnemonic == "c2") {
                EXPECT_TRUE(gte.count(lower)) << lower;
                continue;
            }
            EXPECT_EQ(word == 0 ? std::string("sll") : lower, mnemonic);
            for (char &c : operands)
                if (c == ',' || c == '(' || c == ')')
                    c = ' ';
            std::istringstream ops(operands);
            for (std::string op; ops >> op;) {
                if (op == "s8")
                    op = "fp";
                if (op == "zero")
                    op = "r0";
                if (gprs.count(op) && word != 0) {
                    EXPECT_NE(ours.find("(" + op + ")"), std::string::npos) << op;
                }
            }
            words++;
        }
    }
    closedir(d);
    EXPECT_GT(words, 0);
}

} // namespace
