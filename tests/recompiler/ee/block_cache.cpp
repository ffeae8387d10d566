// The recompiler's block cache: block ends, slots and their invalidation,
// the code buffer's reset and its end, the fatal-error exit, the kernel's
// reserved opcode, and blocks called from a frame that checks what they
// must preserve.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/dmac.h"
#include "core/ee_machine.h"
#include "core/hle/hle.h"
#include "core/memory.h"
#include "core/r5900/r5900.h"
#include "frontend/config.h"
#include "iop/iop_memory.h"
#include "recompiler/ee/rec_ee.h"
#include "recompiler/ee/compile.h"
#include "support/ee_guest.h"

// Calls a block with canaries in EBX, ESI, EDI and EBP; returns a bit per
// register (1, 2, 4, 8) that came back changed, and 16 when ESP did.
extern "C" u32 recTestTrampoline(const void *code);
asm(".text\n"
    ".globl recTestTrampoline\n"
    "recTestTrampoline:\n"
    "  pushl %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
    "  movl 20(%esp), %eax\n"
    "  pushl %esp\n"
    "  movl $0x11111111, %ebx\n  movl $0x22222222, %esi\n  movl $0x33333333, %edi\n  movl $0x44444444, %ebp\n"
    "  call *%eax\n"
    "  xorl %eax, %eax\n"
    "  cmpl $0x11111111, %ebx\n  je 1f\n  orl $1, %eax\n1:\n"
    "  cmpl $0x22222222, %esi\n  je 2f\n  orl $2, %eax\n2:\n"
    "  cmpl $0x33333333, %edi\n  je 3f\n  orl $4, %eax\n3:\n"
    "  cmpl $0x44444444, %ebp\n  je 4f\n  orl $8, %eax\n4:\n"
    "  leal 4(%esp), %ecx\n  cmpl (%esp), %ecx\n  je 5f\n  orl $16, %eax\n5:\n"
    "  addl $4, %esp\n  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n  ret\n");

namespace {

const u32 BASE = 0x00100000;

u32 addiu(u32 rt, u32 rs, u32 imm) { return 9u << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF); }
u32 jump(u32 target) { return 2u << 26 | ((target >> 2) & 0x03FFFFFF); }
u32 beq(u32 rs, u32 rt, s32 offset) { return 4u << 26 | rs << 21 | rt << 16 | ((u32)offset & 0xFFFF); }
u32 divu(u32 rs, u32 rt) { return rs << 21 | rt << 16 | 27; }
u32 hle(u32 slot) { return 59u << 26 | slot; }

u32 *slotOf(u32 address) { return (u32 *)(recBlockLut[address >> 16] + (address & 0xFFFC)); }

void put(u32 address, const std::vector<u32> &words) { eeMemCopyTo(address, words.data(), (u32)words.size() * 4); }

sigjmp_buf fatalExit;
int fatalCalls;
[[noreturn]] void fatalToTest()
{
    fatalCalls++;
    siglongjmp(fatalExit, 1);
}

class EeBlockCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eeGuestUseCpu(0));
        ASSERT_TRUE(eeGuestReset());
        recFatalHook = fatalToTest;
        fatalCalls = 0;
    }
    void TearDown() override
    {
        recFatalHook = nullptr;
        eeGuestUseCpu(1);
        config.Cpu = 1;
        eeCpu = &eeCpuInterpreter;
    }
    // Runs one block at pc; false when it left through recFatalError.
    bool runBlock(u32 pc)
    {
        eeRegs.pc = pc;
        if (sigsetjmp(fatalExit, 1) != 0) return false;
        eeCpu->executeBlock();
        return true;
    }
};

