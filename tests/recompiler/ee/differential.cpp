// The recompiler against the interpreter: the same code from the same state
// under both back ends must leave the same registers, pc, cycle and Count,
// and the same memory. Translated code runs whole blocks, so the
// interpreter is stepped to the instruction count the blocks reached.
#include <gtest/gtest.h>

#include <cstring>

#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "recompiler/x86/cpuid.h"
#include "recompiler/ee/rec_ee.h"
#include "support/ee_guest.h"
#include "tests/recompiler/ee/rec_harness.h"

namespace {

using namespace eerec;

void useCpu(int cpu)
{
    config.Cpu = cpu;
    eeCpu = cpu ? &eeCpuInterpreter : &eeCpuRecompiler;
}

class EeDifferential : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestUseCpu(0));
        ASSERT_TRUE(eeGuestReset());
    }
    void TearDown() override
    {
        eeGuestUseCpu(1);
        useCpu(1);
    }

    // The recompiler translates as for a host without SSE (the FPU's x87
    // road) while set.
    bool withoutSse = false;

    // Seeds both runs alike from `seed`, runs `blocks` translated blocks and
    // then the interpreter to the same count; returns the first difference.
    std::string run(const std::vector<u32> &code, u32 seed, int blocks, void (*setup)() = nullptr)
    {
        u32 state;
        auto seedRun = [&](int cpu) {
            useCpu(cpu);
            state = seed;
            std::memset(&eeRegs, 0, sizeof eeRegs);
            eeRegs.cp0[EE_CP0_STATUS] = 0x10900000;
            eeRegs.cp0[EE_CP0_PRID] = 0x00002E20;
            eeRegs.cycle = 1000;
            eeRegs.cp0[EE_CP0_COUNT] = 2000;
            seedMachine(state, code);
            if (setup) setup();
        };
        seedRun(0);
        const u32 features = cpuidInfo.features;
        if (withoutSse) cpuidInfo.features &= ~CPUID_SSE;
        for (int i = 0; i < blocks; i++) eeCpu->executeBlock();
        cpuidInfo.features = features;
        MachineState rec = capture();
        u32 ran = eeRegs.cycle - 1000;
        seedRun(1);
        while (eeRegs.cycle - 1000 < ran) eeCpu->step();
        MachineState interp = capture();
        return difference(interp, rec);
    }

    // The difference after the first block that shows one, with where that
    // block started and the region's words.
    std::string firstDifference(const std::vector<u32> &code, u32 seed, int blocks)
    {
        for (int n = 1; n <= blocks; n++) {
            u32 start = CODE_BASE;
            if (n > 1) {
                run(code, seed, n - 1);
                start = eeRegs.pc;
            }
            std::string diff = run(code, seed, n);
            if (diff.empty()) continue;
            char text[64];
            std::snprintf(text, sizeof text, " in block %d from %08x; code:", n, start);
            diff += text;
            for (u32 w : code) {
                std::snprintf(text, sizeof text, " %08x", w);
                diff += text;
            }
            return diff;
        }
        return "";
    }
};

