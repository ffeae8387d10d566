// The 3DNow! roads of the FPU and COP2 translators, which this host cannot
// run: translated with the flag forced on and read back by binutils, each
// against the instruction sequence it must be. And the guard: with the
// host's own flags no translation emits a 3DNow! instruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/r5900/r5900.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/ee/compile.h"
#include "support/ee_guest.h"
#include "support/x86_disasm.h"
#include "vu/vu.h"

namespace {

// One instruction translated at a scratch position, then the MMX state
// ended as a block end does.
std::vector<u8> translate(u32 word, u32 threeDnow)
{
    // The emitted code is only read back, never run, so one buffer serves all calls. Each
    // translation follows the last and starts over at the front once fewer than 4096 bytes remain,
    // so a single translation has to fit in 4096 bytes. The result is a copy and outlives the
    // reuse.
    static u8 buffer[1 << 20];
    static size_t used;
    if (used > sizeof buffer - 4096) used = 0;
    u8 *start = buffer + used;
    // The flag is global to the translators, so the host's value is put back afterwards; the last
    // test relies on finding it unchanged. It must stay forced until recFlushMmx has run, because
    // the expected sequences include the closing femms.
    u32 saved = recHas3dnow;
    recHas3dnow = threeDnow;
    x86SetEmitPtr(start);
    recMmxInUse = 0;
    eeRegs.code = word;
    recCompilePc = 0x00100004;
    recBranchFlag = 0;
    // The top six bits pick the translator: 17 for the FPU, 18 for COP2, 28 for MMI.
    eeRecTables.primary[word >> 26]();
    recFlushMmx();
    recBranchFlag = 0;
    recHas3dnow = saved;
    std::vector<u8> bytes(start, x86EmitPtr);
    used += bytes.size();
    return bytes;
}

// Operands are dropped, so the sequences compare which instructions come in which order, not their
// registers or addresses. A line without operands, such as femms, has no space; find then gives
// npos and substr keeps the whole line.
std::string mnemonics(const std::vector<u8> &bytes)
{
    std::string out;
    for (const std::string &line : x86Disassemble(bytes)) {
        if (!out.empty()) out += ' ';
        out += line.substr(0, line.find(' '));
    }
    return out;
}

// Format 16 is single precision. For example, fpuS(3, 1, 2, 0) is add.s f3, f1, f2, or 0x460208C0.
u32 fpuS(u32 fd, u32 fs, u32 ft, u32 funct) { return 17u << 26 | 16u << 21 | ft << 16 | fs << 11 | fd << 6 | funct; }
// The lanes mask has x as 8, y as 4, z as 2 and w as 1, so 10 is xz and 15 is xyzw.
u32 special1(u32 lanes, u32 ft, u32 fs, u32 fd, u32 funct)
{
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | fd << 6 | funct;
}
// The seven-bit index is split: its upper five bits go where fd would be, its low two into the
// function field above 0x3C. Index 17 gives 4 in the fd field and function 0x3D.
u32 special2(u32 lanes, u32 ft, u32 fs, u32 idx)
{
    return 18u << 26 | 1u << 25 | lanes << 21 | ft << 16 | fs << 11 | (idx >> 2) << 6 | 0x3C | (idx & 3);
}

class Ee3dnowRoads : public ::testing::Test {
protected:
    // CPU 0 is the recompiler and 1 the interpreter, which TearDown selects again for the tests
    // that follow.
    void SetUp() override { ASSERT_TRUE(eeGuestUseCpu(0)); }
    void TearDown() override { eeGuestUseCpu(1); }
};

TEST_F(Ee3dnowRoads, EachTranslationIsTheSequenceItMustBe)
{
    // The flag tail of a four-lane result has one neg, sbb, inc group per lane. The first group
    // has no shl because w lands in bit 0; VMSUB.zw starts the same way, while the lone groups of
    // VMUL.y and VMADDq.x do shift.
    const std::string MAC_XYZW = "xor xor xor mov neg sbb inc or mov neg sbb inc shl or mov neg sbb inc shl or mov neg sbb "
                                 "inc shl or mov";
    struct Case {
        const char *name;
        u32 word;
        std::string sequence;
    } const cases[] = {
        {"ADD.S", fpuS(3, 1, 2, 0), "movd pfadd movd femms"},
        {"SUB.S", fpuS(3, 1, 2, 1), "movd pfsub movd femms"},
        {"MULA.S", fpuS(0, 1, 2, 26), "movd pfmul movd femms"},
        {"MADD.S", fpuS(3, 1, 2, 28), "movd pfmul pfadd movd femms"},
        {"MSUB.S", fpuS(3, 1, 2, 29), "movd pfmul movd pfsub movd femms"},
        {"DIV.S", fpuS(3, 1, 2, 3), "mov shl je movd pfrcp pfrcpit1 movd pfrcpit2 pfmul movd femms"},
        {"SQRT.S", fpuS(3, 0, 2, 4),
         "mov cmp jae movd pand pfrsqrt movq pfmul pfrsqit1 pfrcpit2 pfmul movd jmp cmp jne mov femms"},
        {"RSQRT.S", fpuS(3, 1, 2, 22), "mov add cmp jae movd pand pfrsqrt movq pfmul pfrsqit1 pfrcpit2 movd pfmul movd femms"},
        {"CVT.S.W", 17u << 26 | 20u << 21 | 1u << 11 | 3u << 6 | 32, "pi2fd movd femms"},
        {"CVT.W.S", fpuS(3, 1, 0, 36), "pf2id movd femms"},
        {"MAX.S", fpuS(3, 1, 2, 40), "movd pfmax movd femms"},
        {"MIN.S", fpuS(3, 1, 2, 41), "movd pfmin movd femms"},
        {"C.EQ.S", fpuS(0, 1, 2, 50), "movd pfcmpeq movd and mov and or mov femms"},
        {"C.LT.S", fpuS(0, 1, 2, 52), "movd pfcmpge movd and xor mov and or mov femms"},
        {"C.LE.S", fpuS(0, 1, 2, 54), "movd pfcmpgt movd and xor mov and or mov femms"},
        {"VADD.xyzw", special1(15, 2, 1, 3, 40), "movq movq pfadd pfadd movq movq " + MAC_XYZW + " femms"},
        {"VMUL.y", special1(4, 2, 1, 3, 42), "movq pfmul punpckhdq movd xor xor xor mov neg sbb inc shl or mov femms"},
        {"VMADDq.x", special1(8, 0, 1, 3, 33),
         "movq movd punpckldq pfmul pfadd movd xor xor xor mov neg sbb inc shl or mov femms"},
        {"VMSUB.zw", special1(3, 2, 1, 3, 45), "movq pfmul movq pfsub movq movq xor xor xor mov neg sbb inc or mov "
                                               "neg sbb inc shl or mov femms"},
        {"VMAXbc.xz", special1(10, 2, 1, 3, 17), "movq movq movd punpckldq pfmax pfmax movd movd femms"},
        {"VITOF4.xyzw", special2(15, 3, 1, 17), "movq movq pi2fd pfmul pi2fd pfmul movq movq femms"},
        {"VFTOI0.xy", special2(12, 3, 1, 20), "pf2id movq femms"},
        {"VFTOI12.w", special2(1, 3, 1, 22), "movq pfmul pf2id punpckhdq movd femms"},
        {"VOPMULA", special2(14, 2, 1, 46),
         "movd movd psllq psllq movd movd por por pfmul movd pfmul movq movd femms"},
        {"VOPMSUB", special1(14, 2, 1, 3, 46),
         "movd movd psllq psllq movd movd por por pfmul movd pfmul movq movq pfsub pfsub movq movd femms"},
        {"VDIV", special2(0, 2, 1, 56), "movd pfrcp pfrcpit1 movd pfrcpit2 pfmul movd femms"},
        {"VSQRT", special2(0, 2, 0, 57), "movd pand pfrsqrt movq pfmul pfrsqit1 pfrcpit2 pfmul movd femms"},
        {"VRSQRT", special2(0, 2, 1, 58), "movd pand pfrsqrt movq pfmul pfrsqit1 pfrcpit2 movd pfmul movd femms"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.sequence, mnemonics(translate(c.word, CPUID_EXT_3DNOW))) << c.name;
}

// ADD.S byte by byte: MOVD MM0, [fs]; PFADD MM0, [ft]; MOVD [fd], MM0;
// FEMMS. VMADDq takes Q, not I.
TEST_F(Ee3dnowRoads, TheBytesOfAddAndTheOperandOfAQForm)
{
    std::vector<u8> expected;
    // Operands are absolute 32-bit addresses known only at run time, appended low byte first:
    // 0x08123456 becomes 56 34 12 08.
    auto addr = [&](const void *p) {
        u32 v = (u32)(uintptr_t)p;
        for (int i = 0; i < 4; i++) expected.push_back((u8)(v >> (8 * i)));
    };
    expected.insert(expected.end(), {0x0F, 0x6E, 0x05});
    addr(&eeFpuRegs.fpr[1]);
    expected.insert(expected.end(), {0x0F, 0x0F, 0x05});
    addr(&eeFpuRegs.fpr[2]);
    // 3DNow! instructions share the 0F 0F prefix and carry the byte that names the operation after
    // the operand, so PFADD's 9E follows the address.
    expected.push_back(0x9E);
    expected.insert(expected.end(), {0x0F, 0x7E, 0x05});
    addr(&eeFpuRegs.fpr[3]);
    expected.insert(expected.end(), {0x0F, 0x0E});
    EXPECT_EQ(expected, translate(fpuS(3, 1, 2, 0), CPUID_EXT_3DNOW));

    std::vector<std::string> lines = x86Disassemble(translate(special1(8, 0, 1, 3, 33), CPUID_EXT_3DNOW));
    char q[32];
    // The address is written as the disassembler prints it, in lower-case hex without padding, and
    // looked for in the second instruction, the movd that loads the scalar.
    std::snprintf(q, sizeof q, "0x%x", (u32)(uintptr_t)&vu0State.regs.vi[VU_Q]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::string::npos, lines[1].find(q)) << lines[1];
}

// Every FPU, MMI and COP2 slot translated with the host's own flags (and,
// for the 128-bit forms, without SSE too): binutils finds no 3DNow!
// instruction in any of it.
TEST_F(Ee3dnowRoads, WithTheHostsFlagsNoTranslationEmitsThem)
{
    ASSERT_EQ(0u, recHas3dnow) << "this host has 3DNow!: the guard means nothing here";
    std::vector<u8> all;
    auto add = [&](u32 word) {
        std::vector<u8> b = translate(word, recHas3dnow);
        all.insert(all.end(), b.begin(), b.end());
    };
    for (u32 rs = 0; rs < 32; rs++)
        for (u32 funct = 0; funct < 64; funct++) add(17u << 26 | rs << 21 | 2u << 16 | 1u << 11 | 3u << 6 | funct);
    // MMI sweeps the sa field as well, since several function codes use it to select the actual
    // instruction.
    for (u32 funct = 0; funct < 64; funct++)
        for (u32 sa = 0; sa < 32; sa++) add(28u << 26 | 5u << 21 | 6u << 16 | 7u << 11 | sa << 6 | funct);
    for (u32 rs = 0; rs < 32; rs++) add(18u << 26 | rs << 21 | 2u << 16 | 1u << 11);
    // Function codes 60 to 63 are left out because they mark the special2 encoding, whose 128
    // indexes the next loop covers.
    for (u32 funct = 0; funct < 60; funct++) add(special1(15, 2, 1, 3, funct));
    for (u32 idx = 0; idx < 128; idx++) add(special2(15, 2, 1, idx));
    // Opcodes 49 and 57 are lwc1 and swc1, the FPU's load and store, which lie outside the opcode
    // 17 sweep.
    add(49u << 26 | 4u << 21 | 1u << 16);
    add(57u << 26 | 4u << 21 | 1u << 16);
    std::vector<std::string> lines = x86Disassemble(all);
    // Without a floor on the line count, an empty or cut-short disassembly would let the loop
    // below pass without checking anything.
    ASSERT_GT(lines.size(), 1000u);
    for (const std::string &line : lines) {
        std::string m = line.substr(0, line.find(' '));
        // The pf prefix covers the packed float operations including pf2id; pi2fd and femms do not
        // share it and are named separately.
        bool threeDnow = m.compare(0, 2, "pf") == 0 || m == "pi2fd" || m == "femms";
        EXPECT_FALSE(threeDnow) << line;
        EXPECT_NE("(bad)", m) << "the emitted code does not disassemble";
    }
}

} // namespace