// The instructions run up to the limit, or to the end of a branch that is
// the limit's last instruction; cycle and Count grow by the words run.
TEST_F(EeBlockCache, ABlockEndsAtTheLimitOrAtItsBranch)
{
    struct Case {
        const char *what;
        int branchAt; // index of a BEQ zero, zero to BASE + 0x4000, or -1
        u32 v0, pc, cycles;
    } const cases[] = {
        {"1500 straight-line instructions", -1, 1500, BASE + 1500 * 4, 1500},
        {"a branch as the 1500th", 1499, 1500, BASE + 0x4000, 1501},
    };
    for (const Case &c : cases) {
        std::vector<u32> code(1600, addiu(2, 2, 1));
        if (c.branchAt >= 0) code[c.branchAt] = beq(0, 0, (0x4000 - 4 * c.branchAt - 4) / 4);
        put(BASE, code);
        eeRegs.gpr[2].UD[0] = 0;
        u32 cycle = eeRegs.cycle, count = eeRegs.cp0[EE_CP0_COUNT];
        ASSERT_TRUE(runBlock(BASE)) << c.what;
        EXPECT_EQ(c.v0, eeRegs.gpr[2].UL[0]) << c.what;
        EXPECT_EQ(c.pc, eeRegs.pc) << c.what;
        EXPECT_EQ(c.cycles, eeRegs.cycle - cycle) << c.what;
        EXPECT_EQ(2 * c.cycles, eeRegs.cp0[EE_CP0_COUNT] - count) << c.what;
    }
}

// A second run of a compiled block translates nothing; a new one does.
TEST_F(EeBlockCache, ACompiledBlockRunsWithoutTranslation)
{
    put(BASE, {addiu(2, 2, 1), jump(BASE), 0});
    ASSERT_TRUE(runBlock(BASE));
    u8 *after = recSavedPtr;
    u32 code = *slotOf(BASE);
    EXPECT_NE(0u, code);
    ASSERT_TRUE(runBlock(BASE));
    EXPECT_EQ(after, recSavedPtr);
    EXPECT_EQ(code, *slotOf(BASE));
    EXPECT_EQ(2u, eeRegs.gpr[2].UL[0]);
}

// Each guest or host write forgets the blocks over the words it wrote,
// through any mirror, and only those: eight blocks of a branch and its delay
// slot, four words apart, with two words between them that no block holds.
TEST_F(EeBlockCache, WritesClearTheBlocksOverTheWordsTheyCover)
{
    struct Case {
        const char *what;
        void (*write)();
        u32 cleared; // one bit per block 0-7
    } const cases[] = {
        {"halfword at an address ending in 2, a delay slot", [] { eeMemWrite16(BASE + 6, 0); }, 1u << 0},
        {"byte into a block's first word", [] { eeMemWrite8(BASE + 0x13, 0); }, 1u << 1},
        {"word through the uncached mirror", [] { eeMemWrite32(0xA0000000 | (BASE + 0x20), 0); }, 1u << 2},
        {"doubleword over a delay slot and a free word", [] { eeMemWrite64(0x80000000 | (BASE + 0x34), 0); }, 1u << 3},
        {"doubleword over free words only", [] { eeMemWrite64(BASE + 0x38, 0); }, 0},
        {"quadword", [] { u64 q[2] = {}; eeMemWrite128(BASE + 0x40, q); }, 1u << 4},
        {"host copy", [] { u32 w = 0; eeMemCopyTo(BASE + 0x54, &w, 4); }, 1u << 5},
        {"DMA span", [] { dmaGuestSpan(BASE + 0x60, 8); }, 1u << 6},
        {"the IOP through its window on EE RAM", [] { iopMemWrite8(0x40000000 + BASE + 0x65, 0); }, 1u << 6},
        {"a span of many pages", [] { dmaGuestSpan(BASE - 0x10, 0x40000); }, 0xFFu},
        {"range clear", [] { eeCpu->clear(BASE + 0x74, 2); }, 1u << 7},
    };
    for (const Case &c : cases) {
        std::vector<u32> code(0x110, 0);
        for (u32 i = 0; i < 8; i++) code[4 * i] = beq(0, 0, 0x100 - 4 * i - 1);
        put(BASE, code);
        for (u32 i = 0; i < 8; i++) ASSERT_TRUE(runBlock(BASE + 16 * i));
        c.write();
        for (u32 i = 0; i < 8; i++)
            EXPECT_EQ((c.cleared >> i) & 1, *slotOf(BASE + 16 * i) == 0 ? 1u : 0u) << c.what << ", block " << i;
        // The words past the page's first blocks hold none.
        EXPECT_EQ(0u, *slotOf(BASE + 0x80)) << c.what;
    }
}