// Every integer instruction alone in a block (closed by a jump back), over
// many operand sets: r0 in any field, immediates of 0, the special values.
TEST_F(EeDifferential, EveryIntegerInstructionAloneInABlock)
{
    struct Form {
        const char *name;
        u32 op;        // primary opcode
        u32 funct;     // SPECIAL/REGIMM selector, or ~0 for an I-type
        enum { R, I, Load, Store, Branch, Regimm, Jump } shape;
    };
    const Form forms[] = {
        {"SLL", 0, 0, Form::R},      {"SRL", 0, 2, Form::R},     {"SRA", 0, 3, Form::R},
        {"SLLV", 0, 4, Form::R},     {"SRLV", 0, 6, Form::R},    {"SRAV", 0, 7, Form::R},
        {"MOVZ", 0, 10, Form::R},    {"MOVN", 0, 11, Form::R},   {"MFHI", 0, 16, Form::R},
        {"MTHI", 0, 17, Form::R},    {"MFLO", 0, 18, Form::R},   {"MTLO", 0, 19, Form::R},
        {"DSLLV", 0, 20, Form::R},   {"DSRLV", 0, 22, Form::R},  {"DSRAV", 0, 23, Form::R},
        {"MULT", 0, 24, Form::R},    {"MULTU", 0, 25, Form::R},  {"DIV", 0, 26, Form::R},
        {"DIVU", 0, 27, Form::R},    {"ADD", 0, 32, Form::R},    {"ADDU", 0, 33, Form::R},
        {"SUB", 0, 34, Form::R},     {"SUBU", 0, 35, Form::R},   {"AND", 0, 36, Form::R},
        {"OR", 0, 37, Form::R},      {"XOR", 0, 38, Form::R},    {"NOR", 0, 39, Form::R},
        {"MFSA", 0, 40, Form::R},    {"MTSA", 0, 41, Form::R},   {"SLT", 0, 42, Form::R},
        {"SLTU", 0, 43, Form::R},    {"DADD", 0, 44, Form::R},   {"DADDU", 0, 45, Form::R},
        {"DSUB", 0, 46, Form::R},    {"DSUBU", 0, 47, Form::R},  {"DSLL", 0, 56, Form::R},
        {"DSRL", 0, 58, Form::R},    {"DSRA", 0, 59, Form::R},   {"DSLL32", 0, 60, Form::R},
        {"DSRL32", 0, 62, Form::R},  {"DSRA32", 0, 63, Form::R}, {"BREAK", 0, 13, Form::R},
        {"SYNC", 0, 15, Form::R},    {"ADDI", 8, 0, Form::I},    {"ADDIU", 9, 0, Form::I},
        {"SLTI", 10, 0, Form::I},    {"SLTIU", 11, 0, Form::I},  {"ANDI", 12, 0, Form::I},
        {"ORI", 13, 0, Form::I},     {"XORI", 14, 0, Form::I},   {"LUI", 15, 0, Form::I},
        {"DADDI", 24, 0, Form::I},   {"DADDIU", 25, 0, Form::I}, {"LB", 32, 0, Form::Load},
        {"LH", 33, 0, Form::Load},   {"LWL", 34, 0, Form::Load}, {"LW", 35, 0, Form::Load},
        {"LBU", 36, 0, Form::Load},  {"LHU", 37, 0, Form::Load}, {"LWR", 38, 0, Form::Load},
        {"LWU", 39, 0, Form::Load},  {"LDL", 26, 0, Form::Load}, {"LDR", 27, 0, Form::Load},
        {"LQ", 30, 0, Form::Load},   {"LD", 55, 0, Form::Load},  {"SB", 40, 0, Form::Store},
        {"SH", 41, 0, Form::Store},  {"SWL", 42, 0, Form::Store}, {"SW", 43, 0, Form::Store},
        {"SDL", 44, 0, Form::Store}, {"SDR", 45, 0, Form::Store}, {"SWR", 46, 0, Form::Store},
        {"SQ", 31, 0, Form::Store},  {"SD", 63, 0, Form::Store}, {"BEQ", 4, 0, Form::Branch},
        {"BNE", 5, 0, Form::Branch}, {"BLEZ", 6, 0, Form::Branch}, {"BGTZ", 7, 0, Form::Branch},
        {"BEQL", 20, 0, Form::Branch}, {"BNEL", 21, 0, Form::Branch}, {"BLEZL", 22, 0, Form::Branch},
        {"BGTZL", 23, 0, Form::Branch}, {"BLTZ", 1, 0, Form::Regimm}, {"BGEZ", 1, 1, Form::Regimm},
        {"BLTZL", 1, 2, Form::Regimm}, {"BGEZL", 1, 3, Form::Regimm}, {"BLTZAL", 1, 16, Form::Regimm},
        {"BGEZAL", 1, 17, Form::Regimm}, {"BLTZALL", 1, 18, Form::Regimm}, {"BGEZALL", 1, 19, Form::Regimm},
        {"MTSAB", 1, 24, Form::Regimm}, {"MTSAH", 1, 25, Form::Regimm}, {"J", 2, 0, Form::Jump},
        {"JAL", 3, 0, Form::Jump},   {"JR", 0, 8, Form::Jump},   {"JALR", 0, 9, Form::Jump},
    };
    u32 state = 0x2468ACE1;
    for (const Form &form : forms) {
        for (int n = 0; n < 160; n++) {
            u32 f = xorshift(state);
            u32 rs = f & 31, rt = (f >> 5) & 31, rd = (f >> 10) & 31, sa = (f >> 15) & 31;
            // Small shift amounts and immediates of 0 come up often.
            if (n % 4 == 0) sa = 0;
            u32 imm = n % 5 == 0 ? 0 : f >> 16;
            u32 base = (f & 0x100000) ? BASE_B : BASE_A;
            // Slot 0 the instruction, 1 its delay slot, 2-3 the jump back.
            u32 offset = (xorshift(state) % 4) - 1;
            u32 word = 0;
            switch (form.shape) {
            case Form::R: word = rType(rs, rt, destination(rd), sa, form.funct); break;
            case Form::I: word = iType(form.op, rs, destination(rt), imm); break;
            case Form::Load: word = iType(form.op, base, destination(rt), memOffset(imm)); break;
            case Form::Store: word = iType(form.op, base, rt, memOffset(imm)); break;
            case Form::Branch: word = iType(form.op, rs, rt, offset); break;
            case Form::Regimm: word = iType(1, rs, form.funct, offset); break;
            case Form::Jump:
                word = form.op ? form.op << 26 | ((CODE_BASE + 4 * (f % 4)) >> 2)
                               : rType(LINK, 0, form.funct == 9 && (f & 1) ? (u32)LINK : 0u, 0, form.funct);
                break;
            }
            // A delay slot that shows whether it ran.
            u32 delay = iType(9, 2, 2, 1); // ADDIU v0, v0, 1
            std::vector<u32> code = {word, delay, 2u << 26 | (CODE_BASE >> 2), 0};
            std::string diff = run(code, f, 1);
            ASSERT_EQ("", diff) << form.name << " word " << std::hex << word;
        }
    }
}

