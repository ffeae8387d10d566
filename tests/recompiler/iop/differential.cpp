// The IOP recompiler against the interpreter: the same code from the same
// state under both back ends must leave the same registers, pc, cycle and
// memory. Translated code runs whole blocks, so the interpreter is stepped
// to the instruction count the blocks reached.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/config.h"
#include "recompiler/iop/iop_rec.h"
#include "support/iop_guest.h"
#include "tests/recompiler/iop/rec_harness.h"

namespace {

using namespace ioprec;

void useCpu(int cpu)
{
    config.Cpu = cpu;
    iopCpu = cpu ? &iopCpuInterpreter : &iopCpuRecompiler;
}

class IopDifferential : public ::testing::Test {
protected:
    void SetUp() override
    {
        iopGuestReset();
        if (!iopRecCodeBuffer) {
            ASSERT_EQ(0, iopCpuRecompiler.init());
        }
        useCpu(0);
        iopRecReset();
    }
    void TearDown() override { useCpu(1); }

    // Seeds both runs alike, runs `blocks` translated blocks and then the
    // interpreter to the same count; returns the first difference.
    std::string run(const std::vector<u32> &code, u32 seed, int blocks)
    {
        auto seedRun = [&](int cpu) {
            useCpu(cpu);
            u32 state = seed;
            iopRegs.cycle = 1000;
            seedMachine(state, code);
        };
        seedRun(0);
        for (int i = 0; i < blocks; i++) iopCpu->executeBlock();
        MachineState rec, interp;
        captureInto(rec);
        u32 ran = iopRegs.cycle - 1000;
        seedRun(1);
        while (iopRegs.cycle - 1000 < ran) interpretStep();
        captureInto(interp);
        return difference(interp, rec);
    }