// A store into the middle of a block forgets it and every block that
// reaches the word (a branch target inside it), not the block after it.
TEST_F(EeBlockCache, AStoreIntoABlocksMiddleForgetsEveryBlockOverIt)
{
    std::vector<u32> code = {addiu(2, 2, 1), addiu(2, 2, 1), addiu(2, 2, 1), addiu(2, 2, 1), jump(BASE + 0x40), 0};
    code.resize(0x10, 0);
    code.push_back(jump(BASE));
    code.push_back(0);
    put(BASE, code);
    for (u32 start : {BASE, BASE + 8, BASE + 0x40}) ASSERT_TRUE(runBlock(start));
    eeMemWrite32(BASE + 12, addiu(2, 2, 0x10));
    EXPECT_EQ(0u, *slotOf(BASE));
    EXPECT_EQ(0u, *slotOf(BASE + 8));
    EXPECT_NE(0u, *slotOf(BASE + 0x40));
    eeRegs.gpr[2].UD[0] = 0;
    ASSERT_TRUE(runBlock(BASE));
    EXPECT_EQ(0x13u, eeRegs.gpr[2].UL[0]) << "the block runs the new word";
}

// The guest rewrites a routine it has run, through every store width and
// the uncached mirror: each run sees the new code, as under the interpreter.
TEST_F(EeBlockCache, CodeRewrittenByTheGuestRunsAnew)
{
    const EeGuestWord expected[] = {
        {0, 1, "as built"},
        {1, 2, "word store"},
        {2, 3, "halfword store"},
        {3, 4, "byte store through the uncached mirror"},
        {4, 5, "doubleword store"},
        {5, 6, "quadword store"},
    };
    for (int cpu : {1, 0}) {
        ASSERT_TRUE(eeGuestUseCpu(cpu));
        EeGuestProgram program;
        ASSERT_TRUE(eeGuestRunProgram("rec_selfmod", &program));
        eeGuestExpectWords(eeGuestSymbol(program, "results"), expected);
    }
}

// Code on a page without block slots runs through the interpreter, a block
// at a time: a block that runs into such a page ends before it, one whose
// delay slot lies there leaves its branch to the interpreter, and a block
// that starts there is the interpreter's.
TEST_F(EeBlockCache, CodeWithoutSlotsRunsThroughTheInterpreter)
{
    struct Case {
        const char *what;
        u32 at;
        std::vector<u32> code;
        u32 v0, pc;
    } const cases[] = {
        {"straight into the end of RAM", 0x01FFFFF8, {addiu(2, 2, 1), addiu(2, 2, 1)}, 2, 0x02000000},
        {"a delay slot past the end of RAM", 0x01FFFFF8, {addiu(2, 2, 1), jump(BASE)}, 1, BASE},
        {"the scratchpad", 0x70000000, {addiu(2, 2, 1), addiu(2, 2, 1), jump(BASE), addiu(2, 2, 1)}, 3, 0x70000000 | BASE},
        {"an unmapped page", 0x02000000, {}, 0, 0x02000004},
    };
    for (const Case &c : cases) {
        put(c.at, c.code);
        eeRegs.gpr[2].UD[0] = 0;
        u32 cycle = eeRegs.cycle;
        ASSERT_TRUE(runBlock(c.at)) << c.what;
        EXPECT_EQ(c.v0, eeRegs.gpr[2].UL[0]) << c.what;
        EXPECT_EQ(c.pc, eeRegs.pc) << c.what;
        EXPECT_NE(cycle, eeRegs.cycle) << c.what;
    }
    EXPECT_EQ(0, fatalCalls);
    eeCpu->clear(0x70000000, 16); // clearing there does nothing at all
    eeCpu->clear(0x01FFFFF8, 4);  // nor past the end of RAM's slots
}

// Past the reset threshold every slot is cleared and the next block is
// written at the buffer's start, past the stub.
TEST_F(EeBlockCache, TheBufferStartsOverPastItsThreshold)
{
    put(BASE, {addiu(2, 2, 1), jump(BASE + 0x40), 0});
    put(BASE + 0x40, {addiu(3, 3, 1), jump(BASE), 0});
    ASSERT_TRUE(runBlock(BASE));
    EXPECT_NE(0u, *slotOf(BASE));
    recSavedPtr = recCodeBuffer + REC_CODE_RESET_AT;
    ASSERT_TRUE(runBlock(BASE + 0x40));
    EXPECT_EQ(0u, *slotOf(BASE));
    EXPECT_EQ((u32)(uintptr_t)recCodeStart, *slotOf(BASE + 0x40));
    EXPECT_EQ(1u, eeRegs.gpr[3].UL[0]);
}