// The divisions' edges, where the host's own division would trap or where
// HI and LO must stay: the same under both back ends, and as the guest
// expects.
TEST_F(EeDifferential, DivisionEdges)
{
    struct Case {
        const char *what;
        u32 funct; // DIV 26, DIVU 27
        u64 rs, rt;
        u64 lo, hi;
    } const cases[] = {
        {"DIV -2^31 by -1 wraps", 26, 0xFFFFFFFF80000000ull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFF80000000ull, 0},
        {"DIV by -1", 26, 7, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFF9ull, 0},
        {"DIV by zero leaves HI and LO", 26, 5, 0, 0x1111, 0x2222},
        {"DIVU by zero leaves HI and LO", 27, 5, 0, 0x1111, 0x2222},
        {"DIV truncates toward zero", 26, 0xFFFFFFFFFFFFFFF9ull, 2, 0xFFFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFFFull},
        {"DIVU of all ones sign-extends its results", 27, 0xFFFFFFFF, 1, 0xFFFFFFFFFFFFFFFFull, 0},
    };
    static const Case *current;
    for (const Case &c : cases) {
        current = &c;
        std::vector<u32> code = {rType(4, 5, 0, 0, c.funct), 2u << 26 | (CODE_BASE >> 2), 0};
        std::string diff = run(code, 77, 1, [] {
            eeRegs.gpr[4].UD[0] = current->rs;
            eeRegs.gpr[5].UD[0] = current->rt;
            eeRegs.lo.UD[0] = 0x1111;
            eeRegs.hi.UD[0] = 0x2222;
        });
        EXPECT_EQ("", diff) << c.what;
        EXPECT_EQ(c.lo, eeRegs.lo.UD[0]) << c.what;
        EXPECT_EQ(c.hi, eeRegs.hi.UD[0]) << c.what;
    }
}