    std::string describe(std::string diff, const std::vector<u32> &code)
    {
        char text[16];
        diff += "; code:";
        for (u32 w : code) {
            std::snprintf(text, sizeof text, " %08x", w);
            diff += text;
        }
        return diff;
    }
};

// Every instruction alone in a block (closed by a jump back), over many
// operand sets: r0 in any field, immediates of 0, the special values.
TEST_F(IopDifferential, EveryInstructionAloneInABlock)
{
    enum Shape { R, I, Load, Store, Branch, Regimm, Jump, Cop0, Gte };
    struct Form {
        const char *name;
        u32 op;    // primary opcode, or the COP0/GTE selector
        u32 funct; // SPECIAL function or REGIMM rt
        Shape shape;
    };
    const Form forms[] = {
        {"SLL", 0, 0, R},      {"SRL", 0, 2, R},       {"SRA", 0, 3, R},      {"SLLV", 0, 4, R},
        {"SRLV", 0, 6, R},     {"SRAV", 0, 7, R},      {"MFHI", 0, 16, R},    {"MTHI", 0, 17, R},
        {"MFLO", 0, 18, R},    {"MTLO", 0, 19, R},     {"MULT", 0, 24, R},    {"MULTU", 0, 25, R},
        {"DIV", 0, 26, R},     {"DIVU", 0, 27, R},     {"ADD", 0, 32, R},     {"ADDU", 0, 33, R},
        {"SUB", 0, 34, R},     {"SUBU", 0, 35, R},     {"AND", 0, 36, R},     {"OR", 0, 37, R},
        {"XOR", 0, 38, R},     {"NOR", 0, 39, R},      {"SLT", 0, 42, R},     {"SLTU", 0, 43, R},
        {"BREAK", 0, 13, R},   {"ADDI", 8, 0, I},      {"ADDIU", 9, 0, I},    {"SLTI", 10, 0, I},
        {"SLTIU", 11, 0, I},   {"ANDI", 12, 0, I},     {"ORI", 13, 0, I},     {"XORI", 14, 0, I},
        {"LUI", 15, 0, I},     {"LB", 32, 0, Load},    {"LH", 33, 0, Load},   {"LWL", 34, 0, Load},
        {"LW", 35, 0, Load},   {"LBU", 36, 0, Load},   {"LHU", 37, 0, Load},  {"LWR", 38, 0, Load},
        {"LWC2", 50, 0, Load}, {"SB", 40, 0, Store},   {"SH", 41, 0, Store},  {"SWL", 42, 0, Store},
        {"SW", 43, 0, Store},  {"SWR", 46, 0, Store},  {"SWC2", 58, 0, Store}, {"BEQ", 4, 0, Branch},
        {"BNE", 5, 0, Branch}, {"BLEZ", 6, 0, Branch}, {"BGTZ", 7, 0, Branch}, {"BLTZ", 1, 0, Regimm},
        {"BGEZ", 1, 1, Regimm}, {"BLTZAL", 1, 16, Regimm}, {"BGEZAL", 1, 17, Regimm}, {"J", 2, 0, Jump},
        {"JAL", 3, 0, Jump},   {"JR", 0, 8, Jump},     {"JALR", 0, 9, Jump},  {"MFC0", 0, 0, Cop0},
        {"CFC0", 2, 0, Cop0},  {"MTC0", 4, 0, Cop0},   {"CTC0", 6, 0, Cop0},  {"RFE", 16, 0, Cop0},
        {"MFC2", 0, 0, Gte},   {"CFC2", 2, 0, Gte},    {"MTC2", 4, 0, Gte},   {"CTC2", 6, 0, Gte},
        {"RTPT", 0x30, 1, Gte}, {"MVMVA", 0x12, 1, Gte}, {"NCLIP", 0x06, 1, Gte}, {"AVSZ4", 0x2E, 1, Gte},
    };
    u32 state = 0x13579BDF;
    for (const Form &form : forms) {
        for (int n = 0; n < 48; n++) {
            u32 f = xorshift(state);
            u32 rs = f & 31, rt = (f >> 5) & 31, rd = (f >> 10) & 31, sa = (f >> 15) & 31;
            if (n % 4 == 0) sa = 0;
            // Registers shared between the fields reach the read-modify-write forms.
            if (n % 6 == 1) rs = rt = destination(rt);
            u32 imm = n % 5 == 0 ? 0 : f >> 16;
            u32 base = (f & 0x100000) ? BASE_B : BASE_A;
            u32 offset = (xorshift(state) % 4) - 1;
            u32 word = 0;
            switch (form.shape) {
            case R: word = rType(rs, rt, destination(rd), sa, form.funct); break;
            case I: word = iType(form.op, rs, destination(rt), imm); break;
            case Load: word = iType(form.op, base, destination(rt), imm); break;
            case Store: word = iType(form.op, base, rt, imm); break;
            case Branch: word = iType(form.op, rs, rt, offset); break;
            case Regimm: word = iType(1, rs, form.funct, offset); break;
            case Jump:
                word = form.op ? form.op << 26 | ((CODE_BASE + 4 * (f % 4)) >> 2)
                               : rType(LINK, 0, form.funct == 9 && (f & 1) ? (u32)LINK : 0u, 0, form.funct);
                break;
            case Cop0: word = 16u << 26 | form.op << 21 | destination(rt) << 16 | rd << 11 | (form.op == 16 ? 16 : 0); break;
            case Gte:
                word = form.funct ? 18u << 26 | 1u << 25 | (f & 0x01FFFFC0) | form.op
                                  : 18u << 26 | form.op << 21 | destination(rt) << 16 | rd << 11;
                break;
            }
            // A delay slot that shows whether it ran.
            std::vector<u32> code = {word, iType(9, 2, 2, 1), 2u << 26 | (CODE_BASE >> 2), 0};
            std::string diff = run(code, f, 1);
            ASSERT_EQ("", diff) << form.name << " word " << std::hex << word;
        }
    }
}

// Every index of the SPECIAL, REGIMM, COP0 and GTE tables alone in a block,
// the undefined ones too, each with its fields drawn (the register jumps
// apart; REGIMM branches land inside the block).
TEST_F(IopDifferential, EveryTableIndexAloneInABlock)
{
    std::vector<std::pair<u32, u32>> words; // fixed bits, drawn bits
    for (u32 funct = 0; funct < 64; funct++) {
        if (funct != 8 && funct != 9) words.push_back({funct, 0x03FFFFC0});
        words.push_back({18u << 26 | 1u << 25 | funct, 0x01FFFFC0}); // GTE command
    }
    for (u32 rt = 0; rt < 32; rt++) words.push_back({1u << 26 | rt << 16, 0x03E00003});
    for (u32 rs = 0; rs < 32; rs++) {
        words.push_back({16u << 26 | rs << 21, 0x001FFFFF});
        if (rs < 16) words.push_back({18u << 26 | rs << 21, 0x001FFFFF});
    }
    u32 state = 0x2468ACE1;
    for (auto [fixed, drawn] : words)
        for (int n = 0; n < 48; n++) {
            u32 f = xorshift(state);
            u32 word = fixed | (f & drawn);
            u32 op = word >> 26, rs = (word >> 21) & 31;
            // Destinations keep off the base registers and the link.
            if (op == 0) word = (word & ~0xF800u) | destination((word >> 11) & 31) << 11;
            if ((op == 16 || op == 18) && rs < 4) word = (word & ~0x1F0000u) | destination((word >> 16) & 31) << 16;
            std::vector<u32> code = {word, iType(9, 2, 2, 1), 2u << 26 | (CODE_BASE >> 2), 0};
            std::string diff = run(code, f, 1);
            EXPECT_EQ("", diff) << std::hex << "word " << word;
            if (!diff.empty()) break;
        }
}

// Random streams of every kind of instruction, branches in delay slots
// included, run over many blocks.
TEST_F(IopDifferential, RandomInstructionStreams)
{
    for (u32 seed = 1; seed <= 400; seed++) {
        u32 state = seed * 0x9E3779B9u;
        std::vector<u32> code = generateRegion(state, 24 + seed % 200);
        std::string diff = run(code, state, 200);
        ASSERT_EQ("", diff) << "seed " << seed << ": " << describe(diff, code);
    }
}

// Whole guest programs under both back ends: the same registers, pc, cycle
// and every byte of RAM at their end.
TEST_F(IopDifferential, GuestProgramsEndAlike)
{
    const char *programs[] = {"iop_control", "iop_unaligned", "iop_syscall", "iop_branch_chain", "iop_bench_kernel",
                              "gte_project", "gpu_upload", "hle_bios"};
    for (const char *name : programs) {
        IopRegisters regs[2];
        std::vector<u8> ram[2];
        for (int cpu = 0; cpu < 2; cpu++) {
            useCpu(cpu);
            IopGuestProgram p;
            ASSERT_TRUE(iopGuestLoad(name, &p)) << p.error;
            if (p.symbols.count("bench_rounds")) iopMemWrite32(p.symbols.at("bench_rounds"), 3);
            ASSERT_TRUE(iopGuestRun(p)) << name << " under " << (cpu ? "the interpreter" : "the recompiler");
            EXPECT_EQ(0u, iopGuestWord(iopGuestSymbol(p, "vorna_exit_code"))) << name;
            regs[cpu] = iopRegs;
            ram[cpu].assign(iopMemRam, iopMemRam + IOP_RAM_SIZE);
        }
        regs[0].code = regs[1].code;
        EXPECT_EQ(0, std::memcmp(&regs[0], &regs[1], sizeof regs[0])) << name;
        for (u32 i = 0; i < IOP_RAM_SIZE; i += 4)
            if (std::memcmp(&ram[0][i], &ram[1][i], 4) != 0) {
                ADD_FAILURE() << name << ": RAM differs at " << std::hex << i;
                break;
            }
    }
}

} // namespace