// A block that would not fit in what is left of the buffer ends early, and
// the run goes on from where it stopped.
TEST_F(EeBlockCache, ABlockNearTheBufferEndStopsShortOfIt)
{
    std::vector<u32> code(1600, 0x0085001A); // div a0, a1: the longest translation
    code.push_back(jump(BASE + 0x8000));
    code.push_back(0);
    put(BASE, code);
    eeRegs.gpr[4].UD[0] = 100;
    eeRegs.gpr[5].UD[0] = 7;
    recSavedPtr = recCodeBuffer + REC_CODE_RESET_AT - 0x100;
    u32 cycle = eeRegs.cycle;
    ASSERT_TRUE(runBlock(BASE));
    u32 ran = (eeRegs.pc - BASE) / 4;
    EXPECT_LT(ran, 1500u) << "the block ended before the instruction limit";
    EXPECT_EQ(ran, eeRegs.cycle - cycle);
    EXPECT_LE(recSavedPtr, recCodeBuffer + REC_CODE_SIZE);
    for (int blocks = 0; eeRegs.pc != BASE + 0x8000 && blocks < 10; blocks++) ASSERT_TRUE(runBlock(eeRegs.pc));
    EXPECT_EQ(1602u, eeRegs.cycle - cycle);
    EXPECT_EQ(14u, eeRegs.lo.UL[0]);
    EXPECT_EQ(2u, eeRegs.hi.UL[0]);
}

// A kernel call that runs guest code of its own while the buffer is past its
// threshold: the running block is not overwritten, and the reset comes once
// it has returned.
u32 nestedPc;
void runNestedBlock()
{
    u32 back = eeRegs.pc;
    recSavedPtr = recCodeBuffer + REC_CODE_RESET_AT + 0x10;
    eeRegs.pc = nestedPc;
    eeCpu->executeBlock();
    eeRegs.pc = back;
}

TEST_F(EeBlockCache, ABufferResetWaitsForTheRunningBlock)
{
    const u32 slot = HLE_TRAP_SLOTS - 1;
    HleHandler saved = hleTrapTable[slot];
    hleTrapTable[slot] = runNestedBlock;
    nestedPc = BASE + 0x100;
    put(BASE, {addiu(2, 2, 1), hle(slot), addiu(2, 2, 1), jump(BASE), 0});
    put(nestedPc, {addiu(3, 3, 7), jump(BASE), 0});
    bool ran = runBlock(BASE);
    hleTrapTable[slot] = saved;
    ASSERT_TRUE(ran);
    EXPECT_EQ(7u, eeRegs.gpr[3].UL[0]) << "the nested block ran";
    EXPECT_EQ(1u, eeRegs.gpr[2].UL[0]);
    EXPECT_EQ(BASE + 8, eeRegs.pc) << "the outer block ended after the call";
    EXPECT_EQ(0u, *slotOf(BASE)) << "the reset came afterwards";
    EXPECT_EQ(recCodeStart, recSavedPtr);
}

// An unaligned pc runs as the interpreter runs it, and its neighbours'
// slots stay as they were.
TEST_F(EeBlockCache, AnUnalignedPcTouchesNoSlot)
{
    put(BASE, {addiu(2, 2, 1), addiu(2, 2, 2), jump(BASE + 0x40), 0});
    ASSERT_TRUE(runBlock(BASE + 2));
    EXPECT_EQ(0u, *slotOf(BASE));
    EXPECT_EQ(0u, *slotOf(BASE + 4));
    EXPECT_EQ(3u, eeRegs.gpr[2].UL[0]);
}

// The reserved opcode calls its slot's handler with the word and the next
// pc in place; a slot past the table is reported, and the block still ends.
u32 seenCode, seenPc;
bool alignedLocal;
void recordTrap()
{
    seenCode = eeRegs.code;
    seenPc = eeRegs.pc;
    // The called function has a stack it can align and use (SSE, printf).
    alignas(16) double d[2] = {1.5, 2.5};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", d[0] + d[1]);
    alignedLocal = ((uintptr_t)d & 15) == 0 && std::strcmp(text, "4.0") == 0;
}