// Every FPU, MMI and COP2 instruction alone in a block, over many operand
// sets (the FPU's with their IEEE edges), on the roads with and without SSE.
TEST_F(EeDifferential, EveryCoprocessorAndMmiInstructionAloneInABlock)
{
    struct Form {
        const char *name;
        u32 word; // the fixed bits; the register fields are drawn
        u32 drawn; // the bits filled at random
    };
    const u32 FPU_S = 17u << 26 | 16u << 21, FIELDS = 0x001FFFC0, MMI = 28u << 26, REGS = 0x03FFF800;
    const u32 COP2 = 18u << 26 | 1u << 25, LANES = 0x01E00000;
    auto mmi0 = [](u32 sa) { return 28u << 26 | sa << 6 | 8; };
    auto mmi1 = [](u32 sa) { return 28u << 26 | sa << 6 | 40; };
    auto mmi2 = [](u32 sa) { return 28u << 26 | sa << 6 | 9; };
    auto mmi3 = [](u32 sa) { return 28u << 26 | sa << 6 | 41; };
    auto special2 = [](u32 idx) { return 18u << 26 | 1u << 25 | (idx >> 2) << 6 | 0x3C | (idx & 3); };
    const Form forms[] = {
        {"MFC1", 17u << 26, 0x001FF800},
        {"CFC1 31", 17u << 26 | 2u << 21 | 31u << 11, 0x001F0000},
        {"CFC1", 17u << 26 | 2u << 21, 0x001FF800},
        {"MTC1", 17u << 26 | 4u << 21, 0x001FF800},
        {"CTC1 31", 17u << 26 | 6u << 21 | 31u << 11, 0x001F0000},
        {"CTC1", 17u << 26 | 6u << 21, 0x001FF800},
        {"SQRT.S", FPU_S | 4, FIELDS}, {"RSQRT.S", FPU_S | 22, FIELDS}, {"MADD.S", FPU_S | 28, FIELDS},
        {"MADDA.S", FPU_S | 30, FIELDS}, {"CVT.W.S", FPU_S | 36, FIELDS},
        {"ADD.S", FPU_S | 0, FIELDS}, {"SUB.S", FPU_S | 1, FIELDS}, {"MUL.S", FPU_S | 2, FIELDS},
        {"DIV.S", FPU_S | 3, FIELDS}, {"ABS.S", FPU_S | 5, FIELDS}, {"MOV.S", FPU_S | 6, FIELDS},
        {"NEG.S", FPU_S | 7, FIELDS}, {"ADDA.S", FPU_S | 24, FIELDS}, {"SUBA.S", FPU_S | 25, FIELDS},
        {"MULA.S", FPU_S | 26, FIELDS}, {"MSUB.S", FPU_S | 29, FIELDS}, {"MSUBA.S", FPU_S | 31, FIELDS},
        {"MAX.S", FPU_S | 40, FIELDS}, {"MIN.S", FPU_S | 41, FIELDS}, {"C.F.S", FPU_S | 48, FIELDS},
        {"C.EQ.S", FPU_S | 50, FIELDS}, {"C.LT.S", FPU_S | 52, FIELDS}, {"C.LE.S", FPU_S | 54, FIELDS},
        {"CVT.S.W", 17u << 26 | 20u << 21 | 32, FIELDS},
        {"LWC1", 49u << 26 | (u32)BASE_A << 21, 0x001FFFFF}, {"SWC1", 57u << 26 | (u32)BASE_B << 21, 0x001FFFFF},
        {"PADDW", mmi0(0), REGS}, {"PSUBW", mmi0(1), REGS}, {"PCGTW", mmi0(2), REGS}, {"PMAXW", mmi0(3), REGS},
        {"PADDH", mmi0(4), REGS}, {"PSUBH", mmi0(5), REGS}, {"PCGTH", mmi0(6), REGS}, {"PMAXH", mmi0(7), REGS},
        {"PADDB", mmi0(8), REGS}, {"PSUBB", mmi0(9), REGS}, {"PCGTB", mmi0(10), REGS},
        {"PADDSW", mmi0(16), REGS}, {"PSUBSW", mmi0(17), REGS}, {"PEXTLW", mmi0(18), REGS},
        {"PADDSH", mmi0(20), REGS}, {"PSUBSH", mmi0(21), REGS}, {"PADDSB", mmi0(24), REGS},
        {"PSUBSB", mmi0(25), REGS}, {"PCEQW", mmi1(2), REGS}, {"PMINW", mmi1(3), REGS},
        {"PCEQH", mmi1(6), REGS}, {"PMINH", mmi1(7), REGS}, {"PCEQB", mmi1(10), REGS},
        {"PEXTUW", mmi1(18), REGS}, {"PADDUH", mmi1(20), REGS}, {"PADDUB", mmi1(24), REGS},
        {"PMFHI", mmi2(8), REGS}, {"PMFLO", mmi2(9), REGS}, {"PCPYLD", mmi2(14), REGS},
        {"PAND", mmi2(18), REGS}, {"PXOR", mmi2(19), REGS}, {"PMTHI", mmi3(8), REGS},
        {"PMTLO", mmi3(9), REGS}, {"PCPYUD", mmi3(14), REGS}, {"POR", mmi3(18), REGS},
        {"PNOR", mmi3(19), REGS}, {"PCPYH", mmi3(27), REGS},
        {"PSLLH", MMI | 52, REGS | 0x7C0}, {"PSRLH", MMI | 54, REGS | 0x7C0}, {"PSRAH", MMI | 55, REGS | 0x7C0},
        {"PSLLW", MMI | 60, REGS | 0x7C0}, {"PSRLW", MMI | 62, REGS | 0x7C0}, {"PSRAW", MMI | 63, REGS | 0x7C0},
        {"MFHI1", MMI | 16, REGS}, {"MTHI1", MMI | 17, REGS}, {"MFLO1", MMI | 18, REGS},
        {"MTLO1", MMI | 19, REGS}, {"MULT1", MMI | 24, REGS}, {"MULTU1", MMI | 25, REGS},
        {"DIV1", MMI | 26, REGS}, {"DIVU1", MMI | 27, REGS}, {"MADD", MMI | 0, REGS}, {"PLZCW", MMI | 4, REGS},
        {"QMFC2", 18u << 26 | 1u << 21, 0x001FF800}, {"QMTC2", 18u << 26 | 5u << 21, 0x001FF800},
        {"CTC2", 18u << 26 | 6u << 21, 0x001F7800}, {"CFC2", 18u << 26 | 2u << 21, 0x001F7800},
        {"BC2", 18u << 26 | 8u << 21 | 1, 0x001F0000},
        {"VADD", COP2 | 40, LANES | FIELDS}, {"VSUBy", COP2 | 5, LANES | FIELDS},
        {"VMADDq", COP2 | 33, LANES | FIELDS}, {"VMSUBi", COP2 | 39, LANES | FIELDS},
        {"VMAX", COP2 | 43, LANES | FIELDS}, {"VMULw", COP2 | 27, LANES | FIELDS},
        {"VOPMSUB", COP2 | 46, LANES | FIELDS}, {"VIAND", COP2 | 52, 0x000F7BC0}, {"VIOR", COP2 | 53, 0x000F7BC0},
        {"VIADD", COP2 | 48, 0x000F7BC0}, {"VISUB", COP2 | 49, 0x000F7BC0}, {"VIADDI", COP2 | 50, 0x000F7FC0},
        {"VADDx to VF0", COP2 | 0, LANES | 0x001FF800},
        {"VADDAx", special2(0), LANES | 0x001FF800}, {"VITOF4", special2(17), LANES | 0x001FF800},
        {"VFTOI12", special2(22), LANES | 0x001FF800}, {"VABS", special2(29), LANES | 0x001FF800},
        {"VOPMULA", special2(46), LANES | 0x001FF800}, {"VMOVE", special2(48), LANES | 0x001FF800},
        {"VMR32", special2(49), LANES | 0x001FF800}, {"VDIV", special2(56), 0x01FFF800},
        {"VSQRT", special2(57), 0x01FFF800}, {"VCLIP", special2(31), 0x001FF800},
        {"VRGET", special2(65), LANES | 0x001FF800}, {"VRINIT", special2(66), 0x007FF800},
        {"VRXOR", special2(67), 0x007FF800},
    };
    u32 state = 0x5EED1234;
    for (bool x87 : {false, true})
    for (const Form &form : forms) {
        withoutSse = x87;
        for (int n = 0; n < 32; n++) {
            u32 f = xorshift(state);
            u32 word = form.word | (f & form.drawn);
            // Destination GPRs of the transfers and MMI keep off the base registers.
            u32 rd = (word >> 11) & 31, rt = (word >> 16) & 31;
            if ((word >> 26) == 28) word = (word & ~0xF800u) | destination(rd) << 11;
            if ((word >> 26) == 17 && ((word >> 21) & 31) < 4) word = (word & ~0x1F0000u) | destination(rt) << 16;
            if ((word >> 26) == 18 && ((word >> 21) & 31) == 1) word = (word & ~0x1F0000u) | destination(rt) << 16;
            if ((word >> 26) == 49) word = (word & ~0xFFFFu) | ((f >> 16) << 2 & 0xFFFC);
            std::vector<u32> code = {word, iType(9, 2, 2, 1), 2u << 26 | (CODE_BASE >> 2), 0};
            std::string diff = run(code, f, 1);
            ASSERT_EQ("", diff) << form.name << " word " << std::hex << word << (x87 ? " without SSE" : "");
        }
    }
}

// VU0's data memory through the macro loads and stores: a loop whose store
// writes what its load read, the load running ahead of the store over the
// same quadwords, so what a run leaves in memory depends on where it began:
// each run must start from the same bytes (not from what the other stored
// there), and the stored bytes are compared as well as the registers.
u32 vu0StoreBase, vu0LoadBase;
void setVu0Bases()
{
    vu0State.regs.vi[1] = vu0StoreBase;
    vu0State.regs.vi[2] = vu0LoadBase;
}

TEST_F(EeDifferential, Vu0MemoryLoadsAheadOfStoresInALoop)
{
    auto special2 = [](u32 idx, u32 ft, u32 fs) {
        return 18u << 26 | 1u << 25 | 0xFu << 21 | ft << 16 | fs << 11 | (idx >> 2) << 6 | 0x3C | (idx & 3);
    };
    const u32 X_ONLY = ~0x00E00000u, VIADDI_VI3_1 = 18u << 26 | 1u << 25 | 3u << 16 | 3u << 11 | 1u << 6 | 50;
    // Loads into vf5 (or VI3) from VI2, stores it at VI1.
    struct Loop {
        const char *name;
        std::vector<u32> body;
        u32 loadBase, storeBase;
    } loops[] = {
        {"VLQI/VSQI", {special2(52, 5, 2), special2(53, 1, 5)}, 8, 4},
        {"VLQD/VSQD", {special2(54, 5, 2), special2(55, 1, 5)}, 12, 16},
        {"VILWR/VIADDI/VISWR", {special2(62, 3, 2) & X_ONLY, VIADDI_VI3_1, special2(63, 3, 1) & X_ONLY}, 8, 8},
    };
    for (const Loop &loop : loops)
        for (u32 seed = 1; seed <= 4; seed++) {
            vu0LoadBase = loop.loadBase;
            vu0StoreBase = loop.storeBase;
            std::vector<u32> code = loop.body;
            code.push_back(2u << 26 | (CODE_BASE >> 2));
            code.push_back(0);
            std::string diff = run(code, seed, 8, setVu0Bases);
            EXPECT_EQ("", diff) << loop.name << ", seed " << seed;
        }
}