TEST_F(EeBlockCache, TheReservedOpcodeCallsItsSlot)
{
    const u32 slot = HLE_TRAP_SLOTS - 1;
    HleHandler saved = hleTrapTable[slot];
    hleTrapTable[slot] = recordTrap;
    put(BASE, {addiu(2, 2, 1), hle(slot), addiu(2, 2, 1)});
    put(BASE + 0x40, {hle(0x1234), addiu(2, 2, 1)});
    bool first = runBlock(BASE);
    hleTrapTable[slot] = saved;
    ASSERT_TRUE(first);
    EXPECT_EQ(hle(slot), seenCode);
    EXPECT_EQ(BASE + 8, seenPc);
    EXPECT_EQ(BASE + 8, eeRegs.pc);
    EXPECT_TRUE(alignedLocal);
    ASSERT_TRUE(runBlock(BASE + 0x40));
    EXPECT_EQ(BASE + 0x44, eeRegs.pc);
    EXPECT_NE(std::string::npos, eeGuestConsole().find("HLE opcode ec001234 at 00100040 has no handler"));
}

// The run loop in host code stops where a loop of executeBlock calls with
// the same checks would: at the stop pc, when the cycles are spent, or when
// a block asks for a stop; each checked before a block, none of them in the
// middle of one. Once the program has ended it runs nothing.
bool stopInTrap;
void trapAskingForAStop()
{
    if (stopInTrap) recRequestStop();
}

TEST_F(EeBlockCache, TheRunLoopStopsBeforeABlockAsTheCallersLoopWould)
{
    struct Case {
        const char *what;
        u32 stopPc, cycles;
        bool stopInTrap, ended;
        u32 v0, pc;
    } const cases[] = {
        {"the stop pc", BASE + 0x10, 1000, false, false, 1, BASE + 0x10},
        {"the cycles spent (3 + 2 + 3 a round)", 1, 16, false, false, 6, BASE},
        {"a stop asked for in a block", 1, 1000, true, false, 2, BASE + 0x18},
        {"the program's end", 1, 1000, false, true, 0, BASE},
    };
    const u32 slot = HLE_TRAP_SLOTS - 1;
    HleHandler saved = hleTrapTable[slot];
    hleTrapTable[slot] = trapAskingForAStop;
    put(BASE, {addiu(2, 2, 1), jump(BASE + 0x10), 0, 0, addiu(2, 2, 1), hle(slot), addiu(2, 2, 1), jump(BASE), 0});
    for (const Case &c : cases) {
        eeRegs.pc = BASE;
        eeRegs.gpr[2].UD[0] = 0;
        stopInTrap = c.stopInTrap;
        eeProgramEnded = c.ended;
        recRunUntil(c.stopPc, c.cycles);
        EXPECT_EQ(c.v0, eeRegs.gpr[2].UL[0]) << c.what;
        EXPECT_EQ(c.pc, eeRegs.pc) << c.what;
    }
    eeProgramEnded = 0;
    hleTrapTable[slot] = saved;
}

// Blocks of every family keep EBX, ESI, EDI, EBP and ESP for their caller:
// native code, memory calls, interpreter fall-backs, MMX, the branch test.
TEST_F(EeBlockCache, BlocksPreserveTheCallersRegisters)
{
    const std::vector<std::vector<u32>> blocks = {
        {addiu(2, 2, 1), 0x00431025 /* or v0, v0, v1 */, 0x00021038 /* dsll v0, v0, 0 */, jump(BASE), 0},
        {0x8FA20000 /* lw v0, 0(sp) */, 0xAFA20004 /* sw v0, 4(sp) */, 0x7BA20000 /* lq v0, 0(sp) */, jump(BASE), 0},
        {0x00031017 /* dsrav v0, v1, zero */, 0x68A20000 /* ldl v0, 0(a1) */, 0x0000000C /* syscall */},
        {divu(4, 5), 0x00850018 /* mult a0, a1 */, beq(0, 0, 4), addiu(2, 2, 1)},
        {0x46020800 /* add.s f0, f1, f2 */, 0x70000000 /* madd */, 0x14400002 /* bne v0, zero */, 0},
    };
    for (size_t i = 0; i < blocks.size(); i++) {
        put(BASE + 0x100 * (u32)i, blocks[i]);
        eeRegs.gpr[29].UD[0] = 0x00180000;
        eeRegs.gpr[5].UD[0] = 0x00180010;
        eeRegs.gpr[4].UD[0] = 9;
        eeRegs.pc = BASE + 0x100 * (u32)i;
        recCompileBlock();
        const void *code = (const void *)(uintptr_t)*slotOf(eeRegs.pc);
        ASSERT_NE(nullptr, code);
        EXPECT_EQ(0u, recTestTrampoline(code)) << "block " << i;
    }
}

} // namespace