// A store 0-8 words ahead of itself in the block it runs in: a word of the
// block, the delay slot of its branch (the branch placed just before the
// target), or past the branch, in a loop run several times over.
TEST_F(EeDifferential, StoresIntoTheRunningBlockAtEveryDistance)
{
    const u32 ADDIU_V0 = iType(9, 2, 2, 1), STORED = iType(9, 2, 2, 0x100);
    for (u32 distance = 0; distance <= 8; distance++)
        for (int delaySlot = 0; delaySlot < 2; delaySlot++) {
            const u32 target = 3 + distance;
            // The loop's branch: before the target when that is its delay
            // slot, else past every target.
            const u32 branchAt = delaySlot ? target - 1 : 12;
            if (branchAt < 4) continue;
            std::vector<u32> code(branchAt + 2, ADDIU_V0);
            code[0] = iType(15, 0, 8, STORED >> 16);
            code[1] = iType(13, 8, 8, STORED & 0xFFFF);
            code[2] = iType(15, 0, 9, CODE_BASE >> 16);
            code[3] = iType(43, 9, 8, 4 * target);
            code[branchAt] = iType(4, 0, 0, (u32)-(s32)(branchAt + 1)); // back to the start
            code.push_back(2u << 26 | (CODE_BASE >> 2));
            code.push_back(0);
            std::string diff = run(code, 11, 6);
            EXPECT_EQ("", diff) << "distance " << distance << (delaySlot ? ", the delay slot" : "");
        }
}

// Random streams of integer, memory, branch, FPU and MMI instructions
// (fall-backs included), run over many blocks; every other seed on the
// road without SSE.
TEST_F(EeDifferential, RandomInstructionStreams)
{
    for (u32 seed = 1; seed <= 1500; seed++) {
        withoutSse = seed & 1;
        u32 state = seed * 0x9E3779B9u;
        std::vector<u32> code = generateRegion(state, 24 + seed % 200);
        std::string diff = run(code, state, 200);
        if (!diff.empty()) diff = firstDifference(code, state, 200);
        ASSERT_EQ("", diff) << "seed " << seed;
    }
}

// Every index of the SPECIAL, REGIMM, MMI, COP1 and COP2 tables alone in a
// block, the undefined ones too, each with its fields drawn (the register
// jumps apart; REGIMM branches land inside the block), on both FPU roads.
TEST_F(EeDifferential, EveryTableIndexAloneInABlock)
{
    std::vector<std::pair<u32, u32>> words; // fixed bits, drawn bits
    const u32 REGS = 0x03FFF800;
    for (u32 funct = 0; funct < 64; funct++) {
        if (funct == 8 || funct == 9) continue;
        words.push_back({funct, REGS | 0x7C0});                       // SPECIAL
        if (funct == 8 || funct == 9 || funct == 40 || funct == 41) // MMI0-MMI3, by sa
            for (u32 sa = 0; sa < 32; sa++) words.push_back({28u << 26 | sa << 6 | funct, REGS});
        else
            words.push_back({28u << 26 | funct, REGS | 0x7C0});       // MMI
        words.push_back({17u << 26 | 16u << 21 | funct, 0x001FFFC0}); // COP1 S
        words.push_back({17u << 26 | 20u << 21 | funct, 0x001FFFC0}); // COP1 W
        if (funct < 60) words.push_back({18u << 26 | 1u << 25 | funct, 0x01FFFFC0}); // COP2 special1
    }
    // COP2 special2, by bits 6-10 and 0-1 (VRNEXT, 64, apart: it draws from
    // the host's generator, so two runs differ).
    for (u32 idx = 0; idx < 128; idx++)
        if (idx != 64) words.push_back({18u << 26 | 1u << 25 | (idx >> 2) << 6 | 0x3C | (idx & 3), 0x01FFF800});
    for (u32 rt = 0; rt < 32; rt++) {
        words.push_back({1u << 26 | rt << 16, 0x03E00003});
        words.push_back({17u << 26 | 8u << 21 | rt << 16, 0x00000003}); // BC1 by rt
        words.push_back({16u << 26 | 8u << 21 | rt << 16, 0x00000003}); // BC0 by rt
    }
    for (u32 fmt = 0; fmt < 32; fmt++)
        if (fmt != 8 && fmt != 16 && fmt != 20) words.push_back({17u << 26 | fmt << 21, 0x001FFFFF});
    for (u32 rs = 0; rs < 16; rs++)
        if (rs != 8) words.push_back({18u << 26 | rs << 21, 0x001FFFFF});
    u32 state = 0xC0FFEE11;
    for (bool x87 : {false, true})
        for (auto [fixed, drawn] : words) {
            withoutSse = x87;
            for (int n = 0; n < 48; n++) {
                u32 f = xorshift(state);
                u32 word = fixed | (f & drawn);
                // Destinations keep off the base registers and the link.
                u32 op = word >> 26;
                u32 rd = (word >> 11) & 31, rt = (word >> 16) & 31;
                if (op == 0 || op == 28) word = (word & ~0xF800u) | destination(rd) << 11;
                if (op == 28) word = (word & ~0x1F0000u) | destination(rt) << 16;
                if (op == 17 && ((word >> 21) & 31) < 4) word = (word & ~0x1F0000u) | destination(rt) << 16;
                if (op == 18 && ((word >> 21) & 31) < 4) word = (word & ~0x1F0000u) | destination(rt) << 16;
                std::vector<u32> code = {word, iType(9, 2, 2, 1), 2u << 26 | (CODE_BASE >> 2), 0};
                std::string diff = run(code, f, 1);
                EXPECT_EQ("", diff) << std::hex << "word " << word << (x87 ? " without SSE" : "");
                if (!diff.empty()) break;
            }
        }
}

} // namespace
